#include "metadata/exif/thumbnail_directory.h"

#include <algorithm>

#include "metadata/tiff/number_list.h"
#include "metadata/tiff/value_reader.h"
#include "runtime/resolution.h"

namespace zokap {
namespace {

constexpr uint32_t SAMPLE_BITS = 8;

class Directory {
 public:
  Directory(const TiffFile& tiff, std::span<const IfdEntry> entries) : file(tiff), entries_(entries) {}

  // Entries that do not hold unsigned numbers count as absent.
  const IfdEntry* find(uint16_t tag) const {
    const IfdEntry* entry = tifFindEntry(entries_, tag);
    const bool usable = entry && (entry->type == TIFF_BYTE || tifHoldsOffsets(*entry) || entry->type == TIFF_RATIONAL);
    return usable ? entry : nullptr;
  }
  const IfdEntry* find(uint16_t tag, uint16_t type, uint32_t count) const {
    const IfdEntry* entry = find(tag);
    return entry && entry->type == type && entry->count == count ? entry : nullptr;
  }
  const IfdEntry* findEither(uint16_t tag, uint16_t otherTag) const { return find(tag) ? find(tag) : find(otherTag); }
  uint32_t number(uint16_t tag, uint32_t fallback) const { return find(tag) ? find(tag)->number() : fallback; }

  const TiffFile& file;

