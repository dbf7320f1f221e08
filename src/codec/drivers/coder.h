// The drivers' share of the codec context: the progress that coder control acts on, and the working state behind it.
#pragma once

#include <cstdint>

#include "runtime/owners.h"

namespace zokap {

struct Decoder;
struct Encoder;

// What a decoding has done, in units: MCUs, or pixels of lossless data. Tests hold it against the file's bytes and
// its picture.
struct DecodingCost {
  uint64_t decoded = 0;    // From their data.
  uint64_t filled = 0;     // Without it, where the data does not reach.
  uint64_t delivered = 0;  // Put out from the rows that a tile kept.
  uint64_t stored = 0;     // Blocks that the coefficient store of a progressive decoding holds.
  uint64_t walked = 0;     // Units that the progressive scans pass through, with their data or without.
  uint64_t parsed = 0;     // Bytes of segments read after the headers, between strips and amid or between scans.
  uint64_t lines = 0;      // The walks along lines of units that they take, each of which costs more than a unit.
  uint64_t scans = 0;      // Progressive scans read.
};

// Assigning an empty record releases everything that a coding has built.
struct Coder {
  bool earlyEnd = false;  // Decoding has met EOI or the end of the input.
  bool newScan = false;   // A progressive scan has no more data, and another may follow.

  int32_t passes = 1;         // Asked for by the save; after the set-up, the number of scans.
  int32_t passesWritten = 0;  // Which is also the index of the current scan.
  bool countingRun = false;   // This walk over the image only counts symbols for the scan's tables.
  DecodingCost cost;
  // The units that progressive scans may walk before the decoding fails, for a caller that knows what the data can be
  // worth.
  uint64_t walkBudget = UINT64_MAX;

  // The state is large and of no concern to the other stages, so they do not see its types.
  struct Release {
    void operator()(Decoder* state) const;
    void operator()(Encoder* state) const;
  };
  std::unique_ptr<Decoder, Release> decoder;
  std::unique_ptr<Encoder, Release> encoder;
};

}  // namespace zokap
