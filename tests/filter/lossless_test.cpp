/*
 * Checks that lossless JPEG survives decoding sample for sample. Streams written by losslessStream
 * reach predictors, restart intervals and point transforms that are chosen directly, while a
 * second group saves with our own encoder and loads the result. Since nothing is rounded, pictures
 * are compared for equality. The later tests damage or cut streams and fix which samples must
 * still be exact and which become the initial value, and the last one lists headers that must be
 * refused before a row is delivered.
 */
#include <gtest/gtest.h>

#include "codec/markers/markers.h"
#include "filter/jpeg_streams.h"

namespace zokap::test {
namespace {

TEST(Lossless, EveryPredictorLoadsExactlyWithAndWithoutRestarts) {
  for (const int bits : {8, 12, 16, 24}) {
    const Picture picture = noisePicture(7, 10, bits);
    for (int predictor = 1; predictor <= 7; ++predictor) {
      // One row, three rows, and intervals that end inside rows.
      for (const int interval : {0, 7, 21, 1, 10}) {
        EXPECT_EQ(loadPicture(losslessStream(picture, {.predictor = predictor, .restartInterval = interval})), picture)
            << bits << " bits, predictor " << predictor << ", restarts every " << interval << " pixels";
      }
    }
  }
}

TEST(Lossless, ThePointTransformIsUndone) {
  for (const int bits : {8, 12, 16, 24}) {
    Picture picture = noisePicture(5, 4, bits);
    for (int y = 0; y < picture.height; ++y) {
      // A point transform of 3 discards the three low bits, so they are cleared beforehand to make
      // equality possible: 205 becomes 200, is coded as 25 and returns as 200.
      for (int x = 0; x < picture.samplesPerRow(); ++x) picture.setSample(x, y, picture.sample(x, y) & ~7);
    }
    EXPECT_EQ(loadPicture(losslessStream(picture, {.predictor = 6, .pointTransform = 3})), picture) << bits;
  }
}

TEST(Lossless, TheHostOrANitfSegmentCanOverrideThePrediction) {
  const Picture picture = noisePicture(6, 5, 8);
  EXPECT_EQ(
      loadPicture(losslessStream(picture, {.predictor = 4, .rowsStartAfresh = true}), {.flags = LOADF_ROW_RESTART}),
      picture);

  Blob file = losslessStream(picture, {.predictor = 1});
  // The predictor is at offset 7 of the scan header: marker 2, length 2, component count 1 and two
  // bytes for the only component. A 0 there is refused in an ordinary file, as the last test
  // shows, but with the NITF segment the data must still decode as predictor 1, with which it was
  // written.
  file[markerPlaces(file, MKR_SOS)[0] + 7] = 0;
  const Blob nitf = segment(MKR_APP6, joined({blobOf("NITF"), Blob(19)}));
  // Offset 2 is directly behind SOI, so the segment is seen before the scan header it affects.
  file.insert(file.begin() + 2, nitf.begin(), nitf.end());
  EXPECT_EQ(loadPicture(file), picture);
}

TEST(Lossless, SavesComeBackExactlyAtAnyWidth) {
  for (const int bits : {8, 12, 16, 24}) {
    for (const Picture& picture : {noisePicture(1, 1, bits), noisePicture(1, 9, bits), noisePicture(9001, 2, bits)}) {
      // Asking for 4:2:0 must not subsample a lossless file, or the colour pictures would not come
      // back equal.
      EXPECT_EQ(loadPicture(savePicture(picture, FMT_JPEG_420, QF_LOSSLESS)), picture) << bits;
    }
  }
}

TEST(Lossless, TwelveBitsCanBeDeliveredInWords) {
  const Picture packed = noisePicture(5, 3, 12);
  Blob file = savePicture(packed, FMT_JPEG_444, QF_LOSSLESS);
  Picture words(5, 3, 16);
  // The destination asks for 16 bits although the file has 12. The samples must arrive with their
  // values unchanged, not scaled up to the wider range.
  ASSERT_EQ(fltLoadBuffer(file.data(), file.size(), words.row(0), FMT_DETECT, 5, 3, 16, nullptr, 0), STATUS_OK);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(words.sample(i % 5, i / 5), packed.sample(i % 5, i / 5));
}

// Each row is an interval of its own, so a row that is lost is grey, and those around it are exact.
TEST(Lossless, DamagedRestartMarkersLeaveEachRowInItsPlace) {
  const Picture picture = noisePicture(9, 8, 8);
  const Blob file = losslessStream(picture, {.predictor = 4, .restartInterval = picture.width});
  // The marker numbered n follows row n, so the data of row 3 lies between the end of RST2 and the
  // start of RST3.
  const size_t end = markerPlaces(file, MKR_RST0 + 3)[0], start = markerPlaces(file, MKR_RST0 + 2)[0] + 2;  // Of row 3.
  // Each pair names a row and the row whose samples it should show instead; a negative source
  // stands for grey, 128.
  const auto withRows = [&](std::initializer_list<std::pair<int, int>> rows) {
    Picture changed = picture;
    for (const auto& [row, from] : rows) {
      for (int x = 0; x < picture.width; ++x) changed.setSample(x, row, from < 0 ? 128 : picture.sample(x, from));
    }
    return changed;
  };
  // When row 3 vanishes together with RST3, the data of row 4 follows RST2 and is taken for row 3.
  // RST4 then reveals that an interval is missing, so row 4 turns grey and row 5 is in place
  // again. If only the data is gone, RST3 follows at once and just row 3 is grey.
  const struct {
    const char* name;
    Blob file;
    Picture picture;
  } cases[] = {
      {"a lost marker", erased(file, end, end + 2), picture},
      {"a repeated marker", inserted(file, end, {0xFF, file[end + 1]}), picture},
      {"an empty interval", erased(file, start, end), withRows({{3, -1}})},
      {"a lost interval with its marker", erased(file, start, end + 2), withRows({{3, 4}, {4, -1}})},
      {"a comment behind a marker", inserted(file, end + 2, segment(MKR_COM, blobOf("odd"))), picture},
  };
  for (const auto& [name, damaged, expected] : cases) EXPECT_EQ(loadPicture(damaged), expected) << name;
}

// The samples that the data no longer reaches take the value that prediction starts from, not those above them.
TEST(Lossless, ACutRowEndsInTheInitialValue) {
  const Picture picture = noisePicture(40, 30, 8);
  const Blob file = losslessStream(picture, {});
  const Loaded loaded = loadFile(Blob(file.begin(), file.begin() + static_cast<ptrdiff_t>(file.size() * 3 / 5)));
  ASSERT_GT(loaded.status, 0);
  // Only delivered rows are examined, as the rest of the picture was never written by the load.
  const int rows = loaded.deliveries.back().firstRow + loaded.deliveries.back().rowCount;
  int neither = 0, initial = 0;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int sample = loaded.picture.sample(x, y);
      initial += sample == 128;
      neither += sample != 128 && sample != picture.sample(x, y);
    }
  }
  // Up to two samples may be wrong, because the cut can fall inside a code whose remainder is then
  // decoded from bits that are not in the file.
  EXPECT_LE(neither, 2);
  EXPECT_GT(initial, 0);
}

