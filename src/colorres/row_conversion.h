// Converts one row of pixels in place between depths and colour orders, by nearest colour.
// The row holds the wider of the two formats. Bits beyond the converted pixels, and a refused row, are left alone.
#pragma once

#include <cstdint>

#include "colorres/color_match.h"
#include "colorres/pixel_formats.h"
#include "runtime/status.h"

namespace zokap {

// The two grey flags always follow from the orders, whatever the caller passes.
inline constexpr uint32_t CRS_SRC_GRAY = 0x1;
inline constexpr uint32_t CRS_DST_GRAY = 0x2;
inline constexpr uint32_t CRS_SRC_WINDOW = 0x4;  // the low and high bit bound the source's significant bits
inline constexpr uint32_t CRS_DST_WINDOW = 0x8;  // they say where the destination's samples are placed

// Depths are DEPTH_GRAY8 or a bitmap's. A palette has 2^depth entries, and null stands for the fixed one. For deep
// grey, the source palette is an optional table with the colour of every sample value.
Status crsConvertRow(uint8_t* row, int32_t width, uint32_t sourceDepth, uint32_t destinationDepth, uint32_t sourceOrder,
                     uint32_t destinationOrder, const RGBQUAD* sourcePalette, const RGBQUAD* destinationPalette,
                     uint32_t flags, int32_t lowBit, int32_t highBit);

// The same without a bit window.
Status crsConvertRowSimple(uint8_t* row, int32_t width, uint32_t sourceDepth, uint32_t destinationDepth,
                           uint32_t sourceOrder, uint32_t destinationOrder, const RGBQUAD* sourcePalette,
                           const RGBQUAD* destinationPalette);

// The padded bytes of a buffer in which a row can be resized and then converted; 0 when they need more than 32 bits.
uint32_t crsMaxLineWidth(uint32_t width, uint32_t bits, uint32_t newWidth, uint32_t newBits);

struct RowFormat {
  uint32_t depth;
  uint32_t order;
  const RGBQUAD* palette;
};

struct RowConversion {
  RowFormat source;
  RowFormat destination;
  uint32_t flags = 0;
  int32_t lowBit = -1;
  int32_t highBit = -1;
  uint32_t destinationColors = 0;  // the palette entries to choose from; 0 for all that the depth has
};

// crsConvertRow for many rows: checks the arguments and matches the palettes once. The palettes must outlive it.
class RowConverter {
 public:
  Status prepare(const RowConversion& conversion);
  void convert(uint8_t* row, uint32_t width) const;

  // This one route is so quick that copying a row first would show, so it can also read the row where it is stored.
  bool makesGrayFrom24() const { return route_ == Route::Gray24; }
  void grayFrom24(const uint8_t* colors, uint8_t* row, uint32_t width) const;

 private:
  enum class Route : uint8_t {
    Untouched,
    MapIndexes,   // indexes or grey levels to indexes
    NarrowGray,   // deep grey to 8-bit grey
    RescaleGray,  // deep grey to deep grey
    WidenGray,    // deep grey to 16-bit channels
    Gray24,       // 24-bit colours to grey without a window
    Colors,       // any reader to any writer
  };

  Route chooseRoute() const;
  void buildMap();

  template <class Step>
  void forEachPixel(uint32_t width, Step step) const;
  template <class Action>
  void withWriter(Action action) const;
  template <class Reader, class Writer>
  void copyColors(uint8_t* row, uint32_t width, Reader reader, Writer writer) const;
  void mapIndexes(uint8_t* row, uint32_t width) const;
  void rescaleGray(uint8_t* row, uint32_t width) const;
  void widenGray(uint8_t* row, uint32_t width) const;
  void convertColors(uint8_t* row, uint32_t width) const;

  RowConversion job_{};
  BitWindow sourceWindow_{};
  BitWindow destinationWindow_{};
  Route route_ = Route::Untouched;
  IndexMap map_{};
};

}  // namespace zokap
