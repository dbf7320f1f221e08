// Huffman decoding of a sequential scan (T.81 F.2.2), one run of MCUs at a time.
#pragma once

#include <array>
#include <cstddef>

#include "codec/blocks/coefficients.h"
#include "codec/entropy/scan_decoding.h"
#include "codec/entropy/units.h"
#include "codec/tables/pair_lookup.h"
#include "runtime/owners.h"

namespace zokap {

class SequentialDecoder {
 public:
  // For the first scan, and whenever the tables have changed.
  Status buildLookups(const ScanDecoding& scan);

  // After that, for each scan.
  void arrange(const ScanDecoding& scan, const Sampling& sampling);

  // Clears the blocks of a run of at most `Sampling::mcusPerRun` MCUs.
  void beginRun(int mcuCount);

  // Decodes some MCUs of the run, on the terms that `ScanDecoding` states.
  int decode(ScanDecoding& scan, UnitRange mcus);

  // The first MCUs of the run, in natural order.
  McuRun run(int mcuCount) const { return {components_, mcuCount}; }

 private:
  size_t hufDecodeBlocks(ScanDecoding& scan, size_t first, size_t end);
  void addPredictions(ScanDecoding& scan, size_t first, size_t end);

  alignas(64) std::array<CoefficientBlock, MAX_RUN_BLOCKS> blocks_;  // In the order of the data.
  std::array<ComponentBlocks, MAX_COMPONENTS> components_;
  size_t blocksPerMcu_ = 0;

  // For each block of the run, and for one more that is looked at but not decoded.
  template <class T>
  using ByBlock = std::array<T, MAX_RUN_BLOCKS + 1>;
  ByBlock<uint8_t> position_;
  ByBlock<const PairLookup*> opening_;  // Begins with the DC difference.
  ByBlock<const PairLookup*> continuing_;

  struct Lookups {
    PairLookup opening;
    PairLookup continuing;
  };
  std::array<HeapPtr<Lookups>, MAX_COMPONENTS> lookups_;  // By position in the scan.
};

}  // namespace zokap
