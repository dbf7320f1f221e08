/*
 * Turns host rows into the centred, scaled samples that the forward transforms take. The colour
 * converters are instances of `splitPixels`: it makes one source object for each row, which hides
 * the pixel layout, and adds the shares of its pixels into the planes. A chroma sum may span two
 * rows and is kept in the plane between them, so rows must be taken in order and their number must
 * be a whole multiple of V. The grey converters fill plane 0 alone.
 */
#include "codec/blocks/from_pixels.h"

#include <algorithm>
#include <bit>

#include "codec/blocks/color_setup.h"
#include "codec/blocks/pixel_packing.h"
#include "codec/blocks/ycc_tables.h"

namespace zokap {
namespace {

// Centres the level, so that 128 becomes 0 and 0 becomes -128 times the scale.
int16_t sampleOf(int level) { return static_cast<int16_t>((level - MID_LEVEL) * ENCODER_SAMPLE_SCALE); }

int16_t sampleOf12(int level) {
  constexpr int LEVEL_RATIO = 16;
  // Level 16 * n gives the same sample as the 8-bit level n: both 1600 and 100 lie 28 eight-bit
  // steps below the middle. This needs a scale that is a multiple of 16.
  return static_cast<int16_t>((level - MID_LEVEL * LEVEL_RATIO) * (ENCODER_SAMPLE_SCALE / LEVEL_RATIO));
}

// A pixel's luma sample, and its share of the chroma samples that 2^shift pixels add up to.
struct PixelShare {
  int luma;
  int cb;
  int cr;
};

PixelShare shareOfLevels(int luma, int cb, int cr, int shift) {
  // Chroma is divided before it is summed, so the 2^shift shares together stay within the range of
  // one sample. Luma is never shared and keeps its full value.
  return {sampleOf(luma), sampleOf(cb) >> shift, sampleOf(cr) >> shift};
}

// The three sources below give the shares of the pixels of one row.
class RgbSource {
 public:
  RgbSource(const McuConversion& conversion, const uint8_t* row, int count)
      : bgr_(smpUnpackPixels(conversion.pixelCode, row, count, spare_)) {}

  PixelShare share(int x, int shift) const {
    const uint8_t* const pixel = bgr_ + x * BGR_BYTES;
    const YccParts& blue = yccFromBlue[pixel[0]];
    const YccParts& green = yccFromGreen[pixel[1]];
    const YccParts& red = yccFromRed[pixel[2]];
    // No offset is added here, so the table entries of the three channels must add up to a
    // finished sample. Each part is shifted on its own; shifting the sum instead would change low
    // bits of the output.
    return {blue.y + green.y + red.y, (blue.cb >> shift) + (green.cb >> shift) + (red.cb >> shift),
            (blue.cr >> shift) + (green.cr >> shift) + (red.cr >> shift)};
  }

 private:
  BgrRow spare_;
  // Points to the host's row or into `spare_`, so a copy of this object would still refer to the
  // original's buffer.
  const uint8_t* bgr_;
};

class LabSource {
 public:
  // The whole row is converted at once. `mcuConvertRow` wants separate buffers, hence a spare row
  // beside `lab_`; it can be local, as only the result is read later.
  LabSource(const McuConversion& conversion, const uint8_t* row, int count) {
    BgrRow spare;
    mcuConvertRow(conversion.converter, smpUnpackPixels(conversion.pixelCode, row, count, spare), lab_, count);
  }

  PixelShare share(int x, int shift) const {
    const uint8_t* const pixel = lab_ + x * BGR_BYTES;
    return shareOfLevels(pixel[0], pixel[1], pixel[2], shift);
  }

 private:
  BgrRow lab_;
};

class YuyvSource {
 public:
  YuyvSource(const McuConversion& /*conversion*/, const uint8_t* row, int /*count*/) : row_(row) {}

  PixelShare share(int x, int shift) const {
    // Pixel 5 lies in the pair at byte 8: its luma is byte 10, and it shares U at byte 9 and V at
    // byte 11 with pixel 4.
    const uint8_t* const pair = row_ + x / 2 * YUYV_PAIR_BYTES;
    return shareOfLevels(pair[x % 2 * 2], pair[1], pair[3], shift);
  }

