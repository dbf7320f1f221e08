#include "codec/framing/tiff_description.h"

#include <algorithm>

#include "metadata/comment_tables.h"
#include "metadata/tiff/orientation.h"

namespace zokap {
namespace {

constexpr size_t OWN_CAPACITY = 64;  // covers the entries, and the values, of the fullest page without caller tags
constexpr uint32_t SUBFILE_PAGE = 2;
constexpr uint16_t PREDICTOR_LEFT = 1;
constexpr uint32_t LENGTH_PENDING = TIFF_INLINE_SIZE + 1;  // long enough for the value field to count as an offset

// In the order of their tags.
constexpr uint32_t COMMENT_ORDER[] = {CMT_DOCUMENT_NAME, CMT_DESCRIPTION, CMT_MAKE,   CMT_MODEL,         CMT_PAGE_NAME,
                                      CMT_SOFTWARE,      CMT_DATETIME,    CMT_ARTIST, CMT_HOST_COMPUTER, CMT_COPYRIGHT};

IfdEntry shortEntry(uint16_t tag, int64_t value) { return tifShortEntry(tag, static_cast<uint16_t>(value)); }

TagNode bytesOf(std::span<const uint8_t> bytes) {
  return tifNode(0, TIFF_BYTE, static_cast<uint32_t>(bytes.size()), bytes.data());
}

// Tags that tell a reader how to decode the data are the container's, also on a page that does without them.
bool describesCoding(uint16_t tag) {
  return tag == TAG_JPEG_TABLES || (tag >= TAG_JPEG_PROC && tag <= TAG_JPEG_RESTART_INTERVAL) ||
         (tag >= TAG_JPEG_LOSSLESS_PREDICTORS && tag <= TAG_JPEG_AC_TABLES);
}

bool isAccepted(const TagNode& node) {
  if (node.tag == TAG_PAGE_NUMBER && node.count != 2) return false;  // the page would not load
  return tifIsUserTag(node) && !describesCoding(node.tag) && tifIsInForce(node);
}

}  // namespace

Status PageDescription::layOut(uint32_t offset) {
  TRY(layout_.reserve(OWN_CAPACITY + tifCountNodes(ctx_.tiff.tagList)));
  // The values start behind the entries, so a first round only counts those.
  describe();
  layout_.begin(offset, layout_.entryCount());
  describe();
  return STATUS_CONTINUE;
}

void PageDescription::describe() {
  addPicture();
  if (isYcc()) addYcc();
  addResolution();
  addComments();
  if (separateTables_) addSeparateTables();
  addStrips();
  addCallerTags();
  if (isJpeg()) addJpegTags();
}

void PageDescription::addPicture() {
  const uint16_t jpegCompression = ctx_.has(CCF_OLD_JPEG) ? COMPRESSION_OLD_JPEG : COMPRESSION_JPEG;
  const uint16_t colorSpace = isYcc() ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB;
  bitsPerSample_.fill(static_cast<uint16_t>(ctx_.frame.precision));

  layout_.addEntry(tifLongEntry(TAG_NEW_SUBFILE_TYPE, SUBFILE_PAGE));
  layout_.addEntry(tifLongEntry(TAG_IMAGE_WIDTH, static_cast<uint32_t>(ctx_.image.imageWidth)));
  layout_.addEntry(tifLongEntry(TAG_IMAGE_LENGTH, static_cast<uint32_t>(ctx_.image.fieldHeight)));
  layout_.addTag(tifNode(TAG_BITS_PER_SAMPLE, TIFF_SHORT, components(), bitsPerSample_.data()));
  layout_.addEntry(shortEntry(TAG_COMPRESSION, isJpeg() ? jpegCompression : uint16_t{COMPRESSION_KELM}));
  layout_.addEntry(shortEntry(TAG_PHOTOMETRIC, components() > 1 ? colorSpace : uint16_t{PHOTOMETRIC_BLACK_IS_ZERO}));
  layout_.addEntry(shortEntry(TAG_ORIENTATION, tifViewToOrientation(ctx_.image.viewPerspective, true)));
  layout_.addEntry(shortEntry(TAG_SAMPLES_PER_PIXEL, components()));
  layout_.addEntry(shortEntry(TAG_PLANAR_CONFIGURATION, PLANAR_CHUNKY));
}

void PageDescription::addYcc() {
  const SamplingFactors luma = ctx_.frame.sampling.factors[0];
  layout_.addEntry(
      tifShortPairEntry(TAG_YCBCR_SUBSAMPLING, static_cast<uint16_t>(luma.h), static_cast<uint16_t>(luma.v)));
  layout_.addEntry(shortEntry(TAG_YCBCR_POSITIONING, POSITIONING_COSITED));
  layout_.addTag(tifYccReferenceNode());
}

void PageDescription::addResolution() {
  const Density& density = ctx_.density;
  xResolution_ = {static_cast<uint32_t>(density.xDensity), 1};
  yResolution_ = {static_cast<uint32_t>(density.yDensity), 1};
  layout_.addTag(tifNode(TAG_X_RESOLUTION, TIFF_RATIONAL, 1, &xResolution_));
  layout_.addTag(tifNode(TAG_Y_RESOLUTION, TIFF_RATIONAL, 1, &yResolution_));
  layout_.addEntry(shortEntry(TAG_RESOLUTION_UNIT, RESOLUTION_NONE + (density.densityUnit - DENSITY_ASPECT)));
}

void PageDescription::addComments() {
  for (const uint32_t id : COMMENT_ORDER) {
    if (const auto node = commentNode(ctx_.writer.commentTable, id)) layout_.addTag(*node);
  }
}

// TIFF 6.0 section 22: for each class a list of offsets, then a table for every component.
void PageDescription::addSeparateTables() {
  addTableList(TAG_JPEG_Q_TABLES, quantOffsets_);
  for (uint32_t i = 0; i < components(); ++i) {
    std::ranges::transform(ctx_.tables.quantTable[i]->values, quantTables_[i].begin(),
                           [](uint16_t value) { return static_cast<uint8_t>(std::min<int>(value, UINT8_MAX)); });
    quantOffsets_[i] = layout_.addValues(bytesOf(quantTables_[i]));
  }
  addHuffmanTables(TAG_JPEG_DC_TABLES, ctx_.tables.dcTable, dcOffsets_);
  addHuffmanTables(TAG_JPEG_AC_TABLES, ctx_.tables.acTable, acOffsets_);
}

void PageDescription::addTableList(uint16_t tag, TableOffsets& offsets) {
  const uint32_t list = layout_.addValues(tifNode(tag, TIFF_LONG, components(), offsets.data()));
  // A list of one stands in the entry itself, and its table comes next.
  if (isJpeg()) layout_.addEntry({tag, TIFF_LONG, components(), components() > 1 ? list : layout_.end()});
}

void PageDescription::addHuffmanTables(uint16_t tag, const TableRefs<HuffmanTable>& tables, TableOffsets& offsets) {
  addTableList(tag, offsets);
  for (uint32_t i = 0; i < components(); ++i) {
    offsets[i] = layout_.addValues(bytesOf(tables[i]->counts));
    layout_.addValues(bytesOf(tables[i]->usedSymbols()));
  }
}

// The strip table is still blank here; it only reserves the room.
void PageDescription::addStrips() {
  const ImageGeometry& image = ctx_.image;
  const StripTable& table = ctx_.stripTable;
  if (isStripForm()) {
    layout_.addEntry(shortEntry(TAG_ROWS_PER_STRIP, image.frameHeight));
  } else {
    layout_.addEntry(shortEntry(TAG_TILE_WIDTH, image.frameWidth));
    layout_.addEntry(shortEntry(TAG_TILE_LENGTH, image.halfHeight ? image.fieldHeight : image.frameHeight));
  }
  layout_.addTag(tifNode(offsetsTag(), TIFF_LONG, table.stripCount, table.stripOffsets.data()));
  layout_.addTag(tifNode(countsTag(), TIFF_LONG, table.stripCount, table.stripByteCounts.data()));
}

void PageDescription::addCallerTags() {
  bool numbered = false;
  for (const TagNode* node = ctx_.tiff.tagList; node != nullptr; node = node->next) {
    if (!isAccepted(*node)) continue;
    layout_.addTag(*node, DirectoryLayout::Rounding::Even);
    numbered = numbered || node->tag == TAG_PAGE_NUMBER;
  }
  if (!numbered) layout_.addEntry(tifShortPairEntry(TAG_PAGE_NUMBER, ctx_.tiff.pageNumber, 0));
}

// What follows the last value is the shared tables or the one whole stream. Its length is filled in later.
void PageDescription::addJpegTags() {
  layout_.addEntry(shortEntry(TAG_JPEG_PROC, JPEG_PROC_BASELINE));
  layout_.addEntry(shortEntry(TAG_JPEG_RESTART_INTERVAL, ctx_.restartInterval));
  if (ctx_.has(CCF_LOSSLESS)) {
    layout_.addEntry(shortEntry(TAG_JPEG_LOSSLESS_PREDICTORS, PREDICTOR_LEFT));
    layout_.addEntry(shortEntry(TAG_JPEG_POINT_TRANSFORMS, 0));
  }
  if (hasSeveralStrips()) {
    layout_.addEntry({TAG_JPEG_TABLES, TIFF_UNDEFINED, LENGTH_PENDING, layout_.end()});
  } else {
    layout_.addEntry(tifLongEntry(TAG_JPEG_INTERCHANGE_FORMAT, layout_.end()));
    layout_.addEntry(tifLongEntry(TAG_JPEG_INTERCHANGE_LENGTH, 0));
  }
}

}  // namespace zokap
