// The families of the host's format codes.
#pragma once

#include <zokap/filter.h>

namespace zokap {

// Proprietary data with a header of its own.
constexpr bool isKelmFormat(int32_t format) { return format == FMT_KELM || format == FMT_KELM_ALT; }

constexpr bool isLabFormat(int32_t format) { return format >= FMT_LAB_JPEG_444 && format <= FMT_LAB_JPEG_422; }

constexpr bool isExifFormat(int32_t format) { return format == FMT_EXIF_JPEG_422 || format == FMT_EXIF_JPEG_420; }

// A plain JPEG file, which may also be progressive or lossless.
constexpr bool isJfifFormat(int32_t format) {
  return format == FMT_JPEG_444 || format == FMT_JPEG_420 || format == FMT_JPEG_422 || isLabFormat(format);
}

constexpr bool isTiffFormat(int32_t format) {
  return format == FMT_TIFF_JPEG_444 || format == FMT_TIFF_JPEG_420 || format == FMT_TIFF_JPEG_422 ||
         format == FMT_TIFF_KELM;
}

}  // namespace zokap
