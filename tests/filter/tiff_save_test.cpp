// Saving one TIFF page: its pixels, however it is cut up, and its directory.
#include <gtest/gtest.h>

#include <algorithm>

#include "filter/support.h"
#include "filter/tiff_changes.h"
#include "metadata/tiff/tags.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

// Saves single pages in various formats and cuts, then checks both the pixels that load and the
// directory entries that onlyPage reads from the same bytes. A Cut travels through apply into the
// save request, and saveCut returns the finished file. A zero tile width asks for strips. Where
// coding loses detail, the expected pixels come from a plain file saved with the same factor, not
// from the source picture.
struct Cut {
  int32_t tileWidth = 0;
  int32_t tileHeight = 0;
  uint32_t flags = 0;
};

// Replaces saveFlags2 as a whole, so flags set on the request earlier are lost. SAVEF2_TILES is
// set even for a Cut of zeros.
void apply(const Cut& cut, SaveRequest& request) {
  request.saveFlags2 = SAVEF2_TILES | cut.flags;
  request.tileWidth = cut.tileWidth;
  request.tileHeight = cut.tileHeight;
}

Blob saveCut(const Picture& picture, int32_t format, int32_t factor, const Cut& cut, int32_t passes = 0) {
  Save save(picture, format, factor);
  apply(cut, save.request);
  save.request.passes = passes;
  return save.file();
}

// Gives the first directory; at throws if there is none.
TiffDirectory onlyPage(const Blob& file) { return tiffPages(file).at(0); }

// Seams lie between coding units, so the pixels are those of a plain file.
TEST(TiffSave, StripsAndTilesDoNotChangeAPixel) {
  const struct {
    int bits;
    int32_t tiffFormat, plainFormat;
  } kinds[] = {{24, FMT_TIFF_JPEG_444, FMT_JPEG_444},
               {24, FMT_TIFF_JPEG_422, FMT_JPEG_422},
               {24, FMT_TIFF_JPEG_420, FMT_JPEG_420},
               {8, FMT_TIFF_JPEG_444, FMT_JPEG_444},
               {12, FMT_TIFF_JPEG_444, FMT_JPEG_444}};
  for (const auto& [bits, tiffFormat, plainFormat] : kinds) {
    // Neither side is a multiple of 8 or 16, so the last units are only partly shown. Tiles of 32
    // by 32 make three columns and two rows, of which the last show 6 columns and 9 rows of
    // pixels.
    const Picture picture = noisePicture(70, 41, bits);
    const Picture expected = loadPicture(savePicture(picture, plainFormat, 10));
    for (Cut cut : {Cut{}, Cut{0, 16}, Cut{32, 32}, Cut{48, 0}, Cut{256, 256}}) {
      for (const uint32_t flags : Numbers{0, SAVEF2_MOTOROLA, SAVEF2_OLD_JPEG, SAVEF2_MOTOROLA | SAVEF2_OLD_JPEG}) {
        cut.flags = flags;
        const Loaded loaded = loadFile(saveCut(picture, tiffFormat, 10, cut));
        ASSERT_TRUE(loaded.status == STATUS_COMPLETE && loaded.picture == expected && loaded.info.format == tiffFormat)
            << "status " << loaded.status << ", " << bits << " bits, format " << tiffFormat << ", tiles "
            << cut.tileWidth << 'x' << cut.tileHeight << ", flags " << flags;
      }
    }
  }
}

TEST(TiffSave, TheLastStripDeclaresAsManyRowsAsTheOthers) {
  // The second strip holds only 3 of the 35 rows, yet its frame must declare 32.
  const Blob file = saveCut(smoothPicture(20, 35, 8), FMT_TIFF_JPEG_444, 10, {0, 32});
  const Blob frameOf32Rows{0xFF, 0xC0, 0, 11, 8, 0, 32, 0, 20};
  // The search starts at the second strip, because the first has the same frame header and would
  // satisfy it.
  const Blob lastStrip(file.begin() + onlyPage(file)[TAG_STRIP_OFFSETS].at(1), file.end());
  EXPECT_FALSE(std::ranges::search(lastStrip, frameOf32Rows).empty());
}

