// What a TIFF page costs, whatever its tiles declare: a small constant times its bytes and its picture, counted in the
// units that are decoded, filled and put out from kept rows, and in the reads of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "filter/codec_runs.h"
#include "filter/jpeg_streams.h"
#include "filter/tile_pages.h"

namespace zokap::test {
namespace {

constexpr int WIDEST = 65520;  // The widest tile that TIFF allows below the largest side.
constexpr uint64_t PER_UNIT_AND_BYTE = 16;
constexpr uint64_t PARSES_OF_A_BYTE = 2;
constexpr int MAX_SIDE = 65535;

struct Hostile {
  const char* name;
  Blob file;
  int tiles = 0;
};

Blob prefix(const Blob& stream, size_t size) { return Blob(stream.begin(), stream.begin() + size); }
Blob withoutEoi(const Blob& stream) { return prefix(stream, stream.size() - 2); }

// Where the data of the last scan begins, behind its header.
size_t scanDataStart(const Blob& stream) {
  const size_t sos = markerPlaces(stream, 0xDA).back();
  return sos + 2 + (size_t{stream[sos + 2]} << 8 | stream[sos + 3]);
}

// Every tile at the start of the data, with the count that `count` gives it.
Blob allAtOnce(const TileLayout& layout, const Blob& data, const std::function<uint32_t(int)>& count) {
  std::vector<TileSpan> tiles;
  for (int i = 0; i < tileCount(layout); ++i) tiles.push_back({0, count(i)});
  return tilePageOver(layout, data, tiles);
}

// A page of one tile.
Blob oneTile(const TileLayout& layout, const Blob& data) {
  return tilePageOver(layout, data, {{0, static_cast<uint32_t>(data.size())}});
}

// The tiles at some streams in turn, in the order of `order` if one is given. With `copies` each tile points at a copy
// of its stream, so that no two share an offset.
Blob inTurn(const TileLayout& layout, const std::vector<Blob>& streams, const std::vector<size_t>& order = {},
            bool copies = false) {
  Blob data;
  std::vector<TileSpan> spans;
  const auto place = [&](const Blob& stream) {
    spans.push_back({static_cast<uint32_t>(data.size()), static_cast<uint32_t>(stream.size())});
    data.insert(data.end(), stream.begin(), stream.end());
  };
  const auto streamOf = [&](size_t tile) { return order.empty() ? tile % streams.size() : order[tile % order.size()]; };
  const size_t tiles = tileCount(layout);
  for (size_t i = 0; i < (copies ? tiles : streams.size()); ++i) place(streams[copies ? streamOf(i) : i]);
  std::vector<TileSpan> placed;
  for (size_t i = 0; i < tiles; ++i) placed.push_back(spans[copies ? i : streamOf(i)]);
  return tilePageOver(layout, data, placed);
}

// A grey stream of MCUs of one block that each take two bits, DC difference 0 and end of block.
Blob flatGreyStream(int width, int height, int interval, const Blob& data) {
  return joined({marker(0xD8), flatQuantTable(1), huffmanTable(0x00, {1}, {0}), huffmanTable(0x10, {1}, {0}),
                 frameHeader(0xC0, width, height), interval > 0 ? restartInterval(interval) : Blob{}, scanHeader(),
                 data, marker(0xD9)});
}

// `count` intervals of one byte each, whose markers run `ahead` numbers ahead of the one that is due.
Blob intervals(int count, int ahead) {
  Blob data;
  for (int i = 0; i < count; ++i) {
    data.push_back(0x00);
    if (i + 1 < count) data = joined({data, marker(static_cast<uint8_t>(0xD0 + (i + 1) * (ahead + 1) % 8))});
  }
  return data;
}

// A progressive grey stream whose first scan, of DC differences that each take one bit, ends in `bits` (cut short when
// no scans follow). Each of `scans` after it has empty bands for `blocks` blocks: the first coding the AC coefficients'
// upper bits, the others refining them.
Blob progressiveGrey(int width, int height, const std::string& bits, int scans = 0, int blocks = 0) {
  std::string runs;
  for (int left = blocks; left > 0; left -= 32767) {
    const int run = std::min(left, 32767);
    runs += "0";  // EOB14, then the run's low 14 bits.
    for (int bit = 13; bit >= 0; --bit) runs += (run >> bit & 1) != 0 ? "1" : "0";
  }
  Blob stream = joined({marker(0xD8), flatQuantTable(1), huffmanTable(0x00, {1}, {0}), huffmanTable(0x10, {1}, {0xE0}),
                        frameHeader(0xC2, width, height), scanHeader({1}, 0, 0, 0x00), codedBits(bits)});
  for (int scan = 0; scan < scans; ++scan) {
    stream = joined({stream, scanHeader({1}, 1, 63, scan == 0 ? 0x02 : 0x21), codedBits(runs)});
  }
  return scans > 0 ? joined({stream, marker(0xD9)}) : stream;
}

// What the streams between the tiles of a long-headed stream leave behind. The long-headed stream sets the restart
// interval for itself, and takes its quantisation table, and its frame header too, from the others only when it is told
// to.
enum class LeftBehind { UnusedQuantTable, UnusedHuffmanTable, RestartInterval, TheTableItTakes, TheFrameAndTable };

// The order B A C A B A ... of tiles of grey rows, where A is a stream whose headers hold `commentBytes` of empty
// comments, and B and C leave different settings behind. Each A tile starts in a setting that the one before it did not
// start in, and is decoded differently only where A takes its table from B or C. With `dataCommentBytes`, the tiles are
// of two units, and as many bytes of comments stand between the two in A's data.
Blob betweenOthers(int strips, size_t commentBytes, LeftBehind left, size_t dataCommentBytes = 0, bool copies = false) {
  const bool takes = left == LeftBehind::TheTableItTakes || left == LeftBehind::TheFrameAndTable;
  const int units = dataCommentBytes > 0 ? 2 : 1;
  const auto comments = [empty = segment(0xFE, {})](size_t bytes) {
    Blob all;
    while (all.size() < bytes) all.insert(all.end(), empty.begin(), empty.end());
    return all;
  };
  const auto stream = [&](const Blob& setting, bool ownQuantTable, bool ownInterval, const Blob& inData = {},
                          bool ownFrame = true) {
    // Each unit is a block of a DC difference of 1, then the end of the block.
    const Blob unit = codedBits("010");
    return joined({marker(0xD8), setting, ownQuantTable ? flatQuantTable(1) : Blob{}, huffmanTable(0x00, {1}, {1}),
                   huffmanTable(0x10, {1}, {0}), ownFrame ? frameHeader(0xC0, 8, 8 * units) : Blob{},
                   ownInterval ? restartInterval(0) : Blob{}, scanHeader(), unit, inData, units > 1 ? unit : Blob{},
                   marker(0xD9)});
  };
  const auto other = [&](uint8_t k) {
    switch (left) {
      case LeftBehind::UnusedQuantTable:
        return stream(flatQuantTable(k, 1), true, false);
      case LeftBehind::UnusedHuffmanTable:
        return stream(huffmanTable(0x11, {1}, {k}), true, false);
      case LeftBehind::RestartInterval:
        return stream(restartInterval(k), true, false);
      case LeftBehind::TheTableItTakes:
      case LeftBehind::TheFrameAndTable:
        break;
    }
    return stream(flatQuantTable(k), false, false);
  };
  const Blob longHeaded =
      stream(comments(commentBytes), !takes, true, comments(dataCommentBytes), left != LeftBehind::TheFrameAndTable);
  return inTurn({5, 8 * units * strips, 8, 8 * units}, {other(40), longHeaded, other(120)}, {0, 1, 2, 1}, copies);
}

// The rows of `tiles` tiles one above the other, or as many as the largest side allows.
int rowsOf(int tiles, int tileLength) { return std::min(tiles * tileLength, MAX_SIDE); }

// A progressive grey stream whose first AC scan gives every block coefficient 1, followed by the first and the 13
// refining scans of each other coefficient, which code nothing but a run of empty bands over all blocks: the blocks
// that coefficient 1 left nonzero take no part in them.
Blob oneCoefficientThenRefinements(int width, int height) {
  constexpr int LOWEST_BIT = 13;
  const int blocks = divideUp(width, 8) * divideUp(height, 8);
  std::string ones(2 * size_t(blocks), '1');  // Run 0, size 1, then a positive sign, in each block.
  const Blob empty = emptyBands(blocks);
  Blob stream =
      joined({marker(0xD8), flatQuantTable(1), huffmanTable(0x00, {1}, {0}), huffmanTable(0x10, {2}, {0xE0, 0x01}),
              frameHeader(0xC2, width, height), scanHeader({1}, 0, 0, 0x00), codedBits("0000 0000"),
              scanHeader({1}, 1, 1, LOWEST_BIT), codedBits(ones)});
  for (uint8_t k = 2; k < 64; ++k) {
    for (int al = LOWEST_BIT; al >= 0; --al) {
      const auto approximation = static_cast<uint8_t>((al == LOWEST_BIT ? 0 : al + 1) << 4 | al);
      stream = joined({stream, scanHeader({1}, k, k, approximation), empty});
    }
  }
  return joined({stream, marker(0xD9)});
}

// How large the pages are made: about `tiles` tiles, the lossless ones of `rows` rows; those cut in their first row are
// of a flat or a noisy picture, cut at `cut` bytes.
struct Scale {
  int tiles;
  int rows = 2;
  bool noisy = false;
  size_t cut = 400;
};

std::vector<Hostile> hostilePages(const Scale& scale) {
  const int tiles = scale.tiles;
  const int rows = scale.rows;
  const auto cutStream = [&](int bits) {
    const Picture picture = scale.noisy ? noisePicture(WIDEST, rows, bits) : Picture(WIDEST, rows, bits);
    return prefix(savePicture(picture, FMT_JPEG_444, QF_LOSSLESS), scale.cut);
  };
  const TileLayout colour{5, rowsOf(tiles, rows), WIDEST, rows, 8, 3};
  const TileLayout grey{5, rowsOf(tiles, rows), WIDEST, rows};
  const Blob greyStream = savePicture(Picture(WIDEST, rows, 8), FMT_JPEG_444, QF_LOSSLESS);
  const Blob otherGrey = losslessStream(Picture(WIDEST, rows, 8), {.predictor = 7});
  // Streams that each leave the setting that the next one starts in, narrower so that their tiles can be many.
  const TileLayout manyGrey{5, rowsOf(8 * tiles, 2), 4096, 2};
  std::vector<Blob> nine;
  for (int k = 0; k < 9; ++k) {
    nine.push_back(losslessStream(Picture(4096, 2, 8), {.predictor = k % 7 + 1, .pointTransform = k / 7}));
  }

  // Strips of eight rows, twice as many as the other pages have tiles.
  const int strips = std::min(2 * tiles, MAX_SIDE / 8);

  const auto size = [](const Blob& stream) { return [n = uint32_t(stream.size())](int) { return n; }; };

  const Blob colourCut = cutStream(24);
  const Blob greyCut = cutStream(8);
  const Blob open = withoutEoi(greyStream);
  const Blob behind = joined({open, Blob(256, 0)});

  const TileLayout units{16, rowsOf(tiles, 32), WIDEST, 32, 8, 3};
  const Blob dct = savePicture(Picture(WIDEST, 32, 24), FMT_JPEG_420, 20);
  const Blob onlyEoi = joined({prefix(dct, scanDataStart(dct)), marker(0xD9)});

  const TileLayout narrowGrey{8, rowsOf(tiles, 16), WIDEST, 16};
  const Blob runAhead = flatGreyStream(WIDEST, 16, 64, intervals(200, 3));
  const Blob oneByte = flatGreyStream(WIDEST, 16, 1, intervals(2 * WIDEST / 8, 0));

  // Fill bytes that a marker may begin with, fewer than the search for the first tile's stream passes, and a stream
  // behind them.
  const TileLayout small{32 * 16, rowsOf(std::min(16 * tiles, 2048) / 32, 16), 16, 16, 8, 3};
  const Blob filled = joined({Blob(3500, 0xFF), savePicture(noisePicture(16, 16, 24), FMT_JPEG_420, 20)});
  std::vector<TileSpan> apart;
  for (int i = 0; i < tileCount(small); ++i) apart.push_back({uint32_t(i), uint32_t(filled.size() - i)});

  // Tiles one byte apart inside a stream of two rows, each reading to its end.
  const TileLayout twoRows{5, rowsOf(tiles, 2), WIDEST, 2};
  const Blob twoRowStream = savePicture(Picture(WIDEST, 2, 8), FMT_JPEG_444, QF_LOSSLESS);
  std::vector<TileSpan> inStream;
  for (int i = 0; i < tileCount(twoRows); ++i) inStream.push_back({uint32_t(i), uint32_t(twoRowStream.size() - i)});

  // Progressive data is one tile to a page, but that tile may reach far beyond the picture. Pages of more are refused.
  const TileLayout tall{5, 16, 16, WIDEST};
  const Blob tallCut = progressiveGrey(16, WIDEST, "0000 0000");
  const TileLayout progressiveTiles{5, rowsOf(tiles, 16), WIDEST, 16};
  const Blob progressiveStream = progressiveGrey(WIDEST, 16, std::string(2 * WIDEST / 8, '0'), 2, 2 * WIDEST / 8);
  // A frame far wider than its picture, whose scans of single coefficients each run over the whole width; and a tall,
  // narrow picture of many such scans.
  const TileLayout wideFrame{5, 256, WIDEST, 256};
  const Blob wideScans = singleCoefficientScans(WIDEST, 256, "0000 0000", 40);
  const TileLayout narrow{16, 8192, 16, 8192};
  const Blob narrowScans = singleCoefficientScans(16, 8192, std::string(2048, '0'), 200);
  // A frame far wider than its picture whose blocks all hold coefficient 1, refined in scans of the other coefficients.
  const TileLayout wideHeld{5, 64, WIDEST, 64};
  const Blob heldScans = oneCoefficientThenRefinements(WIDEST, 64);

  return {
      {"progressive tile reaching far below the picture, cut", oneTile(tall, tallCut), tileCount(tall)},
      {"progressive frame far wider than its picture", oneTile(wideFrame, wideScans), tileCount(wideFrame)},
      {"tall, narrow progressive picture of many scans", oneTile(narrow, narrowScans), tileCount(narrow)},
      {"wide frame holding coefficient 1, refined in others", oneTile(wideHeld, heldScans), tileCount(wideHeld)},
      {"progressive tiles at one offset", allAtOnce(progressiveTiles, progressiveStream, size(progressiveStream)),
       tileCount(progressiveTiles)},
      {"tiles one byte apart in a stream", tilePageOver(twoRows, twoRowStream, inStream), tileCount(twoRows)},
      {"lossless colour cut in the first row", allAtOnce(colour, colourCut, size(colourCut)), tileCount(colour)},
      {"lossless grey cut in the first row", allAtOnce(grey, greyCut, size(greyCut)), tileCount(grey)},
      {"no EOI, counts of its length", allAtOnce(grey, open, size(open)), tileCount(grey)},
      {"no EOI, counts cycling past it", allAtOnce(grey, behind, [&](int i) { return open.size() + i * 37 % 256; }),
       tileCount(grey)},
      {"two streams in turn", inTurn(grey, {greyStream, otherGrey}), tileCount(grey)},
      {"nine streams in turn", inTurn(manyGrey, nine), tileCount(manyGrey)},
      {"data that is an EOI", allAtOnce(units, onlyEoi, size(onlyEoi)), tileCount(units)},
      {"markers that run ahead", allAtOnce(narrowGrey, runAhead, size(runAhead)), tileCount(narrowGrey)},
      {"intervals of one byte", allAtOnce(narrowGrey, oneByte, size(oneByte)), tileCount(narrowGrey)},
      {"tiles one byte apart", tilePageOver(small, filled, apart), tileCount(small)},
      {"long headers between unused quantisation tables", betweenOthers(strips, 8000, LeftBehind::UnusedQuantTable),
       strips},
      {"long headers between unused Huffman tables", betweenOthers(strips, 8000, LeftBehind::UnusedHuffmanTable),
       strips},
      {"long headers between restart intervals", betweenOthers(strips, 8000, LeftBehind::RestartInterval), strips},
      {"long headers between the tables they take", betweenOthers(strips, 8000, LeftBehind::TheTableItTakes), strips},
      {"comments among the data, between the tables they take",
       betweenOthers(strips / 2, 0, LeftBehind::TheTableItTakes, 8000), strips / 2},
  };
}

// The units of the picture: MCUs, or pixels of lossless data.
uint64_t pictureUnits(const CodecContext& ctx) {
  const int step = ctx.has(CCF_LOSSLESS) ? 1 : ctx.format.unitWidth;
  return uint64_t(divideUp(ctx.image.imageWidth, step)) * divideUp(ctx.image.imageHeight, ctx.format.unitHeight);
}

TEST(TileCost, APageCostsItsBytesAndItsPictureWhateverItsTilesDeclare) {
  for (const Hostile& page : hostilePages({32})) {
    SCOPED_TRACE(page.name);
    ASSERT_TRUE(page.tiles == 1 || page.tiles >= 32) << page.tiles;
    Decoding decoding(page.file);
    const Status status = decoding.run();
    EXPECT_TRUE(status == STATUS_CONTINUE || status < 0) << status;
    const DecodingCost& cost = decoding.ctx->coder.cost;
    // Each progressive scan walks the picture once, and what lies outside it for its bytes, in as many lines as the
    // data and the picture ask for, whatever the strips.
    const uint64_t units = pictureUnits(*decoding.ctx);
    const uint64_t bound = PER_UNIT_AND_BYTE * (page.file.size() + units);
    const uint64_t perScan = PER_UNIT_AND_BYTE * (page.file.size() + units * std::max<uint64_t>(cost.scans, 1));
    EXPECT_LE(cost.decoded + cost.filled + cost.delivered, perScan)
        << cost.decoded << " decoded, " << cost.filled << " filled, " << cost.delivered << " delivered";
    EXPECT_LE(cost.walked, perScan) << cost.scans << " scans";
    EXPECT_LE(cost.lines, bound) << "lines walked in " << cost.scans << " scans";
    EXPECT_LE(cost.stored, bound) << "coefficient blocks held";
    EXPECT_LE(cost.parsed, PARSES_OF_A_BYTE * page.file.size()) << "bytes of segments read between strips";
    const Counted loaded = loadCountingReads(page.file);
    EXPECT_EQ(loaded.status > 0, status == STATUS_CONTINUE) << loaded.status;
    EXPECT_LE(loaded.reads, 4 * (page.file.size() / READ_BUFFER + page.tiles)) << "reads of " << READ_BUFFER;
  }
}

// Whatever the tiles before them left behind, tiles at one offset give the pixels that copies of their stream give. The
// stream that takes its table from the tiles before it shows which one it follows.
TEST(TileCost, TilesAtOneOffsetGiveThePixelsOfCopiesWhateverTheTilesBeforeLeft) {
  for (const LeftBehind left :
       {LeftBehind::UnusedQuantTable, LeftBehind::UnusedHuffmanTable, LeftBehind::RestartInterval,
        LeftBehind::TheTableItTakes, LeftBehind::TheFrameAndTable}) {
    SCOPED_TRACE(static_cast<int>(left));
    const Loaded shared = loadFile(betweenOthers(16, 400, left));
    const Loaded copies = loadFile(betweenOthers(16, 400, left, 0, true));
    EXPECT_EQ(shared.status, STATUS_COMPLETE);
    EXPECT_EQ(shared.picture, copies.picture);
    const bool differ = copies.picture.sample(0, 8) != copies.picture.sample(0, 24);
    EXPECT_EQ(differ, left == LeftBehind::TheTableItTakes || left == LeftBehind::TheFrameAndTable)
        << "the tiles at the long-headed stream, after B and after C";
  }
}

// A colour page whose tile i takes the data of tile i + n / 2, of n.
Blob pairedTiles(int side, int tileSide) {
  const TileLayout layout{side, side, tileSide, tileSide, 8, 3};
  const int pairs = tileCount(layout) / 2;
  const std::vector<Blob> streams(pairs, savePicture(smoothPicture(tileSide, tileSide, 24), FMT_JPEG_420, 20));
  std::vector<TileData> tiles = oneStream(layout);
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i].stream = static_cast<int>(i) % pairs;
  return tilePage(layout, streams, tiles, false);
}

// Rows that would serve a later tile are held only within a budget; past it, the tiles are decoded again.
TEST(TileCost, RowsKeptForReuseStayWithinABudget) {
  // Half the page must hold more than the budget, and the test keeps the whole of it: more than the emulated 32-bit
  // host has room for beside the module. That build checks the rest of the tiles' cost.
  if constexpr (sizeof(void*) < sizeof(uint64_t)) return;
  constexpr int SIDE = 5120;
  Decoding decoding(pairedTiles(SIDE, 512));
  ASSERT_EQ(decoding.run(), STATUS_CONTINUE);
  EXPECT_LE(decoding.ctx->sharedTiles.mostHeld(), SharedTiles::BUDGET);
  EXPECT_GT(decoding.ctx->sharedTiles.mostHeld(), SharedTiles::BUDGET / 2) << "the rows of as many tiles as it holds";
  const DecodingCost& cost = decoding.ctx->coder.cost;
  EXPECT_LE(cost.decoded + cost.delivered, 2 * pictureUnits(*decoding.ctx));
  EXPECT_GT(cost.delivered, 0U);
}

// Larger files of the same shapes for the sample host, into the current directory.
TEST(TileCost, DISABLED_WriteTheHostilePages) {
  const auto write = [](const std::string& name, const Blob& file) {
    std::ofstream(name + ".tif", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  };
  for (const Hostile& page : hostilePages({16000})) write(page.name, page.file);
  // As tall as the largest side allows, with lossless tiles of 16 rows, those cut in the first row of noise.
  for (const Hostile& page : hostilePages({MAX_SIDE, 16, true, 80000}))
    write("full, " + std::string(page.name), page.file);
  write("paired tiles", pairedTiles(16384, 256));
  // A file of about 1 MB whose 8190 strips take a long-headed stream in every other place.
  write("long headers between unused quantisation tables, 1 MB",
        betweenOthers(MAX_SIDE / 8, 928000, LeftBehind::UnusedQuantTable));
  write("long headers between the tables they take, 1 MB",
        betweenOthers(MAX_SIDE / 8, 928000, LeftBehind::TheTableItTakes));
  write("comments among the data, between the tables they take, 1 MB",
        betweenOthers(MAX_SIDE / 16, 0, LeftBehind::TheTableItTakes, 960000));
  // A progressive tile of the largest size over a picture five pixels wide: cut in its first scan below the picture,
  // or with scans whose bands are empty.
  const int blocks = WIDEST / 8;
  const Blob cut = progressiveGrey(WIDEST, WIDEST, std::string(2 * blocks, '0'));
  write("progressive tile, cut", oneTile({5, 16, WIDEST, WIDEST}, cut));
  const Blob empty = progressiveGrey(WIDEST, WIDEST, "", 40, blocks * blocks);
  write("progressive tile, empty bands", oneTile({5, WIDEST, WIDEST, WIDEST}, empty));
  // Frames far wider than their pictures: in as many scans of single coefficients as a valid progression has, and
  // with a bit for every block in the DC scan.
  constexpr int MOST_SCANS = 63 * 14;
  write("wide frame, many scans", oneTile({1, 512, WIDEST, 512}, singleCoefficientScans(WIDEST, 512, "0", MOST_SCANS)));
  const Blob everyBlock = singleCoefficientScans(WIDEST, 6144, std::string(blocks * 768, '0'), 14);
  write("wide frame, a bit for every block", oneTile({1, 6144, WIDEST, 6144}, everyBlock));
  write("wide frame holding coefficient 1", oneTile({1, 512, WIDEST, 512}, oneCoefficientThenRefinements(WIDEST, 512)));
  // A tall, narrow JPEG file of as many scans, on its own and as the thumbnail of a small one.
  const auto writeJpeg = [](const std::string& name, const Blob& file) {
    std::ofstream(name + ".jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  };
  const Blob tall = singleCoefficientScans(8, 65496, std::string(65496 / 8, '0'), MOST_SCANS);
  writeJpeg("tall narrow, many scans", tall);
  const Blob thumbnail = segment(0xE0, joined({Blob{'J', 'F', 'X', 'X', 0, 0x10}, tall}));
  const Blob small = flatGreyStream(8, 8, 0, {0x00});
  writeJpeg("tall narrow thumbnail", joined({marker(0xD8), thumbnail, Blob(small.begin() + 2, small.end())}));
}

}  // namespace
}  // namespace zokap::test
