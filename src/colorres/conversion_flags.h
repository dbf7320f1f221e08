// The flags with which a bitmap or a list of bitmaps is converted: the destination's palette or colour order, and the
// dithering method.
#pragma once

#include <cstdint>

namespace zokap {

// For destinations of up to 8 bits. No choice at all means an optimized palette.
inline constexpr uint32_t CRSB_FIXED = 0x1;          // the fixed palette of the depth
inline constexpr uint32_t CRSB_OPTIMIZED = 0x2;      // the caller's fixed entries, and the image's colours around them
inline constexpr uint32_t CRSB_SYSTEM_COLORS = 0x8;  // optimized: the system's static colours are fixed entries too
inline constexpr uint32_t CRSB_CALLER_PALETTE = 0x10;  // the caller's entries as they are
inline constexpr uint32_t CRSB_THREAD_TABLE = 0x20;    // caller's entries: match through the thread's cache, if set
inline constexpr uint32_t CRSB_CUBE = 0x40;            // crsCubePalette, at 8 bits
inline constexpr uint32_t CRSB_HANDLE_AS_IS = 0x100;   // the entries of the palette handle as they are
inline constexpr uint32_t CRSB_NO_TABLE = 0x200;       // optimized: do not match through the quantiser's table
inline constexpr uint32_t CRSB_RESERVE_ONE = 0x400;    // optimized: dominant colours may take all entries but one

// For deeper destinations, which are ORDER_RGB without either.
inline constexpr uint32_t CRSB_BGR = 0x4;
inline constexpr uint32_t CRSB_GRAY = 0x80;

// The flags that together say which palette is wanted.
inline constexpr uint32_t CRSB_PALETTE_CHOICE = CRSB_FIXED | CRSB_OPTIMIZED | CRSB_SYSTEM_COLORS | CRSB_CALLER_PALETTE |
                                                CRSB_THREAD_TABLE | CRSB_CUBE | CRSB_HANDLE_AS_IS | CRSB_NO_TABLE;

// The third byte holds a DITH_ method.
constexpr uint32_t crsDitherFlags(uint32_t method) { return method << 16; }
constexpr uint32_t crsDitherMethod(uint32_t flags) { return flags >> 16 & 0xFF; }

}  // namespace zokap
