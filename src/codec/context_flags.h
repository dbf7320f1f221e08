// The bits of CodecContext::flags: what a worker asks for and what the header readers find.
#pragma once

#include <cstdint>

namespace zokap {

inline constexpr uint32_t CCF_PROGRESSIVE = 0x4;
inline constexpr uint32_t CCF_TIFF_SOI_SEARCH = 0x8;  // Inside TIFF, yet the SOF sizes the image.
inline constexpr uint32_t CCF_ADOBE = 0x10;
inline constexpr uint32_t CCF_WRITE_EOI = 0x40;  // Proprietary data that ends with EOI.
inline constexpr uint32_t CCF_HAS_STAMP = 0x80;
inline constexpr uint32_t CCF_EXIF = 0x100;
inline constexpr uint32_t CCF_STAMP_JPEG = 0x200;
inline constexpr uint32_t CCF_NO_APP = 0x400;  // Write no APPn and no signature.
inline constexpr uint32_t CCF_LOSSLESS = 0x800;
inline constexpr uint32_t CCF_OLD_JPEG = 0x1000;  // TIFF compression 6.
inline constexpr uint32_t CCF_LAB = 0x2000;
inline constexpr uint32_t CCF_RGB_ORDER = 0x4000;              // Decoded rows are R, G, B.
inline constexpr uint32_t CCF_RGB = 0x8000;                    // The components are RGB: no colour transform.
inline constexpr uint32_t CCF_TIFF_ALT_COMPRESSION = 0x40000;  // Proprietary data inside TIFF.
inline constexpr uint32_t CCF_FIELD_ODD = 0x80000;             // The first field of two.
inline constexpr uint32_t CCF_FIELD_EVEN = 0x100000;           // The second.
inline constexpr uint32_t CCF_AVI1 = 0x200000;                 // An AVI1 segment or a proprietary field header.
inline constexpr uint32_t CCF_NO_DHT = 0x400000;
inline constexpr uint32_t CCF_KJIF2 = 0x800000;
inline constexpr uint32_t CCF_TIFF_READ = 0x4000000;
inline constexpr uint32_t CCF_DEEP_OUTPUT = 0x8000000;  // Deliver 12-bit grey in 16-bit words.
inline constexpr uint32_t CCF_MULTI_SCAN = 0x10000000;  // Sequential, coded like progressive data.
inline constexpr uint32_t CCF_NO_HEADER = 0x20000000;
inline constexpr uint32_t CCF_ROW_RESTART = 0x40000000;  // Lossless rows start afresh.
inline constexpr uint32_t CCF_NITF = 0x80000000;

inline constexpr uint32_t CCF_FIELDS = CCF_FIELD_ODD | CCF_FIELD_EVEN;

}  // namespace zokap