TEST(TiffSave, LosslessStripsAreExactAndNeverInTheOlderScheme) {
  for (const int bits : {8, 12, 16, 24}) {
    const Picture picture = noisePicture(21, 13, bits);
    // Lossless seams may fall on any row: 13 rows cut by five give strips of 5, 5 and 3. The last
    // cut asks for the older scheme and must still get COMPRESSION_JPEG.
    for (const Cut cut : {Cut{}, Cut{0, 5}, Cut{0, 1, SAVEF2_OLD_JPEG}}) {
      const Blob file = saveCut(picture, FMT_TIFF_JPEG_420, QF_LOSSLESS, cut);
      EXPECT_EQ(loadPicture(file), picture);
      EXPECT_EQ(onlyPage(file)[TAG_COMPRESSION], Numbers{COMPRESSION_JPEG});
      // The parentheses mean count and value: three samples of 8 bits for colour, otherwise one
      // sample of all the bits.
      EXPECT_EQ(onlyPage(file)[TAG_BITS_PER_SAMPLE], bits == 24 ? Numbers(3, 8) : Numbers(1, bits));
      EXPECT_FALSE(onlyPage(file).has(TAG_JPEG_DC_TABLES));
    }
  }
}

TEST(TiffSave, ProprietaryDataIsOneTileOfTheDisplayedSize) {
  for (const int bits : {8, 24}) {
    for (const int32_t factor : {20, 150}) {  // the second codes every other row
      for (const int32_t passes : {0, 3}) {
        const Picture picture = noisePicture(40, 38, bits);
        // The cut would make nine tiles of 16 by 16, and the flag asks for the older scheme; this
        // format must ignore both.
        const Blob file = saveCut(picture, FMT_TIFF_KELM, factor, {16, 16, SAVEF2_OLD_JPEG}, passes);
        EXPECT_EQ(loadPicture(file), loadPicture(savePicture(picture, FMT_KELM, factor, passes)));
        const TiffDirectory page = onlyPage(file);
        EXPECT_EQ(page[TAG_COMPRESSION], Numbers{COMPRESSION_KELM});
        EXPECT_EQ(page[TAG_IMAGE_LENGTH], Numbers{38});
        EXPECT_EQ(page[TAG_TILE_LENGTH], Numbers{38});
        // The tile's data runs to the very end of the file.
        EXPECT_EQ(page[TAG_TILE_OFFSETS].at(0) + page[TAG_TILE_BYTE_COUNTS].at(0), file.size());
      }
    }
  }
}

TEST(TiffSave, ASingleStripIsOneTileAndAWholeStream) {
  const Picture picture = noisePicture(20, 10, 24);
  const Blob file = savePicture(picture, FMT_TIFF_JPEG_422, 20);
  const TiffDirectory page = onlyPage(file);
  EXPECT_EQ(page.offset, 8U);
  EXPECT_EQ(page.tags, (Numbers{254, 256, 257, 258, 259, 262, 274, 277, 282, 283, 284, 296,
                                297, 322, 323, 324, 325, 512, 513, 514, 515, 530, 531, 532}));
  // The header takes 8 bytes, the entry count 2, the 24 entries 12 each and the link to the next
  // directory 4, so the values begin at 302. Three shorts take 6 bytes, six rationals 48 and two
  // resolutions 16, which puts the tile at 302 + 70 = 372.
  const uint32_t values = 8 + 2 + 12 * 24 + 4;
  EXPECT_EQ(page.fields.at(TAG_BITS_PER_SAMPLE).offset, values);
  EXPECT_EQ(page.fields.at(TAG_REFERENCE_BLACK_WHITE).offset, values + 6);
  EXPECT_EQ(page.fields.at(TAG_X_RESOLUTION).offset, values + 54);
  EXPECT_EQ(page[TAG_TILE_OFFSETS], Numbers{values + 70});
  EXPECT_EQ(page[TAG_JPEG_INTERCHANGE_FORMAT], page[TAG_TILE_OFFSETS]);
  EXPECT_EQ(page[TAG_JPEG_INTERCHANGE_LENGTH], page[TAG_TILE_BYTE_COUNTS]);
  // From there on the file is byte for byte the plain JPEG file.
  EXPECT_EQ(Blob(file.begin() + values + 70, file.end()), savePicture(picture, FMT_JPEG_422, 20));
}

