/*
 * Writes a page in two passes. The first, before any coded data, puts down the directory, the
 * shared tables or stream headers, and notes in ctx.tiff the positions of values not yet known.
 * The second, once the strip table is complete, seeks back to those positions and fills them in.
 * The positions are only valid for the output that tifStartContainer wrote, so the two calls
 * belong together in that order.
 */
#include "codec/framing/tiff_writer.h"

#include "codec/framing/kelm_writer.h"
#include "codec/framing/tiff_description.h"
#include "codec/markers/writer.h"
#include "metadata/tiff/value_writer.h"

namespace zokap {
namespace {

uint32_t outputPosition(const CodecContext& ctx) { return static_cast<uint32_t>(bufTell(ctx.output)); }

// Moves the output position and does not restore it; a caller that goes on writing has to seek
// back itself. The node's tag is 0 because only its values are written.
Status writeLongsAt(CodecContext& ctx, uint32_t position, std::span<const uint32_t> values) {
  TRY(bufOutputSeek(ctx.output, static_cast<int32_t>(position)));
  const TagNode node = tifNode(0, TIFF_LONG, static_cast<uint32_t>(values.size()), values.data());
  return tifOutputValues(ctx.output, node, ctx.tiff.bigEndian());
}

Status moveToDirectory(CodecContext& ctx) {
  if (ctx.tiff.tiffStart != 0) return bufOutputSeek(ctx.output, static_cast<int32_t>(ctx.tiff.tiffStart));
  const TiffHeader header = tifNewHeader(ctx.tiff.bigEndian());
  return bufWrite(ctx.output, {reinterpret_cast<const uint8_t*>(&header), sizeof header});
}

// TIFF Technical Note 2: the tables that all strips share, as a stream of their own.
Status writeSharedTables(CodecContext& ctx, uint32_t entryPosition) {
  const uint32_t start = outputPosition(ctx);
  TRY(mkrWriteTables(ctx));
  const uint32_t length = outputPosition(ctx) - start;
  // The length is known only after the tables are written, so the entry's count is patched
  // afterwards. The seek that follows returns to the end of the tables, where the coded data goes.
  TRY(writeLongsAt(ctx, entryPosition + uint32_t{offsetof(IfdEntry, count)}, {&length, 1}));
  return bufOutputSeek(ctx.output, static_cast<int32_t>(start + length));
}

Status tifWriteContainerIfd(CodecContext& ctx, bool separateTables) {
  TiffTarget& tiff = ctx.tiff;
  TRY(moveToDirectory(ctx));
  PageDescription page(ctx, separateTables);
  DirectoryLayout& layout = page.layout();
  TRY(page.layOut(outputPosition(ctx)));
  TRY(layout.write(ctx.output, tiff.tiffNextIfd, tiff.bigEndian()));

  // Positions can be asked for only after layOut has placed the values.
  tiff.tiffOffsetsPos = layout.valuePosition(page.offsetsTag());
  tiff.tiffCountsPos = layout.valuePosition(page.countsTag());
  if (!page.isJpeg()) return STATUS_CONTINUE;
  // This path leaves streamLengthPos alone; at its default of 0, tifWriteStripTables skips the
  // stream length.
  if (page.hasSeveralStrips()) return writeSharedTables(ctx, layout.entryPosition(TAG_JPEG_TABLES));
  tiff.streamLengthPos = layout.valuePosition(TAG_JPEG_INTERCHANGE_LENGTH);
  return STATUS_CONTINUE;
}

Status writeDataHeaders(CodecContext& ctx) {
  if (ctx.kindOfFile == KIND_TIFF_KELM) return hdrWriteInTiff(ctx);
  return mkrWriteHeaders(ctx, ctx.stripTable.stripCount > 1 ? HeaderForm::Abbreviated : HeaderForm::Full);
}

}  // namespace

Status tifStartContainer(CodecContext& ctx) {
  // Only lossy JPEG is labelled with the older scheme. Its tables are written wherever one set covers the page.
  const bool separateTables = ctx.has(CCF_OLD_JPEG) && !ctx.has(CCF_LOSSLESS | CCF_PROGRESSIVE);
  // Clearing the flag here also decides the first strip's offset below: such a page's strip begins
  // at its headers.
  if (ctx.has(CCF_LOSSLESS) || ctx.kindOfFile == KIND_TIFF_KELM) ctx.flags &= ~CCF_OLD_JPEG;
  TRY(tifWriteContainerIfd(ctx, separateTables));
  ctx.tiff.tiffDataStart = outputPosition(ctx);
  TRY(writeDataHeaders(ctx));
  // In the older scheme a strip is the coded data alone.
  ctx.stripTable.stripOffsets[0] = ctx.has(CCF_OLD_JPEG) ? outputPosition(ctx) : ctx.tiff.tiffDataStart;
  return STATUS_CONTINUE;
}

Status tifWriteStripTables(CodecContext& ctx) {
  const TiffTarget& tiff = ctx.tiff;
  const StripTable& table = ctx.stripTable;
  TRY(writeLongsAt(ctx, tiff.tiffOffsetsPos, table.stripOffsets.span()));
  TRY(writeLongsAt(ctx, tiff.tiffCountsPos, table.stripByteCounts.span()));
  if (tiff.streamLengthPos == 0) return STATUS_CONTINUE;
  // The stream runs from its headers to the end of the strip: data start 1000, strip offset 1600
  // and 5000 coded bytes give 600 + 5000 = 5600. In a page of the newer scheme the first
  // difference is 0.
  const uint32_t length = table.stripOffsets[0] - tiff.tiffDataStart + table.stripByteCounts[0];
  return writeLongsAt(ctx, tiff.streamLengthPos, {&length, 1});
}

}  // namespace zokap