TEST(Lossless, WhatTheDecoderCannotRepresentIsRefusedAtTheStart) {
  const Blob three{0x11, 0x11, 0x11};
  const struct {
    const char* name;
    Blob factors;
    uint8_t precision;
    Blob scan;
  } cases[] = {
      {"predictor 0", {0x11}, 8, scanHeader({1}, 0, 0)},
      {"predictor 8", {0x11}, 8, scanHeader({1}, 8, 0)},
      {"no bit left by the point transform", {0x11}, 8, scanHeader({1}, 1, 0, 8)},
      {"subsampling", {0x21, 0x11, 0x11}, 8, scanHeader({1, 2, 3}, 1, 0)},
      {"four components", {0x11, 0x11, 0x11, 0x11}, 8, scanHeader({1, 2, 3, 4}, 1, 0)},
      {"deep colour", three, 12, scanHeader({1, 2, 3}, 1, 0)},
      {"several scans", three, 8, scanHeader({1}, 1, 0)},
  };
  for (const auto& [name, factors, precision, scan] : cases) {
    // In a lossless scan header the first parameter is the predictor and the low half of the last
    // is the point transform, so 8 there leaves nothing of an 8-bit sample. The 40 zero bytes only
    // stand where data belongs: the refusal has to come from the headers.
    const Loaded loaded =
        loadFile(joined({marker(MKR_SOI), huffmanTable(0, {1}, {0}), frameHeader(MKR_SOF3, 4, 4, factors, precision),
                         scan, Blob(40), marker(MKR_EOI)}));
    EXPECT_EQ(loaded.status, ERR_INVALID_FILE) << name;
    EXPECT_TRUE(loaded.deliveries.empty()) << name;
  }
}

}  // namespace
}  // namespace zokap::test
