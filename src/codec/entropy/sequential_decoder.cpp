#include "codec/entropy/sequential_decoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "codec/entropy/mask_ops.h"

namespace zokap {
namespace {

// Zigzag indexes are counted so that the last is 0, and the sign tells whether a block goes on.
constexpr ptrdiff_t FIRST_INDEX = 1 - BLOCK_SIZE;

// The natural index of each zigzag index, and of those past the block the last one. An end of block is then stored
// like any coefficient, as a zero where there is one already.
constexpr auto STORAGE_ORDER = [] {
  std::array<uint8_t, BLOCK_SIZE + HuffmanLookup::PAST_THE_BLOCK> order{};
  order.fill(BLOCK_SIZE - 1);
  std::ranges::copy(zigzagOrder, order.begin());
  return order;
}();

int16_t& coefficient(CoefficientBlock& block, ptrdiff_t k) { return block.values[STORAGE_ORDER[k - FIRST_INDEX]]; }

// Components with the same tables share the lookups of the first of them.
int firstAlike(const ScanDecoding& scan, int position) {
  const ScanDecoding::Component& wanted = scan.components[position];
  int alike = 0;
  while (scan.components[alike].dc != wanted.dc || scan.components[alike].ac != wanted.ac) ++alike;
  return alike;
}

}  // namespace

Status SequentialDecoder::buildLookups(const ScanDecoding& scan) {
  for (int position = 0; position < scan.header.componentCount; ++position) {
    if (firstAlike(scan, position) != position) continue;
    HeapPtr<Lookups>& lookups = lookups_[position];
    if (!lookups) lookups = heapNew<Lookups>();
    if (!lookups) return ERR_NO_MEMORY;
    const ScanDecoding::Component& component = scan.components[position];
    lookups->opening.build(*component.dc, *component.ac);
    lookups->continuing.build(*component.ac, *component.ac);
  }
  return STATUS_CONTINUE;
}

void SequentialDecoder::arrange(const ScanDecoding& scan, const Sampling& sampling) {
  blocksPerMcu_ = sampling.blocksPerMcu();
  size_t block = 0;
  for (int position = 0; position < scan.header.componentCount; ++position) {
    const int c = scan.header.components[position];
    const auto [h, v] = sampling.factors[c];
    components_[c] = {&blocks_[block], nullptr, blocksPerMcu_, static_cast<size_t>(h)};
    const Lookups& lookups = *lookups_[firstAlike(scan, position)];
    for (const size_t end = block + h * v; block < end; ++block) {
      for (size_t i = block; i < position_.size(); i += blocksPerMcu_) {
        position_[i] = position;
        opening_[i] = &lookups.opening;
        continuing_[i] = &lookups.continuing;
      }
    }
  }
}

void SequentialDecoder::beginRun(int mcuCount) {
  std::memset(blocks_.data(), 0, mcuCount * blocksPerMcu_ * sizeof(CoefficientBlock));
}

int SequentialDecoder::decode(ScanDecoding& scan, UnitRange mcus) {
  const size_t first = mcus.first * blocksPerMcu_;
  const size_t end = mcus.end * blocksPerMcu_;
  const size_t reached = runWith(scan.instructions, [&](auto /*ops*/) { return hufDecodeBlocks(scan, first, end); });
  addPredictions(scan, first, reached);
  return static_cast<int>(reached / blocksPerMcu_);
}

// No processor can foresee where a block ends, and a wrong guess costs as much as several symbols. So one loop runs
// through all the blocks, and steps from one to the next by arithmetic instead of a branch.
inline size_t SequentialDecoder::hufDecodeBlocks(ScanDecoding& scan, size_t first, size_t end) {
  BitCursor bits(scan.reader);
  size_t block = first;
  ptrdiff_t k = FIRST_INDEX;
  const PairLookup* lookup = opening_[block];
  do {
    if (bits.nearsWindowEnd()) [[unlikely]] {
      bits.keepAhead();
      if (bits.nearlyDry() && k == FIRST_INDEX && block > first && block % blocksPerMcu_ == 0) break;
    }
    CoefficientBlock& target = blocks_[block];
    const PairLookup::Entry& pair = (*lookup)[bits.glance()];
    if (k + pair.firstOffset < 0) [[likely]] {
      const auto secondValue = static_cast<int16_t>(bits.read(pair.length) + pair.secondBias);
      coefficient(target, k + pair.firstOffset) = pair.firstValue;
      k += pair.secondOffset;
      coefficient(target, k) = secondValue;
    } else {
      const ScanDecoding::Component& component = scan.components[position_[block]];
      const Token token = bits.decode(k == FIRST_INDEX ? *component.dc : *component.ac);
      k += token.advance - 1;
      coefficient(target, k) = token.value;
    }

    const PairLookup* const sameBlock = continuing_[block];
    const PairLookup* const nextBlock = opening_[block + 1];
    lookup = k < 0 ? sameBlock : nextBlock;
    const ptrdiff_t goesOn = k >> std::numeric_limits<ptrdiff_t>::digits;  // All 1-bits, or 0.
    block += 1 + goesOn;
    k = FIRST_INDEX + ((k + 1 - FIRST_INDEX) & goesOn);
  } while (block < end);
  return block;
}

// Until here the blocks hold their DC differences.
void SequentialDecoder::addPredictions(ScanDecoding& scan, size_t first, size_t end) {
  for (size_t block = first; block < end; ++block) {
    int16_t& dc = blocks_[block].values[0];
    dc = scan.components[position_[block]].predictor += dc;
  }
}

}  // namespace zokap
