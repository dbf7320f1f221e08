/*
 * Keeps, for each line of blocks and coefficient, a linked list of columns in rising order, with
 * the entries of all lists in one growing array. The links are indexes, not pointers, so a cursor
 * keeps its place when growing moves the array. A cursor first steps a list up to the column asked
 * for, then tests, reads or links in the entry there.
 */
#include "codec/drivers/outside_blocks.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zokap {

bool OutsideBlocks::allocate(size_t lines) {
  lines_ = lines;
  heads_ = {};
  entries_ = {};
  used_ = 0;
  return true;
}

// Doubles the room for entries, so that each entry is copied a few times at most. The heads come with the first room:
// a frame whose data keeps nothing outside the picture needs none.
bool OutsideBlocks::grow() {
  constexpr size_t FIRST_ROOM = 64;
  if (!heads_) {
    heads_ = HeapArray<uint32_t>::uninitialised(lines_ * BLOCK_SIZE);
    if (!heads_) return false;
    std::fill(heads_.begin(), heads_.end(), NONE);
  }
  // Room goes from 0 to 64, 128, 256. The old array stays until the copy is done, so a failure
  // loses no entry.
  const size_t room = std::max(FIRST_ROOM, 2 * entries_.size());
  if (room >= size_t{NONE}) return false;  // NONE is no index
  HeapArray<Entry> larger = HeapArray<Entry>::uninitialised(room);
  if (!larger) return false;
  if (used_ > 0) std::memcpy(larger.data(), entries_.data(), used_ * sizeof(Entry));
  entries_ = std::move(larger);
  return true;
}

OutsideBlocks::Cursor::Cursor(OutsideBlocks& blocks, size_t line, int first, int last)
    : blocks_(&blocks), line_(line), first_(first), last_(last) {
  // NONE puts the walk before each head. A zero would name entry 0, which may belong to another
  // list.
  before_.fill(NONE);
}

uint32_t OutsideBlocks::Cursor::after(int coefficient) const {
  const uint32_t entry = before_[coefficient];
  if (entry != NONE) return blocks_->entries_[entry].next;
  return blocks_->heads_ ? blocks_->head(line_, coefficient) : NONE;
}

void OutsideBlocks::Cursor::passTo(int coefficient, int column) {
  for (uint32_t entry = after(coefficient); entry != NONE && blocks_->entries_[entry].column < column;
       entry = after(coefficient)) {
    before_[coefficient] = entry;
    ++passedOver_;
  }
}

NonZeroMask OutsideBlocks::Cursor::maskAt(int column) {
  NonZeroMask mask = 0;
  for (int k = first_; k <= last_; ++k) {
    passTo(k, column);
    const uint32_t entry = after(k);
    if (entry != NONE && blocks_->entries_[entry].column == column) mask |= NonZeroMask{1} << k;
  }
  return mask;
}

int OutsideBlocks::Cursor::nextWith(int column) {
  int found = INT_MAX;
  for (int k = first_; k <= last_; ++k) {
    passTo(k, column);
    const uint32_t entry = after(k);
    // The walk stays left of the column found, so maskAt() or add() can still be asked for it.
    if (entry != NONE) found = std::min(found, int{blocks_->entries_[entry].column});
  }
  return found;
}

bool OutsideBlocks::Cursor::add(int column, NonZeroMask added) {
  for (; added != 0; added &= added - 1) {
    const int k = std::countr_zero(added);
    passTo(k, column);
    const uint32_t entry = after(k);
    if (entry != NONE && blocks_->entries_[entry].column == column) continue;
    if (blocks_->used_ == blocks_->entries_.size() && !blocks_->grow()) return false;
    const auto kept = static_cast<uint32_t>(blocks_->used_++);
    // With columns 3 and 9 kept, adding 7 stops behind 3: the new entry points to 9, then 3 to the
    // new one. The heads exist by now, as the first entry had to pass through grow().
    blocks_->entries_[kept] = {column, entry};
    (before_[k] == NONE ? blocks_->head(line_, k) : blocks_->entries_[before_[k]].next) = kept;
  }
  return true;
}

}  // namespace zokap
