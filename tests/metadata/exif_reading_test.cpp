/*
 * Builds Exif data in memory and checks the resolution, the kind of thumbnail and the pixels that
 * are read from it, in both byte orders. A Fixture becomes a file with a plain first page and the
 * thumbnail's directory as the second; Loaded passes the file through a memory stream to the
 * thumbnail reader and gathers the rows for comparison. Fields given by a test take the place of
 * the usual ones, so each case states only where it differs.
 */
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "metadata/exif/exif_summary.h"
#include "metadata/exif/thumbnail_reader.h"
#include "runtime/mem_stream.h"
#include "support/resources.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

enum : uint16_t { WIDTH = 256, HEIGHT = 257, BITS = 258, COMPRESSION = 259, PHOTOMETRIC = 262, SUBSAMPLING = 530 };

// An uncompressed thumbnail: three samples of 8 bits, RGB, unless `changes` say otherwise. A field of type 0 is
// removed.
struct Fixture {
  uint32_t width, height;
  std::vector<Blob> strips;
  TiffFields changes = {};

  Blob build(bool bigEndian) const {
    TiffBuilder tiff(bigEndian);
    // The thumbnail is described by the second directory of the chain, so a first one has to stand
    // before it.
    tiff.addPage({{296, shorts({2})}});
    Numbers offsets;
    Numbers sizes;
    for (const Blob& strip : strips) {
      // The filler keeps the strips apart, so a reader that ran on from one strip to the next
      // instead of using the offsets would pick up wrong bytes.
      tiff.addData(blobOf("gap"));
      offsets.push_back(tiff.addData(strip));
      sizes.push_back(static_cast<uint32_t>(strip.size()));
    }
    // A tile width among the changes turns the blobs into tiles, and their offsets and sizes go to
    // the tags for tiles.
    const bool tiled = changes.contains(322);
    TiffFields fields = changes;
    // Inserting does not replace a key that is there already, and so the changes win over these
    // defaults.
    fields.insert({{WIDTH, longs({width})},
                   {HEIGHT, longs({height})},
                   {BITS, shorts({8, 8, 8})},
                   {COMPRESSION, shorts({1})},
                   {PHOTOMETRIC, shorts({2})},
                   {277, shorts({3})},
                   {tiled ? 324 : 273, longs(offsets)},
                   {tiled ? 325 : 279, shorts(sizes)}});
    // This has to come after the insertion: until then a field of type 0 holds its key and keeps
    // the default out.
    std::erase_if(fields, [](const auto& field) { return field.second.type == 0; });
    tiff.addPage(fields);
    return tiff.bytes;
  }
};

// Marks the data as YCbCr with one pair of colour samples for two pixels side by side. Fields
// passed in win over both values, as in build().
TiffFields ycc(TiffFields fields = {}) {
  fields.insert({{PHOTOMETRIC, shorts({6})}, {SUBSAMPLING, shorts({2, 1})}});
  return fields;
}

struct Loaded {
  explicit Loaded(const Blob& file) {
    MemStream stream;
    EXPECT_EQ(memStreamBegin(stream, file), STATUS_OK);
    status = thumbLoad("DUMMY", *bitmap.get());
    for (int32_t y = 0; y < bitmap->height; ++y) {
      const uint8_t* row = bmpRowAddress(bitmap.get(), y);
      // Rows are taken one by one and only 3 bytes per pixel, so padding at the end of a row never
      // reaches `pixels`.
      pixels.insert(pixels.end(), row, row + 3 * bitmap->width);
    }
  }

  Status status;
  DraftBitmap bitmap;
  Blob pixels;
};

class ExifReading : public testing::TestWithParam<bool> {};

