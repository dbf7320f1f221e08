#include "bitmap/run_rows.h"

#include <algorithm>
#include <cstring>

#include "bitmap/packed/access.h"
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

// The caller's work row, or one of its own.
class WorkRow {
 public:
  WorkRow(const BitmapRecord* bitmap, uint8_t* given)
      : own_(given ? HeapArray<uint8_t>() : HeapArray<uint8_t>::zeroed(bitmap->bytesPerLine)),
        row_(given ? given : own_.data()) {}

  explicit operator bool() const { return row_ != nullptr; }
  uint8_t* get() const { return row_; }

 private:
  HeapArray<uint8_t> own_;
  uint8_t* row_;
};

uint32_t bytesTouched(uint32_t column, uint32_t pixels) { return (column % 8 + pixels + 7) / 8; }

uint32_t rowsWithin(const BitmapRecord* bitmap, uint32_t firstRow, uint32_t rows) {
  return firstRow < bmpHeight(bitmap) ? std::min(rows, bmpHeight(bitmap) - firstRow) : 0;
}

// Packs `pixels` pixels of one row and moves `out` behind them.
Status packSegment(BitmapRecord* bitmap, uint8_t* workRow, uint8_t*& out, uint32_t row, uint32_t column,
                   uint32_t pixels) {
  TRY_OK(bmpReadRowPart(bitmap, workRow, row, column, bytesTouched(column, pixels)));
  out = packRow(out, workRow, column, pixels);
  return STATUS_OK;
}

// The bytes at both ends are shared with pixels that must stay, so the runs are painted over what is stored.
int32_t mergeRuns(BitmapRecord* bitmap, uint8_t* workRow, RunList runs, uint32_t row, uint32_t column,
                  uint32_t pixels) {
  const uint32_t bytes = bytesTouched(column, pixels);
  TRY_OK(bmpReadRowPart(bitmap, workRow, row, column, bytes));
  RunReader reader(runs);
  reader.paint(workRow, column % 8, pixels);
  return bmpPutRowPart(bitmap, workRow, row, column, bytes);
}

}  // namespace

int32_t packRowFromPlain(BitmapRecord* bitmap, uint8_t* workRow, uint8_t* out, uint32_t row, uint32_t column,
                         uint32_t count) {
  if (column >= bmpWidth(bitmap)) return ERR_BAD_ARGUMENT;
  const WorkRow work(bitmap, workRow);
  if (!work) return ERR_NO_MEMORY;
  for (uint32_t left = count; left > 0; ++row, column = 0) {
    const uint32_t pixels = std::min(bmpWidth(bitmap) - column, left);
    TRY_OK(packSegment(bitmap, work.get(), out, row, column, pixels));
    left -= pixels;
  }
  return static_cast<int32_t>(count);
}

int32_t bmpGetRowRuns(BitmapRecord* bitmap, uint8_t* workRow, uint8_t* out, uint32_t row, uint32_t column,
                      uint32_t count) {
  if (bmpHasFlag(bitmap, BMF_PACKED)) return packReadRuns(bitmap, out, packRowEntry(bitmap, row), column, count);
  return packRowFromPlain(bitmap, workRow, out, row, column, count);
}

int32_t bmpPutRowRuns(BitmapRecord* bitmap, uint8_t* workRow, const uint8_t* packedRow, uint32_t row, uint32_t column,
                      uint32_t count) {
  const RunList runs = packRunsOf(packedRow);
  if (bmpHasFlag(bitmap, BMF_PACKED)) return packWriteRuns(bitmap, runs, packRowEntry(bitmap, row), column, count);
  if (column >= bmpWidth(bitmap)) return ERR_BAD_ARGUMENT;
  const WorkRow work(bitmap, workRow);
  if (!work) return ERR_NO_MEMORY;
  return mergeRuns(bitmap, work.get(), runs, row, column, std::min(count, bmpWidth(bitmap) - column));
}

Status bmpGetPackedRows(BitmapRecord* bitmap, uint8_t* workRow, uint8_t* sequence, uint32_t firstRow, uint32_t rows) {
  rows = rowsWithin(bitmap, firstRow, rows);
  if (rows == 0) return STATUS_OK;
  if (bmpHasFlag(bitmap, BMF_PACKED)) {
    packRowsOut(bitmap, sequence, packRowEntry(bitmap, firstRow), rows);
    return STATUS_OK;
  }
  const WorkRow work(bitmap, workRow);
  if (!work) return ERR_NO_MEMORY;
  for (uint32_t row = firstRow; row < firstRow + rows; ++row) {
    TRY_OK(packSegment(bitmap, work.get(), sequence, row, 0, bmpWidth(bitmap)));
  }
  return STATUS_OK;
}

Status bmpPutPackedRows(BitmapRecord* bitmap, uint8_t* workRow, const uint8_t* sequence, uint32_t firstRow,
                        uint32_t rows) {
  rows = rowsWithin(bitmap, firstRow, rows);
  if (rows == 0) return STATUS_OK;
  if (bmpHasFlag(bitmap, BMF_PACKED)) return packRowsIn(bitmap, sequence, packRowEntry(bitmap, firstRow), rows);

  const WorkRow work(bitmap, workRow);
  if (!work) return ERR_NO_MEMORY;
  std::memset(work.get(), 0, bitmap->bytesPerLine);  // its padding is stored too
  for (uint32_t row = firstRow; row < firstRow + rows; ++row) {
    const RunList runs = packRunsOf(sequence);
    packUnpackRuns(runs, work.get(), 0, bmpWidth(bitmap));
    const int32_t stored = bmpPutRow(bitmap, work.get(), row, bitmap->bytesPerLine);
    if (stored != static_cast<int32_t>(bitmap->bytesPerLine)) return stored < 0 ? Status{stored} : ERR_WRITE;
    sequence = runs.end();
  }
  return STATUS_OK;
}

}  // namespace zokap
