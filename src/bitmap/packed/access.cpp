#include "bitmap/packed/access.h"

#include <algorithm>

#include "bitmap/sizes.h"

namespace zokap {
namespace {

// Calls move(rows passed, bytes passed, column, pixels) for each row that a range of plain bytes would reach.
template <class Move>
int32_t forEachRowOfBytes(const BitmapRecord* bitmap, uint32_t column, uint32_t bytes, Move move) {
  column -= column % 8;
  if (column >= bmpWidth(bitmap)) return ERR_BAD_ARGUMENT;
  for (uint32_t row = 0, done = 0; done < bytes; ++row, column = 0) {
    const uint32_t bytesInRow = std::min(bitmap->bytesPerLine - column / 8, bytes - done);
    TRY_OK(move(row, done, column, std::min(bmpWidth(bitmap) - column, bytesInRow * 8)));
    done += bytesInRow;
  }
  return static_cast<int32_t>(bytes);
}

// Rebuilds a row with `count` pixels from `first` on replaced by what appendNew(writer, count) gives.
template <class AppendNew>
Status splice(BitmapRecord* bitmap, PackedRowEntry* entry, uint32_t first, uint32_t count, AppendNew appendNew) {
  if (first >= bmpWidth(bitmap)) return ERR_BAD_ARGUMENT;
  count = std::min(count, bmpWidth(bitmap) - first);
  RunReader old(packStoredRuns(bitmap, entry));
  RunWriter writer(packTable(bitmap)->rowBuffer);
  writer.appendFrom(old, first);
  appendNew(writer, count);
  if (const uint32_t rest = bmpWidth(bitmap) - first - count) {
    old.skip(count);
    writer.appendFrom(old, rest);
  }
  return packStoreRuns(bitmap, entry, writer.finish());
}

// The runs of a whole row; those of a row never stored are spelt out.
RunList wholeRow(const BitmapRecord* bitmap, const PackedRowEntry* entry) {
  if (entry->offset != 0) return packStoredRuns(bitmap, entry);
  const PackedRowTable* table = packTable(bitmap);
  if (!table->runTemplate) {
    packPutRun(table->rowBuffer, 0, bmpWidth(bitmap));
    return {table->rowBuffer, 1};
  }
  // The host cuts the template's first copy as it works, so only the spare is certain to be whole.
  const RunList workingCopy = packRunsOf(table->runTemplate);
  return {workingCopy.end(), workingCopy.count};
}

bool isWholeRow(const BitmapRecord* bitmap, uint32_t column, uint32_t count) {
  return column == 0 && count == bmpWidth(bitmap);
}

uint8_t* copySegment(uint8_t* packedRow, RunList runs, uint32_t column, uint32_t pixels) {
  RunReader reader(runs);
  reader.skip(column);
  RunWriter writer(packedRow + RUN_COUNT_BYTES);
  writer.appendFrom(reader, pixels);
  return packCloseRow(packedRow, writer.finish().count);
}

}  // namespace

int32_t packReadRowPart(BitmapRecord* bitmap, uint8_t* buffer, const PackedRowEntry* entry, uint32_t column,
                        uint32_t bytes) {
  return forEachRowOfBytes(bitmap, column, bytes, [=](uint32_t row, uint32_t done, uint32_t first, uint32_t pixels) {
    packUnpackRuns(packStoredRuns(bitmap, entry + row), buffer + done, first, pixels);
    return STATUS_OK;
  });
}

int32_t packWriteRowPart(BitmapRecord* bitmap, const uint8_t* buffer, PackedRowEntry* entry, uint32_t column,
                         uint32_t bytes) {
  return forEachRowOfBytes(bitmap, column, bytes, [=](uint32_t row, uint32_t done, uint32_t first, uint32_t pixels) {
    return packWriteBits(bitmap, entry + row, buffer + done, first, pixels);
  });
}

Status packWriteBits(BitmapRecord* bitmap, PackedRowEntry* entry, const uint8_t* bits, uint32_t first, uint32_t count) {
  return splice(bitmap, entry, first, count,
                [bits](RunWriter& writer, uint32_t pixels) { writer.appendBits(bits, 0, pixels); });
}

int32_t packReadRuns(BitmapRecord* bitmap, uint8_t* out, const PackedRowEntry* entry, uint32_t column, uint32_t count) {
  if (column >= bmpWidth(bitmap)) return ERR_BAD_ARGUMENT;
  if (isWholeRow(bitmap, column, count)) {
    packRowsOut(bitmap, out, entry, 1);
    return static_cast<int32_t>(count);
  }
  for (uint32_t left = count; left > 0; ++entry, column = 0) {
    const uint32_t pixels = std::min(bmpWidth(bitmap) - column, left);
    out = copySegment(out, packStoredRuns(bitmap, entry), column, pixels);
    left -= pixels;
  }
  return static_cast<int32_t>(count);
}

int32_t packWriteRuns(BitmapRecord* bitmap, RunList runs, PackedRowEntry* entry, uint32_t column, uint32_t count) {
  if (isWholeRow(bitmap, column, count)) {
    TRY_OK(packStoreRuns(bitmap, entry, runs));
  } else {
    RunReader given(runs);
    TRY_OK(splice(bitmap, entry, column, count,
                  [&given](RunWriter& writer, uint32_t pixels) { writer.appendFrom(given, pixels); }));
  }
  return static_cast<int32_t>(count);
}

Status packRowsIn(BitmapRecord* bitmap, const uint8_t* sequence, PackedRowEntry* entry, uint32_t rows) {
  for (uint32_t row = 0; row < rows; ++row) {
    const RunList runs = packRunsOf(sequence);
    TRY_OK(packStoreRuns(bitmap, entry + row, runs));
    sequence = runs.end();
  }
  return STATUS_OK;
}

void packRowsOut(BitmapRecord* bitmap, uint8_t* sequence, const PackedRowEntry* entry, uint32_t rows) {
  for (uint32_t row = 0; row < rows; ++row) sequence = packCopyRow(sequence, wholeRow(bitmap, entry + row));
}

Status packCopyRows(BitmapRecord* target, BitmapRecord* source) {
  for (uint32_t row = 0; row < bmpHeight(source); ++row) {
    TRY_OK(packStoreRuns(target, packRowEntry(target, row), wholeRow(source, packRowEntry(source, row))));
  }
  return STATUS_OK;
}

}  // namespace zokap
