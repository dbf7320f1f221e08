// The three compress-buffer exports: the stream they give, and the runs they refuse.
#include "filter/compress_run.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

// Feeds pictures to the start, rows and end exports through CompressRun, whose callback gathers
// the stream, and expects the very bytes that savePicture gives. A run is started with a fixed
// block size, takes its rows block by block from the top, and is then ended. The other tests cover
// runs that stop early: refused at the start, out of memory, given too few or too many rows, or
// turned down by the callback.
TEST(CompressBuffer, TheStreamEqualsASaveByThePlainMethod) {
  const struct {
    uint32_t index;
    int format, bits, factor, passes, rowsPerCall;
    uint32_t outputSize = 100;
  } cases[] = {
      {JPEG_444, FMT_JPEG_444, 24, 10, 0, 8, 1},   {JPEG_420, FMT_JPEG_420, 24, 10, 0, 32},
      {JPEG_422, FMT_JPEG_422, 24, 10, 7, 24},     {JPEG_420, FMT_JPEG_420, 8, 10, 0, 8},
      {JPEG_420, FMT_JPEG_420, 24, 10, 0, 41},     {JPEG_444, FMT_JPEG_444, 24, QF_LOSSLESS, 3, 8},
      {KELM, FMT_KELM, 24, QF_PRESET_5, 0, 16, 7}, {KELM, FMT_KELM, 24, QF_PRESET_7, 5, 16},
      {KELM, FMT_KELM, 8, QF_PRESET_7, 0, 41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.rowsPerCall << " rows a call");
    const ResourceWatch watch;
    const Picture picture = noisePicture(19, 41, c.bits);
    CompressRun run(picture, c.index, c.factor, c.rowsPerCall, c.outputSize);
    run.request.passes = c.passes;
    EXPECT_EQ(run.all(), STATUS_OK);
    EXPECT_EQ(run.stream, savePicture(picture, c.format, c.factor, c.passes, SAVEF2_NO_SIMD));
    // The host hears of a buffer only when it is full, and of the last.
    if (c.index != KELM) {
      // Rounds up: a stream of 250 bytes needs three buffers of 100, and one of 200 needs exactly
      // two, with no empty call at the end.
      EXPECT_EQ(run.lengths.size(), (run.stream.size() - 1) / c.outputSize + 1);
    }
  }
}

TEST(CompressBuffer, WideAndNarrowColourPixelsAreTaken) {
  const Picture colour = noisePicture(19, 16, 24);
  Picture padded = noisePicture(19, 16, 32, 2);
  for (int y = 0; y < 16; ++y) {
    // Copies three samples of each pixel and leaves noise in the fourth, which must not find its
    // way into the stream.
    for (int i = 0; i < 19 * 3; ++i) padded.setSample(i / 3 * 4 + i % 3, y, colour.sample(i, y));
  }
  CompressRun wide(padded, JPEG_420, 10, 16);
  EXPECT_EQ(wide.all(), STATUS_OK);
  EXPECT_EQ(wide.stream, savePicture(colour, FMT_JPEG_420, 10, 0, SAVEF2_NO_SIMD));

  Picture words(1, 1, 16);
  // Each 5-bit channel holds 20, which becomes 20 * 8 = 160 when widened to 8 bits.
  words.setSample(0, 0, 20 << 10 | 20 << 5 | 20);
  CompressRun narrow(words, JPEG_420, 2, 8);
  EXPECT_EQ(narrow.all(), STATUS_OK);
  EXPECT_NEAR(loadPicture(narrow.stream).sample(0, 0), 160, 1) << "16-bit pixels are coded as grey";
}

TEST(CompressBuffer, RunsThatCouldNotGiveASoundStreamDoNotStart) {
  const struct {
    uint32_t index;
    // The pictures are 48 rows high, so a block of 12, 24 or 8 rows is not the whole image, and
    // must then be made of whole units. A block as high as the image is exempt, as the 41 rows
    // above show.
    int bits, factor, rowsPerCall;
    int32_t code;
  } cases[] = {
      {JPEG_444, 24, 10, 12, ERR_INVALID_VALUE},
      {JPEG_420, 24, 10, 24, ERR_INVALID_VALUE},
      {KELM, 24, QF_PRESET_7, 8, ERR_INVALID_VALUE},
      {JPEG_444, 24, 10, 0, ERR_INVALID_VALUE},
      {2, 24, 10, 16, ERR_BAD_FORMAT},
      {4, 24, 10, 16, ERR_BAD_FORMAT},
      {6, 24, 10, 16, ERR_BAD_FORMAT},
      {7, 24, 10, 16, ERR_BAD_ARGUMENT},
      {JPEG_444, 12, 10, 16, ERR_BAD_ARGUMENT},
      {JPEG_444, 32, QF_LOSSLESS, 16, ERR_BAD_QUALITY},
  };
  const ResourceWatch watch;
  for (const auto& c : cases)
    EXPECT_EQ(CompressRun(Picture(8, 48, c.bits), c.index, c.factor, c.rowsPerCall).start(), c.code);

  CompressRun run(Picture(8, 48, 24), JPEG_444, 10, 8);
  // A row of 8 pixels at 24 bits takes 24 bytes, so this is one byte short.
  run.request.bytesPerCall = 23;
  EXPECT_EQ(run.start(), ERR_INVALID_VALUE) << "less than a row";
  // Puts back a valid block size, so that the colour order alone is to blame for the next refusal.
  run.request.bytesPerCall = 24 * 8;
  run.bitmap.colorOrder = ORDER_RGB;
  EXPECT_EQ(run.start(), ERR_INVALID_VALUE);
}

