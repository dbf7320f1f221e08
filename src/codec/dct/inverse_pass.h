// The eight-point inverse transform of Arai, Agui and Nakajima. Every method runs this one flow graph, on integers or
// on lanes; they differ only in how a product is rounded.
#pragma once

#include "codec/dct/transform.h"

namespace zokap {

// After both passes a value is 32 * (level - level shift), so 8-bit levels lie in -LIMIT..LIMIT - 1.
inline constexpr int INVERSE_LIMIT = 4096;

// The shift that takes such a value to the scale of `SampleRows`.
inline constexpr int INVERSE_OUTPUT_SHIFT = 3;

// `Product::of<K>(d)` approximates d * K / 2^14, that is d times twice the constant.
template <typename Product, typename Value>
inline void inversePass(Value (&x)[BLOCK_SIDE]) {
  const Value sum04 = x[0] + x[4];
  const Value difference04 = x[0] - x[4];
  const Value sum26 = x[2] + x[6];
  const Value turned26 = Product::template of<COS_QUARTER_PI>(x[2] - x[6]) - sum26;
  const Value even[] = {sum04 + sum26, difference04 + turned26, difference04 - turned26, sum04 - sum26};

  const Value sum17 = x[1] + x[7];
  const Value sum35 = x[3] + x[5];
  const Value turned17 = Product::template of<COS_EIGHTH_PI>(x[1] - x[7]) - sum17;
  const Value turned35 = Product::template of<SIN_EIGHTH_PI>(x[3] - x[5]) - sum35;
  const Value odd0 = sum17 + sum35;
  const Value odd1 = turned17 + turned35;
  const Value odd[] = {odd0, odd1, Product::template of<COS_QUARTER_PI>(sum17 - sum35) - odd1,
                       Product::template of<COS_QUARTER_PI>(turned17 - turned35) - odd0};

  for (int i = 0; i < BLOCK_SIDE / 2; ++i) {
    x[i] = even[i] + odd[i];
    x[BLOCK_SIDE - 1 - i] = even[i] - odd[i];
  }
}

}  // namespace zokap