TEST_P(ExifReading, SummaryTellsResolutionAndThumbnail) {
  const std::pair<uint32_t, ExifThumbnail> kinds[] = {
      {1, ExifThumbnail::Uncompressed}, {6, ExifThumbnail::Jpeg}, {7, ExifThumbnail::Jpeg}, {5, ExifThumbnail::None}};
  for (const auto& [compression, kind] : kinds) {
    TiffBuilder tiff(GetParam());
    // 237/2 is 118.5 and is told as 118. A denominator of 0 gives no density at all, and unit 3
    // means per centimetre.
    tiff.addPage({{282, rationals({237, 2})}, {283, rationals({72, 0})}, {296, shorts({3})}});
    tiff.addPage({{COMPRESSION, shorts({compression})}});
    const ExifSummary summary = exifReadResolution(tiff.bytes);
    EXPECT_EQ(summary.xDensity, 118);
    EXPECT_EQ(summary.yDensity, std::nullopt);
    EXPECT_EQ(summary.perCentimeter, true);
    EXPECT_EQ(summary.thumbnail, kind);
    // Cut at every length, the data may lose the density but must never give a wrong one; value_or
    // lets an absent one pass. The thumbnail's directory is last, so every cut damages it.
    for (size_t size = 0; size < tiff.bytes.size(); ++size) {
      const ExifSummary cut = exifReadResolution(Blob(tiff.bytes.begin(), tiff.bytes.begin() + size));
      EXPECT_EQ(cut.xDensity.value_or(118), 118);
      EXPECT_EQ(cut.thumbnail, ExifThumbnail::None);
    }
  }
}

TEST_P(ExifReading, EveryLayoutGivesTheSamePixels) {
  const auto strips = [](std::initializer_list<const char*> texts) {
    std::vector<Blob> blobs;
    for (const char* text : texts) blobs.push_back(blobOf(text));
    return blobs;
  };
  const TiffField separate = shorts({2});
  // All describe the same 3 by 2 picture: small letters are red, capitals green, digits blue. The
  // dots are padding of strips or tiles and must not show up. With tiles of 2 by 3, the first
  // holds aA1bB2 and dD4eE5 and a row of padding, and the second holds cC3 and fF6 in its left
  // column.
  const Fixture layouts[] = {
      {3, 2, strips({"aA1bB2cC3dD4eE5fF6"}), {{BITS, shorts({8})}, {279, {}}}},
      {3, 2, strips({"aA1bB2cC3", "dD4eE5fF6"}), {{278, shorts({1})}}},
      {3, 2, strips({"aA1b", "B2cC3dD4eE", "5fF6"})},
      {3, 2, strips({"abcdef..", "ABCDEF..", "123456"}), {{284, separate}}},
      {3, 2, strips({"abcdefABCDEF123456"}), {{284, separate}}},
      {3, 2, strips({"aA1bB2dD4eE5......", "cC3...fF6........."}), {{322, shorts({2})}, {323, shorts({3})}}},
      {3, 2, strips({"aA1bB2cC3......", "dD4eE5fF6......"}), {{322, shorts({5})}, {323, shorts({1})}}},
      {3,
       2,
       strips({"abde..", "c.f...", "ABDE..", "C.F...", "1245..", "3.6..."}),
       {{284, separate}, {322, shorts({2})}, {323, shorts({3})}}},
  };
  for (const Fixture& layout : layouts) {
    Loaded loaded(layout.build(GetParam()));
    ASSERT_EQ(loaded.status, STATUS_OK) << &layout - layouts;
    EXPECT_EQ(loaded.pixels, blobOf("aA1bB2cC3dD4eE5fF6")) << &layout - layouts;
    EXPECT_EQ(loaded.bitmap->colorOrder, uint32_t{ORDER_RGB});
    EXPECT_EQ(loaded.bitmap->viewPerspective, uint32_t{VP_TOP_LEFT});
  }
}

TEST_P(ExifReading, YccFollowsTheDirectorysEncoding) {
  // Three units of two lumas, a Cb and a Cr. The picture is 5 pixels wide, so the second luma of
  // the last unit is dropped. The middle unit gives red: 76 + 1.402 * (255 - 128) is 254.
  const Blob units{128, 0, 128, 128, 76, 76, 85, 255, 255, 0, 128, 255};
  const Blob usual{128, 129, 128, 0, 0, 0, 254, 0, 0, 254, 0, 0, 255, 255, 255};
  Blob wideTile = units;
  // A row of a tile 200 pixels wide has 100 units of 4 bytes.
  wideTile.resize(400);
  // Coefficients that add up to 4/3 give the same pixels as none. With 1/4, 1/2, 1/4 the unit 100
  // 100 138 148 gives red 100 + 1.5 * 20 = 130, blue 100 + 1.5 * 10 = 115 and green (100 - 32.5 -
  // 28.75) / 0.5 = 77.5, rounded to 78. The last case stretches luma from 16 to 235 over 0 to 255.
  const std::pair<Fixture, Blob> cases[] = {
      {{5, 1, {units}, ycc()}, usual},
      {{5, 1, {wideTile}, ycc({{322, shorts({200})}})}, usual},
      {{5, 1, {units}, ycc({{529, rationals({1, 2, 1, 2, 1, 3})}})}, usual},
      {{5,
        1,
        {units},
        ycc({{529, rationals({1196000000, 4000000000, 2348000000, 4000000000, 456000000, 4000000000})}})},
       usual},
      {{2, 1, {{100, 100, 138, 148}}, ycc({{529, rationals({1, 4, 1, 2, 1, 4})}})}, {130, 78, 115, 130, 78, 115}},
      {{2, 1, {{16, 235, 128, 128}}, ycc({{532, rationals({16, 1, 470, 2, 128, 1, 240, 1, 128, 1, 240, 1})}})},
       {0, 0, 0, 255, 255, 255}},
  };
  for (const auto& item : cases) EXPECT_EQ(Loaded(item.first.build(GetParam())).pixels, item.second) << &item - cases;
}

