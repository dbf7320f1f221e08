// What the colour tests share: converters that free themselves, conversion of byte vectors, and a sweep of colours.
#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "color/converter.h"
#include "support/files.h"

namespace zokap::test {

// Bytes that a conversion must leave alone start out as this.
inline constexpr uint8_t UNTOUCHED = 0xEE;

inline ColorOptions optionsFor(uint32_t method) {
  return {.method = method, .allowedMethods = method, .tableMethodCheck = CLR_METHOD_RESOURCE_TABLE};
}

inline void setPath(ColorPath& field, const std::string& path) {
  std::memcpy(field, path.c_str(), std::min(path.size() + 1, CLR_PATH_SIZE));
}

inline Status creationStatus(ColorSpace from, ColorSpace to, const ColorOptions& options) {
  ColorConverter* handle = nullptr;
  const Status status = clrCreateConverter(&handle, from, to, &options);
  const ConverterPtr owner(handle);
  EXPECT_EQ(handle != nullptr, status == STATUS_OK);
  return status;
}

inline ConverterPtr create(ColorSpace from, ColorSpace to, const ColorOptions& options = {}) {
  ColorConverter* handle = nullptr;
  EXPECT_EQ(clrCreateConverter(&handle, from, to, &options), STATUS_OK);
  return ConverterPtr(handle);
}

inline size_t storedBits(ColorSpace space) {
  if (space == CS_CMYK || space == CS_YCCK) return 32;
  if (space == CS_YUYV || space == CS_UYVY) return 16;
  if (space == CS_YUV411) return 12;
  if (space == CS_YUV410_PLANAR) return 9;
  return space == CS_XYZ ? 192 : 24;
}

// Rows without gaps, into a buffer of exactly the right size.
inline Blob convert(ColorSpace from, ColorSpace to, const Blob& src, const ColorOptions& options = {}, int rows = 1) {
  const size_t pixels = src.size() * 8 / storedBits(from);
  Blob dst(pixels * storedBits(to) / 8, UNTOUCHED);
  const int width = static_cast<int>(pixels) / rows;
  EXPECT_EQ(clrConvert(create(from, to, options).get(), src.data(), dst.data(), width, rows, 0, 0), STATUS_OK);
  return dst;
}

// Every colour whose channels are multiples of 17, each `repeats` times in a row, and then as many random ones.
inline Blob colorSweep(size_t channels = 3, size_t repeats = 1) {
  constexpr size_t COLORS = 4096;
  const Blob random = randomBytes(COLORS * channels, 7);
  const size_t bits = 12 / channels;
  const size_t top = (size_t{1} << bits) - 1;
  Blob sweep;
  for (size_t color = 0; color < 2 * COLORS; ++color) {
    for (size_t i = 0; i < repeats * channels; ++i) {
      const size_t channel = i % channels;
      sweep.push_back(color < COLORS ? (color >> (bits * channel) & top) * 255 / top
                                     : random[(color - COLORS) * channels + channel]);
    }
  }
  return sweep;
}

inline int largestDifference(const Blob& a, const Blob& b) {
  EXPECT_EQ(a.size(), b.size());
  int largest = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

inline Blob swapRedAndBlue(Blob pixels) {
  for (size_t i = 0; i < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

// The inks as a viewer without colour management shows them.
inline Blob idealPrint(const Blob& cmyk) {
  Blob rgb;
  for (size_t i = 0; i < cmyk.size(); ++i) {
    if (i % 4 != 3) rgb.push_back(((255 - cmyk[i]) * (255 - cmyk[i | 3]) + 127) / 255);
  }
  return rgb;
}

}  // namespace zokap::test
