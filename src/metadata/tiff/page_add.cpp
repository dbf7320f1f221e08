#include "metadata/tiff/page_add.h"

#include <utility>

#include "metadata/tiff/pages.h"
#include "metadata/tiff/value_writer.h"

namespace zokap {
namespace {

constexpr uint32_t PLACEMENT_FLAGS = PAGEF_REPLACE | PAGEF_INSERT;

Status createFile(const char* fileName, File& owner, TiffFile& file) {
  owner = File::create(fileName);
  file = {.handle = owner.handle(), .flags = TIFW_NEW_FILE};
  return owner ? STATUS_OK : ERR_FILE_CREATE;
}

// A file with a byte order mark is somebody's TIFF, even if it is damaged or a BigTIFF.
Status findOrderMark(const TiffFile& file, bool& found) {
  uint8_t mark[2] = {};
  const int32_t size = ioSeek(file.handle, 0, IO_SEEK_END);
  if (size < 0) return ERR_READ;
  if (std::cmp_greater_equal(size, sizeof mark)) {
    if (tifSeek(file, 0) != STATUS_OK) return ERR_READ;
    TRY_OK(tifRead(file, mark, sizeof mark));
  }
  found = tifIsOrderMark(mark[0], mark[1]);
  return STATUS_OK;
}

// Makes the page current that the new one replaces, precedes or follows.
Status openNeighbor(TiffFile& file, PageInfo& page) {
  const bool placed = (page.flags & PLACEMENT_FLAGS) != 0;
  const PageAddress address = PageAddress::of(placed ? page.page : -1, page.flags, page.ifdOffset);
  uint32_t reached = 0;
  const Status status = tifOpenNearestPageForChange(file, address, reached);
  TRY_OK(status == ERR_SEEK ? ERR_READ : status);
  if (!address.isMetBy(reached)) page.flags &= ~PLACEMENT_FLAGS;

  file.pageNumber = reached - 1;
  return address.ifdOffset != 0 ? tifFindLink(file, &file.pageNumber) : STATUS_OK;
}

// Works out the new page's number and its two links without writing anything.
Status choosePlace(TiffFile& file, PageInfo& page) {
  TRY_OK(openNeighbor(file, page));
  if ((page.flags & PAGEF_REPLACE) != 0) return tifReadNextOffset(file, file.nextIfd);
  if ((page.flags & PAGEF_INSERT) != 0) {
    file.nextIfd = file.ifdOffset;
    if ((page.flags & PAGEF_KEEP_NUMBERS) == 0) file.flags |= TIFW_SHIFT_NUMBERS;
  } else {
    file.linkOffset = static_cast<uint32_t>(file.nextLinkOffset());
    ++file.pageNumber;
  }
  return STATUS_OK;
}

}  // namespace

Status tifOpenForWrite(const char* fileName, File& owner, TiffFile& file, PageInfo& page, uint32_t openFlags) {
  const bool append = (openFlags & TIFOPEN_APPEND) != 0;
  if (append) page.flags &= ~PLACEMENT_FLAGS;
  const bool firstPage = page.page == 0 || page.page == 1;
  if (!append && firstPage && (page.flags & PLACEMENT_FLAGS) == 0) return createFile(fileName, owner, file);

  File existing = File::openForUpdate(fileName, IO_PMODE_WRITE);
  // The open callback does not say why it failed; a file that can be read is certainly there.
  if (!existing) return File::openForRead(fileName) ? ERR_FILE_CREATE : createFile(fileName, owner, file);

  file = {.handle = existing.handle()};
  bool isTiff = false;
  TRY_OK(findOrderMark(file, isTiff));
  if (!isTiff) {
    existing.close();
    return createFile(fileName, owner, file);
  }
  TRY_OK(choosePlace(file, page));
  TRY_OK(tifSeekEvenEnd(file, file.fileSize));
  file.ifdOffset = file.fileSize;
  owner = std::move(existing);
  return STATUS_OK;
}

void tifChooseByteOrder(TiffFile& file, uint32_t saveFlags2) {
  if ((file.flags & TIFW_NEW_FILE) != 0 && (saveFlags2 & SAVEF2_MOTOROLA) != 0) file.byteOrder = TIFF_BIG_ENDIAN;
}

Status tifLinkPage(const TiffFile& file) {
  if ((file.flags & TIFW_NEW_FILE) != 0) return STATUS_OK;
  TRY_OK(tifWriteLink(file, file.ifdOffset));
  if ((file.flags & TIFW_SHIFT_NUMBERS) != 0) tifRenumberChain(file, +1);
  return STATUS_OK;
}

}  // namespace zokap
