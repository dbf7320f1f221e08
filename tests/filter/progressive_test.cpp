// Images in several scans: what is written, what the host is shown, and streams that are odd or cut short.
#include <gtest/gtest.h>

#include <numeric>

#include "codec/markers/markers.h"
#include "filter/jpeg_streams.h"

namespace zokap::test {
namespace {

// Saves pictures in one to ten scans and checks that they load exactly as the single-scan file
// does, in whatever number of passes the host asks for. Further tests alter such files, with bytes
// put between the scans or the end cut off, and compare the result with the untouched file or the
// source picture. The last ones assemble tiny streams of one MCU from tables and bit strings, so
// that each expected pixel can be worked out by hand.
constexpr uint32_t FIRST = ROWCB_FIRST_PASS, LAST = ROWCB_LAST_PASS;

// Black and white in stripes, checks and single blocks, which give the largest coefficients and differences.
Picture hardEdges(int bits) {
  // The 40 rows make five bands of 8, one for each entry of `patterns`; a taller picture would
  // index past its end.
  Picture picture(43, 40, bits);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.samplesPerRow(); ++x) {
      // In the first band x / 8 switches between black and white at each block border; in the
      // third x + y switches at each sample.
      const int patterns[] = {x / 8, x / 4, x + y, y / 4 + x / 4, x / 8 + y / 4};
      picture.setSample(x, y, patterns[y / 8] % 2 * picture.maxSample());
    }
  }
  return picture;
}

TEST(Progressive, EveryScriptLoadsAsTheSequentialFileDoes) {
  // The three pictures cover colour, grey and 12 bits, with sizes that are not multiples of a
  // block's in both directions.
  for (const Picture& picture : {noisePicture(37, 21, 24), smoothPicture(41, 19, 8), hardEdges(12)}) {
    const bool color = picture.bits == 24;
    const Picture expected = loadPicture(savePicture(picture, FMT_JPEG_420, 2));
    for (int passes = 1; passes <= 10; ++passes) {
      SCOPED_TRACE(testing::Message() << picture.bits << " bits in " << passes);
      const Blob file = savePicture(picture, FMT_JPEG_420, 2, passes);
      EXPECT_EQ(markerPlaces(file, MKR_SOS).size(), size_t(passes));
      // Up to three scans of a colour picture, or one of a grey one, still fit a sequential frame.
      // SOF2 appears from the fourth or second scan on.
      EXPECT_EQ(markerPlaces(file, MKR_SOF2).size(), passes > (color ? 3 : 1) ? 1U : 0U);
      EXPECT_EQ(loadPicture(file), expected);
    }
    // Requests above ten scans are cut to ten, and -1 chooses the full script: ten scans in
    // colour, five in grey.
    EXPECT_EQ(savePicture(picture, FMT_JPEG_420, 2, 12), savePicture(picture, FMT_JPEG_420, 2, 10));
    EXPECT_EQ(savePicture(picture, FMT_JPEG_420, 2, -1), savePicture(picture, FMT_JPEG_420, 2, color ? 10 : 5));
  }
}

TEST(Progressive, TwelveBitsSurviveHardEdges) {
  const Picture picture = hardEdges(12);
  EXPECT_LE(difference(loadPicture(savePicture(picture, FMT_JPEG_444, 2, 6)), picture).max, 64);
}

TEST(Progressive, ASaveFetchesEachRowTwice) {
  Save save(smoothPicture(20, 20, 24), FMT_JPEG_420, 20);
  save.request.passes = 7;
  save.file();
  // The expected order is 0 to 19 and then 0 to 19 again, so a host must be able to supply its
  // rows a second time from the top.
  std::vector<int> rows(40);
  std::iota(rows.begin(), rows.begin() + 20, 0);
  std::iota(rows.begin() + 20, rows.end(), 0);
  EXPECT_EQ(save.rowsFetched, rows);
}

