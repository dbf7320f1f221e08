#include "metadata/tiff/pages.h"

#include <algorithm>

#include "metadata/tiff/value_writer.h"

namespace zokap {
namespace {

// A SHORT or a LONG, for tifFollowLink.
template <class Number>
Status readNumber(const TiffFile& file, uint64_t offset, Number& number) {
  if (!file.contains(offset, sizeof number)) return ERR_BUFFER_SHORT;
  TRY_OK(tifSeek(file, offset));
  if constexpr (sizeof number == sizeof(uint16_t)) {
    return tifReadShort(file, number);
  } else {
    return tifReadLong(file, number);
  }
}

// Reads no more than the link and the count; whoever uses the directory finds out whether its entries are there. A
// reader takes a chain that breaks off to end there; one who is about to write meets ERR_READ.
template <bool ForReading>
Status stepToNextPage(TiffFile& file, bool& moved) {
  const auto read = [&file](uint64_t offset, auto& number) { return readNumber(file, offset, number); };
  uint32_t next = 0;
  uint16_t count = 0;
  bool broken = false;
  TRY_OK(tifFollowLink<STATUS_OK>(file.ifdOffset, file.entries(), read, next, count, broken));
  if (broken && !ForReading) return ERR_READ;
  moved = next != 0;
  if (!moved) return STATUS_OK;
  file.linkOffset = static_cast<uint32_t>(file.nextLinkOffset());
  file.ifdOffset = next;
  file.entryCount = static_cast<int16_t>(count);
  return STATUS_OK;
}

constexpr auto stepToRead = stepToNextPage<true>;
constexpr auto stepToChange = stepToNextPage<false>;

// Calls `visit(directory)` for each valid directory from the header on, until it answers other than STATUS_CONTINUE.
// The end of the chain is ERR_INVALID_FILE, like a loop.
template <class Visit>
Status visitFromHeader(TiffFile directory, Visit visit) {
  TRY_OK(tifOpenHeader(directory));
  for (LoopGuard guard; !guard.revisits(directory.ifdOffset);) {
    if (const Status answer = visit(directory); answer != STATUS_CONTINUE) return answer;
    uint32_t next = 0;
    TRY_OK(tifReadNextOffset(directory, next));
    directory.linkOffset = static_cast<uint32_t>(directory.nextLinkOffset());
    TRY_OK(tifCheckIfd(directory, next));
  }
  return ERR_INVALID_FILE;
}

// A chain that merely breaks off, as in a truncated file, does not keep the pages before the break from being changed.
Status refuseLoops(TiffFile file) {
  uint32_t page = TIFF_LAST_PAGE;
  return tifSeekPage(file, page) == ERR_INVALID_FILE ? ERR_INVALID_FILE : STATUS_OK;
}

Status refuseEmptyDirectory(const TiffFile& file) { return file.entryCount > 0 ? STATUS_OK : ERR_INVALID_FILE; }

Status walkForChange(TiffFile& file, PageAddress address, uint32_t& reached) {
  TRY_OK(tifOpenHeader(file));
  TRY_OK(refuseLoops(file));
  if (address.ifdOffset != 0) {
    file.linkOffset = 0;
    TRY_OK(tifCheckIfd(file, address.ifdOffset));
    TRY_OK(refuseLoops(file));
  }
  reached = static_cast<uint32_t>(address.page);
  return tifSeekPage(file, reached);
}

Status toFirstEntry(const TiffFile& file) { return tifSeek(file, tifEntryOffset(file.ifdOffset, 0)); }

}  // namespace

Status tifSeekPage(TiffFile& file, uint32_t& page) {
  TRY_OK(tifWalkChain(file, page, stepToChange));
  return toFirstEntry(file);
}

Status tifCountPages(TiffFile file, uint32_t& count) {
  bool looped = false;
  return tifWalkChainBeforeRepeat(file, count, stepToRead, looped);
}

Status tifOpenPage(TiffFile& file, PageAddress address) {
  auto page = static_cast<uint32_t>(address.page);
  TRY_OK(tifOpenHeader(file, address.ifdOffset));
  TRY_OK(tifWalkToPage(file, page, stepToRead));
  return address.isMetBy(page) ? toFirstEntry(file) : ERR_PAGE_NOT_FOUND;
}

Status tifOpenPageForChange(TiffFile& file, PageAddress address) {
  uint32_t reached = 0;
  TRY_OK(walkForChange(file, address, reached));
  return address.isMetBy(reached) ? refuseEmptyDirectory(file) : ERR_PAGE_NOT_FOUND;
}

Status tifOpenNearestPageForChange(TiffFile& file, PageAddress address, uint32_t& reached) {
  TRY_OK(walkForChange(file, address, reached));
  return refuseEmptyDirectory(file);
}

Status tifFindLink(TiffFile& file, uint32_t* pagesBefore) {
  uint32_t passed = 0;
  TRY_OK(visitFromHeader(file, [&](const TiffFile& directory) -> Status {
    if (directory.ifdOffset == file.ifdOffset) {
      file.linkOffset = directory.linkOffset;
      return STATUS_OK;
    }
    ++passed;
    return STATUS_CONTINUE;
  }));
  if (pagesBefore != nullptr) *pagesBefore = passed;
  return STATUS_OK;
}

Status tifRenumberPages(const TiffFile& file, int32_t delta) {
  IfdEntry entry{};
  uint32_t index = 0;
  TRY_OK(tifFindTag(file, TAG_PAGE_NUMBER, entry, &index));
  if (entry.type != TIFF_SHORT || entry.count != 2) return STATUS_OK;

  const auto number = static_cast<uint16_t>(std::clamp<int32_t>(entry.firstShort() + delta, 0, UINT16_MAX));
  const uint16_t value[] = {file.order16(number), 0};
  TRY_OK(tifSeek(file, tifEntryOffset(file.ifdOffset, index) + offsetof(IfdEntry, value)));
  return tifWrite(file, value, sizeof value);
}

void tifRenumberChain(const TiffFile& file, int32_t delta) {
  bool shifted = false;
  ignore(visitFromHeader(file, [&](const TiffFile& directory) -> Status {
    if (directory.ifdOffset == file.ifdOffset) return STATUS_CONTINUE;
    shifted = shifted || directory.ifdOffset == file.nextIfd;
    const Status status = tifRenumberPages(directory, shifted ? delta : 0);
    return status == STATUS_OK || status == ERR_NOT_FOUND ? STATUS_CONTINUE : status;
  }));
}

}  // namespace zokap
