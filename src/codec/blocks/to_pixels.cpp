#include "codec/blocks/to_pixels.h"

#include <algorithm>
#include <cstring>

#include "codec/blocks/color_setup.h"
#include "codec/blocks/pixel_packing.h"
#include "codec/blocks/ycc_tables.h"
#include "runtime/bytes.h"

namespace zokap {
namespace {

constexpr int INK_COUNT = 4;
constexpr int MAX_LEVEL_12 = 4095;

// One component's samples along a row of pixels, one for each pixel.
class FullRow {
 public:
  FullRow(const SamplePlane& plane, int y, int count) : samples_(plane.row(y / plane.repeatY)) {
    if (plane.repeatX == 1) return;
    // Always writing the longest repetition is quicker than a loop of varying length.
    for (int x = 0; x < count; x += plane.repeatX) {
      std::fill_n(&repeated_[x], MAX_SAMPLING_FACTOR, *samples_++);
    }
    samples_ = repeated_;
  }

  FullRow(const FullRow&) = delete;
  FullRow& operator=(const FullRow&) = delete;

  int operator[](int x) const { return samples_[x]; }

 private:
  const int16_t* samples_;
  int16_t repeated_[MAX_RUN_WIDTH + MAX_SAMPLING_FACTOR];
};

// A sample with its level shift: 64 times an 8-bit level, or 4 times a 12-bit one.
int level14(int sample) { return (sample >> 2) + (MID_LEVEL << CHANNEL_FRACTION_BITS); }

uint8_t limitChannel(int sum) { return static_cast<uint8_t>(std::clamp(sum >> CHANNEL_FRACTION_BITS, 0, MAX_LEVEL)); }

uint8_t truncatedLevel(int sample) { return static_cast<uint8_t>((sample >> 8) + MID_LEVEL); }
uint8_t roundedLevel(int sample) { return limitChannel(level14(sample) + CHANNEL_ROUNDING); }
int roundedLevel12(int sample) { return std::min((level14(sample) + 2) >> 2, MAX_LEVEL_12); }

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
      makeRow(conversion, y, count + count % 2, bgr);
      packPixels(code, bgr, count, y, output.start(y, code));
    }
  }
}

// Writes one component's levels STEP bytes apart.
template <int STEP, uint8_t toLevel(int) = truncatedLevel>
void spreadLevels(const SamplePlane& plane, int y, int count, uint8_t* target) {
  const FullRow samples(plane, y, count);
  for (int x = 0; x < count; ++x) target[x * STEP] = toLevel(samples[x]);
}

template <uint8_t toLevel(int)>
void makeGreyRow(const McuConversion& conversion, int y, int count, uint8_t* bgr) {
  for (int channel = 0; channel < BGR_BYTES; ++channel) {
    spreadLevels<BGR_BYTES, toLevel>(conversion.planes[0], y, count, bgr + channel);
  }
}

template <uint8_t toLevel(int)>
void writeGreyRows(const McuConversion& conversion, const OutputRows& output) {
  if (conversion.pixelCode != PIX_8BIT) {
    writeColorRows(makeGreyRow<toLevel>, conversion, output);
    return;
  }
  for (int y = 0; y < output.rowCount; ++y) {
    spreadLevels<1, toLevel>(conversion.planes[0], y, output.columns(), output.start(y, PIX_8BIT));
  }
}

void writeGrey12Words(const FullRow& samples, int count, uint8_t* row) {
  for (int x = 0; x < count; ++x) store<uint16_t>(row + 2 * x, roundedLevel12(samples[x]));
}

void writeGrey12Pairs(const FullRow& samples, int count, uint8_t* row) {
  uint8_t packed[pixelBytes(PIX_GREY12, MAX_RUN_WIDTH)];
  for (int x = 0; x < count; x += 2) {
    const Grey12Pair pair{roundedLevel12(samples[x]), roundedLevel12(samples[x + 1])};
    pair.write(&packed[x / 2 * Grey12Pair::BYTES]);
  }
  std::memcpy(row, packed, pixelBytes(PIX_GREY12, static_cast<size_t>(count)));
}

