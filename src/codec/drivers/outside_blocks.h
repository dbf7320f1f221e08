// The blocks of a progressive frame that lie right of the picture. Their values are never shown, so they are decoded
// only to keep in step with the data: what a refining scan reads of a block depends on which of its coefficients
// earlier scans made nonzero (T.81 G.1.2.3). For each line of blocks and each coefficient, the columns of the blocks in
// which it is nonzero are kept in a list, so that a scan meets only the blocks that hold its band: each costs it a
// correction bit. Memory and time follow what the data codes, not the frame's width.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "codec/dct/block.h"
#include "runtime/owners.h"

namespace zokap {

class OutsideBlocks {
 public:
  // Makes empty lists for `lines` lines of blocks.
  bool allocate(size_t lines);

  // A walk along one line, from left to right, for a scan of the coefficients `first` to `last`, which it may take in
  // several calls. The columns asked for must not decrease.
  class Cursor {
   public:
    Cursor() = default;
    Cursor(OutsideBlocks& blocks, size_t line, int first, int last);

    // Those of the scan's coefficients that are nonzero in the block in `column`.
    NonZeroMask maskAt(int column);

    // The first column from `column` on whose block has one of the scan's coefficients nonzero, or INT_MAX.
    int nextWith(int column);

    // Makes the coefficients `added` nonzero in the block in `column`. Answers false if there is no memory.
    bool add(int column, NonZeroMask added);

    // The kept entries that the walk has stepped over.
    uint64_t passedOver() const { return passedOver_; }

   private:
    uint32_t after(int coefficient) const;
    void passTo(int coefficient, int column);

    OutsideBlocks* blocks_ = nullptr;
    size_t line_ = 0;
    int first_ = 1;
    int last_ = 0;
    // For each coefficient, the last entry of its list left of the columns still to come, or NONE for the head. A
    // scan's own coefficients move on together; any other is moved only when damaged data makes it nonzero.
    std::array<uint32_t, BLOCK_SIZE> before_{};
    uint64_t passedOver_ = 0;
  };

  size_t entryCount() const { return used_; }

 private:
  static constexpr uint32_t NONE = UINT32_MAX;

  struct Entry {
    int32_t column;
    uint32_t next;
  };

  uint32_t& head(size_t line, int coefficient) { return heads_[line * BLOCK_SIZE + coefficient]; }
  bool grow();

  size_t lines_ = 0;
  HeapArray<uint32_t> heads_;  // The first entry of each line and coefficient; made when the first entry is kept.
  HeapArray<Entry> entries_;
  size_t used_ = 0;
};

}  // namespace zokap
