// Following a chain of directories that may loop, whatever the directories are read through. Offsets need not rise:
// an inserted page lies at the end of the file and links backwards.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

inline constexpr uint32_t TIFF_LAST_PAGE = UINT32_MAX;

// Notices a loop in constant memory (Brent's method), though possibly only on a later lap.
class LoopGuard {
 public:
  bool revisits(uint32_t offset) {
    if (offset == landmark_) return true;
    ++steps_;
    if ((steps_ & (steps_ - 1)) == 0) landmark_ = offset;
    return false;
  }

 private:
  uint32_t landmark_ = 0;
  uint32_t steps_ = 0;
};

// Walks from the cursor's directory, page 1, to page `page` or the end of the chain, and leaves the page reached in
// `page`. Meeting a directory twice is ERR_INVALID_FILE. A cursor has an `ifdOffset`, and `advance(cursor, moved)`
// takes it to the next directory if there is one.
// `Success` is the success code of the calling layer.
template <Status Success = STATUS_OK, class Cursor, class Advance>
Status tifWalkChain(Cursor& cursor, uint32_t& page, Advance advance) {
  const uint32_t wanted = page;
  Cursor earlier = cursor;
  LoopGuard guard;
  bool moved = true;
  bool wentBack = false;
  for (page = 1; page < wanted; ++page) {
    const uint32_t from = cursor.ifdOffset;
    if (guard.revisits(from)) return ERR_INVALID_FILE;
    ZOKAP_RETURN_UNLESS(Success, advance(cursor, moved));
    if (!moved) return Success;
    wentBack = wentBack || cursor.ifdOffset <= from;
  }
  // The walk may have stopped inside a loop before the guard noticed; then it has been at this directory before.
  for (uint32_t passed = 1; wentBack && passed < page; ++passed) {
    if (earlier.ifdOffset == cursor.ifdOffset) return ERR_INVALID_FILE;
    ZOKAP_RETURN_UNLESS(Success, advance(earlier, moved));
  }
  return Success;
}

}  // namespace zokap
