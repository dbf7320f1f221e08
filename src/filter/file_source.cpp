#include "filter/file_source.h"

#include <algorithm>
#include <array>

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
  if (!ioSeekTo(file_, 0) || !ioReadExactly(file_, signature.data(), signature.size())) return ERR_READ;
  if (!ioSeekTo(file_, 0)) return ERR_READ;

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
  if (position != CURRENT_POSITION && !ioSeekTo(file_, position)) return ERR_READ;
  const uint32_t asked = std::min(wanted, readBufferSize_);
  const int32_t count = ioRead(file_, streamBuffer_.data(), asked);
  if (count < 0 || std::cmp_greater(count, asked)) return ERR_READ;
  chunk = streamBuffer_.span().first(count);
  return STATUS_CONTINUE;
}

}  // namespace zokap
