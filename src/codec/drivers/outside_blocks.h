// The blocks of a progressive frame that lie right of the picture. Their values are never shown, so they are decoded
// only to keep in step with the data: what a refining scan reads of a block depends on which of its coefficients
// earlier scans made nonzero (T.81 G.1.2.3). Only blocks that have such coefficients are kept, as their masks, in a
// list for each line of blocks, so that they cost memory and time for what the data codes, not for the frame's width.
#pragma once

#include <climits>
#include <cstdint>

#include "codec/dct/block.h"
#include "runtime/owners.h"

namespace zokap {

class OutsideBlocks {
 public:
  // Makes empty lists for `lines` lines of blocks.
  bool allocate(size_t lines);

  // A walk along one line, from left to right, which a scan may take in several calls.
  class Cursor {
   public:
    Cursor() = default;
    Cursor(OutsideBlocks& blocks, size_t line) : blocks_(&blocks), line_(line) {}

    // The mask of the block in `column`, or 0. The columns asked for must not decrease.
    NonZeroMask maskAt(int column);

    // The first column from `column` on whose block has nonzero coefficients in `band`, or INT_MAX.
    int nextWith(int column, NonZeroMask band);

    // Gives the block in `column`, the one last asked for, the mask `mask`. Answers false if there is no memory.
    bool setMask(int column, NonZeroMask mask);

    // The kept blocks that searches have passed over, without the band's coefficients.
    uint64_t passedOver() const { return passedOver_; }

   private:
    uint32_t& link(uint32_t entry) const;
    void passTo(int column);

    OutsideBlocks* blocks_ = nullptr;
    size_t line_ = 0;
    uint32_t before_ = NONE;  // The last entry left of the columns still to come, or NONE for the line's head.
    // The answer of the last search: no block from `searchedFrom_` up to `found_` has the band's coefficients. The
    // blocks that a scan gives them lie left of the columns it asks for next, so the answer holds while they are in it.
    int searchedFrom_ = INT_MAX;
    int found_ = INT_MAX;
    uint64_t passedOver_ = 0;
  };

  size_t entryCount() const { return used_; }

 private:
  static constexpr uint32_t NONE = UINT32_MAX;

  struct Entry {
    int32_t column;
    uint32_t next;
    NonZeroMask mask;
  };

  bool grow();

  HeapArray<uint32_t> heads_;  // The first entry of each line.
  HeapArray<Entry> entries_;
  size_t used_ = 0;
};

}  // namespace zokap
