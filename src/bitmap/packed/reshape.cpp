#include "bitmap/packed/reshape.h"

#include <algorithm>

#include "bitmap/sizes.h"

namespace zokap {
namespace {

// Pending runs are stored when they reach this length, which keeps them clear of the NO_ONES mark.
constexpr uint16_t MAX_PENDING = 0x7FFF;

// A row's first block has room for this many runs, so that its first few pairs do not move it.
constexpr uint32_t FIRST_BLOCK_RUNS = 10;

// Mirrored runs must begin with 0-bits again: a row that ends in 1-bits gets an empty run in front, and the empty run
// in front of a row that began with 1-bits is dropped.
struct MirroredShape {
  uint32_t added;
  uint32_t dropped;
  uint32_t count;
};

MirroredShape mirroredShape(RunList runs) {
  const uint32_t added = runs.count % 2 == 0 ? 1 : 0;
  const uint32_t dropped = runs.count > 0 && runs[0] == 0 ? 1 : 0;
  return {added, dropped, runs.count + added - dropped};
}

void reverseInPlace(uint8_t* block, uint32_t first, uint32_t end) {
  auto* runs = reinterpret_cast<uint16_t*>(block);  // sub-blocks are aligned
  std::reverse(runs + first, runs + end);
}

// A row without a block gets one for at least `firstBlockRuns`.
Status storePending(BitmapRecord* target, const PackedColumnState& state, uint32_t firstBlockRuns) {
  const bool hasOnes = state.pendingOnes != PackedColumnState::NO_ONES;
  const uint32_t stored = packStoredRuns(target, state.entry).count;
  const uint32_t runCount = stored + (hasOnes ? 2 : 1);
  uint8_t* block = packResizeBlock(target, state.entry, stored == 0 ? std::max(firstBlockRuns, runCount) : runCount);
  if (!block) return ERR_NO_MEMORY;
  packPutRun(block, stored, state.pendingZeros);
  if (hasOnes) packPutRun(block, stored + 1, state.pendingOnes);
  state.entry->runCount = runCount;
  return STATUS_OK;
}

Status storePair(BitmapRecord* target, PackedColumnState& state) {
  if (state.pendingOnes == PackedColumnState::NO_ONES) state.pendingOnes = 0;
  TRY_OK(storePending(target, state, FIRST_BLOCK_RUNS));
  state = {.entry = state.entry};
  return STATUS_OK;
}

Status appendZero(BitmapRecord* target, PackedColumnState& state) {
  if (state.pendingOnes != PackedColumnState::NO_ONES) TRY_OK(storePair(target, state));
  return ++state.pendingZeros == MAX_PENDING ? storePair(target, state) : STATUS_OK;
}

Status appendOne(BitmapRecord* target, PackedColumnState& state) {
  if (state.pendingOnes == PackedColumnState::NO_ONES) state.pendingOnes = 0;
  return ++state.pendingOnes == MAX_PENDING ? storePair(target, state) : STATUS_OK;
}

}  // namespace

Status packSetColumnBits(BitmapRecord* bitmap, const uint8_t* bits, uint32_t row, uint32_t baseColumn,
                         const uint32_t* ranges, uint32_t valueCount) {
  PackedRowEntry* entry = packRowEntry(bitmap, row);
  const uint32_t* const rangesEnd = ranges + valueCount / 2 * 2;

  // One pass over the row takes all the ranges that follow one another; only a step back needs another.
  while (ranges != rangesEnd) {
    RunReader old(packStoredRuns(bitmap, entry));
    RunWriter writer(packTable(bitmap)->rowBuffer);
    uint32_t column = 0;
    for (; ranges != rangesEnd && baseColumn + ranges[0] >= column; ranges += 2) {
      const uint32_t start = std::min(baseColumn + ranges[0], bmpWidth(bitmap));
      const uint32_t end = std::clamp(baseColumn + ranges[1], start, bmpWidth(bitmap));
      writer.appendFrom(old, start - column);
      writer.appendBits(bits, ranges[0], end - start);
      old.skip(end - start);
      column = end;
    }
    writer.appendFrom(old, bmpWidth(bitmap) - column);
    TRY_OK(packStoreRuns(bitmap, entry, writer.finish()));
  }
  return STATUS_OK;
}

Status packReverseRow(BitmapRecord* bitmap, uint32_t row) {
  PackedRowEntry* entry = packRowEntry(bitmap, row);
  const RunList runs = packStoredRuns(bitmap, entry);
  if (runs.count == 0) return STATUS_OK;

  const MirroredShape shape = mirroredShape(runs);
  if (shape.count > runs.count) {
    uint8_t* block = packResizeBlock(bitmap, entry, shape.count);
    if (!block) return ERR_NO_MEMORY;
    packPutRun(block, runs.count, 0);
  }
  // Where one empty run is dropped and another added, it simply stays in front.
  reverseInPlace(packTable(bitmap)->subHeap->data(entry->offset), shape.added & shape.dropped, entry->runCount);
  entry->runCount = shape.count;
  return STATUS_OK;
}

Status packReverseRuns(const uint8_t* in, uint8_t* out, uint32_t rows) {
  if (!in || !out) return ERR_BAD_ARGUMENT;
  for (; rows > 0; --rows) {
    const RunList runs = packRunsOf(in);
    const MirroredShape shape = mirroredShape(runs);
    for (uint32_t i = 0; i < shape.count; ++i) {
      packPutRun(out + RUN_COUNT_BYTES, i, i < shape.added ? 0 : runs[runs.count - 1 - (i - shape.added)]);
    }
    out = packCloseRow(out, shape.count);
    in = runs.end();
  }
  return STATUS_OK;
}

Status packReverseOrder(const uint8_t* in, uint8_t* out, uint32_t rows) {
  if (!in || !out) return ERR_BAD_ARGUMENT;
  const uint8_t* end = in;
  for (uint32_t row = 0; row < rows; ++row) end = packRunsOf(end).end();
  while (in != end) {
    const RunList runs = packRunsOf(in);
    in = runs.end();
    packCopyRow(out + (end - in), runs);
  }
  return STATUS_OK;
}

Status packPadRow(BitmapRecord* target, const BitmapRecord* source, uint32_t row, uint32_t left, bool fillWithOnes) {
  if (uint64_t{left} + bmpWidth(source) > bmpWidth(target)) return ERR_BAD_ARGUMENT;
  RunReader pixels(packStoredRuns(source, packRowEntry(source, row)));
  RunWriter writer(packTable(target)->rowBuffer);
  writer.append({fillWithOnes, left});
  writer.appendFrom(pixels, bmpWidth(source));
  writer.append({fillWithOnes, bmpWidth(target) - bmpWidth(source) - left});
  return packStoreRuns(target, packRowEntry(target, row), writer.finish());
}

Status packColumnsToRows(BitmapRecord* target, PackedColumnState* states, RunList column) {
  RunReader pixels(column);
  for (uint32_t row = 0; row < bmpHeight(target);) {
    const Stretch stretch = pixels.next(bmpHeight(target) - row);
    for (const uint32_t end = row + stretch.length; row < end; ++row) {
      TRY_OK(stretch.ones ? appendOne(target, states[row]) : appendZero(target, states[row]));
    }
  }
  return STATUS_OK;
}

Status packFlushColumns(BitmapRecord* target, const PackedColumnState* states) {
  for (uint32_t row = 0; row < bmpHeight(target); ++row) TRY_OK(storePending(target, states[row], 0));
  return STATUS_OK;
}

}  // namespace zokap
