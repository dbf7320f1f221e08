// fltLoadBuffer: decodes a whole image, or both fields of a video frame, from one block of memory into another.
#include <algorithm>

#include "codec/blocks/pixel_rows.h"
#include "codec/control/control.h"
#include "filter/row_table.h"
#include "filter/rows.h"
#include "runtime/module_calls.h"

namespace zokap {
namespace {

// The codec's read callback over the caller's bytes.
struct MemorySource {
  Bytes data;
  size_t streamPos = 0;

  Status doLoadBufferRead(int32_t position, uint32_t wanted, Bytes& chunk) {
    if (position != CURRENT_POSITION) streamPos = std::min<size_t>(position, data.size());
    chunk = data.subspan(streamPos, std::min<size_t>(wanted, data.size() - streamPos));
    streamPos += chunk.size();
    return STATUS_CONTINUE;
  }
};

// Copies of some of the caller's rows, which are written in their place and copied back once they are sure to be
// wanted.
class Copies {
 public:
  Status doCopy(std::span<uint8_t* const> originals, size_t stride) {
    originals_ = originals;
    stride_ = stride;
    const CheckedSize count = originals.size();
    bytes_ = HeapArray<uint8_t>::uninitialised(count * stride);
    table_ = HeapArray<uint8_t*>::uninitialised(count);
    if (!bytes_ || !table_) return ERR_NO_MEMORY;
    for (size_t row = 0; row < originals.size(); ++row) {
      table_[row] = &bytes_[row * stride];
      std::copy_n(originals[row], stride, table_[row]);
    }
    return STATUS_CONTINUE;
  }

  std::span<uint8_t* const> rows() const { return table_.span(); }

  void copyBack() const {
    for (size_t row = 0; row < originals_.size(); ++row) std::copy_n(table_[row], stride_, originals_[row]);
  }

 private:
  std::span<uint8_t* const> originals_;
  size_t stride_ = 0;
  HeapArray<uint8_t> bytes_;
  HeapArray<uint8_t*> table_;
};

struct BufferLoad {
  Bytes data;
  uint8_t* bits;
  int32_t format;
  int32_t width;
  int32_t height;  // Negative when the bottom row comes first.
  int32_t bitsPerPixel;
  const KelmBufferHeader* header;
  uint32_t flags;
};

class BufferLoader {
 public:
  BufferLoader(CodecContext& ctx, const BufferLoad& request) : ctx_(ctx), request_(request) {}

  Status load() {
    TRY(chooseKind());
    TRY(startField(request_.data, isHeaderless() ? CCF_AVI1 : 0));
    const bool raw = (request_.flags & BUFLOAD_RAW) != 0;
    const uint32_t fields = ctx_.flags & CCF_FIELDS;
    if (fields == CCF_FIELDS) {
      TRY(loadBothFields());
    } else if (fields == CCF_FIELD_ODD && !raw) {
      TRY(loadTwoFields());
    } else {
      TRY(loadImage(raw));
    }
    return STATUS_OK;
  }

 private:
  bool isHeaderless() const {
    return request_.format == FMT_KELM_HEADERLESS || request_.format == FMT_KELM_ALT_HEADERLESS;
  }

  Status chooseKind() {
    const int32_t format = request_.format;
    if (format == FMT_DETECT) {
      ctx_.kindOfFile = cdcDetectKind(request_.data);
    } else if (isHeaderless() || isKelmFormat(format) || format == FMT_KELM_NO_HEADER) {
      ctx_.kindOfFile = KIND_KELM;
    }
    return isTiffHeaded(ctx_.kindOfFile) ? ERR_INVALID_FILE : STATUS_CONTINUE;
  }

  // Reads the headers of the image, or of one field, and checks that the caller's rows suit it.
  Status startField(Bytes data, uint32_t flags) {
    if (request_.height == INT32_MIN) return ERR_BAD_DIMENSIONS;
    const int32_t height = std::abs(request_.height);
    source_ = {data};
    ctx_.input = {.readCallback = ReadCallback::to<&MemorySource::doLoadBufferRead>(source_)};
    ctx_.flags = flags | (request_.bitsPerPixel == 16 ? CCF_DEEP_OUTPUT : 0) |
                 ((request_.flags & BUFLOAD_ROW_RESTART) != 0 ? CCF_ROW_RESTART : 0);
    ctx_.format.dctMethod = cpuGetLevel();
    ctx_.image = {.fieldHeight = height};
    ctx_.strips = {.stripBufferBytes = WHOLE_IMAGE};
    ctx_.fields = {.rawHeader = request_.header, .rawSize = static_cast<uint32_t>(data.size())};
    TRY(cdcStartDecompress(ctx_));

    if (request_.width < ctx_.image.imageWidth) return ERR_BAD_DIMENSIONS;
    const bool greyInWords = request_.bitsPerPixel == 16 && ctx_.frame.sampling.componentCount == 1;
    const PixelCode pixelCode = ctx_.format.blocks.pixelCode;
    const bool sameDepth = pixelCode != PIX_GREY12 && request_.bitsPerPixel == cdcBitsPerPixel(pixelCode);
    if (!sameDepth && !greyInWords) return ERR_BAD_BITS_PER_PIXEL;

    const CheckedSize stride = paddedRowBytes(request_.width, request_.bitsPerPixel);
    if (!(stride * height).fits()) return ERR_BAD_DIMENSIONS;
    rows_ = {request_.bits, stride.value(), height, request_.height < 0 || (request_.flags & ROWTAB_BOTTOM_UP) != 0};
    return STATUS_CONTINUE;
  }

