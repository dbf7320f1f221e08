#include "metadata/comment_reader.h"

#include <algorithm>
#include <optional>

#include "metadata/comment_tables.h"
#include "metadata/iptc.h"
#include "metadata/tiff/pages.h"
#include "metadata/tiff/value_reader.h"
#include "runtime/resolution.h"

namespace zokap {
namespace {

// What a comment is made of. Types that are laid out alike may stand in for each other.
enum class Form { Text, Shorts, Rationals, Other };

Form formOf(uint16_t type) {
  if (type == TIFF_ASCII || type == TIFF_UNDEFINED || type == TIFF_BYTE) return Form::Text;
  if (type == TIFF_RATIONAL || type == TIFF_SRATIONAL) return Form::Rationals;
  return type == TIFF_SHORT ? Form::Shorts : Form::Other;
}

constexpr uint16_t THE_PAGE_ITSELF = 0;

struct CommentPlace {
  uint16_t directory;  // the tag that points at it, or THE_PAGE_ITSELF
  ExifTagRow row;
};

std::optional<CommentPlace> placeOf(int32_t id) {
  if (static_cast<uint32_t>(id) < std::size(TIFF_COMMENT_TAGS)) {
    return CommentPlace{THE_PAGE_ITSELF, {id, TIFF_COMMENT_TAGS[id], TIFF_ASCII, ANY_COUNT}};
  }
  if (findIptcDataset(id)) return CommentPlace{THE_PAGE_ITSELF, {id, TAG_IPTC, TIFF_UNDEFINED, ANY_COUNT}};
  if (const ExifTagRow* row = findExifTagRow(id)) return CommentPlace{TAG_EXIF_IFD, *row};
  if (const ExifTagRow* row = findGpsTagRow(id)) return CommentPlace{TAG_GPS_IFD, *row};
  return std::nullopt;
}

Status openPage(TiffFile& file, const LoadOptions& options) {
  return tifOpenPage(file, {options.pageNumber, (options.flags & LOADF_IFD_OFFSET) != 0 ? options.ifdOffset : 0});
}

// Makes the directory current that `pointerTag` points at. A pointer of another type than LONG leads to no entries.
Status enterDirectory(TiffFile& file, uint16_t pointerTag) {
  IfdEntry pointer{};
  TRY_OK(tifFindTag(file, pointerTag, pointer));
  uint16_t count = 0;
  if (pointer.type == TIFF_LONG) {
    TRY_OK(tifSeek(file, pointer.value));
    TRY_OK(tifReadShort(file, count));
  }
  file.ifdOffset = pointer.value;
  file.entryCount = static_cast<int16_t>(count <= TIFF_MAX_ENTRIES ? count : 0);
  return STATUS_OK;
}

// Multiplies by 2.54, giving up precision where the terms would outgrow 32 bits.
Rational perInch(Rational value) {
  constexpr Rational FACTOR{CM_PER_100_INCHES, 100};
  constexpr uint32_t LARGE_TERM = 1U << 24;
  constexpr int DROPPED_BITS = 8;
  const int shift = std::max(value.numerator, value.denominator) < LARGE_TERM ? 0 : DROPPED_BITS;
  if (value.denominator >> shift != 0 || value.denominator == 0) {
    return {(value.numerator >> shift) * FACTOR.numerator, (value.denominator >> shift) * FACTOR.denominator};
  }
  // The denominator has no bits to spare. The quotient is at least 2^16 then, so its fraction can go instead.
  const uint64_t whole = uint64_t{value.numerator} * FACTOR.numerator / (value.denominator * FACTOR.denominator);
  return {static_cast<uint32_t>(std::min<uint64_t>(whole, UINT32_MAX)), 1};
}

// The host has no comment for the unit, so it is given the resolution per inch.
Status readFocalPlaneResolution(const TiffFile& file, const IfdEntry& entry, MutableBytes out) {
  IfdEntry unit{};
  if (tifFindTag(file, TAG_FOCAL_PLANE_RESOLUTION_UNIT, unit) != STATUS_OK) return tifReadValue(file, entry, out);
  if (unit.type != TIFF_SHORT || unit.count != 1 || entry.count != 1) return ERR_BAD_COMMENT;
  Rational resolution{};
  TRY_OK(tifReadNumbers(file, entry, resolution));
  if (unit.firstShort() == RESOLUTION_CENTIMETER) resolution = perInch(resolution);
  std::memcpy(out.data(), &resolution, out.size());
  return STATUS_OK;
}

// Hands `read` a place for the value that the host's buffer `out` receives only once it is read whole, so that a read
// of the file that fails leaves the buffer as it was. A value inside its entry takes no reading.
template <class Read>
Status readWhole(const IfdEntry& entry, MutableBytes out, Read read) {
  if (out.empty() || entry.isInline()) return read(out);
  const auto aside = HeapArray<uint8_t>::uninitialised(out.size());
  if (!aside) return ERR_NO_MEMORY;
  TRY_OK(read(aside.span()));
  std::ranges::copy(aside.span(), out.begin());
  return STATUS_OK;
}

int32_t readTagComment(const TiffFile& file, const IfdEntry& entry, const ExifTagRow& row,
                       const CommentRequest& request) {
  if (request.buffer && formOf(entry.type) != formOf(row.type)) return ERR_BAD_COMMENT;
  const bool singleShort = row.type == TIFF_SHORT && row.count == 1;
  const uint64_t size = tifValueSize(row.type, singleShort ? 1 : entry.count);
  if (size > file.fileSize || !tifHasValue(file, entry)) return ERR_READ;
  if (request.buffer) {
    const MutableBytes out(static_cast<uint8_t*>(request.buffer),
                           std::min(static_cast<uint32_t>(size), uint32_t{request.bufferSize}));
    TRY_OK(readWhole(entry, out, [&](MutableBytes value) {
      return isFocalPlaneResolution(row.tag) ? readFocalPlaneResolution(file, entry, value)
                                             : tifReadValue(file, entry, value);
    }));
  }
  return static_cast<int32_t>(size);
}

// Writers often type the block as LONGs, yet its bytes are never to be swapped.
int32_t readIptcComment(const TiffFile& file, const IfdEntry& entry, const CommentRequest& request) {
  if (entry.isInline()) return ERR_BAD_COMMENT;
  if (!tifHasValue(file, entry)) return ERR_READ;
  const auto block = HeapArray<uint8_t>::uninitialised(entry.valueSize());
  if (!block) return ERR_NO_MEMORY;
  TRY_OK(tifSeek(file, entry.value));
  TRY_OK(tifRead(file, block.data(), block.size()));
  return iptcFindDataset(request, block.span());
}

}  // namespace

int32_t tifReadComment(int32_t handle, const CommentRequest& request) {
  const std::optional<CommentPlace> place = placeOf(request.commentIndex);
  if (!place) return ERR_BAD_ARGUMENT;
  TiffFile file{.handle = handle};
  TRY_OK(openPage(file, request.options));
  if (place->directory != THE_PAGE_ITSELF) TRY_OK(enterDirectory(file, place->directory));

  IfdEntry entry{};
  const Status found = tifFindTag(file, place->row.tag, entry);
  if (found != STATUS_OK) return found == ERR_NOT_FOUND ? 0 : found;
  return entry.tag == TAG_IPTC ? readIptcComment(file, entry, request)
                               : readTagComment(file, entry, place->row, request);
}

Status tifReadTag(int32_t handle, const TagRequest& request) {
  TiffFile file{.handle = handle};
  TRY_OK(openPage(file, request.options));
  IfdEntry entry{};
  TRY_OK(tifFindTag(file, request.tagId, entry));
  if (!tifHasValue(file, entry)) return ERR_READ;  // the host sizes its buffer by the count

  if (request.valueBuffer) {
    const MutableBytes out(static_cast<uint8_t*>(request.valueBuffer), static_cast<size_t>(entry.valueSize()));
    TRY_OK(readWhole(entry, out, [&](MutableBytes value) { return tifReadValue(file, entry, value); }));
  }
  if (request.typeOut) *request.typeOut = entry.type;
  if (request.countOut) *request.countOut = entry.count;
  return STATUS_OK;
}

}  // namespace zokap