void makeYccRow(const McuConversion& conversion, int y, int count, uint8_t* bgr) {
  const FullRow luma(conversion.planes[0], y, count);
  const FullRow cb(conversion.planes[1], y, count);
  const FullRow cr(conversion.planes[2], y, count);
  const auto chromaIndex = [](int sample) { return (sample >> 6) & (CHROMA_STEPS - 1); };
  for (int x = 0; x < count; ++x) {
    const int base = level14(luma[x]);
    const ChromaParts blue = cbContribution[chromaIndex(cb[x])];
    const ChromaParts red = crContribution[chromaIndex(cr[x])];
    *bgr++ = limitChannel(base + blue.own);
    *bgr++ = limitChannel(base + blue.green + red.green);
    *bgr++ = limitChannel(base + red.own);
  }
}

void makeRgbRow(const McuConversion& conversion, int y, int count, uint8_t* bgr) {
  for (int c = 0; c < BGR_BYTES; ++c) {
    spreadLevels<BGR_BYTES>(conversion.planes[c], y, count, bgr + BGR_BYTES - 1 - c);
  }
}

void makeLabRow(const McuConversion& conversion, int y, int count, uint8_t* bgr) {
  BgrRow lab;
  for (int c = 0; c < BGR_BYTES; ++c) spreadLevels<BGR_BYTES>(conversion.planes[c], y, count, lab + c);
  convertRow(conversion.converter, lab, bgr, count);
}

uint8_t invertedLevel(int sample) { return static_cast<uint8_t>(MAX_LEVEL - truncatedLevel(sample)); }

// The formula converter gives K no weight at the codec's settings, so the other inks take it over.
void foldBlack(uint8_t* inks, int count) {
  for (; count > 0; --count, inks += INK_COUNT) {
    for (int c = 0; c < INK_COUNT - 1; ++c) inks[c] = clrFoldBlack(inks[c], inks[INK_COUNT - 1]);
  }
}

template <ColorModel MODEL>
void makeInkRow(const McuConversion& conversion, int y, int count, uint8_t* bgr) {
  constexpr auto TO_LEVEL = MODEL == ColorModel::Cmyk ? truncatedLevel : invertedLevel;
  uint8_t inks[MAX_RUN_WIDTH * INK_COUNT];
  for (int c = 0; c < INK_COUNT; ++c) {
    spreadLevels<INK_COUNT, TO_LEVEL>(conversion.planes[c], y, count, inks + c);
  }
  if (MODEL != ColorModel::AdobeYcck) foldBlack(inks, count);
  convertRow(conversion.converter, inks, bgr, count);
}

}  // namespace

void mcuBlockToGrey(const McuConversion& conversion, const OutputRows& output) {
  writeGreyRows<roundedLevel>(conversion, output);
}

void mcuFirstComponentToGrey(const McuConversion& conversion, const OutputRows& output) {
  writeGreyRows<truncatedLevel>(conversion, output);
}

void mcuBlockToGrey12(const McuConversion& conversion, const OutputRows& output) {
  const PixelCode code = conversion.pixelCode;
  const auto writeRow = code == PIX_GREY12 ? writeGrey12Pairs : writeGrey12Words;
  const int count = output.columns();
  for (int y = 0; y < output.rowCount; ++y) {
    writeRow(FullRow(conversion.planes[0], y, count + count % 2), count, output.start(y, code));
  }
}

void mcuYccAnyToPixels(const McuConversion& conversion, const OutputRows& output) {
  writeColorRows(makeYccRow, conversion, output);
}

void mcuRgbAnyToPixels(const McuConversion& conversion, const OutputRows& output) {
  writeColorRows(makeRgbRow, conversion, output);
}

void mcuLabToPixels(const McuConversion& conversion, const OutputRows& output) {
  writeColorRows(makeLabRow, conversion, output);
}

void mcuCmykToPixels(const McuConversion& conversion, const OutputRows& output) {
  writeColorRows(makeInkRow<ColorModel::Cmyk>, conversion, output);
}

void mcuAdobeCmykToPixels(const McuConversion& conversion, const OutputRows& output) {
  writeColorRows(makeInkRow<ColorModel::AdobeCmyk>, conversion, output);
}

void mcuAdobeYcckToPixels(const McuConversion& conversion, const OutputRows& output) {
  writeColorRows(makeInkRow<ColorModel::AdobeYcck>, conversion, output);
}

}  // namespace zokap
