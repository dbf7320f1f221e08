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

// What was found stands even when the headers turn out to be damaged. Only a lack of memory is reported, since the
// answer might otherwise have been another.
template <class Search>
int32_t runSearch(const File& file, Search search) {
  const Status status = searchHeaders(file.handle(), search.request.options, MarkerCallback::to(search));
  return status == ERR_NO_MEMORY ? status : search.result;
}

struct CommentSearch {
  const CommentRequest& request;
  int32_t result = 0;

  Status operator()(int marker, Bytes body) {
    if (const Bytes tiff = exifDataOf(marker, body); !tiff.empty()) return searchExif(tiff);
    if (marker == MKR_APP13 && findIptcDataset(request.commentIndex)) return searchPhotoshop(body);
    if (marker == MKR_COM && request.commentIndex == CMT_DESCRIPTION && !isSpecialComment(body)) takeText(body);
    return STATUS_CONTINUE;
  }

  Status searchExif(Bytes tiff) {
    if (!exifHasByteOrder(tiff)) return ERR_STOP_READING;
    const int32_t answer = readFromExif(tiff, tifReadComment, request);
    if (answer == ERR_NO_MEMORY) return ERR_NO_MEMORY;
    if (answer > 0 || result <= 0) result = answer;
    return answer > 0 ? ERR_STOP_READING : STATUS_CONTINUE;
  }

  Status searchPhotoshop(Bytes body) {
    result = iptcFindDataset(request, doFindPhotoshopResource(body, PHOTOSHOP_IPTC).value_or(Bytes{}));
    return result == 0 ? STATUS_CONTINUE : ERR_STOP_READING;
  }

  // The search goes on, so the last COM segment wins.
  void takeText(Bytes text) {
    auto* buffer = static_cast<uint8_t*>(request.buffer);
    if (buffer) std::copy_n(text.begin(), std::min(text.size(), size_t{request.bufferSize}), buffer);
    result = static_cast<int32_t>(text.size());
  }
};

// The first Exif segment decides.
struct TagSearch {
  const TagRequest& request;
  Status result = ERR_NOT_FOUND;

  Status operator()(int marker, Bytes body) {
    const Bytes tiff = exifDataOf(marker, body);
    if (tiff.empty()) return STATUS_CONTINUE;
    if (exifHasByteOrder(tiff)) result = readFromExif(tiff, tifReadTag, request);
    return ERR_STOP_READING;
  }
};

int32_t doComment(const CommentRequest& request) {
  const File file = File::openForRead(request.fileName);
  if (!file) return ERR_FILE_OPEN;
  return isTiffFormat(request.format) ? tifReadComment(file.handle(), request)
                                      : runSearch(file, CommentSearch{request});
}

int32_t doGetTag(const TagRequest& request) {
  const File file = File::openForRead(request.fileName);
  if (!file) return ERR_FILE_OPEN;
  return isTiffFormat(request.format) ? tifReadTag(file.handle(), request) : runSearch(file, TagSearch{request});
}

Status doGetExtension(ExtensionRequest& request) {
  if (!request.options) return ERR_BAD_ARGUMENT;
  const File file = File::openForRead(request.fileName);
  if (!file) return ERR_FILE_OPEN;
  FpxReading reading{request};
  auto collect = [&](int marker, Bytes body) {
    return marker == MKR_APP2 ? fpxReadSegment(reading, body) : STATUS_CONTINUE;
  };
  TRY(searchHeaders(file.handle(), *request.options, MarkerCallback::to(collect)));
  return STATUS_OK;
}

}  // namespace
}  // namespace zokap

int32_t ZOKAP_CALL fltComment(CommentRequest* request) { return zokap::runExport(request, zokap::doComment); }

int32_t ZOKAP_CALL fltGetTag(TagRequest* request) { return zokap::runExport(request, zokap::doGetTag); }

// This request carries no host record: the thread's callbacks stay as they are.
int32_t ZOKAP_CALL fltGetExtension(ExtensionRequest* request) {
  return request ? zokap::doGetExtension(*request) : ERR_BAD_ARGUMENT;
}
