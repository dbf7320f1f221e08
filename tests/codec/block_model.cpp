/*
 * Each 8x8 transform is two one-dimensional passes over a grid, plus one multiplication per
 * coefficient that covers the quantiser step and the scale factors left out of the passes. The
 * methods share one scale but differ in rounding, in the order of the forward passes and in
 * whether sums wrap to 16 bits, so the order of additions and shifts is part of the result.
 * forwardDct multiplies after its passes, inverseDct before them. The colour conversions stand
 * apart and share only the 16-bit multiplication. No state outlives a call.
 */
#include "block_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace zokap::model {
namespace {

using Line = std::array<int64_t, 8>;
using Grid = std::array<int64_t, 64>;

// Keeps the low 16 bits as a signed value, so 40000 becomes -25536.
int64_t wrap(int64_t value) { return static_cast<int16_t>(value); }
int64_t high(int64_t value, int64_t constant) { return (value * constant) >> 16; }

// A row factor times a column factor, in units of 1/30000. Index 0 takes the cosine of index 4, so
// gain(0) is 21213 * 21213 / 30000 = 15000, one half.
int64_t gain(int natural) {
  const auto factor = [](int k) {
    return static_cast<int64_t>(30000 * std::cos((k == 0 ? 4 : k) * std::numbers::pi / 16));
  };
  return (factor(natural / 8) * factor(natural % 8) + 15000) / 30000;
}

template <typename Pass>
void runPass(Grid& grid, bool columns, Pass pass) {
  for (int line = 0; line < 8; ++line) {
    const auto at = [&](int i) -> int64_t& { return grid[columns ? 8 * i + line : 8 * line + i]; };
    Line values;
    for (int i = 0; i < 8; ++i) values[i] = at(i);
    values = pass(values, columns);
    for (int i = 0; i < 8; ++i) at(i) = values[i];
  }
}

// Every sum and difference is halved at once, which leaves coefficients 2 and 6 halved once more
// than 0 and 4, and the odd ones twice more. encoderMultiplier makes up for it.
Line forwardPlain(const Line& x, bool columns) {
  const auto sum = [](int64_t a, int64_t b) { return (a + b) >> 1; };
  const auto less = [&](int64_t a, int64_t b) { return columns ? (a - b) >> 1 : sum(a, b) - b; };
  const auto times = [](int64_t k, int64_t a) { return (k * a + 16384) >> 15; };
  const int64_t d07 = less(x[0], x[7]), d16 = less(x[1], x[6]);
  const int64_t d25 = less(x[2], x[5]), d34 = less(x[3], x[4]);
  const int64_t t0 = sum(sum(x[0], x[7]), sum(x[3], x[4])), t3 = less(sum(x[0], x[7]), sum(x[3], x[4]));
  const int64_t t1 = sum(sum(x[1], x[6]), sum(x[2], x[5])), t2 = less(sum(x[1], x[6]), sum(x[2], x[5]));
  const int64_t u = sum((d16 - d25) >> 1, times(23170, d34)), v = less((d16 - d25) >> 1, times(23170, d34));
  const int64_t w = sum((d07 - d34) >> 1, times(23170, d25)), z = less((d07 - d34) >> 1, times(23170, d25));
  Line y{sum(t0, t1),
         sum((w - u) >> 1, times(30274, u)),
         sum((t3 - t2) >> 1, times(23170, t2)),
         sum((z - v) >> 1, times(12540, v)),
         less(t0, t1),
         less((z - v) >> 1, times(12540, v)),
         less((t3 - t2) >> 1, times(23170, t2)),
         less((w - u) >> 1, times(30274, u))};
  // A flat block of v is still v after the rows and 2v after this doubling, the scale that
  // forwardLanes reaches with one halving less.
  for (int64_t& value : y) value *= columns ? 2 : 1;
  return y;
}

Line forwardLanes(DctMethod method, const Line& x, bool columns) {
  const auto half = [](int64_t a) { return wrap(a) >> 1; };
  const int64_t d07 = half(x[0] - x[7]), d16 = half(x[1] - x[6]);
  const int64_t d25 = half(x[2] - x[5]), d34 = half(x[3] - x[4]);
  const int64_t s07 = half(x[0] + x[7]), s16 = half(x[1] + x[6]);
  const int64_t s25 = half(x[2] + x[5]), s34 = half(x[3] + x[4]);
  const int64_t t0 = half(s07 + s34), t3 = half(s07 - s34), t1 = half(s16 + s25), t2 = half(s16 - s25);
  const int extra = columns ? 1 : 0;
  // The constants here are half as large as those below, so products come out at half scale. The
  // shifts by 2 bring a and b down to match, and 2 - extra doubles the later products in the row
  // pass, which leaves them even. In the column pass the half scale already is the extra halving.
  if (method == DCT_MMX) {
    const int64_t a = wrap(d07 - d34) >> 2, b = wrap(d16 - d25) >> 2;
    const int64_t p = b - high(d34, 23170), q = b + high(d34, 23170);
    const int64_t r = half(a - high(d25, 23170) - p) >> extra, s = half(a + high(d25, 23170) - q) >> extra;
    const int64_t z = half(t3 - t2) >> extra, m = high(t2, 23170) * (2 - extra);
    const int64_t pp = high(p, 12540) * (2 - extra), qq = high(q, 30274) * (2 - extra);
    return {wrap(t0 + t1) >> extra, wrap(s + qq), wrap(z + m), wrap(r + pp),
            wrap(t0 - t1) >> extra, wrap(r - pp), wrap(z - m), wrap(s - qq)};
  }
  const int64_t a = half(d07 - d34), b = half(d16 - d25);
  const int64_t p = half(b - high(d34, 46340)), q = half(b + high(d34, 46340));
  const int64_t r = half(half(a - high(d25, 46340)) - p), s = half(half(a + high(d25, 46340)) - q);
  const int64_t z = half(t3 - t2), m = high(t2, 46340);
  Line y{t0 + t1, s + high(q, 60548), z + m, r + high(p, 25080),
         t0 - t1, r - high(p, 25080), z - m, s - high(q, 60548)};
  for (int64_t& value : y) value = wrap(value) >> extra;
  return y;
}

Line inverse(DctMethod method, const Line& x) {
  // The three forms all scale by k / 16384 but drop different bits. With k = 23170 and d = 100,
  // DCT_INT gives 141, DCT_MMX 2 * 70 = 140, and the last form 141.
  const auto times = [method](int64_t k, int64_t d) {
    if (method == DCT_INT) return (k * (d >> 1) + 4096) >> 13;
    return method == DCT_MMX ? 2 * high(wrap(2 * d), k) : high(wrap(2 * d), 2 * k);
  };
  const int64_t e10 = x[0] + x[4], e11 = x[0] - x[4], e13 = x[2] + x[6];
  const int64_t e12 = times(23170, x[2] - x[6]) - e13;
  const int64_t z11 = x[1] + x[7], z13 = x[3] + x[5];
  const int64_t a = times(30274, x[1] - x[7]) - z11, b = times(12540, x[3] - x[5]) - z13;
  const int64_t o7 = z11 + z13, o6 = a + b;
  const int64_t o5 = times(23170, z11 - z13) - o6, o4 = times(23170, a - b) - o7;
  Line y{e10 + e13 + o7, e11 + e12 + o6, e11 - e12 + o5, e10 - e13 + o4,
         e10 - e13 - o4, e11 - e12 - o5, e11 + e12 - o6, e10 + e13 - o7};
  // One wrap at the end equals a wrap after each addition, because sums depend only on the low 16
  // bits and times wraps its own operand.
  if (method != DCT_INT) std::ranges::transform(y, y.begin(), wrap);
  return y;
}

}  // namespace

