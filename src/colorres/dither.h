// Maps rows of any depth onto a palette of up to 256 entries: by nearest colour, by error diffusion or through an
// ordered matrix. Rows are dithered in stored order; a context carries the errors from one to the next.
#pragma once

#include <array>
#include <cstdint>

#include "colorres/bitmap_colors.h"
#include "colorres/dither_tables.h"
#include "colorres/match_table.h"

namespace zokap {

// How a colour becomes an index: through a match table, or by the rule of a fixed palette, which needs no search.
enum IndexCode : uint8_t {
  DIX_TABLE,
  DIX_CALLER_TABLE,
  DIX_BW,  // the fixed palette of 1 bit; those of 2 to 8 bits follow
  DIX_GRAY4,
  DIX_RGB8,
  DIX_VGA16,
  DIX_RGB32,
  DIX_RGB64,
  DIX_RGB128,
  DIX_RGB256,
  DIX_CUBE,
};

// The weighted errors that a pixel has received in red, green and blue. They are divided once, when it is reached.
using ErrorSums = std::array<int32_t, 3>;

struct DitherContext {
  RowDecoder source;
  uint32_t method = DITH_NONE;
  uint32_t bits = 0;
  uint32_t rowCounter = 0;

  PaletteQuads palette{};
  uint32_t colorCount = 0;
  IndexCode indexCode = DIX_TABLE;

  // For the two table codes: the entries that may be chosen, each with its palette index in the reserved byte.
  PaletteQuads matchList{};
  uint32_t matchListCount = 0;
  ColorMatchTable* matchTable = nullptr;
  OwnedMatchTable ownTable;

  // A ring of the current row and those below it, with margins that swallow what falls off the image.
  HeapArray<ErrorSums> errorRows;
  uint32_t errorRowCount = 0;
  size_t errorRowLength = 0;
};

struct DitherSettings {
  const RGBQUAD* palette;  // null: the smallest fixed palette with `colorCount` entries
  uint32_t colorCount;
  uint32_t bits;           // of a destination pixel
  ColorMatchTable* table;  // optional; filled further, but never freed
  uint32_t method;
};

// Sets up a new context for the rows of `bitmap`.
Status dithPrepare(DitherContext& context, const BitmapRecord& bitmap, const DitherSettings& settings);

// Dithers the next row. The two rows may be one buffer; bits behind the last index keep their value.
void dithNextRow(DitherContext& context, const uint8_t* source, uint8_t* destination);

// Enters the palette's own colours into the table, where their cells have no answer yet.
void dithFillTable(DitherContext& context);

// The same with the context hung on the bitmap, whose `ditherMethod` is used. Each start needs one stop.
Status dithStart(BitmapRecord* bitmap, const RGBQUAD* palette, uint32_t colorCount, uint32_t bits,
                 ColorMatchTable* table);
Status dithStartPalette(BitmapRecord* bitmap, const RGBQUAD* palette, uint32_t colorCount);  // in the fewest bits
Status dithRow(BitmapRecord* bitmap, const uint8_t* source, uint8_t* destination);
Status dithStop(BitmapRecord* bitmap);

}  // namespace zokap
