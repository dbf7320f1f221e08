// What the workers share about host rows: a strip's worth of them, the choice of method, and the recreation of the
// rows that half-height coding leaves out.
#pragma once

#include <cstdint>
#include <span>

#include "codec/cpu.h"
#include "runtime/owners.h"
#include "runtime/status.h"

namespace zokap {

// Rows that follow each other in one block, zeroed so that truncated data never shows what the heap held.
class StripBuffer {
 public:
  // Besides the strip's rows there is a spare one.
  Status doAllocStrip(int32_t rowCount, uint32_t stride);

  std::span<uint8_t* const> rows() const { return table_.span().first(table_.size() - 1); }
  uint8_t* spareRow() const { return table_.span().back(); }

 private:
  HeapArray<uint8_t> pixels_;
  HeapArray<uint8_t*> table_;
};

// The processor's best method, unless the host rules it out.
DctMethod chooseMethod(bool noSimd, bool noSse);

// The target may be either source.
void averageRows(DctMethod method, uint8_t* target, const uint8_t* a, const uint8_t* b, size_t bytes);

}  // namespace zokap
