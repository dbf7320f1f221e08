/*
 * Builds each header in a zeroed fixed array and hands it, with the stamp if there is one, to
 * startPayload, which writes both in the clear and opens the scramble window behind them. The
 * stamp is asked for before the header is built, because its size decides a flag and the data
 * offset. Progressive data also gets abbreviated segments inside the window, and a flag that makes
 * cdcFinishStream write the closing marker.
 */
#include "codec/framing/kelm_writer.h"

#include <algorithm>
#include <array>

#include "codec/framing/kelm_format.h"
#include "codec/markers/app_writer.h"
#include "codec/markers/markers.h"
#include "codec/markers/writer.h"
#include "runtime/byte_writer.h"

namespace zokap {
namespace {

// A layout that KELM_LAYOUTS does not list gives code 0 instead of an error. The half-height bit
// is added in either case.
uint8_t colorCodeOf(const CodecContext& ctx) {
  const auto* const entry = std::ranges::find(KELM_LAYOUTS, ctx.format.saveLayout, &KelmLayout::layout);
  return (entry == KELM_LAYOUTS.end() ? 0 : entry->bits) | (ctx.image.halfHeight ? KELM_HALF_HEIGHT : 0);
}

uint8_t passFlagsOf(const CodecContext& ctx) {
  if (!ctx.has(CCF_PROGRESSIVE)) return 0;
  return ctx.coder.passes == 1 ? KELM_HAS_SEGMENTS : KELM_HAS_SEGMENTS | KELM_SEVERAL_PASSES;
}

// Writes a header and the stamp in the clear. Only progressive data needs segments, since its tables are its own.
Status startPayload(CodecContext& ctx, Bytes header, Bytes stamp) {
  TRY(bufWrite(ctx.output, header));
  TRY(bufWrite(ctx.output, stamp));
  // The window starts at the current position, so this must come after the header and the stamp
  // but before the segments, which belong inside it.
  scrSetWindow(ctx.output, {.start = bufTell(ctx.output)});
  if (!ctx.has(CCF_PROGRESSIVE)) return STATUS_CONTINUE;
  ctx.flags |= CCF_WRITE_EOI;
  return mkrWriteAbbrev(ctx);
}

}  // namespace

Status hdrWrite(CodecContext& ctx) {
  SegmentBlock stamp;
  TRY(mkrAskProvider(ctx, MKR_APP0, stamp));
  const bool extended = ctx.has(CCF_PROGRESSIVE);
  const Density& density = ctx.density;

  std::array<uint8_t, KELM_HEADER_SIZE + KELM_EXTENSION_SIZE> bytes{};
  ByteWriter header(bytes);
  header.text(extended ? KELM_EXTENDED_MAGIC : KELM_MAGIC);
  header.zeros(1);
  header.u8(stamp.size > 0 ? KELM_HAS_STAMP : 0);
  header.u8(colorCodeOf(ctx));
  // A density that is not absolute has no dots per inch to state, so both fields are then 0.
  header.u16le(density.absolute() ? density.xDotsPerInch() : 0);
  header.u16le(density.absolute() ? density.yDotsPerInch() : 0);
  header.zeros(5);
  header.u16le(ctx.image.imageWidth);
  header.u16le(extended ? ctx.image.fieldHeight : ctx.image.imageHeight);
  header.u8(ctx.format.saveLayout == LAYOUT_GREY ? 8 : 24);
  header.u8(KELM_TOP_DOWN);
  header.u16le(ctx.format.quality);
  if (extended) {
    // The offset counts from the header's first byte and has to fit 16 bits. Checking it here
    // fails before startPayload has written anything.
    const size_t dataOffset = bytes.size() + stamp.size;
    if (dataOffset > UINT16_MAX) return ERR_STAMP_TOO_LARGE;
    header.u8(passFlagsOf(ctx));
    header.zeros(9);
    header.u16le(static_cast<uint32_t>(dataOffset));
    header.zeros(10);
  }
  return startPayload(ctx, header.written(), stamp.span());
}

Status hdrWriteInTiff(CodecContext& ctx) {
  SegmentBlock stamp;
  TRY(mkrAskProvider(ctx, MKR_APP0, stamp));
  std::array<uint8_t, KELM_TIFF_HEADER_SIZE> bytes{};
  ByteWriter header(bytes);
  header.u32le(bytes.size());
  header.u8(stamp.size > 0 ? KELM_HAS_STAMP : 0);
  header.u8(colorCodeOf(ctx));
  header.u8(passFlagsOf(ctx));
  header.zeros(1);
  header.u16le(ctx.format.quality);
  const size_t dataOffset = bytes.size() + stamp.size;
  if (dataOffset > UINT16_MAX) return ERR_STAMP_TOO_LARGE;
  header.u16le(static_cast<uint32_t>(dataOffset));
  return startPayload(ctx, bytes, stamp.span());
}

Status hdrWriteField(CodecContext& ctx) {
  std::array<uint8_t, KELM_FIELD_HEADER_SIZE> bytes{};
  ByteWriter header(bytes);
  header.u32le(0);
  header.u8(ctx.fields.fieldFlags | (ctx.has(CCF_FIELD_ODD) ? KELM_FIELD_ODD : 0) |
            (ctx.has(CCF_FIELD_EVEN) ? KELM_FIELD_EVEN : 0));
  header.u8(colorCodeOf(ctx));
  header.u16le(ctx.format.quality);
  return startPayload(ctx, bytes, {});
}

Status cdcFinishStream(CodecContext& ctx) {
  // The marker is part of the windowed data, so it has to go out before the window is closed.
  if (ctx.has(CCF_WRITE_EOI)) TRY(mkrWriteEoi(ctx));
  scrSetWindow(ctx.output, {});
  if (!ctx.has(CCF_AVI1)) return STATUS_CONTINUE;

  // The size covers everything from output position 0, header included, and replaces the four zero
  // bytes that hdrWriteField put there. The end is noted first, because the output must return to
  // it after the patch.
  const int32_t end = bufTell(ctx.output);
  std::array<uint8_t, sizeof(uint32_t)> size{};
  ByteWriter(size).u32le(end);
  TRY(bufWriteAt(ctx.output, 0, size));
  return bufOutputSeek(ctx.output, end);
}

}  // namespace zokap
