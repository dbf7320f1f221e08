#include "filter/save.h"

#include "codec/control/control.h"
#include "filter/export.h"
#include "filter/rows.h"
#include "filter/save_segments.h"
#include "metadata/tiff/page_add.h"
#include "runtime/io.h"

namespace zokap {
namespace {

// The codec's write callback over an open file.
class FileSink {
 public:
  explicit FileSink(int32_t file) : file_(file) {}

  Status doFileWrite(int32_t position, uint32_t count, MutableBytes& buffer) {
    constexpr uint32_t BUFFER_SIZE = 32768;
    if (!streamBuffer_) streamBuffer_ = HeapArray<uint8_t>::uninitialised(BUFFER_SIZE);
    if (!streamBuffer_) return ERR_NO_MEMORY;
    if (position != CURRENT_POSITION && !ioSeekTo(file_, position)) return ERR_WRITE;
    if (!ioWriteExactly(file_, streamBuffer_.data(), count)) return ERR_WRITE;
    buffer = streamBuffer_.span();
    return STATUS_CONTINUE;
  }

 private:
  int32_t file_;
  HeapArray<uint8_t> streamBuffer_;
};

// The host's side of a save. What it has prepared is released on every way out, even when it refused to prepare. The
// release callback may end the thread, as File's close may.
class HostRows {
 public:
  explicit HostRows(SaveRequest& request) : request_(request) {}
  HostRows(const HostRows&) = delete;
  HostRows& operator=(const HostRows&) = delete;
  ~HostRows() noexcept(false) {
    request_.releaseCallback(request_.bitmap, &prepared_, &request_.saveFlags, 0, &state_);
  }

  Status prepare() {
    const int32_t bits = request_.bitsPerPixel;
    if (bits != 8) request_.saveFlags |= bits == 24 ? SAVEF_RGB24 : SAVEF_DEEP;
    const int32_t answer = request_.prepareCallback(request_.bitmap, &prepared_, bits, &request_.saveFlags, 0, 1,
                                                    request_.hostValue1, request_.hostValue2, &state_);
    if (answer < STATUS_OK) return Status{answer};
    if (!prepared_) return ERR_NO_BITMAP;
    const CheckedSize rowBytes = (CheckedSize(request_.bitmap->width) * bits).dividedUp(8);
    return rowBytes.atMost(stride()) ? STATUS_OK : ERR_BAD_DIMENSIONS;
  }

  uint32_t stride() const { return prepared_->bytesPerLine; }

  // Files are always written from the top down.
  Status fetch(const ImageGeometry& image, Area strip, std::span<uint8_t* const> rows) {
    const bool bottomUp = request_.bitmap->viewPerspective == VP_BOTTOM_LEFT;
    for (int32_t i = 0; i < strip.height(); ++i) {
      const int32_t displayed = (strip.top + i) * (image.halfHeight ? 2 : 1);
      const int32_t stored = bottomUp ? image.fieldHeight - displayed - 1 : displayed;
      TRY_OK(Status{request_.getRowCallback(request_.bitmap, prepared_, rows[i], stored, 1, request_.saveFlags,
                                            request_.hostValue1, request_.hostValue2, state_)});
    }
    return STATUS_OK;
  }

 private:
  SaveRequest& request_;
  BitmapRecord* prepared_ = nullptr;
  void* state_ = nullptr;
};

// What a save changes of the host's request on its way: the flags that it adds for the callbacks, and the lists and
// page flags that the Exif writer takes out before the thumbnail. A save that fails puts them back, also when a
// callback ends the thread, so that the host finds its request as it gave it. It is made before the host's rows, so
// that the release callback still sees the flags that the prepare callback saw.
class RequestChanges {
 public:
  explicit RequestChanges(SaveRequest& request)
      : request_(request),
        saveFlags_(request.saveFlags),
        saveFlags2_(request.saveFlags2),
        commentTable_(request.commentTable),
        tagList_(request.tagList) {}
  RequestChanges(const RequestChanges&) = delete;
  RequestChanges& operator=(const RequestChanges&) = delete;
  ~RequestChanges() {
    if (kept_) return;
    request_.saveFlags = saveFlags_;
    request_.saveFlags2 = saveFlags2_;
    request_.commentTable = commentTable_;
    request_.tagList = tagList_;
  }

  Status keepIfSaved(Status status) {
    kept_ = status == STATUS_OK;
    return status;
  }

