/*
 * Converts pixels between YCCK, CMYK and RGB, with the colour matrices in fixed-point arithmetic.
 * The formula routes chain single-pixel functions: the matrix links YCCK to CMYK, and black is
 * folded into the inks or drawn out of them. The ICC routes run a whole-row conversion and the
 * transform in turn over a small CMYK buffer on the stack. No state lasts from one call to the
 * next.
 */
#include "color/ycck.h"

#include "color/converter.h"
#include "color/subtractive.h"

namespace zokap {
namespace {

// With 16 bits of fraction no sum below reaches 2^24, so int arithmetic cannot overflow.
constexpr int FRACTION_BITS = 16;
constexpr int HALF = 1 << (FRACTION_BITS - 1);
constexpr int CHROMA_ZERO = 128;

// To the nearest integer, for a positive value.
consteval int fixed(double value) { return (static_cast<int>(value * (2 << FRACTION_BITS)) + 1) / 2; }

// Each ink is 255 minus the JFIF value of R, G or B, taken as 255 - Y minus the rounded chroma
// part. With Y 100 and Cr 228, the red part is (91881 * 100 + HALF) >> 16 = 140, so C is 155 - 140
// = 15. Extreme chroma leaves the byte range, hence the clamps.
Quad ycckToCmyk(Quad ycck) {
  const int ink = BYTE_MAX - ycck[0];
  const int cb = ycck[1] - CHROMA_ZERO;
  const int cr = ycck[2] - CHROMA_ZERO;
  return {clampToByte(ink - ((fixed(1.402) * cr + HALF) >> FRACTION_BITS)),
          clampToByte(ink - ((-fixed(0.34414) * cb - fixed(0.71414) * cr + HALF) >> FRACTION_BITS)),
          clampToByte(ink - ((fixed(1.772) * cb + HALF) >> FRACTION_BITS)), ycck[3]};
}

// No clamp is needed, because the rounded weights add up exactly: 65536 for Y, and 32768 on either
// side of each chroma sum. Any grey therefore gives a chroma of exactly 128, and changing a single
// weight would break this.
Quad cmykToYcck(Quad cmyk) {
  // Just under a half, so that full blue and full red give 255 and not 256.
  constexpr int CHROMA_BIAS = (CHROMA_ZERO << FRACTION_BITS) + HALF - 1;
  const auto [r, g, b] = complement({cmyk[0], cmyk[1], cmyk[2]});
  const auto whole = [](int sum) { return static_cast<uint8_t>(sum >> FRACTION_BITS); };
  return {whole(fixed(0.299) * r + fixed(0.587) * g + fixed(0.114) * b + HALF),
          whole(-fixed(0.16874) * r - fixed(0.33126) * g + fixed(0.5) * b + CHROMA_BIAS),
          whole(fixed(0.5) * r - fixed(0.41869) * g - fixed(0.08131) * b + CHROMA_BIAS), cmyk[3]};
}

Rgb printInks(Quad cmyk) {
  const auto [c, m, y, k] = cmyk;
  return complement({clrFoldBlack(c, k), clrFoldBlack(m, k), clrFoldBlack(y, k)});
}

// K is the smallest ink, so at least one ink becomes 0 and no difference is negative. RGB 200,
// 150, 100 has the inks 55, 105, 155 and gives 0, 50, 100 with K 55.
Quad extractBlack(Rgb rgb) {
  const auto [c, m, y] = complement(rgb);
  const uint8_t k = std::min({c, m, y});
  return {clampToByte(c - k), clampToByte(m - k), clampToByte(y - k), k};
}

// Runs two steps with CMYK between them, a piece of a row at a time, so that nothing is allocated.
template <class In, class Out, class FirstStep, class SecondStep>
Status throughCmyk(const RowBatch& rows, FirstStep toCmyk, SecondStep fromCmyk) {
  constexpr size_t CHUNK_PIXELS = 512;
  std::array<uint8_t, CHUNK_PIXELS * sizeof(Quad)> cmyk;
  for (size_t y = 0; y < rows.height; ++y) {
    // The stride comes from the full row width, not from the piece, since the pieces lie next to
    // each other within one row.
    const uint8_t* src = rows.src + y * pixelRowStride<In>(rows.width, rows.srcAlign);
    uint8_t* dst = rows.dst + y * pixelRowStride<Out>(rows.width, rows.dstAlign);
    for (size_t x = 0; x < rows.width; x += CHUNK_PIXELS) {
      // The last piece takes what is left: 1200 pixels run as 512, 512 and 176.
      const size_t count = std::min(CHUNK_PIXELS, rows.width - x);
      TRY_OK(toCmyk(RowBatch{src + x * sizeof(In), cmyk.data(), count, 1}));
      TRY_OK(fromCmyk(RowBatch{cmyk.data(), dst + x * sizeof(Out), count, 1}));
    }
  }
  return STATUS_OK;
}

}  // namespace

Status clrYcckToCmyk(const RowBatch& rows) {
  return mapPixels<Quad>(rows, [](Quad ycck) { return ycckToCmyk(ycck); });
}

Status clrCmykToYcck(const RowBatch& rows) {
  return mapPixels<Quad>(rows, [](Quad cmyk) { return cmykToYcck(cmyk); });
}

Status clrYcckToRgb(const RowBatch& rows, RgbOrder order) {
  return mapToRgb<Quad>(rows, order, [](Quad ycck) { return printInks(ycckToCmyk(ycck)); });
}

Status clrRgbToYcck(const RowBatch& rows, RgbOrder order) {
  return mapFromRgb(rows, order, [](Rgb rgb) { return cmykToYcck(extractBlack(rgb)); });
}

Status clrYcckToRgb(const RowBatch& rows, const IccTransform& cmykToRgb) {
  // Rgb serves only as the pixel size by which the destination advances.
  return throughCmyk<Quad, Rgb>(rows, clrYcckToCmyk,
                                [&](const RowBatch& chunk) { return iccConvert(cmykToRgb, chunk); });
}

Status clrRgbToYcck(const RowBatch& rows, const IccTransform& rgbToCmyk) {
  return throughCmyk<Rgb, Quad>(
      rows, [&](const RowBatch& chunk) { return iccConvert(rgbToCmyk, chunk); }, clrCmykToYcck);
}

}  // namespace zokap
