// The state that sequential, progressive and lossless Huffman decoding share.
//
// Each of them is given a range of units and answers the first that it did not decode. It decodes at least one and
// stops early when the data is about to run out, so that its caller can look at the marker. Corrupt data shows in the
// reader's status.
#pragma once

#include <array>
#include <cstdint>

#include "codec/blocks/sampling.h"
#include "codec/drivers/scan.h"
#include "codec/entropy/bit_reader.h"
#include "codec/entropy/instruction_set.h"
#include "codec/tables/derived_tables.h"

namespace zokap {

struct ScanDecoding {
  struct Component {
    const HuffmanLookup* dc = nullptr;
    const HuffmanLookup* ac = nullptr;
    int16_t predictor = 0;
  };

  // At the start of the scan and behind each restart marker.
  void entResetPredictors() {
    for (Component& component : components) component.predictor = 0;
    eobRun = 0;
  }

  ScanDescriptor header;
  std::array<Component, MAX_COMPONENTS> components;  // By position in the scan.
  int eobRun = 0;                                    // Coming blocks that have no symbols in this band.
  InstructionSet instructions = fastestInstructionSet();
  BitReader reader;
};

}  // namespace zokap
