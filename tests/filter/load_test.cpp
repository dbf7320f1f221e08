// fltLoad as the host sees it: the calls of its row callback, and what becomes of bad bitmaps and missing data.
#include <gtest/gtest.h>

#include "filter/segments.h"
#include "filter/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

constexpr uint32_t ONLY_PASS = ROWCB_FIRST_PASS | ROWCB_LAST_PASS;

Blob fortyRows() { return savePicture(noisePicture(30, 40, 24), FMT_JPEG_420, 10); }

// One small file of every kind that has its own way through the codec.
std::vector<Blob> everyKind() {
  const Picture picture = smoothPicture(18, 18, 24);
  // At 18 by 18 the picture spills two pixels into a second 16-pixel unit in both directions, so
  // partly filled units occur in the 4:2:0 files.
  return {savePicture(picture, FMT_JPEG_420, 60), savePicture(picture, FMT_JPEG_422, 60, 5),
          savePicture(smoothPicture(6, 5, 16), FMT_JPEG_444, QF_LOSSLESS), savePicture(picture, FMT_KELM, QF_PRESET_7),
          savePicture(picture, FMT_KELM, QF_PRESET_7, 4)};
}

TEST(Load, StripsAreOneRowOfUnitsHighAndFlagTheirPlace) {
  const Loaded loaded = loadFile(fortyRows());
  EXPECT_EQ(loaded.status, STATUS_COMPLETE);
  // Units are 16 rows high in 4:2:0, so 40 rows arrive as 16, 16 and 8.
  const std::vector<Delivery> expected{
      {ONLY_PASS | ROWCB_FIRST_ROWS, 0, 16}, {ONLY_PASS, 16, 16}, {ONLY_PASS | ROWCB_LAST_ROWS, 32, 8}};
  EXPECT_EQ(loaded.deliveries, expected);

  // The request's height now contradicts the file's 40 rows. The load still succeeds, but with
  // STATUS_OK instead of STATUS_COMPLETE, and its final strip is not flagged as the last.
  const Loaded otherHeight = loadFile(fortyRows(), {}, {.adjust = [](LoadRequest& r) { r.info->height = 30; }});
  EXPECT_EQ(otherHeight.status, STATUS_OK);
  EXPECT_EQ(otherHeight.deliveries.back().flags, ONLY_PASS);
}

TEST(Load, TheBitmapMustHoldTheRows) {
  const auto with = [](int32_t bits, uint32_t bytesPerLine) {
    return loadFile(fortyRows(), {}, {.adjust = [&](LoadRequest& r) {
                      r.bitmap->bitsPerPixel = bits;
                      r.bitmap->bytesPerLine = bytesPerLine;
                    }});
  };
  // A row of 30 pixels has 90 bytes, 92 when rounded up to a multiple of 4. A line of 88 bytes is
  // too short, while 200 is more than needed and is accepted.
  EXPECT_EQ(with(8, 92).status, ERR_BAD_BITS_PER_PIXEL);
  EXPECT_EQ(with(24, 88).status, ERR_BAD_DIMENSIONS);
  EXPECT_EQ(with(24, 200).picture, loadPicture(fortyRows())) << "rows follow at the bitmap's own stride";
  EXPECT_EQ(loadFile(fortyRows(), {}, {.adjust = [](LoadRequest& r) { r.info = nullptr; }}).status, ERR_BAD_ARGUMENT);
  EXPECT_EQ(loadFile(fortyRows(), {}, {.adjust = [](LoadRequest& r) { r.fileName = "absent"; }}).status, ERR_FILE_OPEN);
}

// The record learns the resolution and, at 8 bits, gets a palette only once nothing can refuse before the first rows.
TEST(Load, ALoadRefusedBeforeItsRowsLeavesTheBitmapAsItWas) {
  for (const int bits : {8, 24}) {
    const Blob file = savePicture(noisePicture(30, 20, bits), FMT_JPEG_444, 10);
    failEveryAllocation([&](ResourceWatch& watch, long n) {
      BitmapRecord before{};
      const Loaded loaded = watch.failing(n, [&] {
        return loadFile(file, {}, {.adjust = [&](LoadRequest& r) {
                          // The values 333 make an early write of the resolution visible, and the
                          // copy is taken last so that it holds exactly what the loader is given.
                          r.bitmap->xResolution = r.bitmap->yResolution = 333;
                          before = *r.bitmap;
                        }});
      });
      // The rule ends with the first load that succeeds or hands over a row, since the record may
      // have been filled in by then. Up to that point each refused allocation must surface as
      // ERR_NO_MEMORY.
      if (loaded.status >= 0 || !loaded.deliveries.empty()) return;
      EXPECT_EQ(loaded.status, ERR_NO_MEMORY);
      EXPECT_EQ(std::memcmp(&loaded.bitmap, &before, sizeof before), 0) << bits << " bits";
    });
  }
}

TEST(Load, TheReadBufferSizeChangesNoPixel) {
  for (const Blob& file : everyKind()) {
    const Picture expected = loadPicture(file);
    // Sizes of 1 and 2 ask for reads shorter than a marker with its length, and UINT32_MAX for far
    // more than the file holds. None may fail or alter the picture.
    for (const uint32_t size : {1U, 2U, 25U, 32768U, UINT32_MAX}) {
      EXPECT_EQ(loadFile(file, {}, {.adjust = [&](LoadRequest& r) { r.readBufferSize = size; }}).picture, expected)
          << size;
    }
  }
}

TEST(Load, TheStripInWhichTheDataEndsIsTheLast) {
  const Blob file = fortyRows();
  // Cutting half the length of the coded data from the end leaves the data to run out in the
  // second strip. The third is then not delivered at all, and the second carries the flag for the
  // last rows while the status remains STATUS_COMPLETE.
  const Loaded loaded = loadFile(slice(file, 0, file.size() - JpegParts(file).data.size() / 2));
  EXPECT_EQ(loaded.status, STATUS_COMPLETE);
  EXPECT_EQ(loaded.deliveries.back(), (Delivery{ONLY_PASS | ROWCB_LAST_ROWS, 16, 16}));
}

}  // namespace
}  // namespace zokap::test