TEST(TiffSave, SeveralStripsShareTheirTables) {
  const Blob file = saveCut(noisePicture(20, 20, 8), FMT_TIFF_JPEG_444, 20, {0, 8, SAVEF2_MOTOROLA});
  const TiffDirectory page = onlyPage(file);
  EXPECT_EQ(page.tags,
            (Numbers{254, 256, 257, 258, 259, 262, 273, 274, 277, 278, 279, 282, 283, 284, 296, 297, 347, 512, 515}));
  EXPECT_EQ(page[TAG_PHOTOMETRIC], Numbers{PHOTOMETRIC_BLACK_IS_ZERO});
  // The tables have one number per byte, so size() is also their length in the file. The strips of
  // 8, 8 and 4 rows must follow them without a gap, up to the end of the file.
  size_t end = *page.fields.at(TAG_JPEG_TABLES).offset + page[TAG_JPEG_TABLES].size();
  for (size_t strip = 0; strip < 3; ++strip) {
    EXPECT_EQ(page[TAG_STRIP_OFFSETS].at(strip), end);
    end += page[TAG_STRIP_BYTE_COUNTS].at(strip);
  }
  EXPECT_EQ(end, file.size());
}

TEST(TiffSave, CommentsAndCallerTagsGetOneEntryEach) {
  const Comments comments({{CMT_ARTIST, "four"}, {CMT_DESCRIPTION, "fives"}, {CMT_MAKE, "the maker"}, {CMT_MODEL, ""}});
  const Blob odd = {1, 2, 3, 4, 5};
  const std::vector<uint16_t> pair = {7, 9};
  // The four bytes of the first number differ, so a value stored in the wrong byte order would
  // show.
  const std::vector<uint32_t> longer = {0x01020304, 5};
  // Out of order and with 50001 twice, of which the later one must win. The caller's page number
  // is taken, but the tags that describe the coding or the orientation must not displace the
  // writer's own.
  std::vector<TagNode> tags = {tagOf(50001, TIFF_SHORT, pair),         tagOf(50000, TIFF_BYTE, odd),
                               tagOf(50001, TIFF_LONG, longer),        tagOf(TAG_PAGE_NUMBER, TIFF_SHORT, pair),
                               tagOf(TAG_JPEG_PROC, TIFF_SHORT, pair), tagOf(TAG_ORIENTATION, TIFF_SHORT, pair),
                               tagOf(TAG_JPEG_TABLES, TIFF_BYTE, odd)};
  for (const uint32_t order : Numbers{0, SAVEF2_MOTOROLA}) {
    Save save(noisePicture(8, 8, 8), FMT_TIFF_JPEG_444, 20);
    save.request.saveFlags2 = order;
    save.request.commentTable = comments.table();
    save.request.tagList = listOf(tags);
    // The bitmap and the caller's tag both suggest another orientation, but the page must still
    // declare 1.
    save.bitmap.viewPerspective = VP_BOTTOM_LEFT;
    const Blob file = save.file();
    EXPECT_EQ(loadFile(file).status, STATUS_COMPLETE);

    const TiffDirectory page = onlyPage(file);
    // Finds neighbours where the first is not smaller than the second, so a repeated tag fails as
    // well as a misplaced one.
    EXPECT_EQ(std::ranges::adjacent_find(page.tags, std::greater_equal()), page.tags.end());
    EXPECT_EQ(page[TAG_PAGE_NUMBER], (Numbers{7, 9}));
    EXPECT_EQ(page[TAG_JPEG_PROC], Numbers{1});
    EXPECT_EQ(page[TAG_ORIENTATION], Numbers{1});
    EXPECT_EQ(page[TAG_ARTIST], ascii("four").numbers);
    EXPECT_EQ(page[50001], longer);
    EXPECT_FALSE(page.has(TAG_MODEL));
    EXPECT_EQ(page.fields.at(TAG_MAKE).offset, *page.fields.at(TAG_IMAGE_DESCRIPTION).offset + 5);
    const auto value = file.begin() + *page.fields.at(50000).offset;
    // Reads one byte more than the five given, to see the zero that follows them.
    EXPECT_EQ(Blob(value, value + 6), (Blob{1, 2, 3, 4, 5, 0}));
  }
}

TEST(TiffSave, RefusesSeamsInsideACodingUnit) {
  // Coding units are 16 by 16 here: 8 rows are half a unit, 24 columns one and a half, and a
  // negative height is no size at all.
  for (const Cut cut : {Cut{0, 8}, Cut{24, 16}, Cut{16, -16}}) {
    MemoryFiles files;
    Save save(noisePicture(40, 40, 24), FMT_TIFF_JPEG_420, 20);
    apply(cut, save.request);
    EXPECT_EQ(save.run(files, "f"), ERR_BAD_STRIP);
    // The refusal must come before the file is created.
    EXPECT_FALSE(files.exists("f"));
  }
}

}  // namespace
}  // namespace zokap::test
