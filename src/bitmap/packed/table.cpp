#include "bitmap/packed/table.h"

#include <algorithm>
#include <utility>

#include "bitmap/record.h"
#include "bitmap/sizes.h"
#include "runtime/checked.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

// A row buffer holds a run for each pixel, and this much more.
constexpr uint32_t ROW_BUFFER_SPARE = 8;

// Rows from `oldHeight` on come out blank. On failure the table is as it was.
PackedRowTable* resizeTable(PackedRowTable* table, uint32_t oldHeight, uint32_t height) {
  const CheckedSize bytes = CheckedSize(height) * sizeof(PackedRowEntry) + sizeof(PackedRowTable);
  auto* resized = bytes.fits() ? static_cast<PackedRowTable*>(memRealloc(table, bytes.value())) : nullptr;
  if (resized && height > oldHeight) std::fill_n(resized->entries() + oldHeight, height - oldHeight, PackedRowEntry{});
  return resized;
}

bool createRowBuffer(PackedRowTable* table, uint32_t width) {
  const uint64_t bytes = uint64_t{width} * RUN_BYTES + ROW_BUFFER_SPARE;
  if (!std::in_range<uint32_t>(bytes)) return false;
  table->rowBufferSize = static_cast<uint32_t>(bytes);
  table->rowBuffer = static_cast<uint8_t*>(memAlloc(table->rowBufferSize));
  return table->rowBuffer != nullptr;
}

bool createRunTemplate(PackedRowTable* table, uint32_t width) {
  if (width <= MAX_RUN) return true;
  RunWriter writer(table->rowBuffer);
  writer.append({false, width});
  const RunList blank = writer.finish();
  table->runTemplate = static_cast<uint8_t*>(memAlloc(RUN_COUNT_BYTES + 2 * blank.bytes()));
  if (!table->runTemplate) return false;
  std::copy(blank.data, blank.end(), packCopyRow(table->runTemplate, blank));
  return true;
}

bool isPacked(const BitmapRecord* bitmap) { return bmpIsAllocated(bitmap) && bmpHasFlag(bitmap, BMF_PACKED); }

bool noteHeapSize(BitmapRecord* bitmap, bool changed) {
  if (changed) bitmap->dataSize = packTable(bitmap)->subHeap->totalSize;
  return changed;
}

}  // namespace

RunList packStoredRuns(const BitmapRecord* bitmap, const PackedRowEntry* entry) {
  if (entry->offset == 0) return {};
  return {packTable(bitmap)->subHeap->data(entry->offset), entry->runCount};
}

uint8_t* packResizeBlock(BitmapRecord* bitmap, PackedRowEntry* entry, uint32_t runCount) {
  SubHeap*& heap = packTable(bitmap)->subHeap;
  const uint64_t bytes = uint64_t{runCount} * RUN_BYTES;
  const uint32_t offset = entry->offset ? sheapRealloc(&heap, entry->offset, bytes) : sheapAlloc(&heap, bytes);
  if (!noteHeapSize(bitmap, offset != 0)) return nullptr;
  *entry = {offset, runCount};
  return heap->data(offset);
}

Status packStoreRuns(BitmapRecord* bitmap, PackedRowEntry* entry, RunList runs) {
  uint8_t* block = packResizeBlock(bitmap, entry, runs.count);
  if (!block) return ERR_NO_MEMORY;
  std::copy(runs.data, runs.end(), block);
  return STATUS_OK;
}

bool packCreateTable(BitmapRecord* bitmap) {
  PackedRowTable* table = resizeTable(nullptr, 0, bmpHeight(bitmap));
  if (!table) return false;
  *table = {};
  bitmap->data = table;
  table->subHeap = sheapCreate(bitmap);
  if (table->subHeap && createRowBuffer(table, bmpWidth(bitmap)) && createRunTemplate(table, bmpWidth(bitmap))) {
    return true;
  }
  packFreeTable(bitmap);
  return false;
}

void packFreeTable(BitmapRecord* bitmap) {
  PackedRowTable* table = packTable(bitmap);
  sheapFree(table->subHeap);
  memFree(table->runTemplate);
  memFree(table->rowBuffer);
  memFree(std::exchange(bitmap->data, nullptr));
}

Status bmpResizePacked(BitmapRecord* bitmap, int32_t height) {
  const auto rows = static_cast<uint32_t>(height);
  PackedRowTable* table = packTable(bitmap);
  for (uint32_t row = rows; row < bmpHeight(bitmap); ++row) {
    if (const uint32_t offset = table->entries()[row].offset) sheapRelease(table->subHeap, offset);
  }
  PackedRowTable* resized = resizeTable(table, bmpHeight(bitmap), rows);
  if (!resized && height > bitmap->height) return ERR_NO_MEMORY;
  // The rows cut off are released already, so the new height holds even when the table cannot shrink.
  if (resized) bitmap->data = resized;
  bitmap->height = height;
  return resized ? STATUS_OK : ERR_NO_MEMORY;
}

Status packDataSize(BitmapRecord* bitmap) {
  if (!bitmap->data) return ERR_NO_BITMAP;
  bitmap->dataSize = 0;
  for (uint32_t row = 0; row < bmpHeight(bitmap); ++row) bitmap->dataSize += packRowEntry(bitmap, row)->runCount;
  return STATUS_OK;
}

int32_t packReserveHeap(BitmapRecord* bitmap, uint32_t bytes) {
  if (!isPacked(bitmap)) return ERR_BAD_ARGUMENT;
  return noteHeapSize(bitmap, sheapGrow(&packTable(bitmap)->subHeap, bytes));
}

int32_t packTrimHeap(BitmapRecord* bitmap) {
  if (!isPacked(bitmap)) return ERR_BAD_ARGUMENT;
  return noteHeapSize(bitmap, sheapTrim(&packTable(bitmap)->subHeap));
}

}  // namespace zokap
