// What the decoder makes of the data of a sequential scan, sound or not, and of the markers in it.
#include <gtest/gtest.h>

#include "codec/markers/markers.h"
#include "filter/jpeg_streams.h"

namespace zokap::test {
namespace {

using Levels = std::vector<int>;

// DC: 0 for no difference, 10 and four bits for 8 to 15. AC: 0 ends the block. One step of DC is one grey level.
const Blob DC_TABLE = huffmanTable(0x00, {1, 1}, {0, 4});
// Counts go by code length and symbols follow in the same order, so the DC codes are 0 for symbol
// 0 and 10 for symbol 4, and the one AC code is 0.
const Blob AC_TABLE = huffmanTable(0x10, {1}, {0});
// The DC coefficient of an 8 x 8 block is eight times its mean, hence the step of 8. A case may
// append a table with the same number, which replaces the one given here.
const Blob TABLES = joined({flatQuantTable(8), DC_TABLE, AC_TABLE});
// Each string is one whole block: the DC code, its extra bits, and the 0 that ends the AC part.
// UP_8 reads as category 4, bits 1000, difference 8. It takes 7 bits, so a block alone fits in one
// byte.
const std::string SAME = "0 0 ", UP_8 = "10 1000 0 ", UP_12 = "10 1100 0 ";

// A column of four flat grey blocks.
Blob column(const Blob& tables, const Blob& data) {
  return joined({marker(MKR_SOI), tables, frameHeader(MKR_SOF0, 8, 32), scanHeader(), data, marker(MKR_EOI)});
}

Blob rst(int number) { return marker(MKR_RST0 + number); }

// Of the blocks from the top down, less the middle level.
Levels levelsOf(const Picture& picture) {
  // The blocks are flat, so one sample stands for each. Without a difference a block decodes to
  // 128, so these levels are the running sums of the DC differences: UP_8 twice gives 8 and 16.
  Levels levels;
  for (int y = 0; y < picture.height; y += 8) levels.push_back(picture.sample(0, y) - 128);
  return levels;
}

// Prediction starts again from zero behind a restart marker, so the levels show which interval
// each block was decoded in. RSTn closes interval n, counted from 0. If RST2 comes where RST1 is
// due, the third block stays at 0 and the data behind the marker goes to the fourth.
TEST(ScanData, MarkersAreReadWhenTheyAreDueAndOnlyThen) {
  // The interval counts MCUs, and here an MCU is one block. Four blocks need RST0 to RST2 between
  // them at an interval of 1, and just RST0 at 2.
  const Blob everyOne = joined({TABLES, restartInterval(1)});
  const Blob everyTwo = joined({TABLES, restartInterval(2)});
  const Blob twice8 = codedBits(UP_8 + UP_8), twice12 = codedBits(UP_12 + UP_12);
  const Blob up8 = codedBits(UP_8), up12 = codedBits(UP_12), comment = segment(MKR_COM, blobOf("odd"));
  // The pieces are coded apart, so each block begins on a byte of its own even where the marker
  // between two of them is left out.
  const auto intervals = [&](std::initializer_list<Blob> pieces) { return column(everyOne, joined(pieces)); };
  // One code for each length from 1 to 13. Symbol 4 comes last and gets twelve 1-bits and a 0,
  // while symbol 0 keeps the code 0, so SAME still holds.
  const Blob longCodes =
      huffmanTable(0x00, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 4});
  const std::string longUp8 = "1111111111110 1000 0 ";
  const struct {
    const char* name;
    Blob file;
    // A block whose data is lost is expected at 0. In the case of a new frame, the size of 4000 is
    // ignored but the new quantisation step of 16 counts: the same bits that gave 8 and 16 then
    // give 16 and 32.
    Levels levels;
  } cases[] = {
      {"all rows in the last byte", column(TABLES, codedBits(UP_8 + SAME + SAME + SAME)), {8, 8, 8, 8}},
      {"intervals of one byte",
       column(everyOne,
              joined({codedBits(UP_8), rst(0), codedBits(SAME), rst(1), codedBits(UP_12), rst(2), codedBits(UP_8)})),
       {8, 0, 12, 8}},
      {"fill bytes",
       column(everyTwo, joined({twice8, Blob(500, 0xFF), rst(0), twice12, Blob(3, 0xFF)})),
       {8, 16, 12, 24}},
      {"stray bytes", column(everyTwo, joined({twice8, Blob(20, 0), rst(0), twice12})), {8, 16, 12, 24}},
      {"a marker at either end", column(everyTwo, joined({rst(7), twice8, rst(0), twice12, rst(1)})), {8, 16, 12, 24}},
      {"markers without an interval", column(TABLES, joined({twice8, rst(0), twice12})), {8, 16, 12, 24}},
      {"an interval without markers", column(everyOne, codedBits(UP_8 + UP_8 + UP_8 + UP_8)), {8, 16, 24, 32}},
      {"a damaged interval", column(everyTwo, joined({codedBits(UP_8), rst(0), twice12})), {8, 0, 12, 24}},
      {"an interval set inside the scan",
       intervals({up8, rst(0), restartInterval(2), up12, rst(1), up8, rst(2), up12}),
       {8, 12, 8, 12}},
      {"a lost marker", intervals({up8, rst(0), up12, up8, rst(2), up12}), {8, 12, 8, 12}},
      {"two markers lost in a row", intervals({up8, rst(0), up12, up8, up12, rst(3), up8}), {8, 12, 8, 0}},
      {"a repeated marker", intervals({up8, rst(0), rst(0), up12, rst(1), up8, rst(2), up12}), {8, 12, 8, 12}},
      {"an empty interval", intervals({up8, rst(0), up12, rst(1), rst(2), up12}), {8, 12, 0, 12}},
      {"a lost interval with its marker", intervals({up8, rst(0), up12, rst(2), up12}), {8, 12, 0, 12}},
      {"a marker with a number that has passed",
       intervals({up8, rst(0), up12, rst(0), up8, rst(2), up12}),
       {8, 12, 0, 12}},
      {"a comment behind a marker", intervals({up8, rst(0), comment, up12, rst(1), up8, rst(2), up12}), {8, 12, 8, 12}},
      {"tables behind a marker",
       intervals({up8, rst(0), flatQuantTable(8), up12, rst(1), up8, rst(2), up12}),
       {8, 12, 8, 12}},
      {"a marker without a body behind a marker",
       intervals({up8, rst(0), marker(MKR_TEM), up12, rst(1), up8, rst(2), up12}),
       {8, 12, 8, 12}},
      {"a comment in place of a marker", intervals({up8, rst(0), up12, comment, up8, rst(2), up12}), {8, 12, 8, 12}},
      {"a new frame of another size",
       column(TABLES, joined({twice8, marker(MKR_SOI), frameHeader(MKR_SOF0, 4000, 4000), flatQuantTable(16),
                              scanHeader(), twice8})),
       {8, 16, 16, 32}},
      {"codes that begin with twelve 1-bits",
       column(joined({TABLES, longCodes}), codedBits(longUp8 + longUp8 + SAME + longUp8)),
       {8, 16, 16, 24}},
      // As T.81's DECODE reads them: symbol 0, one bit longer than the longest code.
      {"bits that begin no DC code",
       column(TABLES, codedBits(UP_8 + "11111111 11111111 1  0 " + UP_8 + UP_8)),
       {8, 8, 16, 24}},
      {"bits that begin no AC code",
       column(TABLES, codedBits(UP_8 + "0  11111111 11111111 1 " + UP_8 + UP_8)),
       {8, 8, 16, 24}},
      {"full codes, which make 1-bits data",
       column(joined({TABLES, huffmanTable(0x00, {2}, {4, 0}), huffmanTable(0x10, {2}, {1, 0})}),
              codedBits("0 1000 1  11 11 11")),
       {8, 8, 8, 8}},
  };
  for (const auto& [name, file, levels] : cases) {
    // A buffer of one byte puts the two bytes of a marker, and the parts of a long code, in
    // different reads. The outcome must not depend on that.
    for (const uint32_t readBufferSize : {1, 1024}) {
      const Loaded loaded =
          loadFile(file, {}, {.adjust = [&](LoadRequest& request) { request.readBufferSize = readBufferSize; }});
      // Damage in the scan data is no failure: these loads must complete too, with the lost blocks
      // left grey.
      EXPECT_EQ(loaded.status, STATUS_COMPLETE) << name;
      EXPECT_EQ(levelsOf(loaded.picture), levels) << name;
    }
  }
}

TEST(ScanData, UnusableTablesAndDataAreRefused) {
  // Sound data for all four blocks, so that in the table cases only the tables can be the cause of
  // the refusal.
  const Blob data = codedBits(UP_8 + UP_8 + UP_8 + UP_8);
  // Puts segments behind the first block, when decoding has begun. A new frame header there may
  // differ in size, as the test above shows, but not in its components or precision.
  const auto interrupted = [](const Blob& segments) {
    return column(TABLES, joined({codedBits(UP_8), segments, codedBits(UP_8 + UP_8 + UP_8)}));
  };
  const struct {
    const char* name;
    Blob file;
    // The exact error matters, as it names the table at fault. A quantisation table numbered 1
    // does not serve for the missing table 0, and three codes of one bit cannot exist, as one bit
    // has two values.
    int32_t status;
  } cases[] = {
      {"no quantisation table", column(joined({flatQuantTable(8, 1), DC_TABLE, AC_TABLE}), data), ERR_BAD_QUANT_TABLE},
      {"no DC table", column(joined({flatQuantTable(8), AC_TABLE}), data), ERR_BAD_DC_TABLE},
      {"no AC table", column(joined({flatQuantTable(8), DC_TABLE}), data), ERR_BAD_AC_TABLE},
      {"category 17", column(joined({TABLES, huffmanTable(0x00, {1, 1}, {0, 17})}), data), ERR_BAD_DC_TABLE},
      {"too many codes", column(joined({TABLES, huffmanTable(0x10, {3}, {0, 1, 2})}), data), ERR_BAD_AC_TABLE},
      {"other components", interrupted(frameHeader(MKR_SOF0, 8, 32, {0x11, 0x11, 0x11})), ERR_INVALID_FILE},
      {"another precision", interrupted(frameHeader(MKR_SOF1, 8, 32, {0x11}, 12)), ERR_INVALID_FILE},
  };
  for (const auto& [name, file, status] : cases) EXPECT_EQ(loadFile(file).status, status) << name;
}

TEST(ScanData, NothingIsReadBehindTheEndOfTheImage) {
  // Data for two of the four blocks, then EOI: rows 16 to 31 have none.
  const Blob cutShort = column(TABLES, codedBits(UP_8 + UP_8));
  const Loaded loaded = loadFile(joined({cutShort, column(TABLES, codedBits(UP_12 + UP_12))}));
  EXPECT_EQ(loaded.status, STATUS_COMPLETE);
  // The first row and the row count add up to 24, so the deliveries stop short of the 32 rows. One
  // pass is both the first and the last, as the scan is sequential.
  EXPECT_EQ(loaded.deliveries.back(), (Delivery{ROWCB_FIRST_PASS | ROWCB_LAST_PASS | ROWCB_LAST_ROWS, 16, 8}));
  // Had the second image been read on into the empty rows, its steps of 12 would make the pictures
  // differ.
  EXPECT_EQ(loaded.picture, loadFile(cutShort).picture);
}

}  // namespace
}  // namespace zokap::test
