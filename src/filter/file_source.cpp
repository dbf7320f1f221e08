/*
 * Feeds an open file to the codec through a read callback. The start allocates one buffer, peeks
 * at the signature, rewinds and installs the callback; reading headers builds on that start.
 * Chunks point into the shared buffer, so the next read overwrites them.
 */
#include "filter/file_source.h"

#include <algorithm>
#include <array>
#include <utility>

#include "codec/control/control.h"
#include "runtime/io.h"

namespace zokap {

FileSource::FileSource(int32_t file, uint32_t readBufferSize)
    : file_(file),
      readBufferSize_(readBufferSize == 0 ? DEFAULT_READ_BUFFER_SIZE : std::min(readBufferSize, MAX_CHUNK_SIZE)) {}

Status FileSource::doStartRead(CodecContext& ctx, const LoadOptions& options) {
  streamBuffer_ = HeapArray<uint8_t>::uninitialised(readBufferSize_);
  if (!streamBuffer_) return ERR_NO_MEMORY;
  std::array<uint8_t, 2> signature{};
  if (!ioSeekTo(file_, 0)) return failed();
  // A callback may hand over fewer bytes than asked for before the end of the file.
  for (size_t got = 0; got < signature.size();) {
    const int32_t count = ioRead(file_, signature.data() + got, static_cast<uint32_t>(signature.size() - got));
    // The count comes from the host, so one above the request is refused before it can push `got`
    // past the array.
    if (count < 0 || std::cmp_greater(count, signature.size() - got)) return failed();
    // Returned without failed(), so callbackFailed() stays false for a file that is merely too
    // short.
    if (count == 0) return ERR_READ;
    got += static_cast<size_t>(count);
  }
  // Reads at CURRENT_POSITION would otherwise begin after the signature, at byte 2.
  if (!ioSeekTo(file_, 0)) return failed();

  ctx.kindOfFile = cdcDetectKind(signature);
  ctx.input.readCallback = ReadCallback::to<&FileSource::doFileRead>(*this);
  ctx.page = {options.pageNumber, (options.flags & LOADF_IFD_OFFSET) != 0 ? options.ifdOffset : 0};
  return STATUS_CONTINUE;
}

Status FileSource::doReadHeaders(CodecContext& ctx, const LoadOptions& options, MarkerCallback callback) {
  TRY(doStartRead(ctx, options));
  ctx.reader.markerCallback = callback;
  return cdcReadHeaders(ctx);
}

Status FileSource::doFileRead(int32_t position, uint32_t wanted, Bytes& chunk) {
  if (position != CURRENT_POSITION && !ioSeekTo(file_, position)) return failed();
  // With a 1024-byte buffer, a request for 5000 yields at most 1024.
  const uint32_t asked = std::min(wanted, readBufferSize_);
  const int32_t count = ioRead(file_, streamBuffer_.data(), asked);
  if (count < 0 || std::cmp_greater(count, asked)) return failed();
  // At the end of the file the count is 0, giving an empty chunk and no error.
  chunk = streamBuffer_.span().first(count);
  return STATUS_CONTINUE;
}

}  // namespace zokap
