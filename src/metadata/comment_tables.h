// What each comment id stands for. One numbering covers the text tags of a TIFF page, the tags of the Exif and GPS
// directories, and the datasets of IPTC's application record.
#pragma once

#include <zokap/filter.h>

#include <cstdint>
#include <optional>
#include <span>

#include "metadata/tiff/entry.h"
#include "runtime/bytes.h"

namespace zokap {

// The bytes of a comment. Empty when there is no table, or the table has no such comment.
inline Bytes commentText(const CommentTable* table, size_t id) {
  if (table == nullptr || table->text[id] == nullptr) return {};
  return {static_cast<const uint8_t*>(table->text[id]), table->length[id]};
}

// The ASCII tags of a page, by comment id.
inline constexpr uint16_t TIFF_COMMENT_TAGS[] = {
    TAG_ARTIST, TAG_COPYRIGHT, TAG_DATE_TIME,     TAG_IMAGE_DESCRIPTION, TAG_HOST_COMPUTER,
    TAG_MAKE,   TAG_MODEL,     TAG_DOCUMENT_NAME, TAG_PAGE_NAME,         TAG_SOFTWARE,
};

// One of those comments as its tag, if the table has it.
inline std::optional<TagNode> commentNode(const CommentTable* table, size_t id) {
  const Bytes text = commentText(table, id);
  if (text.empty()) return std::nullopt;
  return tifNode(TIFF_COMMENT_TAGS[id], TIFF_ASCII, static_cast<uint32_t>(text.size()), text.data());
}

// The tags of the Exif directory that the module treats specially.
enum ExifTag : uint16_t {
  TAG_EXIF_VERSION = 36864,
  TAG_COMPONENTS_CONFIGURATION = 37121,
  TAG_FLASHPIX_VERSION = 40960,
  TAG_COLOR_SPACE = 40961,
  TAG_PIXEL_X_DIMENSION = 40962,
  TAG_PIXEL_Y_DIMENSION = 40963,
  TAG_FOCAL_PLANE_X_RESOLUTION = 41486,
  TAG_FOCAL_PLANE_Y_RESOLUTION = 41487,
  TAG_FOCAL_PLANE_RESOLUTION_UNIT = 41488,
};

constexpr bool isFocalPlaneResolution(uint16_t tag) {
  return tag == TAG_FOCAL_PLANE_X_RESOLUTION || tag == TAG_FOCAL_PLANE_Y_RESOLUTION;
}

inline constexpr uint32_t ANY_COUNT = 0;

// A tag of the Exif or the GPS directory, as Exif 2.1 defines it.
struct ExifTagRow {
  int32_t commentId;
  uint16_t tag;
  TiffType type;
  uint32_t count;  // or ANY_COUNT
};

// A dataset of record 2 of the IPTC Information Interchange Model. The limits hold for each value.
struct IptcDataset {
  int32_t commentId;
  uint8_t number;
  uint16_t minLength;
  uint16_t maxLength;
  bool repeatable = false;
};

// In the order of their comment ids.
std::span<const ExifTagRow> exifTagRows();
std::span<const ExifTagRow> gpsTagRows();
std::span<const IptcDataset> iptcDatasets();

// Null when the id is of another family.
const ExifTagRow* findExifTagRow(int32_t commentId);
const ExifTagRow* findGpsTagRow(int32_t commentId);
const IptcDataset* findIptcDataset(int32_t commentId);

}  // namespace zokap
