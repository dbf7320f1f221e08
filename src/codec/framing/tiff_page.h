// What the directory of one TIFF page says about its coded image. Only the directory is read here; values that lie
// elsewhere in the file are kept as their entries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "codec/blocks/sampling.h"
#include "codec/framing/tiff_source.h"

namespace zokap {

struct TiffPage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::optional<uint32_t> rowsPerStrip;
  std::optional<uint32_t> tileWidth;
  std::optional<uint32_t> tileLength;
  uint32_t orientation = 0;
  uint32_t resolutionUnit = 0;

  uint32_t compression = COMPRESSION_OLD_JPEG;
  bool lossless = false;
  uint32_t interchangeOffset = 0;  // 0: the page names no whole JPEG stream
  std::optional<uint32_t> restartInterval;

  std::optional<uint32_t> photometric;
  std::optional<SamplingFactors> subsampling;
  uint32_t samplesPerPixel = 0;  // 0: not stated
  bool separatePlanes = false;
  bool legacyTag = false;

  // An absent entry is all zero. Tiles and strips are not told apart.
  IfdEntry bitsPerSample{};
  IfdEntry xResolution{};
  IfdEntry yResolution{};
  IfdEntry stripOffsets{};
  IfdEntry stripByteCounts{};
  IfdEntry jpegTables{};
  IfdEntry quantTables{};
  IfdEntry dcTables{};
  IfdEntry acTables{};
  IfdEntry referenceBlackWhite{};

  // Whether the directory promises JPEG headers. Without that promise the strips may be bare coded data.
  bool namesStream() const { return compression != COMPRESSION_OLD_JPEG || lossless || interchangeOffset != 0; }
  // Whether it points at separate tables, as the older scheme does.
  bool listsTables() const { return quantTables.count != 0 || dcTables.count != 0 || acTables.count != 0; }
  // Early writers stored rows bottom-up and resolutions as plain numbers, kept even a single strip's offset outside its
  // entry, and put that strip right behind the last value.
  bool isLegacy() const { return legacyTag && referenceBlackWhite.type == TIFF_LONG; }
  bool isLab() const {
    const uint32_t space = photometric.value_or(PHOTOMETRIC_BLACK_IS_ZERO);
    return space == PHOTOMETRIC_CIELAB || space == PHOTOMETRIC_ITULAB;
  }
};

// Walks from the directory at `ifdOffset` (0: the first) to page `pageNumber`, or to the last one if the chain is
// shorter, and leaves the page reached in both. The chain is shorter also where it breaks off (tifFollowLink). A chain
// that comes back to a directory that it has passed has the pages before it does: a page beyond them is
// ERR_PAGE_NOT_FOUND, and the last page (-1) is the last of them.
Status tifFindPage(TiffSource& source, int32_t& pageNumber, uint32_t& ifdOffset);

// Reads the directory, and refuses with ERR_INVALID_FILE what this codec cannot decode.
Status tifReadPage(TiffSource& source, uint32_t ifdOffset, TiffPage& page);

}  // namespace zokap
