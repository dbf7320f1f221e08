// The colour engine's interface: converters between two colour spaces, created once and run over rows.
// Any thread may create, use and free converters, and several threads may share one.
#pragma once

#include <cstdint>
#include <memory>

#include "color/color_options.h"
#include "runtime/status.h"

namespace zokap {

struct ColorConverter;

// Stores the new converter in `*handle` and answers STATUS_OK; a failure leaves `*handle` alone. Without options the
// method is CLR_METHOD_FORMULA. A pair with neither RGB nor BGR in it converts by the plain formulas, whatever the
// options say.
Status clrCreateConverter(ColorConverter** handle, ColorSpace srcSpace, ColorSpace dstSpace,
                          const ColorOptions* options);

// Converts `rows` rows of `width` pixels and answers STATUS_OK. After each row, a side with a positive alignment skips
// (row bytes % alignment) bytes: the remainder itself, not what is missing to the next multiple.
//
// `src` and `dst` may be the same buffer. Between RGB or BGR and a space of three or four bytes per pixel nothing is
// allocated, unless the rows grow in place.
Status clrConvert(const ColorConverter* converter, const uint8_t* src, uint8_t* dst, int width, int rows, int srcAlign,
                  int dstAlign);

// STATUS_OK, or ERR_BAD_CONVERTER for anything but a live converter.
Status clrFreeConverter(ColorConverter* converter);
Status clrCheckHandle(const ColorConverter* converter);

// One conversion without a converter, by the plain formulas.
Status clrConvertSpaces(ColorSpace srcSpace, ColorSpace dstSpace, const uint8_t* src, uint8_t* dst, int width, int rows,
                        int srcAlign, int dstAlign);

struct ConverterDeleter {
  void operator()(ColorConverter* converter) const { ignore(clrFreeConverter(converter)); }
};
using ConverterPtr = std::unique_ptr<ColorConverter, ConverterDeleter>;

// The one ink that looks like `ink` printed over `black`: ink + black - ink * black / 255, to the nearest integer.
// The formula from CS_CMYK ignores K, so a caller whose K carries real black folds it into C, M and Y first.
constexpr uint8_t clrFoldBlack(uint8_t ink, uint8_t black) {
  const auto product = static_cast<uint16_t>(ink * black + 128);
  const auto overlap = static_cast<uint16_t>(product + (product >> 8)) >> 8;
  return static_cast<uint8_t>(ink + black - overlap);
}

}  // namespace zokap