  // An image with no more than half of the caller's rows is taken for one that had every other row left out.
  uint32_t firstLayout() {
    ImageGeometry& image = ctx_.image;
    if (rows_.height > 1 && image.imageHeight <= divideUp(rows_.height, 2)) image.halfHeight = true;
    return request_.flags | (image.halfHeight ? ROWTAB_ALTERNATE : 0) |
           (ctx_.has(CCF_FIELD_EVEN) ? ROWTAB_ODD_FIRST : 0);
  }

  // The caller's row that shows a frame's row: the frame begins at the first row, or at the second with
  // ROWTAB_ODD_FIRST, and keeps its own order whatever the caller's other bits say. Null past the caller's rows.
  uint8_t* frameRow(int32_t displayed) const {
    return rows_.find(displayed + ((request_.flags & ROWTAB_ODD_FIRST) != 0 ? 1 : 0));
  }

  // The rows of one field of a frame of two, which alternate with those of the other.
  Status findFieldRows(int32_t field, HeapArray<uint8_t*>& table) const {
    return doBuildRowTable(
        ctx_.image.imageHeight, [&](int32_t coded) { return frameRow(2 * coded + field); }, table);
  }

  // Decodes the image into the row that `locate` gives each coded row, once it is known that all of them are there.
  template <typename Locate>
  Status decodeInto(Locate locate) {
    HeapArray<uint8_t*> table;
    TRY(doBuildRowTable(ctx_.image.imageHeight, locate, table));
    return decodeRows(table.span());
  }

  Status decodeRows(std::span<uint8_t* const> table) {
    for (Strip strip;;) {
      TRY(cdcDecompressRows(ctx_, table, strip));
      if (strip.empty()) return STATUS_CONTINUE;
    }
  }

  // An image, or a single field, in the caller's layout.
  Status loadImage(bool raw) {
    const uint32_t layout = firstLayout();
    const RowOrder order(rows_.height, layout);
    const bool recreates = !raw && ctx_.image.halfHeight;
    HeapArray<uint8_t> average;
    if (recreates) average = HeapArray<uint8_t>::uninitialised(rows_.stride);
    if (recreates && !average) return ERR_NO_MEMORY;
    TRY(decodeInto(
        [&](int32_t coded) { return coded < order.count() ? rows_.find(order.displayedRow(coded)) : nullptr; }));
    if (recreates) recreateRows(layout, average.data());
    return STATUS_CONTINUE;
  }

  // A proprietary frame whose one stream holds the even rows, then the odd ones.
  Status loadBothFields() {
    const RowOrder frame(ctx_.image.imageHeight, ROWTAB_FIELDS);
    return decodeInto([&](int32_t coded) { return frameRow(frame.displayedRow(coded)); });
  }

  // Two streams, the even rows and then the odd ones. How many rows the second takes is known only from its own
  // header, so the first is decoded into copies of its rows until both are known to fit, and a frame that the
  // caller's rows cannot hold is refused before any of it is written. Without a declared size, the search for the
  // second field begins where the first one's decoding stopped.
  Status loadTwoFields() {
    HeapArray<uint8_t*> firstRows;
    TRY(findFieldRows(0, firstRows));
    Copies held;
    TRY(held.doCopy(firstRows.span(), rows_.stride));
    TRY(decodeRows(held.rows()));

    const uint32_t declared = ctx_.fields.fieldSize1;
    const size_t start = declared != 0 ? declared : bufTell(ctx_.input);
    if (start >= request_.data.size()) return ERR_BUFFER_SHORT;
    cdcFinish(ctx_);
    TRY(startField(request_.data.subspan(start), CCF_AVI1));
    HeapArray<uint8_t*> secondRows;
    TRY(findFieldRows(1, secondRows));
    held.copyBack();
    return decodeRows(secondRows.span());
  }

  // The row beside each decoded one becomes the average of that and the next, or a copy of the last. Only the
  // picture's pixels are written, as in the decoded rows: what lies to their right is the caller's. The average is
  // taken across the whole row, in `scratch`, since the rounding of the last bytes depends on the length.
  void recreateRows(uint32_t layout, uint8_t* scratch) const {
    const RowOrder order(rows_.height, layout);
    const int32_t count = ctx_.image.imageHeight;
    const int32_t beside = (layout & ROWTAB_ODD_FIRST) != 0 ? -1 : 1;
    const size_t pixels = pixelBytes(ctx_.format.blocks.pixelCode, static_cast<size_t>(ctx_.image.imageWidth));
    for (int32_t coded = 0; coded < count; ++coded) {
      const int32_t row = order.displayedRow(coded);
      if (!rows_.has(row + beside)) continue;
      const uint8_t* source = rows_[row];
      if (coded + 1 < count) {
        averageRows(ctx_.format.dctMethod, scratch, source, rows_[order.displayedRow(coded + 1)], rows_.stride);
        source = scratch;
      }
      std::copy_n(source, pixels, rows_[row + beside]);
    }
  }

  CodecContext& ctx_;
  const BufferLoad& request_;
  MemorySource source_;
  MemoryRows<uint8_t> rows_;
};

Status doLoadBuffer(const BufferLoad& request) {
  const ContextPtr ctx = ctxAlloc();
  return ctx ? BufferLoader(*ctx, request).load() : ERR_NO_MEMORY;
}

}  // namespace
}  // namespace zokap

int32_t ZOKAP_CALL fltLoadBuffer(const void* buffer, uint32_t size, void* bits, int32_t format, int32_t width,
                                 int32_t height, int32_t bitsPerPixel, const KelmBufferHeader* header, uint32_t flags) {
  if (!buffer || !bits) return ERR_BAD_ARGUMENT;
  const zokap::ModuleCall inside;
  return zokap::doLoadBuffer({{static_cast<const uint8_t*>(buffer), size},
                              static_cast<uint8_t*>(bits),
                              format,
                              width,
                              height,
                              bitsPerPixel,
                              header,
                              flags});
}