// The shift gives back the extra halvings of the forward passes. For natural index 9 and step 16
// it is 11 + 2 + 2 = 15, which makes the factor 31520 and the result (31520 + 8) / 16 = 1970.
int encoderMultiplier(int natural, int step) {
  const auto halvings = [](int k) { return k % 4 == 0 ? 0 : 1 + k % 2; };
  const int shift = 11 + halvings(natural / 8) + halvings(natural % 8);
  return static_cast<int>((((gain(natural) << shift) + 15000) / 30000 + step / 2) / step);
}

// Rounding happens while the factor is scaled to the width of the step, so large and small steps
// keep similar precision. Step 1 at index 0 gives 8192 << 4 = 131072, or 4 in units of 1/32768.
// Step 0 counts as one bit wide and gives 0. Steps must stay below 32768 to keep the first shift
// count from going negative.
int64_t decoderMultiplier(int natural, int step) {
  const int bits = std::max(1, static_cast<int>(std::bit_width(static_cast<unsigned>(step))));
  return std::min<int64_t>(((gain(natural) * step << (15 - bits)) + 15000) / 30000, 32767) << (bits + 3);
}

Block forwardDct(DctMethod method, int precision, Block samples, const Block& steps) {
  Grid grid;
  std::ranges::copy(samples, grid.begin());
  const auto pass = [method](const Line& x, bool columns) {
    return method == DCT_INT ? forwardPlain(x, columns) : forwardLanes(method, x, columns);
  };
  runPass(grid, method != DCT_INT, pass);
  runPass(grid, method == DCT_INT, pass);
  const int shift = precision == 12 ? 11 : 15;
  for (int i = 0; i < 64; ++i) {
    const int64_t product = grid[i] * encoderMultiplier(i, steps[i]);
    samples[i] = static_cast<int16_t>((product + (1 << (shift - 1))) >> shift);
  }
  return samples;
}

