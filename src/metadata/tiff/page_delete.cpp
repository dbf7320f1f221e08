/*
 * Deletes a page by pointing the link that led to it at its successor, whose offset is therefore
 * read first.
 */
#include "metadata/tiff/page_delete.h"

#include "metadata/tiff/pages.h"
#include "metadata/tiff/value_writer.h"

namespace zokap {

Status doDeletePage(int32_t handle, const DeletePageRequest& request) {
  TiffFile file{.handle = handle};
  TRY_OK(tifOpenPageForChange(file, PageAddress::of(request.page, request.flags, request.ifdOffset)));
  // Still 0 when the request's ifdOffset names the page itself, as no step has set it.
  if (file.linkOffset == 0) TRY_OK(tifFindLink(file));
  TRY_OK(tifReadNextOffset(file, file.nextIfd));
  if (file.linkOffset == TIFF_FIRST_LINK && file.nextIfd == 0) return ERR_ONLY_PAGE;

  TRY_OK(tifWriteLink(file, file.nextIfd));
  if ((request.flags & PAGEF_KEEP_NUMBERS) == 0) tifRenumberChain(file, -1);
  return STATUS_OK;
}

}  // namespace zokap
