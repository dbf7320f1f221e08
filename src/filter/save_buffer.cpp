// fltSaveBuffer: codes a whole image, or a video frame as two fields, from one block of memory into another.
#include <algorithm>

#include "codec/control/control.h"
#include "codec/markers/markers.h"
#include "filter/row_table.h"
#include "runtime/module_calls.h"
#include "runtime/pixel_types.h"

namespace zokap {
namespace {

constexpr uint32_t YUY2 = 'Y' | 'U' << 8 | 'Y' << 16 | '2' << 24;

// The codec's write callback over the caller's buffer. The bytes are already in place when it is called.
struct MemorySink {
  MutableBytes output;
  size_t streamPos = 0;

  Status doSaveBufferWrite(int32_t position, uint32_t count, MutableBytes& buffer) {
    const bool wantsRoom = position == CURRENT_POSITION && count == 0;
    streamPos = (position == CURRENT_POSITION ? streamPos : position) + count;
    if (streamPos > output.size() || (wantsRoom && streamPos == output.size())) return ERR_WRITE;
    buffer = output.subspan(streamPos);
    return STATUS_CONTINUE;
  }
};

struct BufferSave {
  const uint8_t* bits;
  const BITMAPINFOHEADER& header;
  int32_t qualityFactor;
  uint32_t flags;
  int32_t format;
  const uint8_t* headBits;
  int32_t headRows;

