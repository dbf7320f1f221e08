// TIFF pages whose tiles reach far beyond the picture, or point at one stream. They cost what the picture and their
// bytes do, not what the tiles declare, and give the pixels that separate copies of their streams give.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "codec/markers/markers.h"
#include "filter/jpeg_streams.h"
#include "filter/tile_pages.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

constexpr int WIDEST = 65520;  // The widest tile that TIFF allows below the largest side.

Counted loadCounting(const Blob& file) {
  const Counted counted = loadCountingReads(file);
  EXPECT_EQ(counted.status, STATUS_COMPLETE);
  return counted;
}

int readsOf(const Blob& stream) { return static_cast<int>(stream.size() / READ_BUFFER); }

// A picture of the given size whose tiles lie one above the other and show the tops of the given pictures, from their
// left edges on: the tile at y shows tiles[y / tileHeight].
Picture stacked(const std::vector<Picture>& tiles, int width, int height, int tileHeight) {
  Picture picture(width, height, tiles.front().bits);
  for (int y = 0; y < height; ++y) {
    const Picture& tile = tiles.at(y / tileHeight);
    for (int i = 0; i < picture.samplesPerRow(); ++i) picture.setSample(i, y, tile.sample(i, y % tileHeight));
  }
  return picture;
}

struct Coding {
  const char* name;
  int bits;
  int32_t format;
  int32_t factor;
  int unitHeight;
};

const Coding CODINGS[] = {
    {"lossless", 8, FMT_JPEG_444, QF_LOSSLESS, 1},
    {"grey", 8, FMT_JPEG_420, 20, 8},
    {"colour", 24, FMT_JPEG_420, 20, 16},
};

TileLayout layoutOf(const Coding& coding, int width, int height, int tileWidth, int tileLength) {
  return {width, height, tileWidth, tileLength, coding.bits == 24 ? 8 : coding.bits, coding.bits == 24 ? 3 : 1};
}

class TiffTiles : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(ByteOrders, TiffTiles, testing::Bool());

// A tile one unit high and as wide as TIFF allows, of which the picture shows one unit: the rest of the row is not
// decoded, since nothing of the tile that follows it is shown.
TEST_P(TiffTiles, DecodingEndsWhereTheTileLeavesThePicture) {
  for (const Coding& coding : CODINGS) {
    SCOPED_TRACE(coding.name);
    const Blob stream = savePicture(noisePicture(WIDEST, coding.unitHeight, coding.bits), coding.format, coding.factor);
    const int side = coding.unitHeight;
    const TileLayout layout = layoutOf(coding, side, side, WIDEST, 2 * side);
    const Counted loaded = loadCounting(tilePage(layout, {stream}, oneStream(layout), false, GetParam()));
    EXPECT_EQ(loaded.picture, stacked({loadPicture(stream)}, side, side, side));
    EXPECT_LT(loaded.reads, readsOf(stream) / 10);
  }
}

// A progressive tile that reaches right of the picture keeps of the blocks there only those that its scans give nonzero
// coefficients, and only their masks, by which its refining scans read on. The page shows the stream's top left.
TEST_P(TiffTiles, AProgressiveTileWiderThanThePictureReadsOnInStep) {
  constexpr int TILE_WIDTH = 256;
  constexpr int PASSES = 10;
  for (const Coding& coding : CODINGS) {
    if (coding.factor == QF_LOSSLESS) continue;
    const Blob stream = savePicture(noisePicture(TILE_WIDTH, 48, coding.bits), coding.format, coding.factor, PASSES);
    const Picture whole = loadPicture(stream);
    for (const int width : {1, 37, 200}) {
      SCOPED_TRACE(testing::Message() << coding.name << ", " << width << " wide");
      const TileLayout layout = layoutOf(coding, width, 40, TILE_WIDTH, 48);
      const Counted loaded = loadCounting(tilePage(layout, {stream}, oneStream(layout), false, GetParam()));
      EXPECT_EQ(loaded.picture, stacked({whole}, width, 40, 48));
    }
  }
}

