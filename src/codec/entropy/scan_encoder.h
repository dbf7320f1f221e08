// Huffman coding of the units of a scan: sequential (T.81 F.1.2), progressive (G.1.2) and lossless (H.1.2). A
// counting run goes through the same steps, but only counts the symbols. Failures show in the writer's status.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "codec/drivers/scan.h"
#include "codec/entropy/bit_writer.h"
#include "codec/entropy/instruction_set.h"
#include "codec/entropy/units.h"
#include "codec/tables/derived_tables.h"
#include "codec/tables/optimal_table.h"

namespace zokap {

// Where the symbols of one class and component go: only one of the two is used in a run.
struct SymbolTable {
  const HuffmanCodeTable* codes = nullptr;
  HuffmanStats* stats = nullptr;
};

// The correction bits of the blocks in an end-of-band run, which can only be written behind its symbol.
struct CorrectionBits {
  // The run is cut short once it holds this many.
  static constexpr int LIMIT = 1936;
  static constexpr unsigned MAX_ADDED = 32;

  struct Piece {
    uint64_t bits = 0;
    unsigned count = 0;
  };

  // A piece is put aside when it would outgrow one write.
  void add(uint64_t bits, unsigned count) {
    if (newest.count + count > BitPacker::MAX_PUT) older[olderCount++] = std::exchange(newest, {});
    newest = {newest.bits << count | bits, newest.count + count};
  }

  int total = 0;  // Also kept by a counting run, which adds no bits.
  Piece newest;
  int olderCount = 0;
  std::array<Piece, (LIMIT + BLOCK_SIZE) / (BitPacker::MAX_PUT - MAX_ADDED)> older;
};

struct ScanEncoding {
  struct Component {
    SymbolTable dc;
    SymbolTable ac;
    int predictor = 0;
  };

  ScanDescriptor header;
  bool counting = false;
  std::array<Component, MAX_COMPONENTS> components;  // By position in the scan.
  int eobRun = 0;                                    // Blocks whose band has ended without a symbol so far.
  CorrectionBits correctionBits;
  InstructionSet instructions = fastestInstructionSet();
  BitWriter writer;
};

// Codes what the scan holds of the blocks, which are in zigzag order and have masks. A scan has either all
// coefficients in full, or only DC coefficients, or a band of AC coefficients of one component.
void hufEncodeUnits(ScanEncoding& scan, const UnitLine& line, UnitRange units);

// Codes the end-of-band run that is pending at the end of a scan or restart interval.
void hufFlushEobRun(ScanEncoding& scan);

// Codes some pixels of a row that has one sample for each component. The first is predicted by the components'
// predictors and the others from the left.
void hufEncodeLosslessRun(ScanEncoding& scan, const uint16_t* row, UnitRange pixels);

}  // namespace zokap
