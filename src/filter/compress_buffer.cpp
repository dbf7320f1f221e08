// The three exports that code rows as the host hands them in, and pass the coded bytes back through its callback.
#include <array>
#include <optional>

#include "codec/control/control.h"
#include "filter/export.h"

namespace zokap {
namespace {

constexpr std::array FORMAT_BY_INDEX{FMT_KELM,          FMT_JPEG_444, FMT_TIFF_JPEG_444, FMT_JPEG_420,
                                     FMT_TIFF_JPEG_420, FMT_JPEG_422, FMT_TIFF_JPEG_422};

// The codec's write callback over the host's buffer.
struct CallbackSink {
  CompressOutputCallback outputCallback = nullptr;
  BitmapRecord* bitmap = nullptr;
  void* userData = nullptr;
  MutableBytes outputBuffer;
  std::optional<Status> refusal;  // Kept aside, because inside the codec an answer of 0 would mean success.

  Status doCompressBufferWrite(int32_t /*position*/, uint32_t count, MutableBytes& buffer) {
    buffer = outputBuffer;
    if (count == 0) return STATUS_CONTINUE;
    const Status answer{outputCallback(bitmap, outputBuffer.data(), count, userData)};
    if (answer == STATUS_OK) return STATUS_CONTINUE;
    refusal = answer;
    return ERR_WRITE;
  }