// Tiles of two rows of units that point at a few streams in some order, with counts that cover them and more. The
// first tile at each stream decodes its first row, and so do the first two at the first stream; the others take the
// rows of the last tile that decoded their stream.
TEST_P(TiffTiles, TilesOfOneStreamDecodeItOnce) {
  constexpr int TILES = 24;
  constexpr int TILE_WIDTH = 4096;
  const struct {
    const char* name;
    std::vector<int> streams;  // of the tiles, in turn
    int used;
  } orders[] = {{"one stream", {0}, 1}, {"two in turn", {0, 1}, 2}, {"three out of turn", {0, 1, 0, 2, 1, 0}, 3}};
  for (const Coding& coding : CODINGS) {
    const int tileLength = 2 * coding.unitHeight;
    std::vector<Blob> streams;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      streams.push_back(
          savePicture(noisePicture(TILE_WIDTH, tileLength, coding.bits, seed), coding.format, coding.factor));
    }
    const int width = coding.unitHeight;
    const TileLayout layout = layoutOf(coding, width, TILES * tileLength, TILE_WIDTH, tileLength);
    for (const auto& order : orders) {
      for (const bool varied : {false, true}) {
        SCOPED_TRACE(testing::Message() << coding.name << ", " << order.name << (varied ? ", counts that differ" : ""));
        std::vector<TileData> tiles;
        std::vector<Picture> pictures;
        for (int i = 0; i < TILES; ++i) {
          const int stream = order.streams[i % order.streams.size()];
          tiles.push_back({stream, varied ? i * 97 % 600 : 0});
          pictures.push_back(loadPicture(streams[stream]));
        }
        const Counted loaded = loadCounting(tilePage(layout, streams, tiles, false, GetParam()));
        EXPECT_EQ(loaded.picture, stacked(pictures, width, layout.height, tileLength));
        EXPECT_LT(loaded.reads, 2 * order.used * readsOf(streams[0]))
            << "decoding every tile reads " << TILES / 2 << " streams' worth";
      }
    }
  }
}

using Pattern = std::function<std::vector<TileData>(const TileLayout&, const std::vector<Blob>&)>;

// One stream for every tile, with each tile's count longer or shorter by the repeated `extras`, and the tiles taking
// the streams in the repeated `order`.
Pattern tilesOf(std::vector<int> order, std::vector<int> extras = {0}) {
  return [=](const TileLayout& layout, const auto&) {
    std::vector<TileData> tiles = oneStream(layout);
    for (size_t i = 0; i < tiles.size(); ++i) {
      tiles[i].stream = order[i % order.size()];
      tiles[i].extra = extras[i % extras.size()];
    }
    return tiles;
  };
}

// The same with one tile's count changed.
Pattern withCount(const Pattern& pattern, size_t tile, int extra) {
  return [=](const TileLayout& layout, const std::vector<Blob>& streams) {
    std::vector<TileData> tiles = pattern(layout, streams);
    tiles[tile].extra = extra;
    return tiles;
  };
}

const std::pair<const char*, Pattern> PATTERNS[] = {
    {"one stream", tilesOf({0})},
    {"counts that differ", tilesOf({0}, {0, 1, 2, 3, 250, 599})},
    {"a count that ends before the stream", withCount(tilesOf({0}), 5, -1)},
    {"a count that cuts the data", withCount(tilesOf({0}), 3, -12)},
    {"streams in turn", tilesOf({0, 1})},
    {"runs of streams", tilesOf({0, 0, 0, 1, 1, 1})},
    {"three streams out of turn", tilesOf({0, 1, 0, 2, 1, 0})},
    {"three streams, and a count that cuts the data of the tile before a reuse",
     withCount(tilesOf({0, 1, 0, 2, 1, 0}), 3, -12)},
};

// Tiles at one offset all read as far as the longest of their counts: a file that relies on a shorter one is damaged.
// Their copies are given that count.
std::vector<TileData> withLongestCounts(std::vector<TileData> tiles) {
  std::map<int, int> longest;
  for (const TileData& tile : tiles) {
    const auto [at, added] = longest.emplace(tile.stream, tile.extra);
    at->second = std::max(at->second, tile.extra);
  }
  for (TileData& tile : tiles) tile.extra = longest[tile.stream];
  return tiles;
}