 private:
  const uint8_t* row_;
};

template <typename Source, int H, int V>
void splitPixels(const McuConversion& conversion, const InputRows& input) {
  // One, two or four pixels to a chroma sample give a shift of 0, 1 or 2.
  constexpr int SHIFT = std::countr_zero(unsigned{H * V});
  const int count = input.columns();
  for (int y = 0; y < input.rowCount; ++y) {
    const Source source(conversion, input.start(y, conversion.pixelCode), count);
    int16_t* const luma = conversion.planes[0].row(y);
    int16_t* const cb = conversion.planes[1].row(y / V);
    int16_t* const cr = conversion.planes[2].row(y / V);
    for (int sample = 0; sample < count / H; ++sample) {
      // The first row of a group starts from zero, and the next one resumes the sum left in the
      // plane. With H and V both 2, sample 3 gathers columns 6 and 7 of two rows, a quarter from
      // each pixel.
      int cbSum = y % V == 0 ? 0 : cb[sample];
      int crSum = y % V == 0 ? 0 : cr[sample];
      for (int x = sample * H; x < sample * H + H; ++x) {
        const PixelShare share = source.share(x, SHIFT);
        luma[x] = static_cast<int16_t>(share.luma);
        cbSum += share.cb;
        crSum += share.cr;
      }
      cb[sample] = static_cast<int16_t>(cbSum);
      cr[sample] = static_cast<int16_t>(crSum);
    }
  }
}

void readGreyRow(const McuConversion& conversion, const uint8_t* row, int count, int16_t* samples) {
  if (conversion.pixelCode == PIX_8BIT) {
    std::transform(row, row + count, samples, sampleOf);
    return;
  }
  const RgbSource source(conversion, row, count);
  for (int x = 0; x < count; ++x) samples[x] = static_cast<int16_t>(source.share(x, 0).luma);
}

void readGrey12Row(PixelCode code, const uint8_t* row, int count, int16_t* samples) {
  if (code == PIX_GREY12) {
    // Two samples are written at each step, so the count must be even; whole converter steps
    // ensure that.
    for (int x = 0; x < count; x += 2, row += Grey12Pair::BYTES) {
      const Grey12Pair pair = Grey12Pair::read(row);
      samples[x] = sampleOf12(pair.first);
      samples[x + 1] = sampleOf12(pair.second);
    }
    return;
  }
  BgrRow spare;
  const uint8_t* bgr = smpUnpackPixels(code, row, count, spare);
  for (int x = 0; x < count; ++x, bgr += BGR_BYTES) {
    // The weights add up to 8 and the 4 rounds, so a grey pixel keeps its level: (8 * 200 + 4) >>
    // 3 is 200. `sampleOf` serves here because both depths share one sample scale.
    samples[x] = sampleOf((bgr[0] + 5 * bgr[1] + 2 * bgr[2] + 4) >> 3);  // Weights in eighths.
  }
}

}  // namespace

void mcuGreyToBlock(const McuConversion& conversion, const InputRows& input) {
  for (int y = 0; y < input.rowCount; ++y) {
    readGreyRow(conversion, input.start(y, conversion.pixelCode), input.columns(), conversion.planes[0].row(y));
  }
}

void mcuGrey12ToBlock(const McuConversion& conversion, const InputRows& input) {
  const PixelCode code = conversion.pixelCode;
  for (int y = 0; y < input.rowCount; ++y) {
    readGrey12Row(code, input.start(y, code), input.columns(), conversion.planes[0].row(y));
  }
}

// The template arguments are H and V and must agree with the name's place in `converterFor`. Being
// `constinit`, the pointers are set before any dynamic initialisation runs.
constinit McuEncodeFn* const mcuRgbToYcc444 = splitPixels<RgbSource, 1, 1>;
constinit McuEncodeFn* const mcuRgbToYccH2v1 = splitPixels<RgbSource, 2, 1>;
constinit McuEncodeFn* const mcuRgbToYccH2v2 = splitPixels<RgbSource, 2, 2>;
constinit McuEncodeFn* const mcuRgbToLab444 = splitPixels<LabSource, 1, 1>;
constinit McuEncodeFn* const mcuRgbToLabH2v1 = splitPixels<LabSource, 2, 1>;
constinit McuEncodeFn* const mcuRgbToLabH2v2 = splitPixels<LabSource, 2, 2>;
constinit McuEncodeFn* const mcuYuyvTo444 = splitPixels<YuyvSource, 1, 1>;
constinit McuEncodeFn* const mcuYuyvToH2v1 = splitPixels<YuyvSource, 2, 1>;
constinit McuEncodeFn* const mcuYuyvToH2v2 = splitPixels<YuyvSource, 2, 2>;

}  // namespace zokap
