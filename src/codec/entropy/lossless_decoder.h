// The two steps of lossless decoding (T.81 H.2): from codes to differences, and from those to samples.
#pragma once

#include <cstdint>

#include "codec/entropy/scan_decoding.h"
#include "codec/entropy/units.h"

namespace zokap {

// Stores the differences of some pixels, one for each component, at their place in the row.
int hufDecodeLosslessRun(ScanDecoding& scan, uint16_t* row, UnitRange pixels);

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
