// The predictors of lossless coding (T.81 H.1.2.1), as the decoder needs them.
#pragma once

#include <cstdint>

#include "codec/entropy/units.h"

namespace zokap {

inline constexpr int PREDICT_FROM_LEFT = 1;
inline constexpr int LAST_PREDICTOR = 7;

// Two rows of interleaved samples.
struct PredictionRows {
  uint16_t* current;
  const uint16_t* above;
  int componentCount;   // 1 or 3.
  uint16_t sampleMask;  // The bits that a sample keeps.
};

// Turns the differences of some pixels into samples, in place. Each of them has a left neighbour.
void cdcUndoPrediction(const PredictionRows& rows, UnitRange pixels, int predictor);

}  // namespace zokap