Block inverseDct(DctMethod method, int precision, const Block& coefficients, const Block& steps) {
  // Before the clamp, 12-bit values span -65536 to 65535, which 16-bit wrapping would destroy.
  if (precision == 12) method = DCT_INT;
  Grid grid;
  for (int i = 0; i < 64; ++i) grid[i] = (coefficients[i] * decoderMultiplier(i, steps[i]) + 16384) >> 15;
  for (const bool columns : {true, false}) {
    runPass(grid, columns, [method](const Line& x, bool) { return inverse(method, x); });
  }
  Block samples;
  // The grid holds 32 units per level, so the clamps stand at 128 levels either side for 8 bits
  // and 2048 for 12. Both results then fill the 16-bit range, from -32768 up.
  std::ranges::transform(grid, samples.begin(), [precision](int64_t v) {
    return static_cast<int>(precision == 12 ? std::clamp<int64_t>(v, -65536, 65535) >> 1
                                            : 8 * std::clamp<int64_t>(v, -4096, 4095));
  });
  return samples;
}

Triple bgrToYcc(bool lanes, Triple bgr, int sharers) {
  const int blue = bgr[0] - 128, green = bgr[1] - 128, red = bgr[2] - 128;
  if (lanes) {
    const int64_t y = high(256 * red, 9797) + high(256 * green, 19234) + high(256 * blue, 3735);
    // The product with the whole constant is half the chroma, the share of one pixel in two. A
    // lone pixel doubles it, and one of four uses the halved constant.
    const auto chroma = [&](int channel, int whole, int halved) {
      const int64_t product = high(128 * channel - y, sharers == 4 ? halved : whole);
      return static_cast<int>(sharers == 1 ? 2 * product : product);
    };
    return {static_cast<int>(y), chroma(blue, 18492, 9246), chroma(red, 23372, 11686)};
  }
  const auto mix = [&](double ofBlue, double ofGreen, double ofRed, int shift) {
    // Each part is truncated by itself, so black has a luma of -1867 - 9617 - 4898 = -16382 and
    // not -16384.
    const auto part = [shift](int level, double k) { return static_cast<int>(128 * level * k) >> shift; };
    return part(blue, ofBlue) + part(green, ofGreen) + part(red, ofRed);
  };
  return {mix(0.114, 0.587, 0.299, 0), mix(0.5, -0.587 / 1.772, -0.299 / 1.772, sharers / 2),
          mix(-0.114 / 1.402, -0.587 / 1.402, 0.5, sharers / 2)};
}

Triple yccToBgr(bool lanes, Triple samples) {
  const auto [y, cb, cr] = samples;
  const auto level = [luma = (y + 32768) >> 2](int64_t chroma) {
    return static_cast<int>(std::clamp<int64_t>((luma + chroma) >> 6, 0, 255));
  };
  if (lanes) {
    return {level(high(cb, 29028) + 32), level(32 - high(cb, 5638) - high(cr, 11700)), level(high(cr, 22890) + 32)};
  }
  // Chroma loses its low six bits before it is scaled. Green adds two parts, so each carries 16 of
  // the 32 that round to the nearest level.
  const auto part = [](int offset, double k, int chroma) { return static_cast<int>(offset + k * 16 * (chroma >> 6)); };
  return {level(part(32, 1.772, cb)), level(part(16, -0.344136, cb) + part(16, -0.714136, cr)),
          level(part(32, 1.402, cr))};
}

}  // namespace zokap::model
