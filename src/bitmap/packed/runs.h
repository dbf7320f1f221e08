// 1-bit rows as run lengths: 16-bit runs of 0-bits and 1-bits in turn, beginning with 0-bits. Empty runs read as
// nothing and join the pieces of a stretch longer than MAX_RUN.
// A PackedRow is a 32-bit run count and the runs, at any alignment; a sequence is PackedRows back to back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/bytes.h"

namespace zokap {

inline constexpr uint32_t MAX_RUN = 0xFFFF;
inline constexpr size_t RUN_BYTES = sizeof(uint16_t);
inline constexpr size_t RUN_COUNT_BYTES = sizeof(uint32_t);

// Runs in someone else's memory. Every pixel beyond them reads as 0, so no runs at all are a blank row.
struct RunList {
  const uint8_t* data = nullptr;
  uint32_t count = 0;

  size_t bytes() const { return count * RUN_BYTES; }
  const uint8_t* end() const { return data + bytes(); }

  uint32_t operator[](uint32_t index) const { return load<uint16_t>(data + index * RUN_BYTES); }
};

inline void packPutRun(uint8_t* runs, uint32_t index, uint32_t length) {
  store<uint16_t>(runs + index * RUN_BYTES, static_cast<uint16_t>(length));
}

// The runs of a PackedRow. The next row of a sequence begins at their end().
RunList packRunsOf(const uint8_t* packedRow);

// Completes a PackedRow whose runs are in place, and answers its end.
uint8_t* packCloseRow(uint8_t* packedRow, uint32_t runCount);

// Writes runs as a PackedRow, and answers its end.
uint8_t* packCopyRow(uint8_t* packedRow, RunList runs);

// Pixels of one colour.
struct Stretch {
  bool ones;
  uint32_t length;
};

// Walks the pixels of a run list.
class RunReader {
 public:
  explicit RunReader(RunList runs) : runs_(runs) {}

  // The rest of the current run, but no more than `limit` pixels. Never empty for a positive limit.
  Stretch next(uint32_t limit);
  void skip(uint32_t pixels);

  // Stores the next pixels from bit `firstBit` of a row on, and keeps the bits around them.
  void paint(uint8_t* bits, uint32_t firstBit, uint32_t pixels);

 private:
  RunList runs_;
  uint32_t nextRun_ = 0;
  uint32_t leftInRun_ = 0;
};

// Builds a run list from left to right. It merges what has the same colour and writes an empty run only where the form
// needs one, so n pixels never take more than n + 1 runs, however often a row is rebuilt.
class RunWriter {
 public:
  explicit RunWriter(uint8_t* out) : out_(out) {}

  void append(Stretch stretch);
  void appendFrom(RunReader& reader, uint32_t pixels);
  void appendBits(const uint8_t* bits, uint32_t firstBit, uint32_t pixels);

  RunList finish();

 private:
  void appendPiece(bool ones, uint32_t length);
  void closeRun();

  uint8_t* out_;
  uint32_t closedRuns_ = 0;  // its parity is the colour of the open run
  uint32_t openLength_ = 0;
};

// Unpack `count` pixels from pixel `first` on into whole bytes, from the top bit of the first.
void packUnpackRuns(RunList runs, uint8_t* bits, uint32_t first, uint32_t count);
void packUnpackRow(const uint8_t* packedRow, uint8_t* bits, uint32_t first, uint32_t count);

// The same from the start of the byte that holds `column`.
void packUnpackAt(RunList runs, uint8_t* bits, uint32_t column, uint32_t count);

// Packs `count` pixels that begin at bit `firstBit` % 8 of the first byte, and answers the end of the PackedRow.
uint8_t* packRow(uint8_t* packedRow, const uint8_t* bits, uint32_t firstBit, uint32_t count);

// Between a sequence and stored rows, which are padded to 4 bytes.
void packUnpackRows(const uint8_t* sequence, uint8_t* bits, uint32_t width, uint32_t rows);
void packRows(uint8_t* sequence, const uint8_t* bits, uint32_t width, uint32_t rows);

}  // namespace zokap
