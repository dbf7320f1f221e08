// TIFF pages whose tiles point at a few streams, as a writer may lay them out when several tiles look alike.
#pragma once

#include <vector>

#include "filter/support.h"
#include "support/files.h"

namespace zokap::test {

struct TileLayout {
  int width = 0;  // of the image
  int height = 0;
  int tileWidth = 0;
  int tileLength = 0;
  int bits = 8;     // of a sample
  int samples = 1;  // 1 for grey, else YCbCr
};

struct TileData {
  int stream = 0;  // which of the streams the tile points at
  int extra = 0;   // bytes that its count has beyond the stream's size; fewer when negative
};

// The tiles in the order of the file: row by row. The streams are laid out once each, with room behind them for
// larger counts. With `copies` each tile points at a copy of its own instead, so that no two tiles share an offset.
Blob tilePage(const TileLayout& layout, const std::vector<Blob>& streams, const std::vector<TileData>& tiles,
              bool copies, bool bigEndian = false);

// fltLoad with a small read buffer, counting the reads it makes.
inline constexpr uint32_t READ_BUFFER = 256;
struct Counted {
  int32_t status = 0;
  Picture picture;
  int reads = 0;
};
Counted loadCountingReads(const Blob& file);

// Tiles that point at the given bytes of some data, with the given counts.
struct TileSpan {
  uint32_t start = 0;
  uint32_t count = 0;
};
Blob tilePageOver(const TileLayout& layout, const Blob& data, const std::vector<TileSpan>& tiles);

// Tiles that all point at stream 0, with counts that go `extra` beyond it.
std::vector<TileData> oneStream(const TileLayout& layout, int extra = 0);
int tileCount(const TileLayout& layout);

}  // namespace zokap::test
