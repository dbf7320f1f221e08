/*
 * Turns planes of signed 16-bit samples into rows of host pixels. A row maker widens the
 * components it needs to one value per pixel with FullRow, combines them and yields 24-bit pixels;
 * writeColorRows runs it for each output row and packs the result when the pixel code is another
 * one. Grey levels that the host takes as they are skip that step and are copied out directly. The
 * functions at the end only choose the row maker, the level conversion and the writer. Nothing is
 * kept between calls, as the scratch rows lie on the stack.
 */
#include "codec/blocks/to_pixels.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "codec/blocks/color_setup.h"
#include "codec/blocks/pixel_packing.h"
#include "codec/blocks/ycc_tables.h"
#include "codec/lanes/kernels.h"
#include "runtime/checked.h"

namespace zokap {
namespace {

constexpr int INK_COUNT = 4;
constexpr int MAX_LEVEL_12 = 4095;

// What one component gives each pixel of a row: `convert` of the sample that covers it. Rows like these, one value to a
// pixel, make the loops that combine the components simple enough for the compiler to vectorise.
template <auto convert>
class FullRow {
 public:
  using Value = decltype(convert(0));

  // repeatX must be 1 to 4, since it picks the fill whose inner loop has that constant length.
  // With a repeatY of 2, pixel rows 0 and 1 both read sample row 0.
  FullRow(const SamplePlane& plane, int y, int count) {
    static constexpr std::array BY_REPEAT{&fill<1>, &fill<2>, &fill<3>, &fill<4>};
    BY_REPEAT[plane.repeatX - 1](plane.row(y / plane.repeatY), count, values_);
  }

  const Value* data() const { return values_; }
  const Value& operator[](int x) const { return values_[x]; }

 private:
  template <int REPEAT>
  static void fill(const int16_t* samples, int count, Value* values) {
    // The last sample is stored in full even when the row ends inside it: 10 pixels at a REPEAT of
    // 4 take 3 samples and store 12 values.
    for (int i = 0; i < divideUp(count, REPEAT); ++i) {
      const Value value = convert(samples[i]);
      for (int copy = 0; copy < REPEAT; ++copy) values[i * REPEAT + copy] = value;
    }
  }