 private:
  std::span<const IfdEntry> entries_;
};

Status checkSubsampling(const Directory& directory, bool ycc) {
  if (!directory.find(TAG_YCBCR_SUBSAMPLING)) return ycc ? ERR_UNSUPPORTED_STAMP : STATUS_OK;  // the default is 2x2
  const IfdEntry* entry = directory.find(TAG_YCBCR_SUBSAMPLING, TIFF_SHORT, 2);
  if (!entry) return ERR_UNSUPPORTED_SAMPLING;
  const auto check = [](uint32_t factor, uint32_t wanted) {
    if (factor == wanted) return STATUS_OK;
    return factor == 1 || factor == 2 || factor == 4 ? ERR_UNSUPPORTED_SAMPLING : ERR_INVALID_VALUE;
  };
  TRY_OK(check(entry->firstShort(), YCC_UNIT_PIXELS));
  return check(entry->secondShort(), 1);
}

// Writers may list fewer sizes than there are samples, and give 0, or no size at all, for 8 bits.
Status checkSamples(const Directory& directory) {
  const IfdEntry* bits = directory.find(TAG_BITS_PER_SAMPLE);
  if (!bits || bits->type == TIFF_RATIONAL) return ERR_UNSUPPORTED_STAMP;
  const uint32_t listed = bits->count == 0 ? THUMBNAIL_SAMPLES : bits->count;
  const IfdEntry* extra = directory.find(TAG_EXTRA_SAMPLES);
  if (std::max(listed, directory.number(TAG_SAMPLES_PER_PIXEL, 1)) != THUMBNAIL_SAMPLES ||
      (extra && extra->count != 0)) {
    return ERR_UNSUPPORTED_STAMP;
  }

  uint8_t sizes[THUMBNAIL_SAMPLES * sizeof(uint32_t)];
  const size_t sizeBytes = tifTypeSize(bits->type);
  TRY_OK(tifReadValue(directory.file, *bits, {sizes, bits->count * sizeBytes}));
  for (size_t i = 0; i < bits->count; ++i) {
    uint32_t size = 0;
    std::memcpy(&size, &sizes[i * sizeBytes], sizeBytes);
    if (size != 0 && size != SAMPLE_BITS) return ERR_UNSUPPORTED_STAMP;
  }
  return STATUS_OK;
}

Status readLayout(const Directory& directory, ThumbIfdInfo& info) {
  const uint32_t photometric = directory.number(TAG_PHOTOMETRIC, PHOTOMETRIC_WHITE_IS_ZERO);
  info.ycc = photometric == PHOTOMETRIC_YCBCR;
  info.planar = directory.number(TAG_PLANAR_CONFIGURATION, PLANAR_CHUNKY) == PLANAR_SEPARATE;
  info.width = directory.number(TAG_IMAGE_WIDTH, 0);
  info.height = directory.number(TAG_IMAGE_LENGTH, 0);
  info.tileWidth = directory.number(TAG_TILE_WIDTH, info.width);
  info.rowsPerStrip = directory.number(TAG_TILE_LENGTH, directory.number(TAG_ROWS_PER_STRIP, 0));
  if (info.rowsPerStrip == 0) info.rowsPerStrip = info.height;

  TRY_OK(checkSubsampling(directory, info.ycc));
  TRY_OK(checkSamples(directory));
  const bool loadable = (info.ycc ? !info.planar : photometric == PHOTOMETRIC_RGB) &&
                        directory.number(TAG_COMPRESSION, COMPRESSION_NONE) == COMPRESSION_NONE &&
                        directory.number(TAG_ORIENTATION, ORIENTATION_TOP_LEFT) == ORIENTATION_TOP_LEFT &&
                        info.width != 0 && info.height != 0 && info.tileWidth != 0;
  return loadable ? STATUS_OK : ERR_UNSUPPORTED_STAMP;
}

Status readResolution(const Directory& directory, uint16_t tag, int32_t& perInch) {
  const IfdEntry* entry = directory.find(tag, TIFF_RATIONAL, 1);
  if (!entry) return STATUS_OK;
  Rational stated{};
  TRY_OK(tifReadNumbers(directory.file, *entry, stated));
  const int32_t dots = stated.whole().value_or(0);
  const bool metric = directory.number(TAG_RESOLUTION_UNIT, RESOLUTION_INCH) == RESOLUTION_CENTIMETER;
  perInch = metric ? perCmToPerInch(dots) : dots;
  return STATUS_OK;
}

// Coefficients that do not add up to one leave the usual ones in force.
Status readLumaShares(const Directory& directory, LumaShares& luma) {
  std::array<Rational, THUMBNAIL_SAMPLES> stated{};
  const IfdEntry* entry = directory.find(TAG_YCBCR_COEFFICIENTS, TIFF_RATIONAL, stated.size());
  if (entry) TRY_OK(tifReadNumbers(directory.file, *entry, stated));
  const auto [red, green, blue] = stated;
  if (red.denominator == 0 || green.denominator == 0 || blue.denominator == 0) return STATUS_OK;

  const bool common = red.denominator == green.denominator && red.denominator == blue.denominator;
  const int64_t one = common ? int64_t{red.denominator} : LumaShares{}.sum();
  const auto share = [&](Rational part) {
    return common ? int64_t{part.numerator} : (part.numerator * one + part.denominator / 2) / part.denominator;
  };
  const LumaShares shares{share(red), share(green), share(blue)};
  if (shares.sum() == one && shares.green != 0) luma = shares;
  return STATUS_OK;
}

Status toRange(Rational low, Rational high, SampleRange& range) {
  if (low.denominator == 0 || high.denominator == 0) return ERR_UNSUPPORTED_STAMP;
  range = {low.numerator / low.denominator, high.numerator / high.denominator};
  return range.low < range.high && range.high <= UINT8_MAX ? STATUS_OK : ERR_UNSUPPORTED_STAMP;
}

Status readSampleRanges(const Directory& directory, YccEncoding& encoding) {
  Rational codes[THUMBNAIL_SAMPLES][2];
  const IfdEntry* entry = directory.find(TAG_REFERENCE_BLACK_WHITE, TIFF_RATIONAL, sizeof codes / sizeof(Rational));
  if (!entry) return STATUS_OK;
  TRY_OK(tifReadNumbers(directory.file, *entry, codes));
  TRY_OK(toRange(codes[0][0], codes[0][1], encoding.y));
  TRY_OK(toRange(codes[1][0], codes[1][1], encoding.cb));
  return toRange(codes[2][0], codes[2][1], encoding.cr);
}

Status readList(const TiffFile& file, const IfdEntry* entry, HeapArray<uint32_t>& list) {
  const Status status = entry ? tifReadNumberList(file, *entry, list) : STATUS_OK;
  return status == ERR_INVALID_FILE ? ERR_UNSUPPORTED_STAMP : status;
}

}  // namespace

Status tifParseIfd(const TiffFile& file, ThumbIfdInfo& info) {
  const auto entries = HeapArray<IfdEntry>::uninitialised(file.entries());
  if (!entries) return ERR_NO_MEMORY;
  TRY_OK(tifReadEntries(file, entries.span()));

  const Directory directory(file, entries.span());
  TRY_OK(readLayout(directory, info));
  TRY_OK(readResolution(directory, TAG_X_RESOLUTION, info.xResolution));
  TRY_OK(readResolution(directory, TAG_Y_RESOLUTION, info.yResolution));
  TRY_OK(readLumaShares(directory, info.encoding.luma));
  TRY_OK(readSampleRanges(directory, info.encoding));
  TRY_OK(readList(file, directory.findEither(TAG_TILE_OFFSETS, TAG_STRIP_OFFSETS), info.stripOffsets));
  TRY_OK(readList(file, directory.findEither(TAG_TILE_BYTE_COUNTS, TAG_STRIP_BYTE_COUNTS), info.stripByteCounts));
  return info.stripOffsets ? STATUS_OK : ERR_UNSUPPORTED_STAMP;
}

}  // namespace zokap