TEST(Progressive, TheHostSeesThePassesItAsksFor) {
  // The host is never shown more passes than the file has scans: 99 asked of 4 gives 4. A single
  // pass carries both the first and the last flag.
  const struct {
    int written, asked;
    std::vector<uint32_t> passFlags;
  } cases[] = {
      {10, 0, {FIRST | LAST}},       {10, 1, {FIRST | LAST}},         {10, 3, {FIRST, 0, LAST}},
      {10, -1, {FIRST, 0, 0, LAST}}, {5, -2, {FIRST, 0, 0, 0, LAST}}, {4, 99, {FIRST, 0, 0, LAST}},
      {3, -1, {FIRST, 0, LAST}},     {1, -2, {FIRST | LAST}},
  };
  const Picture picture = smoothPicture(20, 40, 24);
  const Picture finished = loadPicture(savePicture(picture, FMT_JPEG_420, 10));
  for (const auto& [written, asked, passFlags] : cases) {
    SCOPED_TRACE(testing::Message() << asked << " of " << written);
    std::vector<Delivery> expected;
    for (const uint32_t flags : passFlags) {
      // With 4:2:0 an MCU row is 16 pixels high, so 40 rows arrive as 16, 16 and 8, and each pass
      // delivers the whole picture again.
      expected.insert(expected.end(),
                      {{flags | ROWCB_FIRST_ROWS, 0, 16}, {flags, 16, 16}, {flags | ROWCB_LAST_ROWS, 32, 8}});
    }
    const Loaded loaded = loadFile(savePicture(picture, FMT_JPEG_420, 10, written), {.passes = asked});
    EXPECT_EQ(loaded.status, STATUS_COMPLETE);
    EXPECT_EQ(loaded.deliveries, expected);
    EXPECT_EQ(loaded.picture, finished);
  }
}

TEST(Progressive, WhatStandsBehindAScanIsDropped) {
  const Blob file = savePicture(noisePicture(24, 24, 8), FMT_JPEG_444, 20, 5);
  // In turn a lone fill byte, a long run of them, bytes that hold no marker, a stray restart
  // marker and a complete comment segment.
  for (const Blob& extra : {Blob{0xFF}, Blob(700, 0xFF), Blob(700, 0x55), marker(MKR_RST0), segment(MKR_COM, {1, 2})}) {
    Blob padded = file;
    // The first table stands before any scan and is left out. Going backwards keeps the earlier
    // offsets valid, since an insertion moves only what lies behind it.
    const std::vector<size_t> tables = markerPlaces(file, MKR_DHT);
    for (size_t i = tables.size() - 1; i > 0; --i)
      padded.insert(padded.begin() + tables[i], extra.begin(), extra.end());
    EXPECT_EQ(loadPicture(padded), loadPicture(file));
  }
}

TEST(Progressive, ACutFileShowsAllThatItHas) {
  const Picture picture = smoothPicture(32, 48, 8);
  const Blob file = savePicture(picture, FMT_JPEG_444, 10, 5);
  // The second table segment opens the second scan, so a cut here leaves exactly the first scan,
  // which holds DC values only.
  const size_t secondScan = markerPlaces(file, MKR_DHT)[1];
  const double errorOfDcOnly =
      difference(loadFile(Blob(file.begin(), file.begin() + secondScan)).picture, picture).mean;
  EXPECT_LT(errorOfDcOnly, 25);
  for (size_t size = secondScan; size < file.size(); size += 3) {
    for (const int passes : {1, -2}) {
      const Loaded loaded = loadFile(Blob(file.begin(), file.begin() + size), {.passes = passes});
      ASSERT_GT(loaded.status, 0) << size;
      // Blocks of a grey picture are 8 high, so the last delivery of 48 rows starts at 40. It must
      // come even when the data ended long before.
      EXPECT_EQ(loaded.deliveries.back().firstRow, 40) << size;
      EXPECT_TRUE(loaded.deliveries.back().flags & ROWCB_LAST_ROWS) << size;
      // A refinement that breaks off midway may look slightly worse than the DC values alone,
      // hence the allowance of 4.
      EXPECT_LE(difference(loaded.picture, picture).mean, errorOfDcOnly + 4) << size;
    }
  }
}

