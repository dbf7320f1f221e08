// Operations on a 24-bit bitmap against a copy of it. No export reaches them, so these call their layers directly.
#include "bitmap/copy.h"
#include "bitmap/gray_depth.h"
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/storage.h"
#include "colorres/bitmap_conversion.h"
#include "geometry/flip.h"
#include "geometry/turn.h"
#include "measure.h"
#include "module.h"
#include "suites.h"

namespace zokap::bench {
namespace {

// `name` is both the cell's column and the text of a failure. `run` gets the one 24-bit record
// that raceCopy has made, the same in every round.
struct Operation {
  const char* name;
  Status (*run)(BitmapRecord* bitmap);
};

// The target is made anew in each call, so the reference time includes what it costs to set up a
// bitmap.
Status copy(BitmapRecord* bitmap) {
  DraftBitmap target;
  return bmpCopy(target.get(), bitmap);
}

// It works in place, so it is given a record of its own over the same pixels.
Status changeToGray(BitmapRecord* bitmap) {
  DraftBitmap view;
  // Only `view` is handed on for the change of depth. The shared record goes on describing 24 bits
  // a pixel, so the next round and bmpCopy start from the same description.
  TRY_OK(bmpCreate(view.get(), MEM_CALLER, bitmap->width, bitmap->height, bitmap->bitsPerPixel, bitmap->colorOrder,
                   nullptr, bitmap->viewPerspective, bitmap->data, bitmap->dataSize));
  return grayChangeDepth(view.get(), 8);
}

// A depth as a template argument gives each instance the plain signature that Operation::run
// needs.
template <int Bits>
Status convertToDeepGray(BitmapRecord* bitmap) {
  DraftBitmap target;
  return crsConvertBitmap(bitmap, target.get(), Bits, CRSB_GRAY, nullptr, 0, nullptr, nullptr, nullptr);
}

// A palette of greys is matched colour by colour, like any other.
Status convertToPalette(BitmapRecord* bitmap) {
  RGBQUAD levels[256];
  // Entry i holds i in all three channels, so entry 200 is {200, 200, 200} and the 256 entries
  // cover every 8-bit level.
  for (int i = 0; i < std::ssize(levels); ++i) levels[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
  DraftBitmap target;
  return crsConvertBitmap(bitmap, target.get(), 8, CRSB_CALLER_PALETTE, levels, 0, nullptr, nullptr, nullptr);
}

// Fixes the further arguments of geoTurn90, so that it fits Operation::run.
Status turnByQuarter(BitmapRecord* bitmap) { return geoTurn90(bitmap, true, 0, PROGRESS_DONE); }

// Cells are registered in this order. The array has static storage, so the measurements may keep
// references to its elements.
constexpr Operation OPERATIONS[] = {
    {"flip", geoFlip},
    {"reverse", geoReverse},
    {"turn 90", turnByQuarter},
    {"grey 8", changeToGray},
    {"grey 12", convertToDeepGray<12>},
    {"grey 16", convertToDeepGray<16>},
    {"palette", convertToPalette},
};

// The operation comes first and bmpCopy second, because raceRatio divides the first time by the
// other: 6 ms against 3 ms gives 2.00. The bitmap is filled outside the two works, so that is not
// timed.
double raceCopy(benchmark::State& state, const Picture& picture, const Operation& operation) {
  DraftBitmap bitmap;
  expectSuccess(bmpCreate(bitmap.get(), MEM_MEMORY, picture.width, picture.height, 24, ORDER_BGR, nullptr, VP_TOP_LEFT),
                "bmpCreate");
  for (int y = 0; y < picture.height; ++y) expectSuccess(bmpWriteRow(bitmap.get(), picture.row(y), y), "bmpWriteRow");
  return raceRatio(state, picture.megapixels(),
                   {[&] { expectSuccess(operation.run(bitmap.get()), operation.name); },
                    [&] { expectSuccess(copy(bitmap.get()), "bmpCopy"); }});
}

}  // namespace

void addBitmapRaces(const Picture& photograph) {
  describeTable("bitmap",
                "Time over that of bmpCopy (at most 2, 4 for the quarter turn, and no limit for the palette)");
  for (const Operation& operation : OPERATIONS) {
    // This runs later, from runMeasurements, and holds `photograph` by reference, so the caller
    // must keep the picture until then.
    addMeasurement({"bitmap", "24 bits", operation.name}, 2 * ROUNDS,
                   [&](auto& state) { return raceCopy(state, photograph, operation); });
  }
}

}  // namespace zokap::bench
