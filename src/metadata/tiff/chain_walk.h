// Following a chain of directories that may loop, whatever the directories are read through. Offsets need not rise:
// an inserted page lies at the end of the file and links backwards.
#pragma once

#include <cstdint>

#include "metadata/tiff/tiff_file.h"
#include "runtime/status.h"

namespace zokap {

inline constexpr uint32_t TIFF_LAST_PAGE = UINT32_MAX;

// Where the chain leads from the directory of `entryCount` entries at `ifdOffset`: to `next`, whose entry count it
// reads, or nowhere (0). A link of 0 or into the header ends the chain. One that lies beyond the end of the file, or
// leads to a directory that does not lie whole in it or has more entries than a directory can have, breaks it off, and
// `broken` tells so; for a reader the chain ends there just the same, so that every page before the break can be read,
// and the page count and every reader agree on the last page. `read(offset, number)` reads a SHORT or a LONG, and
// answers ERR_BUFFER_SHORT where the file ends before it.
template <Status Success, class Read>
Status tifFollowLink(uint32_t ifdOffset, uint32_t entryCount, Read read, uint32_t& next, uint16_t& nextCount,
                     bool& broken) {
  next = 0;
  broken = false;
  uint32_t link = 0;
  Status status = read(tifEntryOffset(ifdOffset, entryCount), link);
  if (status == Success && link < TIFF_HEADER_SIZE) return Success;
  if (status == Success) status = read(link, nextCount);
  const bool tooMany = status == Success && nextCount > TIFF_MAX_ENTRIES;
  // The directory's last bytes, its own link, tell whether all of it is there.
  uint32_t linkAfter = 0;
  if (status == Success && !tooMany) status = read(tifEntryOffset(link, nextCount), linkAfter);
  broken = status == ERR_BUFFER_SHORT || tooMany;
  if (broken) return Success;
  ZOKAP_RETURN_UNLESS(Success, status);
  next = link;
  return Success;
}

// Notices a loop in constant memory (Brent's method), though possibly only on a later lap.
class LoopGuard {
 public:
  bool revisits(uint32_t offset) {
    if (offset == landmark_) return true;
    ++steps_;
    ++sinceLandmark_;
    if ((steps_ & (steps_ - 1)) == 0) {
      landmark_ = offset;
      sinceLandmark_ = 0;
    }
    return false;
  }

  // Once `revisits` has answered true: the steps from the landmark back to it, a whole number of laps.
  uint32_t laps() const { return sinceLandmark_ + 1; }

 private:
  uint32_t landmark_ = 0;
  uint32_t steps_ = 0;
  uint32_t sinceLandmark_ = 0;
};

namespace chain_walk {

// The chain from `first` comes back, and every directory of its loop recurs `laps` steps on; the first repeat lies
// within `bound` steps. Leaves `cursor` on the last directory before that repeat, and its number in `page`. A chain
// that reads otherwise than it did a moment ago is ERR_INVALID_FILE.
template <Status Success, class Cursor, class Advance>
Status stopBeforeRepeat(const Cursor& first, uint32_t laps, uint32_t bound, Advance advance, Cursor& cursor,
                        uint32_t& page) {
  const auto step = [&](Cursor& each) -> Status {
    bool moved = false;
    ZOKAP_RETURN_UNLESS(Success, advance(each, moved));
    return moved ? Success : ERR_INVALID_FILE;
  };
  Cursor ahead = first;
  for (uint32_t i = 0; i < laps; ++i) ZOKAP_RETURN_UNLESS(Success, step(ahead));
  // Two walks `laps` apart meet at the first directory that the loop holds.
  Cursor loopStart = first;
  uint32_t pages = 1;
  for (; ahead.ifdOffset != loopStart.ifdOffset; ++pages) {
    if (pages > bound) return ERR_INVALID_FILE;
    ZOKAP_RETURN_UNLESS(Success, step(ahead));
    ZOKAP_RETURN_UNLESS(Success, step(loopStart));
  }
  // The loop's last directory is the one that leads back to its first.
  Cursor last = loopStart;
  for (uint32_t lap = 1;; ++lap, ++pages) {
    Cursor next = last;
    ZOKAP_RETURN_UNLESS(Success, step(next));
    if (next.ifdOffset == loopStart.ifdOffset) break;
    if (lap >= laps) return ERR_INVALID_FILE;
    last = next;
  }
  cursor = last;
  page = pages;
  return Success;
}

}  // namespace chain_walk

// Walks from the cursor's directory, page 1, towards page `page`, and leaves the page reached in `page`. The chain's
// pages end where it ends, or before it comes back to a directory that it has passed; `looped` tells whether the latter
// ended the walk short of the page wanted. A cursor has an `ifdOffset`, and `advance(cursor, moved)` takes it to the
// next directory if there is one. `Success` is the success code of the calling layer.
template <Status Success = STATUS_OK, class Cursor, class Advance>
Status tifWalkChainBeforeRepeat(Cursor& cursor, uint32_t& page, Advance advance, bool& looped) {
  const uint32_t wanted = page;
  const Cursor first = cursor;
  LoopGuard guard;
  bool moved = true;
  bool wentBack = false;
  looped = false;
  for (page = 1; page < wanted; ++page) {
    const uint32_t from = cursor.ifdOffset;
    if (guard.revisits(from)) {
      looped = true;
      return chain_walk::stopBeforeRepeat<Success>(first, guard.laps(), page, advance, cursor, page);
    }
    ZOKAP_RETURN_UNLESS(Success, advance(cursor, moved));
    if (!moved) return Success;
    wentBack = wentBack || cursor.ifdOffset <= from;
  }
  // The walk may have stopped inside a loop before the guard noticed; then it has been at this directory before.
  Cursor earlier = first;
  for (uint32_t passed = 1; wentBack && passed < page; ++passed) {
    if (earlier.ifdOffset == cursor.ifdOffset) {
      looped = true;
      return chain_walk::stopBeforeRepeat<Success>(first, page - passed, page, advance, cursor, page);
    }
    ZOKAP_RETURN_UNLESS(Success, advance(earlier, moved));
  }
  return Success;
}

// The walk of every export that reads a page: towards page `page` (0 is 1), the last page (-1), or the last one of a
// chain that ends sooner. A chain that comes back has only the pages before it does, so a page beyond them is
// ERR_PAGE_NOT_FOUND.
template <Status Success = STATUS_OK, class Cursor, class Advance>
Status tifWalkToPage(Cursor& cursor, uint32_t& page, Advance advance) {
  const uint32_t wanted = page;
  bool looped = false;
  ZOKAP_RETURN_UNLESS(Success, tifWalkChainBeforeRepeat<Success>(cursor, page, advance, looped));
  return looped && wanted != TIFF_LAST_PAGE ? ERR_PAGE_NOT_FOUND : Success;
}

// The same for those who are about to write: a walk that would meet a directory twice is ERR_INVALID_FILE.
template <Status Success = STATUS_OK, class Cursor, class Advance>
Status tifWalkChain(Cursor& cursor, uint32_t& page, Advance advance) {
  bool looped = false;
  ZOKAP_RETURN_UNLESS(Success, tifWalkChainBeforeRepeat<Success>(cursor, page, advance, looped));
  return looped ? ERR_INVALID_FILE : Success;
}

}  // namespace zokap
