/*
 * Huffman codes become 16-bit differences in a row, and a second pass adds predictions to them in
 * place. That pass runs left to right over finished neighbours, so the row above must already hold
 * samples.
 */
#include "codec/entropy/lossless_decoder.h"

#include <algorithm>
#include <array>

#include "codec/entropy/mask_ops.h"

namespace zokap {
namespace {

// Decodes at least one pixel, so the range must not be empty. It may stop early when the reader is
// nearly dry, and answers the first pixel not yet decoded.
template <int Components>
int decodeRun(ScanDecoding& scan, uint16_t* row, UnitRange pixels) {
  return runWith(scan.instructions, [&scan, row, pixels](auto /*ops*/) {
    BitCursor bits(scan.reader);
    int pixel = pixels.first;
    do {
      bits.keepAhead();
      for (int c = 0; c < Components; ++c) row[pixel * Components + c] = bits.decode(*scan.components[c].dc).value;
    } while (++pixel < pixels.end && !bits.nearlyDry());
    return pixel;
  });
}

// T.81 Table H.1: Ra lies to the left, Rb above and Rc above Ra.
constexpr int predict(int predictor, int ra, int rb, int rc) {
  switch (predictor) {
    case 1:
      return ra;
    case 2:
      return rb;
    case 3:
      return rc;
    case 4:
      return ra + rb - rc;
    case 5:
      // The shift rounds down: for ra = 10 and rb - rc = -3 it gives 8, where a division would
      // give 9.
      return ra + ((rb - rc) >> 1);
    case 6:
      return rb + ((ra - rc) >> 1);
    default:
      return (ra + rb) >> 1;
  }
}

template <int Components, int Predictor>
void undoRun(PredictionRows rows, UnitRange pixels) {
  std::array<int, Components> left{};
  std::copy_n(rows.current + (pixels.first - 1) * Components, Components, left.begin());
  for (int i = pixels.first * Components; i < pixels.end * Components; i += Components) {
    for (int c = 0; c < Components; ++c) {
      const int prediction = predict(Predictor, left[c], rows.above[i + c], rows.above[i + c - Components]);
      // The mask makes the sum wrap. With mask 0xFF, a prediction of 5 and a difference of -3,
      // stored as 65533, give 65538 and so 2.
      left[c] = (prediction + rows.current[i + c]) & rows.sampleMask;
      rows.current[i + c] = static_cast<uint16_t>(left[c]);
    }
  }
}

// Indexed by predictor - 1, so that the predictor is chosen once per run and not for each sample.
template <int Components>
constexpr std::array UNDO_RUN{undoRun<Components, 1>, undoRun<Components, 2>, undoRun<Components, 3>,
                              undoRun<Components, 4>, undoRun<Components, 5>, undoRun<Components, 6>,
                              undoRun<Components, 7>};

}  // namespace

int hufDecodeLosslessRun(ScanDecoding& scan, uint16_t* row, UnitRange pixels) {
  return scan.header.componentCount == 1 ? decodeRun<1>(scan, row, pixels) : decodeRun<3>(scan, row, pixels);
}

void cdcUndoPrediction(const PredictionRows& rows, UnitRange pixels, int predictor) {
  const auto& routines = rows.componentCount == 1 ? UNDO_RUN<1> : UNDO_RUN<3>;
  routines[predictor - 1](rows, pixels);
}

}  // namespace zokap
