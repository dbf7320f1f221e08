/*
 * Finds a page's directory in the chain and turns its entries into a TiffPage, refusing what the
 * codec cannot decode. tifFindPage yields the offset that tifReadPage takes. There each entry
 * passes checkEntry before takeEntry stores it, and checkPage then judges combinations that no
 * single entry shows.
 */
#include "codec/framing/tiff_page.h"

#include <algorithm>
#include <initializer_list>

#include "codec/context.h"
#include "metadata/tiff/chain_walk.h"
#include "metadata/tiff/tiff_file.h"

namespace zokap {
namespace {

constexpr bool isOneOf(uint32_t value, std::initializer_list<uint32_t> choices) {
  return std::ranges::find(choices, value) != choices.end();
}

constexpr Status require(bool condition) { return condition ? STATUS_CONTINUE : ERR_INVALID_FILE; }

// An offset below the header size, 0 included, would point into the file header and is refused.
// tifReadPage goes on to read entries without giving an offset, so it relies on the position that
// this read leaves behind.
Status readEntryCount(TiffSource& source, uint32_t ifdOffset, uint16_t& count) {
  TRY(require(ifdOffset >= TIFF_HEADER_SIZE));
  TRY(source.readValues(ifdOffset, TIFF_SHORT, 1, &count));
  return require(count <= TIFF_MAX_ENTRIES);
}

struct ChainCursor {
  TiffSource* source;
  uint32_t ifdOffset;
  uint16_t entryCount;
};

// The reader picks SHORT or LONG by the size of the variable it fills, so the types of `next` and
// `count` matter. When `next` is 0 the chain has ended, and the cursor stays on the page it had
// reached.
Status stepToNextPage(ChainCursor& cursor, bool& moved) {
  const auto read = [&](uint64_t offset, auto& number) {
    return cursor.source->readValues(offset, sizeof number == sizeof(uint16_t) ? TIFF_SHORT : TIFF_LONG, 1, &number);
  };
  uint32_t next = 0;
  uint16_t count = 0;
  bool broken = false;
  TRY(tifFollowLink<STATUS_CONTINUE>(cursor.ifdOffset, cursor.entryCount, read, next, count, broken));
  moved = next != 0;
  if (moved) cursor = {cursor.source, next, count};
  return STATUS_CONTINUE;
}

// Listed tags hold a single value, which later code takes straight from the entry or reads as one
// number. Other tags pass with any count: an image width with count 2 is refused, while strip
// offsets with count 40 are fine.
bool hasRightCount(const IfdEntry& entry) {
  if (entry.tag == TAG_PAGE_NUMBER) return entry.count == 2;
  return entry.count == 1 ||
         !isOneOf(entry.tag, {TAG_NEW_SUBFILE_TYPE, TAG_IMAGE_WIDTH, TAG_IMAGE_LENGTH, TAG_COMPRESSION, TAG_PHOTOMETRIC,
                              TAG_ORIENTATION, TAG_SAMPLES_PER_PIXEL, TAG_X_RESOLUTION, TAG_Y_RESOLUTION,
                              TAG_PLANAR_CONFIGURATION, TAG_RESOLUTION_UNIT, TAG_TILE_WIDTH, TAG_TILE_LENGTH,
                              TAG_JPEG_PROC, TAG_JPEG_INTERCHANGE_FORMAT, TAG_JPEG_INTERCHANGE_LENGTH,
                              TAG_JPEG_RESTART_INTERVAL, TAG_JPEG_LOSSLESS_PREDICTORS, TAG_JPEG_POINT_TRANSFORMS});
}

// Factors of 2 and 2 pass; 3 and 1 do not. takeEntry relies on this check when it takes both
// shorts from the entry.
bool isSubsampling(const IfdEntry& entry) {
  return entry.type == TIFF_SHORT && entry.count == 2 && isOneOf(entry.firstShort(), {1, 2, 4}) &&
         isOneOf(entry.secondShort(), {1, 2, 4});
}

// Six values, or three pairs; either may also be counted by its 32-bit halves.
bool isReferenceBlackWhite(const IfdEntry& entry) {
  constexpr uint32_t VALUES = 6;
  // LONG therefore passes with a count of 6 or 12, and RATIONAL with 3 or 6.
  if (entry.type == TIFF_LONG) return isOneOf(entry.count, {VALUES, 2 * VALUES});
  return entry.type == TIFF_RATIONAL && isOneOf(entry.count, {VALUES / 2, VALUES});
}

// Judges one entry by itself, so its result does not depend on the order of the tags. Tags without
// a case here have only their count checked.
Status checkEntry(const IfdEntry& entry) {
  TRY(require(hasRightCount(entry)));
  const uint32_t value = entry.number();
  switch (entry.tag) {
    case TAG_IMAGE_WIDTH:
    case TAG_IMAGE_LENGTH:
    case TAG_TILE_WIDTH:
    case TAG_TILE_LENGTH:
      return require(value <= MAX_IMAGE_SIDE);
    case TAG_COMPRESSION:
      return require(isOneOf(value, {COMPRESSION_OLD_JPEG, COMPRESSION_JPEG, COMPRESSION_RGB_JPEG, COMPRESSION_KELM_ALT,
                                     COMPRESSION_KELM}));
    case TAG_SAMPLES_PER_PIXEL:
      return require(isOneOf(value, {1, 3, 4}));
    case TAG_JPEG_TABLES:
      return require(isOneOf(entry.type, {TIFF_UNDEFINED, TIFF_BYTE}));
    case TAG_JPEG_PROC:
      return require(isOneOf(value, {0, JPEG_PROC_BASELINE, JPEG_PROC_LOSSLESS}));
    case TAG_YCBCR_SUBSAMPLING:
      return require(isSubsampling(entry));
    case TAG_YCBCR_POSITIONING:
      return require(entry.type == TIFF_SHORT && entry.count == 1 &&
                     isOneOf(value, {POSITIONING_CENTERED, POSITIONING_COSITED}));
    case TAG_REFERENCE_BLACK_WHITE:
      return require(isReferenceBlackWhite(entry));
    default:
      return STATUS_CONTINUE;
  }
}

Status checkPage(const TiffPage& page) {
  // With a single sample, separate and interleaved planes are the same layout, so that case is
  // allowed.
  if (page.separatePlanes && page.samplesPerPixel > 1) return ERR_INVALID_FILE;
  // Some writers give a tiled page RowsPerStrip as well. When that says that tiles are stacked, they are whole blocks.
  const bool stackedTiles =
      page.tileWidth.value_or(page.width) < page.width && page.rowsPerStrip.value_or(page.height) < page.height;
  // For a page 1000 wide and 800 high, tiles 256 wide with 128 rows per strip count as stacked,
  // and a tile length that is no multiple of BLOCK_SIDE is refused. An absent width or row count
  // defaults to the page's own size, which makes the test false. An absent tile length counts as 0
  // and passes.
  return require(!stackedTiles || page.tileLength.value_or(0) % BLOCK_SIDE == 0);
}

// Pairs a tag with the TiffPage member that receives it, so a further tag of the same kind needs
// only a line in the matching table.
template <class Field>
struct TiffTagSlot {
  uint16_t tag;
  Field TiffPage::*field;
};

constexpr TiffTagSlot<uint32_t> NUMBER_SLOTS[] = {
    {TAG_IMAGE_WIDTH, &TiffPage::width},
    {TAG_IMAGE_LENGTH, &TiffPage::height},
    {TAG_COMPRESSION, &TiffPage::compression},
    {TAG_ORIENTATION, &TiffPage::orientation},
    {TAG_SAMPLES_PER_PIXEL, &TiffPage::samplesPerPixel},
    {TAG_RESOLUTION_UNIT, &TiffPage::resolutionUnit},
    {TAG_JPEG_INTERCHANGE_FORMAT, &TiffPage::interchangeOffset},
};

// These stay empty when their tag is absent, since absence means something other than 0: checkPage
// puts the page's size in place of a missing one.
constexpr TiffTagSlot<std::optional<uint32_t>> OPTIONAL_SLOTS[] = {
    {TAG_PHOTOMETRIC, &TiffPage::photometric},
    {TAG_ROWS_PER_STRIP, &TiffPage::rowsPerStrip},
    {TAG_TILE_WIDTH, &TiffPage::tileWidth},
    {TAG_TILE_LENGTH, &TiffPage::tileLength},
};

// Kept as whole entries, because their values may lie elsewhere in the file. Tile and strip tags
// share their fields, so if a page has both, the one later in the directory wins.
constexpr TiffTagSlot<IfdEntry> DEFERRED_SLOTS[] = {
    {TAG_BITS_PER_SAMPLE, &TiffPage::bitsPerSample},     {TAG_STRIP_OFFSETS, &TiffPage::stripOffsets},
    {TAG_STRIP_BYTE_COUNTS, &TiffPage::stripByteCounts}, {TAG_X_RESOLUTION, &TiffPage::xResolution},
    {TAG_Y_RESOLUTION, &TiffPage::yResolution},          {TAG_TILE_OFFSETS, &TiffPage::stripOffsets},
    {TAG_TILE_BYTE_COUNTS, &TiffPage::stripByteCounts},  {TAG_JPEG_TABLES, &TiffPage::jpegTables},
    {TAG_JPEG_Q_TABLES, &TiffPage::quantTables},         {TAG_JPEG_DC_TABLES, &TiffPage::dcTables},
    {TAG_JPEG_AC_TABLES, &TiffPage::acTables},           {TAG_REFERENCE_BLACK_WHITE, &TiffPage::referenceBlackWhite},
};

// Runs every table against the entry; a tag that matches nothing is ignored. Expects an entry that
// checkEntry has accepted.
void takeEntry(const IfdEntry& entry, TiffPage& page) {
  const auto fill = [&](const auto& slots, const auto& value) {
    for (const auto& slot : slots) {
      if (slot.tag == entry.tag) page.*slot.field = value;
    }
  };
  fill(NUMBER_SLOTS, entry.number());
  fill(OPTIONAL_SLOTS, entry.number());
  fill(DEFERRED_SLOTS, entry);
  if (entry.tag == TAG_PLANAR_CONFIGURATION) page.separatePlanes = entry.number() == PLANAR_SEPARATE;
  if (entry.tag == TAG_JPEG_PROC) page.lossless = entry.number() == JPEG_PROC_LOSSLESS;
  if (entry.tag == TAG_JPEG_RESTART_INTERVAL) page.restartInterval = entry.firstShort();
  if (entry.tag == TAG_LEGACY_LAYOUT) page.legacyTag = true;
  if (entry.tag == TAG_YCBCR_SUBSAMPLING) page.subsampling = {entry.firstShort(), entry.secondShort()};
}

}  // namespace

Status tifFindPage(TiffSource& source, int32_t& pageNumber, uint32_t& ifdOffset) {
  ChainCursor cursor{&source, 0, 0};
  TRY(source.readHeader(cursor.ifdOffset));
  // The header is read in any case, but a directory given by the caller takes the place of the
  // first one.
  if (ifdOffset != 0) cursor.ifdOffset = ifdOffset;
  TRY(readEntryCount(source, cursor.ifdOffset, cursor.entryCount));

  // Page -1 becomes 4294967295, a number the walk cannot reach, so it ends on the last page. The
  // walk puts the page reached back into `page`, and the caller's two variables change only once
  // everything has succeeded.
  auto page = static_cast<uint32_t>(pageNumber);
  TRY(tifWalkToPage<STATUS_CONTINUE>(cursor, page, stepToNextPage));
  pageNumber = static_cast<int32_t>(page);
  ifdOffset = cursor.ifdOffset;
  return STATUS_CONTINUE;
}

// Absent tags leave their fields untouched, so `page` should come in with its default values.
// After an error it may be partly filled.
Status tifReadPage(TiffSource& source, uint32_t ifdOffset, TiffPage& page) {
  uint16_t count = 0;
  TRY(readEntryCount(source, ifdOffset, count));
  for (; count > 0; --count) {
    IfdEntry entry{};
    TRY(source.readEntry(entry));
    TRY(checkEntry(entry));
    takeEntry(entry, page);
  }
  // Three bit depths, say 8, 8 and 8, imply three samples. This has to wait until all entries are
  // read, and must precede checkPage, which uses the number.
  if (page.samplesPerPixel == 0) page.samplesPerPixel = page.bitsPerSample.count;
  return checkPage(page);
}

}  // namespace zokap
