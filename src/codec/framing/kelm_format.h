// The codes and sizes of the proprietary headers, which docs/formats.md describes byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "codec/layouts.h"

namespace zokap {

inline constexpr std::string_view KELM_MAGIC = "KELM";
inline constexpr std::string_view KELM_EXTENDED_MAGIC = "Kelm";

inline constexpr size_t KELM_HEADER_SIZE = 24;
inline constexpr size_t KELM_EXTENSION_SIZE = 22;
inline constexpr size_t KELM_TIFF_HEADER_SIZE = 14;
inline constexpr size_t KELM_FIELD_HEADER_SIZE = 8;
inline constexpr size_t KELM_PALETTE_SIZE = 768;

// What follows a header.
inline constexpr uint8_t KELM_HAS_PALETTE = 0x01;
inline constexpr uint8_t KELM_HAS_STAMP = 0x10;

// The orientation flags.
inline constexpr uint8_t KELM_TOP_DOWN = 0x20;

// The pass flags.
inline constexpr uint8_t KELM_SEVERAL_PASSES = 0x04;
inline constexpr uint8_t KELM_HAS_SEGMENTS = 0x08;

// The field flags.
inline constexpr uint8_t KELM_FIELD_ODD = 0x02;
inline constexpr uint8_t KELM_FIELD_EVEN = 0x04;

// The colour code.
inline constexpr uint8_t KELM_HALF_HEIGHT = 0x80;
inline constexpr uint8_t KELM_LAYOUT_MASK = 0x70;

struct KelmLayout {
  uint8_t bits;
  Layout layout;
};

inline constexpr std::array<KelmLayout, 4> KELM_LAYOUTS{
    {{0x00, LAYOUT_H2V1}, {0x10, LAYOUT_H2V2}, {0x20, LAYOUT_H1V1}, {0x60, LAYOUT_GREY}}};

// KelmBufferHeader::mode: how data without a header begins.
inline constexpr uint8_t KELM_MODE_SIZE = 0x10;
inline constexpr uint8_t KELM_MODE_FIELD_HEADER = 0x20;

}  // namespace zokap
