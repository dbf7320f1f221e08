#include "filter/header_search.h"

#include "filter/file_source.h"
#include "runtime/byte_reader.h"

namespace zokap {

namespace {

Status readHeaders(int32_t handle, const LoadOptions& options, MarkerCallback callback, Density* density,
                   bool& callbackFailed) {
  constexpr uint32_t READ_BUFFER_SIZE = 32768;
  FileSource source(handle, READ_BUFFER_SIZE);
  const ContextPtr ctx = ctxAlloc();
  if (!ctx) return ERR_NO_MEMORY;
  const Status status = source.doReadHeaders(*ctx, options, callback);
  if (density) *density = ctx->density;
  callbackFailed = source.callbackFailed();
  return status;
}

}  // namespace

Status showHeaders(int32_t handle, const LoadOptions& options, MarkerCallback callback, Density* density) {
  bool callbackFailed = false;
  return readHeaders(handle, options, callback, density, callbackFailed);
}

Status searchHeaders(int32_t handle, const LoadOptions& options, MarkerCallback callback, Density* density) {
  bool callbackFailed = false;
  const Status status = readHeaders(handle, options, callback, density, callbackFailed);
  if (status == ERR_NO_MEMORY || status == ERR_PAGE_NOT_FOUND) return status;
  return callbackFailed ? ERR_READ : STATUS_CONTINUE;
}

Bytes exifDataOf(int marker, Bytes body) {
  // The identifier's last byte is padding, which not every writer leaves zero. It is cut off by its pointer: substr
  // may throw, and would bring the C++ runtime into a module built without optimisation.
  const bool isExif = marker == MKR_APP1 && body.size() > EXIF_ID.size() &&
                      ByteReader(body).startsWith({EXIF_ID.data(), EXIF_ID.size() - 1});
  return isExif ? body.subspan(EXIF_ID.size()) : Bytes{};
}

std::optional<Bytes> doFindPhotoshopResource(Bytes body, PhotoshopResource id) {
  ByteReader reader(body);
  if (!reader.consume(PHOTOSHOP_ID)) return std::nullopt;
  while (reader.consume(PHOTOSHOP_RESOURCE_SIGNATURE)) {
    const uint16_t foundId = reader.u16be();
    reader.skip(reader.u8() | 1);  // the name, which with its length byte fills an even number of bytes
    const Bytes data = reader.take(reader.u32be());
    if (foundId == id && !reader.overran()) return data;
    reader.skip(data.size() % 2);
  }
  return std::nullopt;
}

}  // namespace zokap
