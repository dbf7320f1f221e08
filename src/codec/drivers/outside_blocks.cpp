#include "codec/drivers/outside_blocks.h"

#include <algorithm>
#include <cstring>

namespace zokap {

bool OutsideBlocks::allocate(size_t lines) {
  heads_ = HeapArray<uint32_t>::uninitialised(lines);
  if (!heads_) return false;
  std::fill(heads_.begin(), heads_.end(), NONE);
  entries_ = {};
  used_ = 0;
  return true;
}

// Doubles the room for entries, so that each entry is copied a few times at most.
bool OutsideBlocks::grow() {
  constexpr size_t FIRST_ROOM = 64;
  const size_t room = std::max(FIRST_ROOM, 2 * entries_.size());
  if (room >= size_t{NONE}) return false;  // NONE is no index
  HeapArray<Entry> larger = HeapArray<Entry>::uninitialised(room);
  if (!larger) return false;
  if (used_ > 0) std::memcpy(larger.data(), entries_.data(), used_ * sizeof(Entry));
  entries_ = std::move(larger);
  return true;
}

uint32_t& OutsideBlocks::Cursor::link(uint32_t entry) const {
  return entry == NONE ? blocks_->heads_[line_] : blocks_->entries_[entry].next;
}

void OutsideBlocks::Cursor::passTo(int column) {
  for (uint32_t entry = link(before_); entry != NONE && blocks_->entries_[entry].column < column; entry = link(entry)) {
    before_ = entry;
  }
}

NonZeroMask OutsideBlocks::Cursor::maskAt(int column) {
  passTo(column);
  const uint32_t entry = link(before_);
  return entry != NONE && blocks_->entries_[entry].column == column ? blocks_->entries_[entry].mask : 0;
}

int OutsideBlocks::Cursor::nextWith(int column, NonZeroMask band) {
  if (column >= searchedFrom_ && column <= found_) return found_;
  passTo(column);
  searchedFrom_ = column;
  found_ = INT_MAX;
  for (uint32_t entry = link(before_); entry != NONE; entry = link(entry), ++passedOver_) {
    if ((blocks_->entries_[entry].mask & band) != 0) {
      found_ = blocks_->entries_[entry].column;
      break;
    }
  }
  return found_;
}

bool OutsideBlocks::Cursor::setMask(int column, NonZeroMask mask) {
  passTo(column);
  const uint32_t entry = link(before_);
  if (entry != NONE && blocks_->entries_[entry].column == column) {
    blocks_->entries_[entry].mask = mask;
    return true;
  }
  if (mask == 0) return true;
  if (blocks_->used_ == blocks_->entries_.size() && !blocks_->grow()) return false;
  const auto added = static_cast<uint32_t>(blocks_->used_++);
  blocks_->entries_[added] = {column, entry, mask};
  link(before_) = added;
  return true;
}

}  // namespace zokap