TEST_P(TiffTiles, TilesOfOneStreamGiveThePixelsOfCopies) {
  const struct {
    const char* name;
    TileLayout layout;
    std::function<Blob(uint32_t seed)> stream;
  } cases[] = {
      {"lossless",
       {5, 37, 16, 4},
       [](uint32_t seed) { return savePicture(noisePicture(16, 4, 8, seed), FMT_JPEG_444, QF_LOSSLESS); }},
      {"lossless with restarts",
       {5, 37, 16, 4},
       [](uint32_t seed) { return losslessStream(noisePicture(16, 4, 8, seed), {.restartInterval = 16}); }},
      {"deep lossless",
       {5, 13, 7, 2, 12},
       [](uint32_t seed) { return savePicture(noisePicture(7, 2, 12, seed), FMT_JPEG_444, QF_LOSSLESS); }},
      {"colour",
       {40, 37, 16, 16, 8, 3},
       [](uint32_t seed) { return savePicture(noisePicture(16, 16, 24, seed), FMT_JPEG_420, 20); }},
      {"colour of two unit rows",
       {24, 200, 32, 32, 8, 3},
       [](uint32_t seed) { return savePicture(noisePicture(32, 32, 24, seed), FMT_JPEG_420, 20); }},
      {"deep grey",
       {41, 20, 16, 16, 12},
       [](uint32_t seed) { return savePicture(noisePicture(16, 16, 12, seed), FMT_JPEG_444, 20); }},
  };
  for (const auto& c : cases) {
    ASSERT_GE(tileCount(c.layout), 6) << "for the patterns";
    const std::vector<Blob> streams = {c.stream(1), c.stream(2), c.stream(3)};
    for (const auto& [name, pattern] : PATTERNS) {
      SCOPED_TRACE(std::string(c.name) + ", " + name);
      const std::vector<TileData> tiles = pattern(c.layout, streams);
      const Loaded shared = loadFile(tilePage(c.layout, streams, tiles, false, GetParam()));
      const Loaded copies = loadFile(tilePage(c.layout, streams, withLongestCounts(tiles), true, GetParam()));
      EXPECT_EQ(shared.status, copies.status);
      EXPECT_EQ(shared.picture, copies.picture);
      EXPECT_EQ(copies.status, STATUS_COMPLETE);
      EXPECT_EQ(copies.picture.height, c.layout.height);
    }
  }
}

// Each tile is a stream of its own, so bits that begin no code in one are decoded on to its end and harm no other
// tile, whether the tiles at its offset take its rows or decode it again.
TEST_P(TiffTiles, ADamagedTileHarmsNoOther) {
  constexpr int SIDE = 16;
  for (const Coding& coding : CODINGS) {
    SCOPED_TRACE(coding.name);
    // Lossless units are as wide as the image, so that its tiles stand one above the other.
    const TileLayout layout = layoutOf(coding, coding.unitHeight == 1 ? SIDE : 3 * SIDE, 4 * SIDE, SIDE, SIDE);
    std::vector<Blob> streams;
    for (uint32_t seed = 1; seed <= 2; ++seed)
      streams.push_back(savePicture(noisePicture(SIDE, SIDE, coding.bits, seed), coding.format, coding.factor));
    const std::vector<TileData> tiles = tilesOf({1, 0, 1, 1, 0})(layout, streams);
    const Picture sound = loadPicture(tilePage(layout, streams, tiles, false, GetParam()));

    size_t middle = (markerPlaces(streams[0], MKR_SOS)[0] + streams[0].size()) / 2;
    while (streams[0][middle - 1] == 0xFF) ++middle;
    const std::vector<Blob> damaged = {inserted(streams[0], middle, {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}), streams[1]};
    const Loaded shared = loadFile(tilePage(layout, damaged, tiles, false, GetParam()));
    const Loaded copies = loadFile(tilePage(layout, damaged, withLongestCounts(tiles), true, GetParam()));
    EXPECT_EQ(shared.status, STATUS_COMPLETE);
    EXPECT_EQ(copies.status, STATUS_COMPLETE);
    EXPECT_EQ(shared.picture, copies.picture);
    const int across = layout.width / SIDE, samples = sound.samplesPerRow() / sound.width;
    for (size_t tile = 0; tile < tiles.size(); ++tile) {
      if (tiles[tile].stream == 0) continue;
      const int left = static_cast<int>(tile) % across * SIDE * samples, top = static_cast<int>(tile) / across * SIDE;
      for (int y = top; y < top + SIDE; ++y) {
        ASSERT_TRUE(std::equal(&shared.picture.row(y)[left], &shared.picture.row(y)[left + SIDE * samples],
                               &sound.row(y)[left]))
            << "tile " << tile;
      }
    }
  }
}

