/*
 * Builds one-page tiled TIFF files in memory and loads them while counting reads. tilePage and
 * tilePageOver append the pixel data first, turn the positions that addData returns into a table
 * of offsets and one of counts, and hand both to finishedPage, which adds the directory entries
 * and returns the bytes. loadCountingReads runs a file through loadFile with a small read buffer.
 */
#include "filter/tile_pages.h"

#include "metadata/tiff/tags.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

constexpr size_t ROOM = 600;

// Rounds up so that a partial tile at the edge counts: 17 pixels in tiles of 16 give (17 + 15) /
// 16 = 2. The tile sizes must be set, as their default of 0 would divide by zero.
uint32_t tilesAcross(const TileLayout& layout) { return (layout.width + layout.tileWidth - 1) / layout.tileWidth; }
uint32_t tilesDown(const TileLayout& layout) { return (layout.height + layout.tileLength - 1) / layout.tileLength; }

Blob finishedPage(TiffBuilder& tiff, const TileLayout& layout, const Numbers& offsets, const Numbers& counts) {
  const auto samples = static_cast<uint32_t>(layout.samples);
  tiff.addPage({{TAG_IMAGE_WIDTH, longs({uint32_t(layout.width)})},
                {TAG_IMAGE_LENGTH, longs({uint32_t(layout.height)})},
                {TAG_BITS_PER_SAMPLE, shorts(Numbers(samples, layout.bits))},
                {TAG_COMPRESSION, shorts({COMPRESSION_JPEG})},
                {TAG_PHOTOMETRIC, shorts({samples == 1 ? PHOTOMETRIC_BLACK_IS_ZERO : PHOTOMETRIC_YCBCR})},
                {TAG_SAMPLES_PER_PIXEL, shorts({samples})},
                {TAG_TILE_WIDTH, longs({uint32_t(layout.tileWidth)})},
                {TAG_TILE_LENGTH, longs({uint32_t(layout.tileLength)})},
                {TAG_TILE_OFFSETS, longs(offsets)},
                {TAG_TILE_BYTE_COUNTS, longs(counts)}});
  return tiff.bytes;
}

}  // namespace

Counted loadCountingReads(const Blob& file) {
  MemoryFiles files;
  files["page.tif"] = file;
  Counted counted;
  files.fault = [&](MemoryFiles::Call call) {
    if (call == MemoryFiles::Call::Read) ++counted.reads;
    return MemoryFiles::Fault::None;
  };
  const LoadHooks hooks{.adjust = [&](LoadRequest& request) {
    request.readBufferSize = READ_BUFFER;
    // Starts the count over once the small buffer is set, so reads made before this hook runs are
    // left out.
    counted.reads = 0;
  }};
  const Loaded loaded = loadFile(files, "page.tif", {}, hooks);
  counted.status = loaded.status;
  counted.picture = loaded.picture;
  return counted;
}

int tileCount(const TileLayout& layout) { return static_cast<int>(tilesAcross(layout) * tilesDown(layout)); }

std::vector<TileData> oneStream(const TileLayout& layout, int extra) {
  return std::vector<TileData>(tileCount(layout), TileData{0, extra});
}

Blob tilePage(const TileLayout& layout, const std::vector<Blob>& streams, const std::vector<TileData>& tiles,
              bool copies, bool bigEndian) {
  TiffBuilder tiff(bigEndian);
  const auto place = [&](const Blob& stream) {
    const uint32_t offset = tiff.addData(stream);
    // Zeros follow the stream, so a count up to 600 bytes too large runs into them and not into
    // the next stream.
    tiff.addData(Blob(ROOM, 0));
    return offset;
  };
  Numbers at;
  for (const Blob& stream : streams) at.push_back(place(stream));
  Numbers offsets;
  Numbers counts;
  for (const TileData& tile : tiles) {
    const Blob& stream = streams.at(tile.stream);
    offsets.push_back(copies ? place(stream) : at[tile.stream]);
    // Added as signed numbers, so a negative extra shortens the count: 100 bytes with -20 give 80.
    counts.push_back(static_cast<uint32_t>(static_cast<int>(stream.size()) + tile.extra));
  }
  return finishedPage(tiff, layout, offsets, counts);
}

Blob tilePageOver(const TileLayout& layout, const Blob& data, const std::vector<TileSpan>& tiles) {
  TiffBuilder tiff(false);
  const uint32_t at = tiff.addData(data);
  Numbers offsets;
  Numbers counts;
  for (const TileSpan& tile : tiles) {
    offsets.push_back(at + tile.start);
    counts.push_back(tile.count);
  }
  return finishedPage(tiff, layout, offsets, counts);
}

}  // namespace zokap::test
