/*
 * Tests rows kept as run lengths: the run format itself, its passage in and out of each storage,
 * the sub-heap that holds the runs, and operations that reshape rows without unpacking them. Runs
 * alternate between zeros and ones and begin with zeros, so a row that starts with a one has an
 * empty first run. Small helpers turn lists of runs into the byte sequence and back, and most
 * changes to a packed bitmap are followed by a check of its whole heap.
 */
#include <algorithm>
#include <numeric>

#include "bitmap/copy.h"
#include "bitmap/heap_check.h"
#include "bitmap/packed/access.h"
#include "bitmap/packed/reshape.h"
#include "bitmap/run_rows.h"
#include "bitmap/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

using Runs = std::vector<uint16_t>;

// Each row is a 16-bit count, two zero bytes and the runs as little-endian 16-bit numbers. {2, 4,
// 2} becomes 03 00 00 00 02 00 04 00 02 00.
Blob sequenceOf(const std::vector<Runs>& rows) {
  Blob bytes;
  for (const Runs& runs : rows) {
    bytes.insert(bytes.end(), {static_cast<uint8_t>(runs.size()), static_cast<uint8_t>(runs.size() >> 8), 0, 0});
    for (const uint16_t run : runs)
      bytes.insert(bytes.end(), {static_cast<uint8_t>(run), static_cast<uint8_t>(run >> 8)});
  }
  return bytes;
}

Runs runsOf(RunList list) {
  Runs runs;
  for (uint32_t i = 0; i < list.count; ++i) runs.push_back(list[i]);
  return runs;
}

Runs storedRuns(BitmapRecord* bitmap, uint32_t row = 0) {
  return runsOf(packStoredRuns(bitmap, packRowEntry(bitmap, row)));
}

// The width is the sum of the runs, so the row is exactly full.
TestBitmap packedRow(const Runs& runs) {
  TestBitmap bitmap(std::accumulate(runs.begin(), runs.end(), 0), 1, 1, Storage::Packed);
  EXPECT_EQ(bmpPutPackedRows(bitmap, nullptr, sequenceOf({runs}).data(), 0, 1), STATUS_OK);
  return bitmap;
}