// The request is the host's, which may send it again once it has mended what was refused.
TEST(CompressBuffer, ARunThatDoesNotStartLeavesTheQualityFactorAsItWas) {
  const Picture picture(8, 48, 24);
  for (const auto& [index, factor] : {std::pair{KELM, 20}, {KELM, int(QF_PRESET_2)}, {JPEG_420, 50}}) {
    for (const int rowsPerCall : {4, 12}) {
      CompressRun run(picture, index, factor, rowsPerCall);
      EXPECT_EQ(run.start(), ERR_INVALID_VALUE);
      EXPECT_EQ(run.request.qualityFactor, factor) << index << ", " << rowsPerCall << " rows";
    }
    // Runs the start again and again, with a different allocation failing each time. The factor
    // must survive a failure at any point.
    failEveryAllocation([&, index = index, factor = factor](ResourceWatch& watch, long n) {
      CompressRun run(picture, index, factor, 16);
      const int32_t status = watch.failing(n, [&] { return run.start(); });
      if (status == STATUS_OK) {
        // A run that did start must be ended even though it got no rows, and the end then reports
        // them missing.
        EXPECT_EQ(run.end(), ERR_ROWS_MISSING);
      } else {
        EXPECT_EQ(status, ERR_NO_MEMORY);
        EXPECT_EQ(run.request.qualityFactor, factor) << index;
      }
    });
  }
}

TEST(CompressBuffer, TheBlocksMustMatchTheImage) {
  const ResourceWatch watch;
  CompressRun early(Picture(8, 16, 24), KELM, QF_PRESET_3, 8);
  ASSERT_EQ(early.start(), STATUS_OK);
  // A successful start replaces the preset in the request with its actual factor, which is why the
  // failed starts above have to leave the field alone.
  EXPECT_EQ(early.request.qualityFactor, 15);
  CompressRowsRequest noRows{.compressContext = early.request.compressContext};
  EXPECT_EQ(fltCompressBuffer(&noRows), ERR_NO_MEMORY);
  // The call without rows was refused but did not stop the run, so the next block is still taken.
  EXPECT_EQ(early.nextBlock(), STATUS_OK);
  // Only 8 of the 16 rows have arrived.
  EXPECT_EQ(early.end(), ERR_ROWS_MISSING);

  CompressRun late(Picture(8, 8, 24), JPEG_444, 10, 8);
  ASSERT_EQ(late.start(), STATUS_OK);
  EXPECT_EQ(late.nextBlock(), STATUS_OK);
  // The first block completed the picture, so there is nothing left to take rows for. The surplus
  // call does not spoil the result of end().
  EXPECT_EQ(late.nextBlock(), ERR_NOT_STARTED);
  EXPECT_EQ(late.end(), STATUS_OK);
}

TEST(CompressBuffer, ARefusalStopsTheRunInWhicheverExportIsRunning) {
  const ResourceWatch watch;
  const Picture picture = noisePicture(16, 8, 24);
  // Zero counts as a refusal, since only STATUS_OK lets the run go on. The export that made the
  // callback must return either answer unchanged.
  for (const int32_t answer : {0, -99}) {
    const auto refuse = [answer] { return answer; };
    CompressRun atStart(picture, JPEG_444, 10, 8);
    atStart.answer = refuse;
    EXPECT_EQ(atStart.start(), answer);

    // A buffer of 5000 bytes does not fill up during the start, unlike the 100 bytes above, so the
    // refusal comes with the block that completes the picture.
    CompressRun inRows(picture, JPEG_444, 10, 8, 5000);
    inRows.answer = refuse;
    ASSERT_EQ(inRows.start(), STATUS_OK);
    EXPECT_EQ(inRows.nextBlock(), answer);
    EXPECT_EQ(inRows.nextBlock(), ERR_NOT_STARTED);
    EXPECT_EQ(inRows.end(), ERR_ROWS_MISSING);

    CompressRun atEnd(picture, JPEG_444, 10, 8, 5000);
    atEnd.answer = refuse;
    atEnd.request.passes = 4;
    EXPECT_EQ(atEnd.all(), answer);
    // all() goes on to end() even after a refused block, yet the callback must not be called again
    // once it has refused.
    EXPECT_EQ(atEnd.lengths.size(), 1U);
  }
}

}  // namespace
}  // namespace zokap::test
