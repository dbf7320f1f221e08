/*
 * Converts rows between RGB and three-byte YUV, YIQ and YCbCr pixels. Except from YIQ to RGB, each
 * conversion hands a formula for one pixel to mapFromRgb or mapToRgb, which walk the rows and keep
 * the formula in R, G, B order whatever the bytes are. YIQ to RGB walks its rows itself, because
 * there the column and the processor choose between two formulas. The formulas keep no state, and
 * the conversions answer STATUS_OK without checking the batch.
 */
#include "color/luma_chroma.h"

#include <cmath>
#include <cstdlib>

#include "color/cpu_level.h"
#include "color/studio_yuv.h"

namespace zokap {
namespace {

// I lies within ±I_LIMIT and Q within ±Q_LIMIT.
constexpr double I_LIMIT = 0.596;
constexpr double Q_LIMIT = 0.523;
constexpr double I_SPAN = 2 * I_LIMIT;
// Q is 0.212 + 0.311 = 0.523 for full red and blue and -0.523 for green alone, so adding the limit
// and dividing by the span brings it to 0..1.
constexpr double Q_SPAN = 2 * Q_LIMIT;
constexpr size_t YIQ_GROUP_PIXELS = 8;

Triple clrRgbToYiqPixel(Rgb rgb) {
  const double r = rgb[0] * UNIT_PER_BYTE;
  const double g = rgb[1] * UNIT_PER_BYTE;
  const double b = rgb[2] * UNIT_PER_BYTE;
  return {clampToByte(BYTE_MAX * (0.299 * r + 0.587 * g + 0.114 * b)),
          clampToByte(BYTE_MAX * (0.596 * r - 0.275 * g - 0.321 * b + I_LIMIT) * (1 / I_SPAN)),
          clampToByte(BYTE_MAX * (0.212 * r - 0.523 * g + 0.311 * b + Q_LIMIT) * (1 / Q_SPAN))};
}

Rgb clrYiqToRgbPixel(Triple yiq) {
  const double y = yiq[0] * UNIT_PER_BYTE;
  const double i = I_SPAN * yiq[1] * UNIT_PER_BYTE - I_LIMIT;
  const double q = Q_SPAN * yiq[2] * UNIT_PER_BYTE - Q_LIMIT;
  const auto magnitude = [](double channel) { return clampToByte(std::abs(BYTE_MAX * channel)); };
  return {magnitude(y + 0.956 * i + 0.621 * q), magnitude(y - 0.272 * i - 0.647 * q),
          magnitude(y - 1.106 * i + 1.703 * q)};
}

// The same matrix in 1/128 units, applied to the bytes themselves. It is a few levels off.
Rgb yiqToRgbFixed(Triple yiq) {
  // The factors already contain the spans, as 0.956 * 1.192 * 128 is about 146. The constants
  // after the shifts take the limits away, as 255 * (0.956 * 0.596 + 0.621 * 0.523) is about 228.
  // Three bytes of 128 come out as 129, 127, 128.
  constexpr int FRACTION_BITS = 7;
  const auto [y, i, q] = yiq;
  const auto magnitude = [](int channel) { return clampToByte(std::abs(channel)); };
  return {magnitude(y + ((146 * i + 83 * q) >> FRACTION_BITS) - 228),
          magnitude(y - ((42 * i + 87 * q) >> FRACTION_BITS) + 128),
          magnitude(y - ((169 * i - 228 * q) >> FRACTION_BITS) - 59)};
}

Triple rgbToYcbcr(Rgb rgb) {
  const auto [r, g, b] = rgb;
  // Full blue gives Cb = 127.5, which is clamped to 127. Full yellow gives -127.5, which truncates
  // to -127 and is stored as byte 129. Grey has 0 in both, not 128.
  return {clampToByte(0.299 * r + 0.587 * g + 0.114 * b), clampToSignedByte(-0.16874 * r - 0.33126 * g + 0.5 * b),
          clampToSignedByte(0.5 * r - 0.41869 * g - 0.08131 * b)};
}

Rgb ycbcrToRgb(Triple ycbcr) {
  const int y = ycbcr[0];
  const int cb = signedValue(ycbcr[1]);
  const int cr = signedValue(ycbcr[2]);
  return {clampToByte(y + 1.402 * cr), clampToByte(y - 0.3441363 * cb - 0.71413636 * cr), clampToByte(y + 1.772 * cb)};
}

}  // namespace

Status clrRgbToYuv(const RowBatch& rows, RgbOrder order) {
  return mapFromRgb(rows, order, [](Rgb rgb) {
    const auto [y, u, v] = yuvFromRgb(rgb);
    return Triple{clampToByte(y), clampToByte(u), clampToByte(v)};
  });
}

Status clrYuvToRgb(const RowBatch& rows, RgbOrder order) {
  return mapToRgb(rows, order, [](Triple yuv) { return rgbFromYuv({yuv[0], yuv[1], yuv[2]}); });
}

Status clrRgbToYiq(const RowBatch& rows, RgbOrder order) { return mapFromRgb(rows, order, clrRgbToYiqPixel); }

// With a vector unit, whole groups of eight pixels go through the fixed-point matrix.
Status clrYiqToRgb(const RowBatch& rows, RgbOrder order) {
  // Of 21 pixels, 16 take the fixed-point formula and the last 5 the floating-point one, so equal
  // pixels may differ slightly by column.
  const size_t grouped = clrCpuLevel() == ColorCpuLevel::None ? 0 : rows.width - rows.width % YIQ_GROUP_PIXELS;
  forEachRow(rows, pixelRowStride<Triple>(rows.width, rows.srcAlign), pixelRowStride<Rgb>(rows.width, rows.dstAlign),
             [&](const uint8_t* src, uint8_t* dst) {
               for (size_t x = 0; x < rows.width; ++x) {
                 const auto yiq = loadPixel<Triple>(src + x * sizeof(Triple));
                 const Rgb rgb = x < grouped ? yiqToRgbFixed(yiq) : clrYiqToRgbPixel(yiq);
                 storePixel(dst + x * sizeof(Rgb), inOrder(rgb, order));
               }
             });
  return STATUS_OK;
}

Status clrRgbToYcbcr(const RowBatch& rows, RgbOrder order) { return mapFromRgb(rows, order, rgbToYcbcr); }

Status clrYcbcrToRgb(const RowBatch& rows, RgbOrder order) { return mapToRgb(rows, order, ycbcrToRgb); }

}  // namespace zokap
