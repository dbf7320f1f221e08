#include "filter/load.h"

#include <algorithm>
#include <utility>

#include "bitmap/palette.h"
#include "codec/control/control.h"
#include "filter/export.h"
#include "filter/file_source.h"
#include "filter/rows.h"
#include "runtime/io.h"

namespace zokap {
namespace {

void applyLoadOptions(CodecContext& ctx, const LoadOptions& options) {
  const auto asks = [&](uint32_t flag) { return (options.flags & flag) != 0; };
  ctx.format.dctMethod = chooseMethod(asks(LOADF_NO_SIMD), asks(LOADF_NO_SSE));
  ctx.display.passes = options.passes;
  if (asks(LOADF_ROW_RESTART)) ctx.flags |= CCF_ROW_RESTART;
  if (asks(LOADF_RGB)) ctx.flags |= CCF_RGB;
  if (asks(LOADF_LAB)) {
    ctx.flags |= CCF_LAB;
    ctx.color.lab.illuminant = LabEncoding::ASKED_FOR_BY_HOST;
  }
}

// The rows are laid out as the bitmap says but filled at the file's depth, so the one must hold the other.
Status checkBitmap(const CodecContext& ctx, const BitmapRecord& bitmap) {
  const PixelCode pixelCode = ctx.format.blocks.pixelCode;
  if (bitmap.bitsPerPixel < cdcBitsPerPixel(pixelCode)) return ERR_BAD_BITS_PER_PIXEL;
  if (bitmap.bytesPerLine < pixelBytes(pixelCode, ctx.image.imageWidth)) return ERR_BAD_DIMENSIONS;
  return STATUS_CONTINUE;
}

// What the load tells the bitmap: the file's resolution, and a grey palette at 8 bits. It is made beforehand, so that
// an allocation that fails refuses the load before it starts, but the bitmap gets it only with the first rows, or at
// the end of a load that delivered none: a load that fails before then leaves the host's record as it was, with no
// palette to free.
class BitmapFacts {
 public:
  BitmapFacts(const CodecContext& ctx, BitmapRecord& bitmap) : ctx_(ctx), bitmap_(bitmap) {}
  BitmapFacts(const BitmapFacts&) = delete;
  BitmapFacts& operator=(const BitmapFacts&) = delete;
  ~BitmapFacts() { palDelete(palette_); }

  Status make() {
    if (bitmap_.bitsPerPixel != 8) return STATUS_CONTINUE;
    palette_ = palCreateGray(8);
    return palette_ ? STATUS_CONTINUE : ERR_NO_MEMORY;
  }

  void handOver() {
    if (std::exchange(handedOver_, true)) return;
    copyResolution(ctx_.density, bitmap_);
    if (palette_) bitmap_.palette = std::exchange(palette_, nullptr);
  }

 private:
  const CodecContext& ctx_;
  BitmapRecord& bitmap_;
  PaletteHandle palette_ = nullptr;
  bool handedOver_ = false;
};

// Hands decoded strips to the host. STATUS_OK asks for more.
class RowDelivery {
 public:
  RowDelivery(const LoadRequest& request, const CodecContext& ctx, const StripBuffer& buffer)
      : request_(request), ctx_(ctx), buffer_(buffer), stride_(request.bitmap->bytesPerLine) {}

  Status deliver(Strip strip) {
    constexpr uint32_t FINISHED = ROWCB_LAST_PASS | ROWCB_LAST_ROWS;
    flags_ = ctx_.display.rowFlags | (strip.dataEnded ? ROWCB_LAST_ROWS : 0);
    TRY_OK(ctx_.image.halfHeight ? sendDoubled(strip) : send(buffer_.rows()[0], strip.top, strip.height()));
    return (flags_ & FINISHED) == FINISHED ? STATUS_COMPLETE : STATUS_OK;
  }

 private:
  Status send(uint8_t* rows, int32_t firstRow, int32_t count) {
    if (firstRow + count == request_.info->height) flags_ |= ROWCB_LAST_ROWS;
    const uint32_t flags = flags_ | (firstRow == 0 ? ROWCB_FIRST_ROWS : 0);
    return Status{
        request_.rowCallback(request_.info, request_.bitmap, rows, flags, firstRow, count, request_.userData)};
  }

  // The average replaces the row above, which the host has had.
  Status sendBetween(uint8_t* above, const uint8_t* below, int32_t row) {
    averageRows(ctx_.format.dctMethod, above, above, below, stride_);
    return send(above, row, 1);
  }

  // Coded row k is displayed row 2k. The row below a strip's last has to wait for the next strip.
  Status sendDoubled(Strip strip) {
    const int32_t height = request_.info->height;
    const int32_t count = std::min(strip.height(), divideUp(std::max(height, 0), 2) - strip.top);
    if (count <= 0) return STATUS_OK;
    const auto rows = buffer_.rows();
    for (int32_t i = 0; i < count; ++i) {
      const int32_t row = 2 * (strip.top + i);
      if (row > 0) TRY_OK(sendBetween(i == 0 ? buffer_.spareRow() : rows[i - 1], rows[i], row - 1));
      TRY_OK(send(rows[i], row, 1));
    }
    const int32_t nextRow = 2 * (strip.top + count) - 1;
    if (nextRow == height) return STATUS_OK;
    if (nextRow + 1 == height || strip.dataEnded) return send(rows[count - 1], nextRow, 1);
    std::copy_n(rows[count - 1], stride_, buffer_.spareRow());
    return STATUS_OK;
  }

  const LoadRequest& request_;
  const CodecContext& ctx_;
  const StripBuffer& buffer_;
  size_t stride_;
  uint32_t flags_ = 0;
};

Status deliverStrips(CodecContext& ctx, const LoadRequest& request) {
  TRY(checkBitmap(ctx, *request.bitmap));
  StripBuffer buffer;
  TRY(buffer.doAllocStrip(ctx.strips.stripHeight, request.bitmap->bytesPerLine));
  BitmapFacts facts(ctx, *request.bitmap);
  TRY(facts.make());
  RowDelivery delivery(request, ctx, buffer);
  for (Strip strip;;) {
    TRY(cdcDecompressRows(ctx, buffer.rows(), strip));
    if (strip.empty()) break;
    if (!ctx.display.displayPasses) continue;
    facts.handOver();
    TRY_OK(delivery.deliver(strip));
  }
  facts.handOver();
  return STATUS_OK;
}

}  // namespace

void copyResolution(const Density& density, BitmapRecord& bitmap) {
  if (!density.absolute()) return;
  bitmap.xResolution = density.xDotsPerInch();
  bitmap.yResolution = density.yDotsPerInch();
}

Status doLoad(const LoadRequest& request) { return doLoadWithin(request, UINT64_MAX); }

Status doLoadWithin(const LoadRequest& request, uint64_t walkBudget) {
  if (!request.bitmap || !request.rowCallback || !request.info) return ERR_BAD_ARGUMENT;
  const ContextPtr ctx = ctxAlloc();
  if (!ctx) return ERR_NO_MEMORY;
  const File file = File::openForRead(request.fileName);
  if (!file) return ERR_FILE_OPEN;
  FileSource source(file.handle(), request.readBufferSize);
  TRY(source.doStartRead(*ctx, request.options));
  applyLoadOptions(*ctx, request.options);
  ctx->coder.walkBudget = walkBudget;
  TRY(cdcStartDecompress(*ctx));
  return deliverStrips(*ctx, request);
}

}  // namespace zokap

int32_t ZOKAP_CALL fltLoad(LoadRequest* request) { return zokap::runExport(request, zokap::doLoad); }