// One MCU, of which each scan codes DC values only: 0 for no difference, 10 and four bits for 8 to 15.
Blob oneMcu(const Blob& factors, const Blob& scans) {
  // The table has one code of length 1, which is 0 for symbol 0, and one of length 2, which is 10
  // for symbol 4.
  return joined({marker(MKR_SOI), flatQuantTable(8), huffmanTable(0x00, {1, 1}, {0, 4}),
                 frameHeader(MKR_SOF2, 8, 8, factors), scans, marker(MKR_EOI)});
}

Blob dcScan(const Blob& components, const std::string& bits) {
  return joined({scanHeader(components, 0, 0), codedBits(bits)});
}

Blob firstPixel(const Blob& file) {
  const Loaded loaded = loadFile(file, {.flags = LOADF_RGB});
  EXPECT_GT(loaded.status, 0);
  return {loaded.picture.row(0), loaded.picture.row(0) + 3};
}

TEST(Progressive, ScansAddressTheirOwnComponents) {
  const Blob factors{0x21, 0x11, 0x11};
  const Blob green = dcScan({2}, "10 1010");
  // Component 1 has two blocks in the MCU, hence 1000 for 8 and then 0 for no change, before
  // component 3 gets 12. A DC value v at step 8 adds v * 8 / 8 to 128, so components 1, 2 and 3
  // become 136, 138 and 140; the pixel stores them in reverse.
  EXPECT_EQ(firstPixel(oneMcu(factors, joined({dcScan({1, 3}, "10 1000 0  10 1100"), green}))), (Blob{140, 138, 136}));
  EXPECT_EQ(firstPixel(oneMcu(factors, joined({dcScan({3, 1}, "10 1100  10 1000 0"), green}))), (Blob{140, 138, 136}));
}

TEST(Progressive, AComponentKeepsTheQuantisationOfItsFirstScan) {
  // All components send 8, at steps 8, 16 and 24, which gives 136, 144 and 152. Component 1 is
  // then sent once more while 24 is in force; taking up that table would turn its 136 into 152.
  const Blob scans = joined({dcScan({1}, "10 1000"), flatQuantTable(16), dcScan({2}, "10 1000"), flatQuantTable(24),
                             dcScan({3}, "10 1000"), dcScan({1}, "10 1000")});
  EXPECT_EQ(firstPixel(oneMcu({0x11, 0x11, 0x11}, scans)), (Blob{152, 144, 136}));
}

TEST(Progressive, UnusableScansAreRefused) {
  const Blob dc = dcScan({1}, "0");
  // The stream defines a DC table only, so a scan of coefficients 1 to 5 has nothing to decode
  // with.
  EXPECT_EQ(loadFile(oneMcu({0x11}, joined({dc, scanHeader({1}, 1, 5), {0}}))).status, ERR_BAD_AC_TABLE);
  // Here the AC table exists, but the band starts at 5 and ends at 4.
  EXPECT_EQ(loadFile(oneMcu({0x11}, joined({dc, huffmanTable(0x10, {1}, {0}), scanHeader({1}, 5, 4), {0}}))).status,
            ERR_INVALID_FILE);
  // A refining scan gives new coefficients one bit (T.81 G.1.2.3). Unlike bits that begin no code, a symbol for more
  // has no reading to decode on with, although the next scan would bound the damage.
  const Blob twoBits = joined({huffmanTable(0x10, {1}, {0x02}), scanHeader({1}, 1, 5, 0x10), codedBits("0 10")});
  EXPECT_EQ(loadFile(oneMcu({0x11}, joined({dc, twoBits, dc}))).status, ERR_HUFFMAN);
}

}  // namespace
}  // namespace zokap::test