// A tile's data ends with its count, taken from its offset, also for the first tile, whose headers are read before
// the page's decoding starts. What follows the count changes nothing, even a marker whose segment cannot be read, where
// the data of the tile is cut short; and the tiles at one offset show the same rows.
TEST(TiffTileCounts, TheBytesBehindATilesCountChangeNothing) {
  constexpr int SIDE = 16;
  const Blob tails[] = {Blob(64, 0), Blob(64, 0xFF), joined({marker(0x01), marker(0x03), Blob(60, 0)}),
                        joined({marker(0xC4), Blob(62, 0)}), noisePicture(64, 1, 8).pixels};
  for (const Coding& coding : CODINGS) {
    const Blob stream = savePicture(noisePicture(SIDE, SIDE, coding.bits), coding.format, coding.factor);
    const size_t sos = markerPlaces(stream, 0xDA).back();
    const Blob cut(stream.begin(), stream.begin() + (sos + stream.size()) / 2);
    for (const int tiles : {1, 4}) {
      SCOPED_TRACE(std::string(coding.name) + ", tiles " + std::to_string(tiles));
      const TileLayout layout = layoutOf(coding, SIDE, tiles * SIDE, SIDE, SIDE);
      const std::vector<TileSpan> spans(tiles, TileSpan{0, static_cast<uint32_t>(cut.size())});
      const Loaded alone = loadFile(tilePageOver(layout, cut, spans));
      ASSERT_EQ(alone.status, STATUS_COMPLETE);
      const Picture& picture = alone.picture;
      for (int y = SIDE; y < picture.height; ++y) {
        ASSERT_TRUE(std::equal(picture.row(y), picture.row(y) + picture.stride(), picture.row(y % SIDE))) << y;
      }
      for (size_t i = 0; i < std::size(tails); ++i) {
        const Loaded followed = loadFile(tilePageOver(layout, joined({cut, tails[i]}), spans));
        EXPECT_EQ(followed.status, alone.status) << "tail " << i;
        EXPECT_EQ(followed.picture, alone.picture) << "tail " << i;
      }
    }
  }
}

// Without the memory to group the tiles or to keep their rows, tiles are decoded: the load completes all the same,
// unless it lacks memory that decoding needs.
TEST(TiffTilesWithoutMemory, DecodeTheTilesInstead) {
  const TileLayout layout{40, 37, 16, 16, 8, 3};
  std::vector<Blob> streams;
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    streams.push_back(savePicture(noisePicture(16, 16, 24, seed), FMT_JPEG_420, 20));
  }
  std::vector<TileData> tiles = oneStream(layout);
  for (size_t i = 0; i < tiles.size(); ++i) tiles[i].stream = std::vector{0, 1, 0, 2, 1, 0}[i % 6];
  const Blob shared = tilePage(layout, streams, tiles, false);
  const Picture expected = loadPicture(tilePage(layout, streams, tiles, true));
  int completed = 0;
  failEveryAllocation([&](ResourceWatch& watch, long n) {
    const Loaded loaded = watch.failing(n, [&] { return loadFile(shared); });
    if (!watch.refused() || loaded.status != ERR_NO_MEMORY) {
      EXPECT_EQ(loaded.status, STATUS_COMPLETE);
      EXPECT_EQ(loaded.picture, expected);
      completed += watch.refused() ? 1 : 0;
    }
  });
  EXPECT_GE(completed, 2) << "at least the rows kept for the first two streams";
}

}  // namespace
}  // namespace zokap::test
