// How the coded rows of an image map onto the rows in a caller's memory, for the two memory-buffer exports.
#pragma once

#include <algorithm>
#include <cstdint>

#include "runtime/owners.h"
#include "runtime/status.h"

namespace zokap {

// Rows in memory, numbered as they are displayed.
template <typename Byte>
struct MemoryRows {
  Byte* bits = nullptr;
  size_t stride = 0;
  int32_t height = 0;
  bool bottomUp = false;

  bool has(int32_t row) const { return row >= 0 && row < height; }
  Byte* operator[](int32_t row) const { return bits + stride * (bottomUp ? height - 1 - row : row); }
  // Null outside the rows.
  Byte* find(int32_t row) const { return has(row) ? (*this)[row] : nullptr; }
};

// The order in which the rows of a frame are coded, by the ROWTAB_ bits.
class RowOrder {
 public:
  RowOrder(int32_t height, uint32_t layout)
      : first_((layout & ROWTAB_ODD_FIRST) != 0 ? 1 : 0),
        step_((layout & (ROWTAB_ALTERNATE | ROWTAB_FIELDS)) != 0 ? 2 : 1),
        firstField_(divideUp(std::max(height - first_, 0), step_)),
        count_((layout & ROWTAB_FIELDS) != 0 ? std::max(height - first_, 0) : firstField_) {}

  // How many coded rows the frame has room for.
  int32_t count() const { return count_; }

  int32_t displayedRow(int32_t coded) const {
    return first_ + (coded < firstField_ ? coded * step_ : (coded - firstField_) * step_ + 1);
  }

 private:
  int32_t first_;
  int32_t step_;
  int32_t firstField_;
  int32_t count_;
};

// One pointer for each of `count` coded rows, the one that `locate` gives it, or ERR_BAD_DIMENSIONS when that is null
// for any of them.
template <typename Byte, typename Locate>
Status doBuildRowTable(int32_t count, Locate locate, HeapArray<Byte*>& table) {
  table = HeapArray<Byte*>::uninitialised(count);
  if (!table) return ERR_NO_MEMORY;
  for (int32_t coded = 0; coded < count; ++coded) {
    table[coded] = locate(coded);
    if (!table[coded]) return ERR_BAD_DIMENSIONS;
  }
  return STATUS_CONTINUE;
}

}  // namespace zokap