  // What an export answers for a step of the codec.
  Status outcome(Status status) {
    return std::exchange(refusal, {}).value_or(status == STATUS_CONTINUE ? STATUS_OK : status);
  }
};

// Lives from fltStartCompressBuffer to fltEndCompressBuffer.
struct CompressRun {
  ContextPtr ctx;
  CallbackSink sink;
  HeapArray<const uint8_t*> rowTable;
  size_t rowStep = 0;  // Bytes from one coded row to the next.
  int32_t rowsPerCall = 0;
  int32_t rowsLeft = 0;
};

Status checkRequest(const CompressBufferRequest& request) {
  if (!request.bitmap || !request.outputCallback || !request.outputBuffer) return ERR_BAD_ARGUMENT;
  if (request.bytesPerCall == 0 || request.outputSize == 0) return ERR_INVALID_VALUE;
  const BitmapRecord& bitmap = *request.bitmap;
  const int32_t bits = bitmap.bitsPerPixel;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return ERR_BAD_ARGUMENT;
  if ((bits > 8 && bitmap.colorOrder != ORDER_BGR) || bitmap.viewPerspective != VP_TOP_LEFT) return ERR_INVALID_VALUE;
  if (request.formatIndex >= FORMAT_BY_INDEX.size()) return ERR_BAD_ARGUMENT;
  // A TIFF directory is completed after its data, when the host already has it.
  if (isTiffFormat(FORMAT_BY_INDEX[request.formatIndex])) return ERR_BAD_FORMAT;
  // Lossless coding takes grey or 24-bit rows, and these depths are neither.
  if (request.qualityFactor == QF_LOSSLESS && (bits == 16 || bits == 32)) return ERR_BAD_QUALITY;
  return isImageSize(bitmap.width, bitmap.height) ? STATUS_CONTINUE : ERR_BAD_DIMENSIONS;
}

Status describeRun(CodecContext& ctx, const CompressBufferRequest& request, SaveParams& params) {
  const BitmapRecord& bitmap = *request.bitmap;
  const int32_t format = FORMAT_BY_INDEX[request.formatIndex];
  const int32_t bits = bitmap.bitsPerPixel;
  TRY(cdcCheckSaveParams(format, bits, request.qualityFactor, bitmap.height >= MIN_HALF_HEIGHT_ROWS, params));

  cdcSetSaveImage(ctx, params, bits, bitmap.width, bitmap.height);
  cdcSetPasses(ctx, request.passes);
  ctx.kindOfFile = isKelmFormat(format) ? KIND_KELM : KIND_JPEG;
  ctx.density = {DENSITY_PER_INCH, bitmap.xResolution, bitmap.yResolution};
  ctx.writer.commentTable = request.commentTable;
  return STATUS_CONTINUE;
}

// The coder keeps no rows between calls, so a block must hold whole coding units, or the whole image.
Status sizeBlocks(CompressRun& run, const CompressBufferRequest& request) {
  CodecContext& ctx = *run.ctx;
  const BitmapRecord& bitmap = *request.bitmap;
  const int32_t rowsPerCodedRow = ctx.image.halfHeight ? 2 : 1;
  const uint32_t rowStride = bitmap.width * (bitmap.bitsPerPixel / 8);
  run.rowStep = size_t{rowStride} * rowsPerCodedRow;
  run.rowsLeft = bitmap.height;
  run.rowsPerCall = static_cast<int32_t>(std::min<uint32_t>(request.bytesPerCall / rowStride, bitmap.height));
  const bool wholeUnits =
      run.rowsPerCall > 0 && run.rowsPerCall % (ctx.frame.sampling.mcuHeight() * rowsPerCodedRow) == 0;
  if (!wholeUnits && run.rowsPerCall < bitmap.height) return ERR_INVALID_VALUE;

  ctx.strips.stripWidth = bitmap.width;
  ctx.strips.stripHeight = divideUp(run.rowsPerCall, rowsPerCodedRow);
  run.rowTable = HeapArray<const uint8_t*>::zeroed(ctx.strips.stripHeight);
  return run.rowTable ? STATUS_CONTINUE : ERR_NO_MEMORY;
}

Status doStartCompressBuffer(CompressBufferRequest& request) {
  TRY(checkRequest(request));
  HeapPtr<CompressRun> run = heapNew<CompressRun>(ctxAlloc());
  if (!run || !run->ctx) return ERR_NO_MEMORY;
  SaveParams params;
  TRY(describeRun(*run->ctx, request, params));
  TRY(sizeBlocks(*run, request));
  run->sink = {request.outputCallback, request.bitmap, request.userData, {request.outputBuffer, request.outputSize}};
  run->ctx->output.writeCallback = WriteCallback::to<&CallbackSink::doCompressBufferWrite>(run->sink);
  TRY_OK(run->sink.outcome(cdcStartCompress(*run->ctx)));
  // The request is the host's to send again, so it is changed only by a run that starts.
  request.qualityFactor = params.quality;
  request.compressContext = run.release();
  return STATUS_OK;
}

Status doCompressBuffer(const CompressRowsRequest& request) {
  if (!request.rows) return ERR_NO_MEMORY;
  if (!request.compressContext) return ERR_BAD_ARGUMENT;
  auto& run = *static_cast<CompressRun*>(request.compressContext);
  for (size_t row = 0; row < run.rowTable.size(); ++row) run.rowTable[row] = request.rows + row * run.rowStep;
  TRY_OK(run.sink.outcome(cdcCompressRows(*run.ctx, run.rowTable.span())));
  run.rowsLeft = std::max(run.rowsLeft - run.rowsPerCall, 0);
  return STATUS_OK;
}

// The passes of a progressive image are coded from the coefficient store, so the host's rows may be gone by now.
Status doEndCompressBuffer(const CompressEndRequest& request) {
  const HeapPtr<CompressRun> run(static_cast<CompressRun*>(request.compressContext));
  if (!run) return ERR_BAD_ARGUMENT;
  if (run->rowsLeft > 0) return ERR_ROWS_MISSING;
  CodecContext& ctx = *run->ctx;
  while (!cdcNextStrip(ctx).empty()) TRY_OK(run->sink.outcome(cdcCompressRows(ctx, run->rowTable.span())));
  const bool finished = !ctx.has(CCF_PROGRESSIVE) || ctx.coder.passesWritten == ctx.coder.passes;
  return finished ? STATUS_OK : ERR_ROWS_MISSING;
}

}  // namespace
}  // namespace zokap

int32_t ZOKAP_CALL fltStartCompressBuffer(CompressBufferRequest* request) {
  return zokap::runExport(request, zokap::doStartCompressBuffer);
}

int32_t ZOKAP_CALL fltCompressBuffer(CompressRowsRequest* request) {
  return zokap::runExport(request, zokap::doCompressBuffer);
}

int32_t ZOKAP_CALL fltEndCompressBuffer(CompressEndRequest* request) {
  return zokap::runExport(request, zokap::doEndCompressBuffer);
}
