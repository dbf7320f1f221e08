// fltComment, fltGetTag and fltGetExtension: metadata without decoding a pixel. A TIFF file goes straight to the
// directory readers; of any other file the header segments are searched.
#include <algorithm>

#include "codec/formats.h"
#include "codec/markers/markers.h"
#include "filter/export.h"
#include "filter/header_search.h"
#include "metadata/comment_reader.h"
#include "metadata/comment_tables.h"
#include "metadata/exif/exif_summary.h"
#include "metadata/flashpix.h"
#include "metadata/iptc.h"
#include "runtime/mem_stream.h"

namespace zokap {
namespace {

// Runs one of the TIFF readers on the structure inside an Exif segment.
template <class Reader, class Request>
auto readFromExif(Bytes tiff, Reader reader, const Request& request) -> decltype(reader(0, request)) {
  MemStream stream;
  TRY_OK(memStreamBegin(stream, tiff));
  return reader(MSTREAM_HANDLE, request);
}

struct CommentSearch {
  const CommentRequest& commentRequest;
  int32_t commentResult = 0;
  // What the host is to receive of the latest COM segment, which only the end of the search shows to be the answer.
  HeapArray<uint8_t> comText;
};

// A text that a COM segment gave is not given up for an Exif segment without one.
Status searchExif(CommentSearch& search, Bytes tiff) {
  if (!exifHasByteOrder(tiff)) return ERR_STOP_READING;
  const int32_t answer = readFromExif(tiff, tifReadComment, search.commentRequest);
  if (answer == ERR_NO_MEMORY) return ERR_NO_MEMORY;
  if (answer > 0) search.comText = {};
  if (answer > 0 || search.commentResult <= 0) search.commentResult = answer;
  return answer > 0 ? ERR_STOP_READING : STATUS_CONTINUE;
}

Status searchPhotoshop(CommentSearch& search, Bytes body) {
  const Bytes block = doFindPhotoshopResource(body, PHOTOSHOP_IPTC).value_or(Bytes{});
  search.commentResult = iptcFindDataset(search.commentRequest, block);
  return search.commentResult == 0 ? STATUS_CONTINUE : ERR_STOP_READING;
}

Status keepText(CommentSearch& search, Bytes text) {
  const CommentRequest& request = search.commentRequest;
  const size_t kept = request.buffer ? std::min(text.size(), size_t{request.bufferSize}) : 0;
  search.comText = {};
  if (kept > 0) {
    search.comText = HeapArray<uint8_t>::uninitialised(kept);
    if (!search.comText) return ERR_NO_MEMORY;
    std::copy_n(text.begin(), kept, search.comText.data());
  }
  search.commentResult = static_cast<int32_t>(text.size());
  return STATUS_CONTINUE;
}

// The search goes on after a COM segment, so the last one wins.
Status doCommentMarker(CommentSearch& search, int marker, Bytes body) {
  const int32_t id = search.commentRequest.commentIndex;
  if (const Bytes tiff = exifDataOf(marker, body); !tiff.empty()) return searchExif(search, tiff);
  if (marker == MKR_APP13 && findIptcDataset(id)) return searchPhotoshop(search, body);
  if (marker == MKR_COM && id == CMT_DESCRIPTION && !isSpecialComment(body)) return keepText(search, body);
  return STATUS_CONTINUE;
}

// The first Exif segment decides.
Status doTagMarker(const TagRequest& tagRequest, Status& tagResult, int marker, Bytes body) {
  const Bytes tiff = exifDataOf(marker, body);
  if (tiff.empty()) return STATUS_CONTINUE;
  if (exifHasByteOrder(tiff)) tagResult = readFromExif(tiff, tifReadTag, tagRequest);
  return ERR_STOP_READING;
}

int32_t doComment(const CommentRequest& request) {
  const File file = File::openForRead(request.fileName);
  if (!file) return ERR_FILE_OPEN;
  if (isTiffFormat(request.format)) return tifReadComment(file.handle(), request);

  CommentSearch search{request};
  auto look = [&](int marker, Bytes body) { return doCommentMarker(search, marker, body); };
  const Status searched = searchHeaders(file.handle(), request.options, MarkerCallback::to(look));
  if (searched != ERR_READ || search.commentResult == 0) TRY(searched);
  if (search.comText) std::ranges::copy(search.comText.span(), static_cast<uint8_t*>(request.buffer));
  return search.commentResult;
}

Status doGetTag(const TagRequest& request) {
  const File file = File::openForRead(request.fileName);
  if (!file) return ERR_FILE_OPEN;
  if (isTiffFormat(request.format)) return tifReadTag(file.handle(), request);

  Status result = ERR_NOT_FOUND;
  auto look = [&](int marker, Bytes body) { return doTagMarker(request, result, marker, body); };
  const Status searched = searchHeaders(file.handle(), request.options, MarkerCallback::to(look));
  if (searched != ERR_READ || result == ERR_NOT_FOUND) TRY(searched);
  return result;
}

Status doGetExtension(ExtensionRequest& request) {
  if (!request.options) return ERR_BAD_ARGUMENT;
  const File file = File::openForRead(request.fileName);
  if (!file) return ERR_FILE_OPEN;
  FpxReading reading{request};
  auto collect = [&](int marker, Bytes body) {
    return marker == MKR_APP2 ? fpxReadSegment(reading, body) : STATUS_CONTINUE;
  };
  TRY(showHeaders(file.handle(), *request.options, MarkerCallback::to(collect)));
  return STATUS_OK;
}

}  // namespace
}  // namespace zokap

int32_t ZOKAP_CALL fltComment(CommentRequest* request) { return zokap::runExport(request, zokap::doComment); }

int32_t ZOKAP_CALL fltGetTag(TagRequest* request) { return zokap::runExport(request, zokap::doGetTag); }

// This request carries no host record: the thread's callbacks stay as they are.
int32_t ZOKAP_CALL fltGetExtension(ExtensionRequest* request) {
  if (!request) return ERR_BAD_ARGUMENT;
  const zokap::ModuleCall inside;
  return zokap::doGetExtension(*request);
}