 private:
  SaveRequest& request_;
  uint32_t saveFlags_;
  uint32_t saveFlags2_;
  const CommentTable* commentTable_;
  const TagNode* tagList_;
  bool kept_ = false;
};

FileKind kindOf(int32_t format) {
  if (isKelmFormat(format)) return KIND_KELM;
  if (format == FMT_TIFF_KELM) return KIND_TIFF_KELM;
  return isTiffFormat(format) ? KIND_TIFF_JPEG : KIND_JPEG;
}

// Everything that can be refused is refused here, before the host is called or a file is touched.
Status checkRequest(const SaveRequest& request, SaveParams& params) {
  if (!request.bitmap || !request.prepareCallback || !request.releaseCallback || !request.getRowCallback) {
    return ERR_BAD_ARGUMENT;
  }
  const BitmapRecord& bitmap = *request.bitmap;
  // Only a proprietary header can say that rows were left out.
  const bool proprietary = isProprietary(kindOf(request.format));
  TRY(cdcCheckSaveDepth(request.bitsPerPixel, request.qualityFactor));
  TRY(cdcCheckSaveParams(request.format, request.bitsPerPixel, request.qualityFactor,
                         proprietary && bitmap.height >= MIN_HALF_HEIGHT_ROWS, params));
  if (proprietary && request.bitsPerPixel == 12) return ERR_BAD_BITS_PER_PIXEL;
  return isImageSize(bitmap.width, bitmap.height) ? checkRawStamp(request) : ERR_BAD_DIMENSIONS;
}

void describeSave(CodecContext& ctx, const SaveRequest& request, const SaveParams& params) {
  const auto asks = [&](uint32_t flag) { return (request.saveFlags2 & flag) != 0; };
  const BitmapRecord& bitmap = *request.bitmap;
  cdcSetSaveImage(ctx, params, request.bitsPerPixel, bitmap.width, bitmap.height);
  ctx.kindOfFile = kindOf(request.format);
  ctx.format.dctMethod = chooseMethod(asks(SAVEF2_NO_SIMD), asks(SAVEF2_NO_SSE));
  ctx.image.viewPerspective = static_cast<int32_t>(bitmap.viewPerspective);
  ctx.density = {DENSITY_PER_INCH, bitmap.xResolution, bitmap.yResolution};
  ctx.writer.commentTable = request.commentTable;

  if (isProprietary(ctx.kindOfFile) || isJfifFormat(request.format)) cdcSetPasses(ctx, request.passes);
  if (isLabFormat(request.format)) ctx.flags |= CCF_LAB;
  if (isExifFormat(request.format)) ctx.flags |= CCF_EXIF;
  if ((request.saveFlags & SAVEF_NO_APP) != 0) ctx.flags |= CCF_NO_APP;
  if (asks(SAVEF2_OLD_JPEG)) ctx.flags |= CCF_OLD_JPEG;
  if (asks(SAVEF2_TILES) && ctx.kindOfFile == KIND_TIFF_JPEG) {
    if (request.tileWidth != 0) ctx.image.frameWidth = request.tileWidth;
    if (request.tileHeight != 0) ctx.image.frameHeight = request.tileHeight;
  }
}

Status codeStrips(CodecContext& ctx, HostRows& host, int32_t file) {
  FileSink sink(file);
  ctx.output.writeCallback = WriteCallback::to<&FileSink::doFileWrite>(sink);
  StripBuffer buffer;
  TRY(buffer.doAllocStrip(ctx.strips.stripHeight, host.stride()));
  TRY(cdcStartCompress(ctx));
  for (Area strip = cdcNextStrip(ctx); !strip.empty(); strip = cdcNextStrip(ctx)) {
    if (ctx.coder.passesWritten == 0) TRY_OK(host.fetch(ctx.image, strip, buffer.rows()));
    TRY(cdcCompressRows(ctx, buffer.rows()));
  }
  return STATUS_OK;
}

Status savePlainFile(CodecContext& ctx, HostRows& host, SaveRequest& request, File& file) {
  file = File::create(request.fileName);
  return file ? codeStrips(ctx, host, file.handle()) : ERR_FILE_CREATE;
}

// The page joins the file's chain only when all of it has been written.
Status savePage(CodecContext& ctx, HostRows& host, SaveRequest& request, File& file) {
  TiffFile container;
  TRY_OK(tifOpenForWrite(request.fileName, file, container, request.pageInfo, request.saveFlags));
  tifChooseByteOrder(container, request.saveFlags2);
  ctx.tiff = {.tiffStart = container.fileSize,
              .tiffNextIfd = container.nextIfd,
              .pageNumber = static_cast<uint16_t>(std::min<uint32_t>(container.pageNumber, UINT16_MAX)),
              .tiffByteOrder = container.byteOrder,
              .tagList = request.tagList};
  TRY_OK(codeStrips(ctx, host, file.handle()));
  return tifLinkPage(container);
}

Status saveWith(SaveRequest& request, const SaveParams& params) {
  const ContextPtr ctx = ctxAlloc();
  if (!ctx) return ERR_NO_MEMORY;
  HostRows host(request);
  TRY_OK(host.prepare());
  describeSave(*ctx, request, params);
  SaveSegments segments(request);
  ctx->writer.segmentProvider = SegmentProvider::to(segments);
  TRY(cdcPlanCompress(*ctx));  // A tile size that cannot be coded must not cost the existing file.

  File file;
  const auto saveInto = isTiffHeaded(ctx->kindOfFile) ? savePage : savePlainFile;
  TRY_OK(segments.outcome(saveInto(*ctx, host, request, file)));
  return file.close() ? STATUS_OK : ERR_WRITE;
}

}  // namespace

Status doSave(SaveRequest& request) {
  SaveParams params;
  TRY(checkRequest(request, params));
  RequestChanges changes(request);
  return changes.keepIfSaved(saveWith(request, params));
}

}  // namespace zokap

int32_t ZOKAP_CALL fltSave(SaveRequest* request) { return zokap::runExport(request, zokap::doSave); }
