// The proprietary format in every framing. The fixtures are written out by hand from docs/formats.md, so that reader
// and writer cannot share a mistake.
#include <gtest/gtest.h>

#include "filter/buffers.h"

namespace zokap::test {
namespace {

// Every fixture holds 8 x 8 grey pixels of level 144 at quality 50, which is the factor 44. Its one coefficient is 8:
// by the standard tables category 4 (101), the value (1000), the end of the block (1010) and padding.
constexpr int32_t FACTOR = 44;
// The bits are 101 1000 1010 and five ones. A DC step of 16 turns the coefficient 8 into 8 * 16 /
// 8 = 16 above the middle level 128, which is 144.
const Blob DATA{0xB1, 0x5F};

Picture flat(int height = 8) {
  Picture picture(8, height, 8);
  std::ranges::fill(picture.pixels, 144);
  return picture;
}

// XOR with a constant undoes itself, so this also restores scrambled bytes. The tests apply it to
// what follows a header, never to the header.
Blob scrambled(Blob bytes) {
  for (uint8_t& byte : bytes) byte ^= 0xA7;
  return bytes;
}

// clang-format off
const Blob HEADER{'K', 'E', 'L', 'M', 0, 0, 0x60, 0x2C, 1, 72, 0, 0, 0, 0, 0, 0, 8, 0, 8, 0, 8, 0x20, 50, 0};
// Follows the 24 bytes of HEADER, so its first byte is patched as offset 24 of the file.
const Blob EXTENSION{0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Each Huffman table holds a single one-bit code, so the block is 0 for category 4, 1000 for the
// value 8, 0 for the end of the block and 11 as padding: 0x43.
const Blob SEGMENTS{0xFF, 0xC4, 0, 38,
                    0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4,
                    0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                    0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0,
                    0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0,
                    0x43, 0xFF, 0xD9};
// clang-format on

Blob with(Blob bytes, size_t offset, uint8_t value) {
  // The bytes are a copy, so the shared fixtures stay intact, and `at` throws on an offset outside
  // them instead of writing there.
  bytes.at(offset) = value;
  return bytes;
}

// Only the spelling of the signature tells the two headers apart; the other 20 bytes of HEADER are
// kept.
Blob extendedHeader() { return blobOf("Kelm") + slice(HEADER, 4) + EXTENSION; }

TEST(Proprietary, BothHeadersAreWrittenAndReadToTheByte) {
  // Passes 0 gives the plain header with bare coded data behind it, 1 the extended header with
  // marker segments.
  for (const auto& [passes, fixture] :
       {std::pair{0, HEADER + scrambled(DATA)}, {1, extendedHeader() + scrambled(SEGMENTS)}}) {
    Save save(flat(), FMT_KELM, FACTOR);
    save.bitmap.xResolution = 300;
    save.bitmap.yResolution = 72;
    save.request.passes = passes;
    EXPECT_EQ(save.file(), fixture);
    EXPECT_EQ(loadPicture(fixture), flat());
  }
}

TEST(Proprietary, TheReaderTakesWhatOnlyOtherWritersPutIn) {
  // A stamp of 2 x 1 pixels at 8 bits: three bytes of description, 256 palette entries of three
  // bytes, and two pixels. The picture's own palette follows it, so a wrong length for either
  // block would make decoding start at the wrong byte.
  const Blob stamp = Blob{2, 1, 8} + Blob(768 + 2, 0xFF);
  const Blob withBoth = with(HEADER, 5, 0x11) + stamp + Blob(768, 0xFF) + scrambled(DATA);
  EXPECT_EQ(loadPicture(withBoth), flat());
  EXPECT_EQ(describe(withBoth).info.infoFlags, INFOF_HAS_STAMP);
  EXPECT_EQ(loadPicture(with(extendedHeader(), 24, 0x04) + scrambled(DATA)), flat()) << "progressive without segments";
  EXPECT_EQ(loadPicture(extendedHeader() + scrambled(with(SEGMENTS, 52, 9))), flat()) << "the SOF's Tq is ignored";

  // Byte 12 counts only when byte 21 is set: code 6 with a zero there still reads as bottom left.
  const auto perspective = [](uint8_t orientation, uint8_t code) {
    return describe(with(with(HEADER, 21, orientation), 12, code)).info.viewPerspective;
  };
  EXPECT_EQ(perspective(0, 0), VP_BOTTOM_LEFT);
  EXPECT_EQ(perspective(0, 6), VP_BOTTOM_LEFT);
  EXPECT_EQ(perspective(0x20, 8), VP_TURN_270);

  // Each of these spoils one byte of a good header: the signature, the colour code, the bits per
  // pixel.
  EXPECT_EQ(describe(with(HEADER, 2, 'l')).status, ERR_INVALID_FILE);
  EXPECT_EQ(describe(with(HEADER, 6, 0x30)).status, ERR_INVALID_FILE);
  EXPECT_EQ(describe(with(HEADER, 20, 1)).status, ERR_INVALID_FILE);
  // The table segment takes 2 + 38 bytes, so offset 41 is the code of the frame marker. None of
  // these codes may stand in its place.
  for (const uint8_t code : {MKR_EOI, MKR_RST0, MKR_APP0, MKR_SOF3}) {
    EXPECT_EQ(loadFile(extendedHeader() + scrambled(with(SEGMENTS, 41, code))).status, ERR_INVALID_FILE) << int{code};
  }
  EXPECT_EQ(describe(with(HEADER, 22, 0)).status, ERR_BAD_QUANT_SCALE);
}

TEST(Proprietary, DataWithoutAHeaderIsFramedAsTheModeSays) {
  // The first number is the length of the whole field, 8 bytes of header and 2 of data. Without
  // the AVI1 flag the stream is the coded data alone, not scrambled.
  const Blob field = Blob{10, 0, 0, 0, 0x01, 0x60, 50, 0} + scrambled(DATA);
  EXPECT_EQ((BufferSave{flat(), FMT_KELM_NO_HEADER, FACTOR, BUFSAVE_AVI1 | BUFSAVE_FIELD_FLAG}.stream()), field);
  EXPECT_EQ((BufferSave{flat(), FMT_KELM_NO_HEADER, FACTOR}.stream()), DATA);

  // In this mode the data follow a 32-bit size that counts itself, 4 + 2 = 6, and they are
  // scrambled.
  KelmBufferHeader record{.recordSize = 20, .width = 8, .height = 8, .quality = 50, .colorCode = 0x60, .mode = 0x10};
  const BufferLoad load{8, 8, 8, FMT_KELM_HEADERLESS, &record};
  // Constant data lies in pages that cannot be written.
  static constexpr uint8_t SIZED[]{6, 0, 0, 0, 0xB1 ^ 0xA7, 0x5F ^ 0xA7};
  EXPECT_EQ(load.picture(SIZED), flat());
  // One byte less than the declared 6 is refused, and so is a declared size of 0.
  EXPECT_EQ(load.status(Bytes(SIZED).first(5)), ERR_BUFFER_SHORT);
  EXPECT_EQ(load.status(Blob{0, 0, 0, 0, 1, 2}), ERR_BUFFER_SHORT);
  // Mode 0 keeps the size in front but takes the data unscrambled.
  record.mode = 0;
  EXPECT_EQ(load.picture(Blob{6, 0, 0, 0} + DATA), flat()) << "the window begins at byte 8";
  // The record names no quality now, because the field brings its own 50.
  record = {.recordSize = 20, .width = 8, .height = 8, .mode = 0x20};
  EXPECT_EQ(load.picture(field), flat());
  // An unknown mode, a record one byte too small and a missing record are all refused, although
  // the field itself is good.
  record.mode = 0x21;
  EXPECT_EQ(load.status(field), ERR_INVALID_FILE);
  record = {.recordSize = 19, .width = 8, .height = 8, .mode = 0x20};
  EXPECT_EQ(load.status(field), ERR_INVALID_FILE);
  EXPECT_EQ((BufferLoad{8, 8, 8, FMT_KELM_ALT_HEADERLESS}.status(field)), ERR_INVALID_FILE);
}

TEST(Proprietary, EveryPresetAndRangeOfFactorsHasItsCodingAndComesBack) {
  // Factors 7 to 95 are stored plus 6, as 7 gives 13. From 101 on, code 0x80 leaves out every
  // other row and stores half the factor: 255 becomes 127. A picture only 8 rows high keeps its
  // rows and the full value, which is why two factors appear with both heights.
  const struct {
    int factor, quality, colorCode;
    double meanError;
    int height = 40;
  } cases[] = {
      {-1, 5, 0x20, 1},   {-2, 5, 0x00, 1.5}, {-3, 15, 0x00, 2},    {-4, 30, 0x00, 3},       {-5, 45, 0x10, 5},
      {-6, 90, 0x10, 8},  {-7, 55, 0x80, 5},  {-8, 93, 0x80, 8},    {-9, 93, 0x80, 8},       {-8, 186, 0x00, 12, 8},
      {7, 13, 0x20, 2},   {8, 14, 0x00, 2},   {48, 54, 0x00, 5},    {49, 55, 0x10, 6},       {94, 100, 0x10, 8},
      {95, 101, 0x00, 8}, {101, 50, 0x80, 5}, {255, 127, 0x80, 10}, {255, 255, 0x00, 16, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.factor);
    const Picture picture = smoothPicture(37, c.height, 24);
    const Blob file = savePicture(picture, FMT_KELM, c.factor);
    EXPECT_EQ(file.at(22), c.quality);
    EXPECT_EQ(file.at(6), c.colorCode);
    const Picture loaded = loadPicture(file);
    EXPECT_LE(difference(loaded, picture).mean, c.meanError);
    // Buffers must give the same bytes and pixels as files, and the number of scans must not
    // change the picture.
    EXPECT_EQ((BufferLoad{37, c.height, 24}.picture(file)), loaded);
    EXPECT_EQ((BufferSave{picture, FMT_KELM, c.factor}.stream()), file);
    for (const int passes : {1, 2, 10})
      EXPECT_EQ(loadPicture(savePicture(picture, FMT_KELM, c.factor, passes)), loaded);
  }
}

TEST(Proprietary, MissingRowsAreAveragedAndDeliveredOneByOne) {
  const Picture picture = noisePicture(8, 35, 8);
  // The plain header therefore reports 36 rows for a picture of 35.
  for (const auto& [passes, height] : {std::pair{0, 36}, {3, 35}}) {  // Only the extended header knows odd heights.
    const Loaded loaded = loadFile(savePicture(picture, FMT_KELM, 120, passes), {.flags = LOADF_NO_SIMD});
    EXPECT_EQ(loaded.status, STATUS_COMPLETE);
    ASSERT_EQ(loaded.deliveries.size(), size_t(height));
    for (int y = 0; y < height; ++y) {
      const uint32_t place = (y == 0 ? ROWCB_FIRST_ROWS : 0) | (y == height - 1 ? ROWCB_LAST_ROWS : 0);
      EXPECT_EQ(loaded.deliveries[y], (Delivery{ROWCB_FIRST_PASS | ROWCB_LAST_PASS | place, y, 1}));
      // Even rows are stored and odd ones computed from their neighbours, rounding down: 100 and
      // 103 give 101. Of 36 rows the last, 35, has none below it and repeats row 34; of 35 rows
      // the last is a stored one.
      if (y % 2 == 0) continue;
      const int above = loaded.picture.sample(3, y - 1);
      EXPECT_EQ(loaded.picture.sample(3, y), y == height - 1 ? above : (above + loaded.picture.sample(3, y + 1)) / 2);
    }
  }
}

TEST(Proprietary, BothKindsOfTwoFieldFrameComeBack) {
  const Picture picture = smoothPicture(21, 19, 24);
  const KelmBufferHeader record{.recordSize = 20, .width = 21, .height = 19, .mode = 0x20};
  for (const auto& [format, fieldFlags] : {std::pair{FMT_KELM, 0x06}, {FMT_KELM_NO_HEADER, 0x02}}) {
    const Blob frame = BufferSave{picture, format, QF_PRESET_1, BUFSAVE_TWO_FIELDS | BUFSAVE_AVI1}.stream();
    EXPECT_EQ(frame.at(4), fieldFlags);
    // The first field starts with its own length, which is where the second begins; the flags are
    // at byte 4 of each.
    EXPECT_EQ(frame.at(load<uint32_t>(frame.data()) + 4), 0x04);
    EXPECT_LE(difference(BufferLoad{21, 19, 24, FMT_KELM_HEADERLESS, &record}.picture(frame), picture).mean, 1.5);
  }
}

}  // namespace
}  // namespace zokap::test
