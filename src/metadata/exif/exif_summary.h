// A quick look into the TIFF structure of an Exif segment, made while a file's headers are read: the image's resolution
// and the kind of its thumbnail. Whatever is missing or damaged simply stays unknown.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/bytes.h"

namespace zokap {

enum class ExifThumbnail { None, Uncompressed, Jpeg };

struct ExifSummary {
  std::optional<int32_t> xDensity;
  std::optional<int32_t> yDensity;
  std::optional<bool> perCentimeter;  // false: per inch
  ExifThumbnail thumbnail = ExifThumbnail::None;
};

// Whether the data begins with "II" or "MM".
bool exifHasByteOrder(Bytes tiff);

// `tiff` is the segment's body behind its six-byte identifier.
ExifSummary exifReadResolution(Bytes tiff);

}  // namespace zokap