TEST_P(ExifReading, RefusalsLeaveNoBitmap) {
  // Each case spoils one thing in a sound 2 by 2 thumbnail with a strip of 6 bytes per row. Some
  // numbers look harmless once they wrap: 0x55555556 pixels of 3 bytes come to 2 in 32 bits.
  // Sampling that is known but not handled has a different answer from sampling that cannot be.
  const std::pair<TiffFields, Status> cases[] = {
      {{{BITS, shorts({4, 4, 16})}}, ERR_UNSUPPORTED_STAMP},
      {{{BITS, shorts({24})}, {277, shorts({1})}}, ERR_UNSUPPORTED_STAMP},
      {{{BITS, pointingAt(3, 0x80000003, 8)}}, ERR_UNSUPPORTED_STAMP},
      {{{338, shorts({0})}}, ERR_UNSUPPORTED_STAMP},
      {{{274, shorts({6})}}, ERR_UNSUPPORTED_STAMP},
      {{{WIDTH, {}}}, ERR_UNSUPPORTED_STAMP},
      {{{WIDTH, longs({0x55555556})}, {HEIGHT, longs({0x80000000})}}, ERR_UNSUPPORTED_STAMP},
      {{{322, longs({0xFFFFFFFF})}}, ERR_UNSUPPORTED_STAMP},
      {{{279, shorts({6, 5})}}, ERR_UNSUPPORTED_STAMP},
      {{{273, longs({8, 5000})}}, ERR_UNSUPPORTED_STAMP},
      {{{273, pointingAt(4, 0x40000001, 8)}}, ERR_UNSUPPORTED_STAMP},
      {ycc({{284, shorts({2})}}), ERR_UNSUPPORTED_STAMP},
      {ycc({{532, rationals({9, 1, 9, 1, 128, 1, 255, 1, 128, 1, 255, 1})}}), ERR_UNSUPPORTED_STAMP},
      {ycc({{SUBSAMPLING, {}}}), ERR_UNSUPPORTED_STAMP},
      {ycc({{SUBSAMPLING, shorts({2, 2})}}), ERR_UNSUPPORTED_SAMPLING},
      {ycc({{SUBSAMPLING, shorts({3, 1})}}), ERR_INVALID_VALUE},
  };
  // Declared outside the loop, so that it outlives every bitmap made in it.
  const ResourceWatch watch;
  for (const auto& item : cases) {
    Loaded loaded(Fixture{2, 2, {Blob(6), Blob(6)}, item.first}.build(GetParam()));
    EXPECT_EQ(loaded.status, item.second) << &item - cases;
    EXPECT_FALSE(bmpIsAllocated(loaded.bitmap.get()));
  }
}

TEST_P(ExifReading, ThumbnailResolutionIsPerInch) {
  Loaded loaded(Fixture{1, 1, {Blob(3)}, {{282, rationals({50, 1})}, {296, shorts({3})}}}.build(GetParam()));
  // 50 per centimetre times 2.54 is 127 per inch; the vertical resolution is not in the file and
  // stays 0.
  EXPECT_EQ(loaded.bitmap->xResolution, 127);
  EXPECT_EQ(loaded.bitmap->yResolution, 0);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifReading, testing::Bool());

}  // namespace
}  // namespace zokap::test
