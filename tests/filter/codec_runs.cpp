/*
 * Runs the codec in memory, strip by strip, with the test object itself acting as the file. Each
 * constructor binds the context's callback to its object; run() then starts the codec and passes
 * rows until a strip comes back empty. The callback keeps its place in next_, which moves on with
 * each chunk unless the codec names another position.
 */
#include "filter/codec_runs.h"

#include <algorithm>
#include <utility>

namespace zokap::test {

Encoding::Encoding(Picture picture, const SaveParams& params) : picture_(std::move(picture)) {
  cdcSetSaveImage(*ctx, params, picture_.bits, picture_.width, picture_.height);
  ctx->output.writeCallback = WriteCallback::to<&Encoding::write>(*this);
}

Status Encoding::run() {
  TRY(cdcStartCompress(*ctx));
  for (Area strip = cdcNextStrip(*ctx); !strip.empty(); strip = cdcNextStrip(*ctx)) {
    std::vector<const uint8_t*> rows;
    for (int y = strip.top; y < strip.bottom; ++y) rows.push_back(picture_.row(y) + strip.left * picture_.bits / 8);
    TRY(cdcCompressRows(*ctx, rows));
  }
  return STATUS_CONTINUE;
}

Status Encoding::write(int32_t position, uint32_t count, MutableBytes& buffer) {
  if (position != CURRENT_POSITION) next_ = position;
  // The codec may go back to overwrite earlier bytes, so the file may grow here but must never
  // shrink.
  file.resize(std::max(file.size(), next_ + count));
  std::copy_n(room_.begin(), count, file.data() + next_);
  next_ += count;
  buffer = room_;
  return STATUS_CONTINUE;
}

Decoding::Decoding(Blob file) : file_(std::move(file)) {
  ctx->kindOfFile = cdcDetectKind(file_);
  ctx->input.readCallback = ReadCallback::to<&Decoding::read>(*this);
}

Status Decoding::run() {
  TRY(cdcStartDecompress(*ctx));
  // Multiplied in 64 bits to avoid overflow. Larger pictures stop here with STATUS_CONTINUE and
  // leave picture untouched.
  if (int64_t{ctx->region.area.width()} * ctx->region.area.height() > mostPixels) return STATUS_CONTINUE;
  const PixelCode code = ctx->format.blocks.pixelCode;
  if (keepsPicture) picture = Picture(ctx->region.area.width(), ctx->region.area.height(), cdcBitsPerPixel(code));
  std::vector<Blob> room(ctx->strips.stripHeight, Blob(pixelBytes(code, ctx->strips.stripWidth)));
  std::vector<uint8_t*> rows(room.size());
  std::ranges::transform(room, rows.begin(), [](Blob& row) { return row.data(); });
  for (Strip strip;;) {
    TRY(cdcDecompressRows(*ctx, rows, strip));
    if (strip.empty()) return STATUS_CONTINUE;
    // With displayPasses at 0 the strips are still decoded but not copied.
    for (int y = 0; y < strip.height() && ctx->display.displayPasses && keepsPicture; ++y) {
      std::copy_n(rows[y], pixelBytes(code, strip.width()), picture.row(strip.top + y) + pixelBytes(code, strip.left));
    }
  }
}

Status Decoding::read(int32_t position, uint32_t wanted, Bytes& chunk) {
  // The clamp keeps subspan within the file. At its end the chunk is empty and the status is still
  // STATUS_CONTINUE.
  if (position != CURRENT_POSITION) next_ = std::min<size_t>(position, file_.size());
  chunk = Bytes(file_).subspan(next_, std::min<size_t>(wanted, file_.size() - next_));
  next_ += chunk.size();
  bytesRead += chunk.size();
  return STATUS_CONTINUE;
}

}  // namespace zokap::test