  bool asks(uint32_t flag) const { return (flags & flag) != 0; }
  bool isYuy2() const { return header.biCompression == YUY2; }
  int32_t height() const { return header.biHeight < -MAX_IMAGE_SIDE ? 0 : std::abs(header.biHeight); }
  FileKind kind() const { return isKelmFormat(format) || format == FMT_KELM_NO_HEADER ? KIND_KELM : KIND_JPEG; }
};

// One coded stream: the whole image, or one field of it.
struct Field {
  uint32_t flags;   // CCF_FIELD_ bits.
  uint32_t layout;  // ROWTAB_ bits.
};

Status checkRequest(const BufferSave& request, SaveParams& params) {
  const BITMAPINFOHEADER& header = request.header;
  const int32_t bits = request.isYuy2() ? 24 : header.biBitCount;
  TRY(cdcCheckSaveDepth(bits, request.qualityFactor));
  TRY(cdcCheckSaveParams(request.format, bits, request.qualityFactor, request.height() >= MIN_HALF_HEIGHT_ROWS,
                         params));
  if (request.kind() == KIND_KELM && bits == 12) return ERR_BAD_BITS_PER_PIXEL;
  if (request.isYuy2()) {  // Both of these codings would take the rows for 24-bit ones.
    if (params.lossless()) return ERR_BAD_QUALITY;
    if (isLabFormat(request.format)) return ERR_BAD_FORMAT;
    if (header.biBitCount < 16) return ERR_BAD_BITS_PER_PIXEL;
  }
  if (!isImageSize(header.biWidth, request.height())) return ERR_BAD_DIMENSIONS;
  return (paddedRowBytes(header.biWidth, header.biBitCount) * request.height()).fits() ? STATUS_CONTINUE
                                                                                       : ERR_BAD_DIMENSIONS;
}

int32_t dotsPerInch(int64_t pixelsPerMetre) { return static_cast<int32_t>((pixelsPerMetre * 254 + 5000) / 10000); }

void describeField(CodecContext& ctx, const BufferSave& request, const SaveParams& params, Field field) {
  const BITMAPINFOHEADER& header = request.header;
  cdcSetSaveImage(ctx, params, header.biBitCount, header.biWidth, request.height());
  if (request.isYuy2()) ctx.format.pixelFormat = PIXFMT_YUYV;
  ctx.kindOfFile = request.kind();
  ctx.format.dctMethod = cpuGetLevel();
  ctx.image.imageHeight = RowOrder(request.height(), field.layout).count();
  ctx.strips.stripBufferBytes = WHOLE_IMAGE;
  ctx.density = {DENSITY_PER_INCH, dotsPerInch(header.biXPelsPerMeter), dotsPerInch(header.biYPelsPerMeter)};
  ctx.fields.fieldFlags = request.asks(BUFSAVE_FIELD_FLAG) ? 1 : 0;

  ctx.flags |= field.flags;
  // A TIFF format only lends its sampling, so with it a factor of 0 is a scale, which the start refuses.
  if (isTiffFormat(request.format)) ctx.flags &= ~CCF_LOSSLESS;
  if (request.format == FMT_KELM_NO_HEADER) ctx.flags |= CCF_NO_HEADER;
  if (isLabFormat(request.format)) ctx.flags |= CCF_LAB;
  if (request.asks(SAVEF_NO_APP)) ctx.flags |= CCF_NO_APP;
  if (request.asks(BUFSAVE_AVI1)) ctx.flags |= CCF_AVI1;
  if (request.asks(BUFSAVE_NO_DHT)) ctx.flags |= CCF_NO_DHT;
}

Status findRows(const BufferSave& request, Field field, HeapArray<const uint8_t*>& table) {
  const BITMAPINFOHEADER& header = request.header;
  const size_t stride = paddedRowBytes(header.biWidth, header.biBitCount).value();
  const bool bottomUp = (header.biHeight > 0) != request.isYuy2();
  const int32_t height = request.height();
  const MemoryRows<const uint8_t> rows{request.bits, stride, height, bottomUp};
  const MemoryRows<const uint8_t> head{request.headBits, stride,
                                       request.headBits ? std::min(request.headRows, height) : 0, bottomUp};
  const RowOrder order(height, field.layout);
  return doBuildRowTable(
      order.count(),
      [&](int32_t coded) {
        const int32_t row = order.displayedRow(coded);
        return head.has(row) ? head[row] : rows[row];
      },
      table);
}

// Pads a field with fill bytes and enters its size, with and without them, in its AVI1 segment.
Status completeAvi1(MutableBytes output, size_t segmentBody, size_t& size) {
  constexpr size_t ALIGNMENT = 8;
  const size_t padded = divideUp(size, ALIGNMENT) * ALIGNMENT;
  if (padded > output.size()) return ERR_WRITE;
  std::ranges::fill(output.subspan(size, padded - size), uint8_t{MKR_PREFIX});
  store<uint32_t>(&output[segmentBody + AVI1_PLAIN_SIZE], static_cast<uint32_t>(size), ByteOrder::Big);
  store<uint32_t>(&output[segmentBody + AVI1_PADDED_SIZE], static_cast<uint32_t>(padded), ByteOrder::Big);
  size = padded;
  return STATUS_CONTINUE;
}

// Codes into the start of `room`, and leaves in it what remains.
Status saveField(const BufferSave& request, const SaveParams& params, Field field, MutableBytes& room) {
  const ContextPtr ctx = ctxAlloc();
  if (!ctx) return ERR_NO_MEMORY;
  describeField(*ctx, request, params, field);
  MemorySink sink{room};
  ctx->output.writeCallback = WriteCallback::to<&MemorySink::doSaveBufferWrite>(sink);
  HeapArray<const uint8_t*> table;
  TRY(findRows(request, field, table));
  TRY(cdcStartCompress(*ctx));
  TRY(cdcCompressRows(*ctx, table.span()));

  size_t size = bufTell(ctx->output);
  if (ctx->fields.avi1SizePos >= 0) TRY(completeAvi1(room, ctx->fields.avi1SizePos, size));
  room = room.subspan(size);
  return STATUS_CONTINUE;
}

Status doSaveBuffer(const BufferSave& request, MutableBytes& room) {
  SaveParams params;
  TRY(checkRequest(request, params));
  if (params.halfHeight) return saveField(request, params, {0, ROWTAB_ALTERNATE}, room);
  if (!request.asks(BUFSAVE_TWO_FIELDS)) return saveField(request, params, {0, 0}, room);

  // The first stream of a proprietary frame holds both fields, one below the other.
  params.halfHeight = !isKelmFormat(request.format);
  const Field first = params.halfHeight ? Field{CCF_FIELD_ODD, ROWTAB_ALTERNATE} : Field{CCF_FIELDS, ROWTAB_FIELDS};
  TRY(saveField(request, params, first, room));
  return saveField(request, params, {CCF_FIELD_EVEN, ROWTAB_ALTERNATE | ROWTAB_ODD_FIRST}, room);
}

}  // namespace
}  // namespace zokap

int32_t ZOKAP_CALL fltSaveBuffer(const void* bits, const ZokapBitmapInfoHeader* header, void* output, uint32_t* size,
                                 int32_t qualityFactor, uint32_t flags, int32_t format, const void* headBits,
                                 int32_t headRows) {
  if (!bits || !header || !output || !size) return ERR_BAD_ARGUMENT;
  const zokap::ModuleCall inside;
  zokap::MutableBytes room(static_cast<uint8_t*>(output), *size);
  TRY(zokap::doSaveBuffer({static_cast<const uint8_t*>(bits), *header, qualityFactor, flags, format,
                           static_cast<const uint8_t*>(headBits), headRows},
                          room));
  *size -= static_cast<uint32_t>(room.size());
  return STATUS_OK;
}