  // The extra room takes the values, at most REPEAT - 1, that fill stores past the count.
  Value values_[MAX_RUN_WIDTH + MAX_SAMPLING_FACTOR];
};

// A sample with its level shift: 64 times an 8-bit level, or 4 times a 12-bit one.
int16_t level14(int sample) { return static_cast<int16_t>((sample >> 2) + (MID_LEVEL << CHANNEL_FRACTION_BITS)); }

// Every sum fits 16 bits.
uint8_t limitChannel(int sum) {
  // The shift rounds down, so the caller's sum must already include the rounding. It keeps the
  // sign, so that a negative sum is clamped to 0 instead of wrapping to a bright level.
  const auto level = static_cast<int16_t>(static_cast<int16_t>(sum) >> CHANNEL_FRACTION_BITS);
  return static_cast<uint8_t>(std::clamp<int16_t>(level, 0, MAX_LEVEL));
}

// The shift leaves -128 to 127, which needs no clamp. Samples 0 to 255 all give MID_LEVEL, and -1
// gives one less.
uint8_t truncatedLevel(int sample) { return static_cast<uint8_t>((sample >> 8) + MID_LEVEL); }
uint8_t invertedLevel(int sample) { return static_cast<uint8_t>(MAX_LEVEL - truncatedLevel(sample)); }
uint8_t roundedLevel(int sample) { return limitChannel(level14(sample) + CHANNEL_ROUNDING); }
uint16_t roundedLevel12(int sample) {
  // Only the top needs a limit: sample 32767 is 16383 at 14 bits, and (16383 + 2) >> 2 is 4096,
  // one too many. Sample -32768 gives 0.
  return static_cast<uint16_t>(std::min((level14(sample) + 2) >> 2, MAX_LEVEL_12));
}

template <const auto& TABLE>
ChromaParts chromaParts(int sample) {
  constexpr int QUARTER_LEVEL_BITS = 6;
  // The mask makes a negative step the two's complement index that the table expects: sample -64
  // is step -1 and reads entry 1023.
  return TABLE[(sample >> QUARTER_LEVEL_BITS) & (CHROMA_STEPS - 1)];
}

// Makes the first `count` pixels of row y as 24-bit pixels.
using BgrRowFn = void(const McuConversion& conversion, int y, int count, uint8_t* bgr);

void writeColorRows(BgrRowFn* makeRow, const McuConversion& conversion, const OutputRows& output) {
  const PixelCode code = conversion.pixelCode;
  const int count = output.columns();
  for (int y = 0; y < output.rowCount; ++y) {
    if (code == PIX_BGR24) {
      makeRow(conversion, y, count, output.start(y, code));
    } else {
      BgrRow bgr;
      // An odd count gets one more real pixel, so that the scratch row holds whole pairs: 7
      // columns make 8. The packer is still told the true count.
      makeRow(conversion, y, count + count % 2, bgr);
      smpPackPixels(code, bgr, count, y, output.start(y, code));
    }
  }
}

template <auto toLevel>
void makeGreyRow(const McuConversion& conversion, int y, int count, uint8_t* bgr) {
  const FullRow<toLevel> grey(conversion.planes[0], y, count);
  fastestKernels().interleaveChannels(grey.data(), grey.data(), grey.data(), count, bgr);
}

// For the pixel codes whose pixels are the first component's levels as they are.
template <auto toLevel>
void writeLevelRows(const McuConversion& conversion, const OutputRows& output) {
  for (int y = 0; y < output.rowCount; ++y) {
    const FullRow<toLevel> levels(conversion.planes[0], y, output.columns());
    // The size of a value follows from toLevel: one byte for 8-bit levels, two for 12-bit ones.
    std::memcpy(output.start(y, conversion.pixelCode), levels.data(), output.columns() * sizeof levels[0]);
  }
}

template <auto toLevel>
void writeGreyRows(const McuConversion& conversion, const OutputRows& output) {
  if (conversion.pixelCode == PIX_8BIT) {
    writeLevelRows<toLevel>(conversion, output);
  } else {
    writeColorRows(makeGreyRow<toLevel>, conversion, output);
  }
}

void writePackedGrey12Rows(const McuConversion& conversion, const OutputRows& output) {
  const int count = output.columns();
  for (int y = 0; y < output.rowCount; ++y) {
    // Rounded up to even, because the loop below reads levels[x + 1] for the last pixel of an odd
    // row too.
    const FullRow<roundedLevel12> levels(conversion.planes[0], y, count + count % 2);
    uint8_t packed[pixelBytes(PIX_GREY12, MAX_RUN_WIDTH)];
    for (int x = 0; x < count; x += 2) Grey12Pair{levels[x], levels[x + 1]}.write(&packed[x / 2 * Grey12Pair::BYTES]);
    // Pairs are written whole, so an odd row is built aside and only the bytes of its own pixels
    // reach the output.
    std::memcpy(output.start(y, PIX_GREY12), packed, pixelBytes(PIX_GREY12, static_cast<size_t>(count)));
  }
}

void makeYccRow(const McuConversion& conversion, int y, int count, uint8_t* bgr) {
  const FullRow<level14> luma(conversion.planes[0], y, count);
  const FullRow<chromaParts<cbContribution>> cb(conversion.planes[1], y, count);
  const FullRow<chromaParts<crContribution>> cr(conversion.planes[2], y, count);
  uint8_t blue[MAX_RUN_WIDTH], green[MAX_RUN_WIDTH], red[MAX_RUN_WIDTH];
  for (int x = 0; x < count; ++x) {
    blue[x] = limitChannel(luma[x] + cb[x].own);
    // Each chroma part brings half of the rounding here, while blue and red get all of it from
    // their single part.
    green[x] = limitChannel(luma[x] + cb[x].green + cr[x].green);
    red[x] = limitChannel(luma[x] + cr[x].own);
  }
  fastestKernels().interleaveChannels(blue, green, red, count, bgr);
}

// The levels of three components as the bytes of a pixel, in the given order.
template <int... COMPONENTS>
void interleaveLevels(const McuConversion& conversion, int y, int count, uint8_t* pixels) {
  // The rows are temporaries that live until the end of this full expression. Taking their data()
  // pointers in an earlier statement would leave them dangling.
  fastestKernels().interleaveChannels(FullRow<truncatedLevel>(conversion.planes[COMPONENTS], y, count).data()..., count,
                                      pixels);
}

void makeLabRow(const McuConversion& conversion, int y, int count, uint8_t* bgr) {
  BgrRow lab;
  interleaveLevels<0, 1, 2>(conversion, y, count, lab);
  mcuConvertRow(conversion.converter, lab, bgr, count);
}

// The formula converter gives K no weight at the codec's settings, so on its route the other inks take K over.
template <auto toLevel, ColorSpace SPACE>
void makeInkRow(const McuConversion& conversion, int y, int count, uint8_t* bgr) {
  const auto row = [&](int component) { return FullRow<toLevel>(conversion.planes[component], y, count); };
  const FullRow<toLevel> cyan = row(0), magenta = row(1), yellow = row(2), black = row(3);
  uint8_t inks[MAX_RUN_WIDTH * INK_COUNT];
  for (int x = 0; x < count; ++x) {
    // SPACE is fixed at compile time. For CS_YCCK the three levels pass unchanged, and K reaches
    // the converter only as the fourth byte.
    const auto ink = [&](uint8_t level) { return SPACE == CS_CMYK ? clrFoldBlack(level, black[x]) : level; };
    inks[INK_COUNT * x] = ink(cyan[x]);
    inks[INK_COUNT * x + 1] = ink(magenta[x]);
    inks[INK_COUNT * x + 2] = ink(yellow[x]);
    inks[INK_COUNT * x + 3] = black[x];
  }
  mcuConvertRow(conversion.converter, inks, bgr, count);
}

}  // namespace

void mcuBlockToGrey(const McuConversion& conversion, const OutputRows& output) {
  writeGreyRows<roundedLevel>(conversion, output);
}

void mcuFirstComponentToGrey(const McuConversion& conversion, const OutputRows& output) {
  writeGreyRows<truncatedLevel>(conversion, output);
}

void mcuBlockToGrey12(const McuConversion& conversion, const OutputRows& output) {
  if (conversion.pixelCode == PIX_GREY12) {
    writePackedGrey12Rows(conversion, output);
  } else {
    writeLevelRows<roundedLevel12>(conversion, output);
  }
}

void mcuYccAnyToPixels(const McuConversion& conversion, const OutputRows& output) {
  writeColorRows(makeYccRow, conversion, output);
}

void mcuRgbAnyToPixels(const McuConversion& conversion, const OutputRows& output) {
  // Pixels start with blue, so the third component comes first.
  writeColorRows(interleaveLevels<2, 1, 0>, conversion, output);
}

void mcuLabToPixels(const McuConversion& conversion, const OutputRows& output) {
  writeColorRows(makeLabRow, conversion, output);
}

void mcuCmykToPixels(const McuConversion& conversion, const OutputRows& output) {
  writeColorRows(makeInkRow<truncatedLevel, CS_CMYK>, conversion, output);
}

void mcuAdobeCmykToPixels(const McuConversion& conversion, const OutputRows& output) {
  writeColorRows(makeInkRow<invertedLevel, CS_CMYK>, conversion, output);
}

void mcuAdobeYcckToPixels(const McuConversion& conversion, const OutputRows& output) {
  // Differs from the Adobe CMYK route only in leaving K unfolded; both invert all four components.
  writeColorRows(makeInkRow<invertedLevel, CS_YCCK>, conversion, output);
}

}  // namespace zokap
