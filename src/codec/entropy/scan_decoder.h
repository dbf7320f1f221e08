// Huffman decoding of the units of a scan: sequential (T.81 F.2.2), progressive (G.2) and lossless (H.2).
//
// Each routine answers the first unit that it did not decode. It decodes at least one and stops early when the data
// is about to run out, so that its caller can look at the marker. Corrupt data shows in the reader's status.
#pragma once

#include <array>
#include <cstdint>

#include "codec/drivers/scan.h"
#include "codec/entropy/bit_reader.h"
#include "codec/entropy/instruction_set.h"
#include "codec/entropy/units.h"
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

// Fills blocks that are all zero, in natural order. It needs no masks.
int hufDecodeSequential(ScanDecoding& scan, const UnitLine& line, UnitRange units);

// Adds the scan's band or bit to the blocks, and keeps the masks of their AC coefficients up to date.
int hufDecodeProgressive(ScanDecoding& scan, const UnitLine& line, UnitRange units);

// Stores the differences of some pixels, one for each component, at their place in the row.
int hufDecodeLosslessRun(ScanDecoding& scan, uint16_t* row, UnitRange pixels);

}  // namespace zokap
