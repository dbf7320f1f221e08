// The chain of directories seen as pages: reaching one to read or to change it, finding the pointer that leads to it,
// and keeping the PageNumber tags in step with the chain.
#pragma once

#include <cstdint>
#include <utility>

#include "metadata/tiff/chain_walk.h"
#include "metadata/tiff/tiff_file.h"

namespace zokap {

// Walks from the current directory, page 1, to page `page` (0 is 1) or the end of the chain, and leaves the page
// reached in `page` and the stream at its first entry. This is the walk of those who change the file: a loop is
// ERR_INVALID_FILE, and a walk past a link that breaks the chain off (tifFollowLink) is ERR_READ.
Status tifSeekPage(TiffFile& file, uint32_t& page);

// Counts the pages from the current directory on, up to `count`: those before the chain ends, breaks off, or comes
// back to a directory that it has passed.
Status tifCountPages(TiffFile file, uint32_t& count);

// A page as the host names it.
struct PageAddress {
  int32_t page;        // from 1; 0 is the first page too, -1 the last
  uint32_t ifdOffset;  // the directory where counting starts; 0 for the first of the file

  static PageAddress of(int32_t page, uint32_t pageFlags, uint32_t ifdOffset) {
    return {page, (pageFlags & PAGEF_IFD_OFFSET) != 0 ? ifdOffset : 0};
  }

  // Whether a walk towards this page that ended on page `reached` has found it.
  bool isMetBy(uint32_t reached) const { return page == 0 || page == -1 || std::cmp_equal(page, reached); }
};

// Reads the header and makes the page current, by the same walk as the codec's reader (tifWalkToPage):
// ERR_PAGE_NOT_FOUND when the chain ends, breaks off or comes back to a directory that it has passed before it reaches
// the page.
Status tifOpenPage(TiffFile& file, PageAddress address);

// The same for those who are about to write, and so stricter: a bad `ifdOffset`, a page that is no valid directory
// and a loop anywhere in the chain are ERR_INVALID_FILE.
Status tifOpenPageForChange(TiffFile& file, PageAddress address);

// Likewise, but settles for the last page of a shorter chain. `reached` tells which page is current.
Status tifOpenNearestPageForChange(TiffFile& file, PageAddress address, uint32_t& reached);

// Follows the chain from the header to the current directory and sets `linkOffset`. ERR_INVALID_FILE when it is not in
// the chain.
Status tifFindLink(TiffFile& file, uint32_t* pagesBefore = nullptr);

// Adds `delta` to the PageNumber of the current directory and sets its total to 0, "not known". ERR_NOT_FOUND when it
// has none; one that is not a pair of SHORTs is left alone.
Status tifRenumberPages(const TiffFile& file, int32_t delta);

// Renumbers the chain after a page came or went: by `delta` from the directory at `file.nextIfd` on, by 0 before it.
// The current directory is left out. The numbers are only a courtesy to viewers, so a failure just ends the walk.
void tifRenumberChain(const TiffFile& file, int32_t delta);

}  // namespace zokap