TEST(Runs, PackAndUnpack) {
  struct Case {
    Blob bits;
    uint32_t firstBit, count;
    Runs runs;
  };
  // 0x3C is 00111100: two zeros, four ones, two zeros. Long stretches are cut at 65528, the
  // largest multiple of 8 that fits in 16 bits, with an empty run of the other colour between the
  // pieces: 65528 + 4472 = 70,000.
  for (const Case& c : {Case{{0x3C}, 0, 8, {2, 4, 2}}, Case{{0x80}, 0, 8, {0, 1, 7}}, Case{{0x00}, 0, 8, {8}},
                        Case{{0xEF, 0xFF}, 3, 7, {1, 6}}, Case{Blob(8750), 0, 70'000, {65528, 0, 4472}},
                        Case{Blob(8750, 0xFF), 0, 70'000, {0, 65528, 0, 4472}}}) {
    Blob packed(sequenceOf({c.runs}).size());
    EXPECT_EQ(packRow(packed.data(), c.bits.data(), c.firstBit, c.count), packed.data() + packed.size());
    EXPECT_EQ(packed, sequenceOf({c.runs}));
    Blob unpacked((c.count + 7) / 8, 0x5A);
    packUnpackRow(packed.data(), unpacked.data(), 0, c.count);
    // For {1, 6}, seven pixels 0111111 are written over 0x5A, whose last bit, 0, survives:
    // 01111110 is 0x7E.
    EXPECT_EQ(unpacked, c.firstBit == 0 ? c.bits : Blob{0x7E});
  }

  uint8_t byte = 0;
  // Column 13 lies in the byte that starts at column 8. The ones at columns 9 and 10 are therefore
  // bits 1 and 2 of the output, 01100000.
  packUnpackAt(packRunsOf(sequenceOf({{9, 2, 5}}).data()), &byte, 13, 8);
  EXPECT_EQ(byte, 0x60) << "from the start of the column's byte";
}

TEST(Runs, WholeRowsPassThroughEveryStorageAndStopAtTheHeight) {
  const std::vector<Runs> rows{{3, 30, 2}, {0, 35}};
  for (const Storage storage : losslessStorages(1)) {
    SCOPED_TRACE(storage);
    TestBitmap bitmap(35, 3, 1, storage);
    const BitmapLock lock(bitmap);
    Blob dirtyWorkRow(8, 0xFF);
    // Five rows are announced from row 1 of 3, but the sequence holds just two, so reading must
    // stop at the bitmap's height. The ones left in the work row must not reach the padding.
    ASSERT_EQ(bmpPutPackedRows(bitmap, dirtyWorkRow.data(), sequenceOf(rows).data(), 1, 5), STATUS_OK);
    EXPECT_EQ(bitmap.row(2), (Blob{0xFF, 0xFF, 0xFF, 0xFF, 0xE0, 0, 0, 0}));

    const Blob expected = sequenceOf({{35}, rows[0], rows[1]});
    Blob sequence(expected.size());
    ASSERT_EQ(bmpGetPackedRows(bitmap, nullptr, sequence.data(), 0, 9), STATUS_OK);
    EXPECT_EQ(sequence, expected);
    // Column 35 is the first one past the row.
    EXPECT_EQ(bmpGetRowRuns(bitmap, nullptr, sequence.data(), 0, 35, 1), ERR_BAD_ARGUMENT);

    Blob bits(3 * 8);
    packUnpackRows(expected.data(), bits.data(), 35, 3);
    packRows(sequence.data(), bits.data(), 35, 3);
    EXPECT_EQ(sequence, expected);
  }
}

TEST(Packed, ABlankRowWiderThanARunComesInPieces) {
  // Two full runs of 65535 and a rest of 8930 make 140,000. The empty runs between them keep the
  // colours alternating.
  const Blob expected = sequenceOf({{65535, 0, 65535, 0, 8930}});
  Blob packed(expected.size());
  ASSERT_EQ(bmpGetPackedRows(TestBitmap(140'000, 1, 1, Storage::Packed), nullptr, packed.data(), 0, 1), STATUS_OK);
  EXPECT_EQ(packed, expected);
}

TEST(Packed, ABlockHoldsItsRunsWhateverThePixelCount) {
  TestBitmap bitmap(24, 1, 1, Storage::Packed);
  const uint8_t ones = 0xFF;
  ASSERT_EQ(packWriteBits(bitmap, packRowEntry(bitmap, 0), &ones, 8, 1), STATUS_OK);
  // One pixel set at column 8 of a blank row of 24 leaves 15 zeros behind it.
  EXPECT_EQ(storedRuns(bitmap), (Runs{8, 1, 15}));
  checkPacked(bitmap);

  EXPECT_EQ(bitmap->dataSize, packTable(bitmap)->subHeap->totalSize);
  ASSERT_EQ(bmpUpdateDataSize(bitmap), STATUS_OK);
  EXPECT_EQ(bitmap->dataSize, 3U);
}

TEST(Packed, ARowMayHaveFarMoreRunsThanPixels) {
  // Of 400 runs just two have a length: number 101 is odd and gives 3 ones, number 200 is even and
  // gives 5 zeros, so the row is 8 pixels wide. Space must therefore be measured by runs, not by
  // pixels.
  Runs runs(400);
  runs[101] = 3;
  runs[200] = 5;
  TestBitmap bitmap = packedRow(runs);
  TestBitmap copy;
  ASSERT_EQ(bmpCopy(copy, bitmap), STATUS_OK);
  EXPECT_EQ(storedRuns(copy), runs);

  // Setting pixel 6 turns 11100000 into 11100010. The rewritten row has lost its empty inner runs.
  ASSERT_EQ(bmpPutRowRuns(bitmap, nullptr, sequenceOf({{0, 1}}).data(), 0, 6, 1), 1);
  EXPECT_EQ(storedRuns(bitmap), (Runs{0, 3, 3, 1, 1}));
}

TEST(Packed, ARowThatCannotGrowKeepsItsRuns) {
  ResourceWatch watch;
  TestBitmap bitmap = packedRow({5, 1019});
  // Takes the spare room out of the heap, so that the 1024 runs of the alternating pattern need an
  // allocation, and that one fails.
  packTrimHeap(bitmap);
  const Blob busy(128, 0x55);
  EXPECT_EQ(watch.failing(1, [&] { return bmpWriteRow(bitmap, busy.data(), 0); }), ERR_NO_MEMORY);
  EXPECT_EQ(storedRuns(bitmap), (Runs{5, 1019}));
  checkPacked(bitmap);
}

TEST(Packed, ATableThatCannotShrinkLeavesTheRowsCutAndSaysSo) {
  ResourceWatch watch;
  const Pixels pixels = randomPixels(19, 9, 1);
  TestBitmap bitmap(pixels, 1, Storage::Packed);
  // The rows are cut before the smaller table is requested, so despite the error the height is 4
  // and the remaining rows are intact.
  EXPECT_EQ(watch.failing(1, [&] { return bmpSetHeight(bitmap, 4); }), ERR_NO_MEMORY);
  EXPECT_EQ(bitmap->height, 4);
  EXPECT_EQ(bitmap.pixels(), Pixels(pixels.begin(), pixels.begin() + 4));
  checkPacked(bitmap);
}

TEST(Reshape, MirroredRunsBeginWithZerosAgain) {
  // An even number of runs ends with ones, so its mirror needs an empty first run: {2, 6} becomes
  // {0, 6, 2}. An empty first run is dropped: {0, 3, 5} becomes {5, 3}. Empty runs inside a long
  // stretch stay.
  const std::pair<Runs, Runs> cases[] = {{{0, 3, 5}, {5, 3}},
                                         {{2, 6}, {0, 6, 2}},
                                         {{1, 2, 5}, {5, 2, 1}},
                                         {{0, 1, 2, 5}, {0, 5, 2, 1}},
                                         {{65535, 0, 9, 1}, {0, 1, 9, 0, 65535}}};
  for (const auto& [runs, mirrored] : cases) {
    TestBitmap bitmap = packedRow(runs);
    ASSERT_EQ(packReverseRow(bitmap, 0), STATUS_OK);
    EXPECT_EQ(storedRuns(bitmap), mirrored);
    checkPacked(bitmap);

    Blob out(sequenceOf({mirrored, mirrored}).size());
    ASSERT_EQ(packReverseRuns(sequenceOf({runs, runs}).data(), out.data(), 2), STATUS_OK);
    EXPECT_EQ(out, sequenceOf({mirrored, mirrored}));
  }

  // Here the order of the rows is turned round while each row keeps its runs. The rows differ in
  // length, so they cannot simply trade places.
  const Blob rows = sequenceOf({{8}, {1, 7}, {1, 2, 5}});
  Blob out(rows.size());
  ASSERT_EQ(packReverseOrder(rows.data(), out.data(), 3), STATUS_OK);
  EXPECT_EQ(out, sequenceOf({{1, 2, 5}, {1, 7}, {8}}));
}

TEST(Reshape, RangesInAnyOrderChangeOnlyTheirPixels) {
  const Blob bits = randomBytes(8, 5);
  // Pairs of start and end, the end excluded. They include neighbours that touch at 13, an empty
  // range at 20, a descending and overlapping pair, and no range at all.
  for (const std::vector<uint32_t>& ranges :
       {std::vector<uint32_t>{3, 13, 13, 14, 20, 20, 40, 59}, {30, 50, 0, 35}, {}}) {
    Pixels expected = randomPixels(64, 1, 1);
    TestBitmap bitmap(expected, 1, Storage::Packed);
    for (size_t i = 0; i < ranges.size(); i += 2) {
      // Source pixel x goes to column 5 + x, so the end at 59 reaches the last of the 64 columns.
      for (uint32_t x = ranges[i]; x < ranges[i + 1]; ++x) expected[0][5 + x] = pixelOf(bits.data(), 1, x);
    }
    ASSERT_EQ(packSetColumnBits(bitmap, bits.data(), 0, 5, ranges.data(), ranges.size()), STATUS_OK);
    EXPECT_EQ(bitmap.pixels(), expected);
    checkPacked(bitmap);
  }
}

TEST(Reshape, MarginsMergeWithTheRow) {
  TestBitmap source = packedRow({0, 3, 5});
  // Two pixels are added on the left, and 14 - 2 - 8 = 4 remain on the right. Ones join the first
  // 3 pixels to make 5; zeros join the last 5 to make 9.
  for (const auto& [ones, expected] : {std::pair{true, Runs{0, 5, 5, 4}}, std::pair{false, Runs{2, 3, 9}}}) {
    TestBitmap target(14, 1, 1, Storage::Packed);
    ASSERT_EQ(packPadRow(target, source, 0, 2, ones), STATUS_OK);
    EXPECT_EQ(storedRuns(target), expected);
  }
}

TEST(Reshape, ColumnsBuildRowsLongerThanARun) {
  constexpr int WIDTH = 70'000;
  Pixels expected = randomPixels(WIDTH, 3, 1);
  std::ranges::fill(expected[0], 0);
  std::fill(expected[1].begin() + 100, expected[1].end(), 1);
  // Column 7 is blank in all rows because it is passed below as an empty run list, which has to
  // count as a column of zeros.
  for (auto& row : expected) row[7] = 0;

  TestBitmap target(WIDTH, 3, 1, Storage::Packed);
  PackedColumnState states[3];
  for (uint32_t y = 0; y < 3; ++y) states[y].entry = packRowEntry(target, y);
  for (int x = 0; x < WIDTH; ++x) {
    uint8_t column = 0;
    for (uint32_t y = 0; y < 3; ++y) setPixelOf(&column, 1, y, expected[y][x]);
    // Three pixels give at most four runs, as in 101 with its empty first run: 4 + 4 * 2 = 12
    // bytes.
    uint8_t packed[12];
    packRow(packed, &column, 0, 3);
    ASSERT_EQ(packColumnsToRows(target, states, x == 7 ? RunList{} : packRunsOf(packed)), STATUS_OK);
  }
  // The states carry each row's unfinished runs from column to column; the rows are complete after
  // this flush.
  ASSERT_EQ(packFlushColumns(target, states), STATUS_OK);
  // Pieces built from columns end at 32767: twice that and 4466 make 70,000.
  EXPECT_EQ(storedRuns(target), (Runs{32767, 0, 32767, 0, 4466}));
  // Compared as a plain condition, so that a failure does not print 210,000 pixels.
  EXPECT_TRUE(target.pixels() == expected);
  checkPacked(target);
}

}  // namespace
}  // namespace zokap::test
