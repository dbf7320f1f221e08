// The exports that change a TIFF file in place. They work on its directories alone and need no codec context.
#include "filter/export.h"
#include "metadata/tiff/page_delete.h"
#include "metadata/tiff/tag_change.h"
#include "runtime/io.h"

namespace zokap {
namespace {

// Opens the file, passes its handle and the request to `change`, then closes it. A change that
// does not return STATUS_OK leaves here with its own code, so the close below is reached only
// after success.
template <class Request>
Status changeFile(const Request& request, int32_t pmode, Status (*change)(int32_t, const Request&)) {
  File file = File::openForUpdate(request.fileName, pmode);
  if (!file) return ERR_FILE_OPEN;
  TRY_OK(change(file.handle(), request));
  // The close counts as part of the write, so one that fails turns a successful change into
  // ERR_WRITE.
  return file.close() ? STATUS_OK : ERR_WRITE;
}

// A null name is answered with a code of its own before an open is tried.
Status deletePage(const DeletePageRequest& request) {
  return request.fileName ? changeFile(request, IO_PMODE_WRITE, doDeletePage) : ERR_NO_FILE_NAME;
}

Status setTag(const SetTagRequest& request) { return changeFile(request, IO_PMODE_READ, doSetTag); }

Status setComment(const SetCommentRequest& request) {
  return request.commentTable ? changeFile(request, IO_PMODE_READ, doSetComment) : ERR_BAD_ARGUMENT;
}

}  // namespace
}  // namespace zokap

int32_t ZOKAP_CALL fltDeletePage(DeletePageRequest* request) { return zokap::runExport(request, zokap::deletePage); }

int32_t ZOKAP_CALL fltSetTag(SetTagRequest* request) { return zokap::runExport(request, zokap::setTag); }

int32_t ZOKAP_CALL fltSetComment(SetCommentRequest* request) { return zokap::runExport(request, zokap::setComment); }
