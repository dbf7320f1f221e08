// How every converter walks its rows. A converter states what happens to one pixel; the loops, the gaps between rows
// and the two byte orders of RGB are here.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/bytes.h"
#include "runtime/levels.h"
#include "runtime/owners.h"
#include "runtime/status.h"

namespace zokap {

// The rows of one call. The interface has checked that both sides fit the address space.
struct RowBatch {
  const uint8_t* src = nullptr;
  uint8_t* dst = nullptr;
  size_t width = 0;
  size_t height = 0;
  int srcAlign = 0;
  int dstAlign = 0;
};

enum class RgbOrder : uint8_t { Bgr, Rgb };

// A pixel is an array of its components. RGB is always handed to and from a converter as R, G, B.
using Triple = std::array<uint8_t, 3>;
using Quad = std::array<uint8_t, 4>;
using Rgb = Triple;

inline constexpr double UNIT_PER_BYTE = 1.0 / BYTE_MAX;

// Clamps to -128..127, truncates, and gives the two's complement byte.
constexpr uint8_t clampToSignedByte(double value) {
  return static_cast<uint8_t>(static_cast<int>(std::clamp<double>(value, INT8_MIN, INT8_MAX)));
}

constexpr int signedValue(uint8_t byte) { return static_cast<int8_t>(byte); }

// Callers lay their rows out by this rule, although it aligns nothing.
constexpr size_t rowGap(size_t rowBytes, int alignment) {
  return alignment > 1 ? rowBytes % static_cast<size_t>(alignment) : 0;
}

constexpr size_t rowStride(size_t rowBytes, int alignment) { return rowBytes + rowGap(rowBytes, alignment); }

// The gap counts a component as one byte, even where it is a double.
template <class Pixel>
constexpr size_t pixelRowStride(size_t width, int alignment) {
  return width * sizeof(Pixel) + rowGap(width * std::tuple_size_v<Pixel>, alignment);
}

template <class Pixel>
Pixel loadPixel(const uint8_t* at) {
  using Component = typename Pixel::value_type;
  Pixel pixel;
  for (size_t i = 0; i < pixel.size(); ++i) pixel[i] = load<Component>(at + i * sizeof(Component));
  return pixel;
}

template <class Pixel>
void storePixel(uint8_t* at, const Pixel& pixel) {
  using Component = typename Pixel::value_type;
  for (size_t i = 0; i < pixel.size(); ++i) store<Component>(at + i * sizeof(Component), pixel[i]);
}

constexpr Triple swapEnds(Triple pixel) { return {pixel[2], pixel[1], pixel[0]}; }

// Turns R, G, B into the bytes of `order`, and those bytes back.
constexpr Triple inOrder(Triple pixel, RgbOrder order) { return order == RgbOrder::Rgb ? pixel : swapEnds(pixel); }

// Calls `convertRow(src, dst)` for each row.
template <class RowFn>
void forEachRow(const RowBatch& rows, size_t srcStride, size_t dstStride, RowFn convertRow) {
  for (size_t y = 0; y < rows.height; ++y) convertRow(rows.src + y * srcStride, rows.dst + y * dstStride);
}

// Each pixel is read whole before its result is written, so rows that do not grow can be converted in place.
// Flattened, because a call would pack three bytes into a register by way of memory, which stalls.
template <class In, class PixelFn>
[[gnu::flatten]] Status mapPixels(const RowBatch& rows, PixelFn convert) {
  using Out = decltype(convert(In{}));
  const size_t width = rows.width;
  forEachRow(rows, pixelRowStride<In>(width, rows.srcAlign), pixelRowStride<Out>(width, rows.dstAlign),
             [width, convert](const uint8_t* src, uint8_t* dst) {
               for (size_t x = 0; x < width; ++x) {
                 storePixel(dst + x * sizeof(Out), convert(loadPixel<In>(src + x * sizeof(In))));
               }
             });
  return STATUS_OK;
}

template <class PixelFn>
Status mapFromRgb(const RowBatch& rows, RgbOrder order, PixelFn convert) {
  if (order == RgbOrder::Rgb) return mapPixels<Rgb>(rows, convert);
  return mapPixels<Triple>(rows, [convert](Triple bgr) { return convert(swapEnds(bgr)); });
}

template <class In = Triple, class PixelFn>
Status mapToRgb(const RowBatch& rows, RgbOrder order, PixelFn convert) {
  if (order == RgbOrder::Rgb) return mapPixels<In>(rows, convert);
  return mapPixels<In>(rows, [convert](In pixel) { return swapEnds(convert(pixel)); });
}

// Runs `convert(rows)` on a copy of the source, for a conversion in place that would overwrite what it has yet to read.
template <class RowsFn>
Status convertFromCopy(RowBatch rows, size_t srcBytes, RowsFn convert) {
  const auto copy = HeapArray<uint8_t>::uninitialised(srcBytes);
  if (!copy) return ERR_CONVERTER_MEMORY;
  std::memcpy(copy.data(), rows.src, srcBytes);
  rows.src = copy.data();
  return convert(rows);
}

}  // namespace zokap
