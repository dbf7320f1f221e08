/*
 * Conversion runs in two stages. RowConverter::prepare copies the job, normalises its flags and
 * palettes, works out the bit windows and settles on one route; convert then only follows that
 * route for each row. The helpers build on one another, so their order counts: the windows and the
 * route read the settled flags and palettes, and the source window depends on the destination
 * window. Most routes run a per-pixel step in place over the row, with the sample formats chosen
 * outside the loop.
 */
#include "colorres/row_conversion.h"

#include <algorithm>

#include "bitmap/gray_rows.h"
#include "runtime/checked.h"

namespace zokap {
namespace {

constexpr int32_t WHOLE = -1;  // as a low or high bit

bool holdsDeepGray(const RowFormat& format) { return isDeepGray(format.depth, format.order); }
bool holdsColors(const RowFormat& format) { return format.depth > MAX_PALETTE_BITS && !holdsDeepGray(format); }
int32_t bitsOf(const RowFormat& format) { return static_cast<int32_t>(bitsOfDepth(format.depth)); }
bool hasFlag(const RowConversion& job, uint32_t flag) { return (job.flags & flag) != 0; }

bool isValid(const RowFormat& format) {
  if (!bmpIsValidDepth(bitsOf(format))) return false;
  if (format.depth == 12) return format.order == ORDER_GRAY;
  // Palette and grey rows pass with any order; only colours must name one of the two channel
  // orders.
  return !holdsColors(format) || format.order == ORDER_RGB || format.order == ORDER_BGR;
}

// Checks the window and keeps its flag only where it changes something: on some, but not all, bits of deep grey.
Status settleWindow(RowConversion& job) {
  // Drops the grey flags and unknown bits, so that from here on flags is either 0 or exactly one
  // window flag and can be compared with ==.
  job.flags &= CRS_SRC_WINDOW | CRS_DST_WINDOW;
  if (job.flags == 0) return STATUS_OK;
  if (job.flags == (CRS_SRC_WINDOW | CRS_DST_WINDOW)) return ERR_BAD_ARGUMENT;

  const RowFormat& format = job.flags == CRS_SRC_WINDOW ? job.source : job.destination;
  const int32_t bits = bitsOf(format);
  if (format.order != ORDER_GRAY) return ERR_BAD_ARGUMENT;
  // Bounds are checked for deep grey only. Shallower grey takes any bounds, because its flag is
  // cleared below.
  if (holdsDeepGray(format) && !isWindowInside(bits, job.lowBit, job.highBit)) return ERR_BAD_ARGUMENT;

  // For 12 bits, bounds 0 and 11 or -1 and -1 cover everything, so the job takes the same route as
  // one without a window; 0 and 10 keep the flag.
  const bool coversDepth = job.lowBit < 1 && (job.highBit < 0 || job.highBit == bits - 1);
  if (coversDepth || !holdsDeepGray(format)) job.flags = 0;
  return STATUS_OK;
}

void settlePalettes(RowConversion& job) {
  for (RowFormat* format : {&job.source, &job.destination}) {
    // Deep grey keeps a null palette, which later means that there is no table.
    if (isPaletteDepth(format->depth) && !format->palette) format->palette = palGetFixed(format->depth);
  }
  if (isPaletteDepth(job.destination.depth) && job.destinationColors == 0) {
    job.destinationColors = 1U << job.destination.depth;
  }
  // 12-bit samples that stay deep grey keep their own values rather than their table's.
  const bool bypassesTable = job.source.depth == 12 && holdsDeepGray(job.destination);
  // A null source palette tells the later steps that samples are levels themselves. A 16-bit
  // source keeps its table even when the destination is deep grey.
  if (job.source.depth == DEPTH_GRAY8 || bypassesTable) job.source.palette = nullptr;
}

// The top `maxBits` of the window, when `flag` says that the window is on this side, or else of the whole sample.
BitWindow windowOn(const RowConversion& job, uint32_t flag, int32_t maxBits) {
  const int32_t bits = bitsOf(flag == CRS_SRC_WINDOW ? job.source : job.destination);
  return hasFlag(job, flag) ? bmpBitRangeMask(bits, maxBits, job.lowBit, job.highBit)
                            : bmpBitRangeMask(bits, maxBits, WHOLE, WHOLE);
}

// How many bits of a deep grey destination are filled. Where 16-bit sources give only a byte, it stands at the top
// and is not stretched: white becomes 4080 or 0xFF00.
int32_t bitsFilled(const RowConversion& job) {
  const RowFormat& source = job.source;
  const int32_t all = bitsOf(job.destination);
  if (hasFlag(job, CRS_DST_WINDOW)) {
    // A destination window wider than 12 bits is filled only in its top 12, as the source has no
    // more to give.
    if (source.depth == 12) return 12;
    return source.depth == 16 && source.palette ? 8 : all;
  }
  if (source.depth != 16 || hasFlag(job, CRS_SRC_WINDOW)) return all;
  // 16-bit colours to 12-bit grey give 255 << 4 = 4080, and 16-bit grey with a table to 16-bit
  // grey gives 255 << 8 = 0xFF00.
  const bool givesOneByte = holdsColors(source) ? all == 12 : all == 16 && source.palette != nullptr;
  return givesOneByte ? 8 : all;
}

// How many bits of a source sample the destination has a use for.
int32_t bitsWanted(const RowConversion& job, BitWindow destinationWindow) {
  // Such samples are indexes or 8-bit levels, so dropping low bits would select another entry.
  if (job.source.palette || !holdsDeepGray(job.source)) return bitsOf(job.source);
  if (holdsDeepGray(job.destination)) return destinationWindow.count;
  return job.destination.depth >= 48 ? 16 : 8;
}

bool changesNothing(const RowConversion& job) {
  const auto& [depth, order, palette] = job.source;
  if (depth != job.destination.depth) return false;
  if (depth == DEPTH_GRAY8) return true;
  if (isPaletteDepth(depth)) {
    // With fewer colours to choose from, even identical palettes need mapping, since an index may
    // lie beyond the permitted entries.
    return job.destinationColors == 1U << depth &&
           cmatchSameEntries(palette, job.destination.palette, job.destinationColors);
  }
  // Relies on settlePalettes: a 12-bit table is already cleared here, so 12 to 12 bits without a
  // window is untouched, while 16 to 16 bits with a table is not.
  return order == job.destination.order && (holdsColors(job.source) || (job.flags == 0 && !palette));
}

}  // namespace

// A refusal leaves job_ overwritten but route_ as it was, so convert may only follow a call that
// returned STATUS_OK.
Status RowConverter::prepare(const RowConversion& conversion) {
  job_ = conversion;
  if (!isValid(job_.source) || !isValid(job_.destination)) return ERR_BAD_ARGUMENT;
  TRY_OK(settleWindow(job_));
  settlePalettes(job_);

  if (holdsDeepGray(job_.destination)) destinationWindow_ = windowOn(job_, CRS_DST_WINDOW, bitsFilled(job_));
  // Must come after the destination window, whose bit count limits how many source bits are kept.
  if (!holdsColors(job_.source)) sourceWindow_ = windowOn(job_, CRS_SRC_WINDOW, bitsWanted(job_, destinationWindow_));

  route_ = chooseRoute();
  if (route_ == Route::MapIndexes) buildMap();
  return STATUS_OK;
}

RowConverter::Route RowConverter::chooseRoute() const {
  const RowFormat& source = job_.source;
  const RowFormat& destination = job_.destination;
  if (changesNothing(job_)) return Route::Untouched;
  // A windowed deep grey destination does not count as plain, so 24-bit colours then go through
  // the general writer, which knows the window.
  const bool toPlainGray = destination.depth == DEPTH_GRAY8 || (holdsDeepGray(destination) && job_.flags == 0);
  if (holdsColors(source)) return source.depth == 24 && toPlainGray ? Route::Gray24 : Route::Colors;
  // The destination may also be 8-bit grey here, which buildMap expresses as a null palette. Below
  // this line the source is deep grey.
  if (!holdsDeepGray(source)) return destination.depth <= MAX_PALETTE_BITS ? Route::MapIndexes : Route::Colors;

  if (destination.depth == DEPTH_GRAY8) return Route::NarrowGray;
  if (holdsDeepGray(destination)) return Route::RescaleGray;
  // The table can hold real colours, so it needs the general route. The routes below may assume
  // that there is no table.
  if (source.palette) return Route::Colors;
  if (isPaletteDepth(destination.depth)) return Route::MapIndexes;
  return destination.depth >= 48 ? Route::WidenGray : Route::Colors;
}

void RowConverter::buildMap() {
  // Without a palette the source is 8-bit grey, or deep grey that bitsWanted has cut to 8 bits, so
  // the map is indexed by level.
  const uint32_t sourceColors = job_.source.palette ? 1U << job_.source.depth : MAX_PALETTE_ENTRIES;
  const RGBQUAD* palette = job_.destination.depth == DEPTH_GRAY8 ? nullptr : job_.destination.palette;
  cmatchBuildMap(job_.source.palette, sourceColors, palette, job_.destinationColors, map_);
}

// Pixels that grow are converted from the end, so that none is overwritten before it has been read.
template <class Step>
void RowConverter::forEachPixel(uint32_t width, Step step) const {
  if (bitsOf(job_.destination) > bitsOf(job_.source)) {
    for (uint32_t x = width; x > 0; --x) step(x - 1);
  } else {
    // When pixels keep their size or shrink, writing never overtakes reading: from 24 to 8 bits,
    // pixel 1 goes to byte 1 after bytes 0 to 5 were read. Growing from 8 to 24 bits, pixel 0
    // would fill bytes 0 to 2 and destroy pixels 1 and 2.
    for (uint32_t x = 0; x < width; ++x) step(x);
  }
}

// Hands the action a writer of a concrete type, so that the format is chosen once outside the
// pixel loop.
template <class Action>
void RowConverter::withWriter(Action action) const {
  const RowFormat& format = job_.destination;
  if (format.depth == DEPTH_GRAY8) {
    action(Gray8Writer{});
  } else if (isPaletteDepth(format.depth)) {
    withIndexSamples(format.depth, [&]<class Access>(Access samples) {
      action(NearestIndexWriter<Access>{samples, format.palette, job_.destinationColors});
    });
  } else if (holdsDeepGray(format)) {
    withDeepSamples(format.depth, [&]<class Access>(Access samples) {
      action(DeepGrayWriter<Access>{samples, destinationWindow_});
    });
  } else {
    withColorPixels(format.depth, format.order, action);
  }
}

template <class Reader, class Writer>
void RowConverter::copyColors(uint8_t* row, uint32_t width, Reader reader, Writer writer) const {
  // The colour is read completely before it is written, so a pixel may overlap its own result.
  forEachPixel(width, [=](uint32_t x) { writer.write(row, x, reader.read(row, x)); });
}

void RowConverter::mapIndexes(uint8_t* row, uint32_t width) const {
  withSamples(job_.source.depth, [&](auto from) {
    withIndexSamples(job_.destination.depth, [&](auto to) {
      // For deep grey the window first reduces the sample to a map index: without a window, 0xABCD
      // looks up entry 0xAB.
      forEachPixel(width, [&](uint32_t x) { to.set(row, x, map_[sourceWindow_.valueOf(from.get(row, x))]); });
    });
  });
}

void RowConverter::rescaleGray(uint8_t* row, uint32_t width) const {
  const RGBQUAD* table = job_.source.palette;
  const uint32_t sourceTop = table ? WHITE_LEVEL : sourceWindow_.mask;
  // From 12 to 12 bits, a source window is only moved down.
  const bool stretches = job_.source.depth != 12 || job_.destination.depth != 12;
  // With equal tops the scaling cancels out. A source window of bits 4 to 11 turns 0xAB0 into
  // 0xAB, where stretching would give 171 * 4095 / 255 = 2746.
  const uint32_t top = stretches ? destinationWindow_.mask : sourceTop;
  const auto rescale = [&](uint32_t sample) {
    const uint32_t value = sourceWindow_.valueOf(sample);
    // Scales first and shifts last. From 12 to 16 bits, 2048 becomes 2048 * 65535 / 4095 = 32775
    // and 4095 becomes 65535. The largest product, 65535 * 65535, still fits 32 bits.
    return (table ? grayLevel(table[value]) : value) * top / sourceTop << destinationWindow_.shift;
  };
  withDeepSamples(job_.source.depth, [&](auto from) {
    withDeepSamples(job_.destination.depth, [&](auto to) {
      forEachPixel(width, [&](uint32_t x) { to.set(row, x, rescale(from.get(row, x))); });
    });
  });
}

// Runs only without a table. bitsWanted leaves up to 16 bits for these destinations, so the extra
// precision survives.
void RowConverter::widenGray(uint8_t* row, uint32_t width) const {
  withDeepSamples(job_.source.depth, [&]<class Access>(Access samples) {
    withColorPixels(job_.destination.depth, job_.destination.order, [&](auto writer) {
      copyColors(row, width, WideGrayReader<Access>{samples, sourceWindow_}, writer);
    });
  });
}

// The widening rows do not work in place, so the levels pass through a buffer a piece at a time.
void RowConverter::grayFrom24(const uint8_t* colors, uint8_t* row, uint32_t width) const {
  const bool blueFirst = job_.source.order == ORDER_BGR;
  const int32_t bits = bitsOf(job_.destination);
  if (bits == 8) return grayRow24To8(colors, row, width, blueFirst);

  // An even count, so that each piece of 12-bit samples ends on a whole byte: 512 of them take
  // 768.
  constexpr uint32_t PIECE = 512;
  std::array<uint8_t, PIECE> levels;
  for (uint32_t x = 0; x < width; x += PIECE) {
    const uint32_t count = std::min(PIECE, width - x);
    // In place, a piece reads 1536 bytes of colour and writes at most 1024 of grey, and its levels
    // are buffered first, so no unread colour is overwritten.
    grayRow24To8(colors + bmpPixelBytes(24, x), levels.data(), count, blueFirst);
    (bits == 12 ? grayRow8To12 : grayRow8To16)(levels.data(), row + bmpPixelBytes(bits, x), count);
  }
}

void RowConverter::convert(uint8_t* row, uint32_t width) const {
  const RowFormat& source = job_.source;
  switch (route_) {
    case Route::Untouched:
      return;
    case Route::MapIndexes:
      return mapIndexes(row, width);
    case Route::NarrowGray:
      return (source.depth == 12 ? grayRow12To8 : grayRow16To8)(width, source.palette, row, row, sourceWindow_);
    case Route::RescaleGray:
      return rescaleGray(row, width);
    case Route::WidenGray:
      return widenGray(row, width);
    case Route::Gray24:
      return grayFrom24(row, row, width);
    case Route::Colors:
      return convertColors(row, width);
  }
}

void RowConverter::convertColors(uint8_t* row, uint32_t width) const {
  const RowFormat& format = job_.source;
  PixelSource source{format.depth, format.order, nullptr, sourceWindow_};
  // Deep grey without a table gets here only for destinations below 48 bits, where its window
  // yields 8 bits, enough to index the grey levels.
  if (!holdsColors(format)) source.table = format.palette ? format.palette : GRAY_LEVELS.data();
  withReader(source, [&](auto reader) { withWriter([&](auto writer) { copyColors(row, width, reader, writer); }); });
}

Status crsConvertRow(uint8_t* row, int32_t width, uint32_t sourceDepth, uint32_t destinationDepth, uint32_t sourceOrder,
                     uint32_t destinationOrder, const RGBQUAD* sourcePalette, const RGBQUAD* destinationPalette,
                     uint32_t flags, int32_t lowBit, int32_t highBit) {
  // The width must be known to be positive before it is cast to unsigned below.
  if (!row || width <= 0) return ERR_BAD_ARGUMENT;
  RowConverter converter;
  TRY_OK(converter.prepare({.source = {sourceDepth, sourceOrder, sourcePalette},
                            .destination = {destinationDepth, destinationOrder, destinationPalette},
                            .flags = flags,
                            .lowBit = lowBit,
                            .highBit = highBit}));
  converter.convert(row, static_cast<uint32_t>(width));
  return STATUS_OK;
}

Status crsConvertRowSimple(uint8_t* row, int32_t width, uint32_t sourceDepth, uint32_t destinationDepth,
                           uint32_t sourceOrder, uint32_t destinationOrder, const RGBQUAD* sourcePalette,
                           const RGBQUAD* destinationPalette) {
  return crsConvertRow(row, width, sourceDepth, destinationDepth, sourceOrder, destinationOrder, sourcePalette,
                       destinationPalette, 0, WHOLE, WHOLE);
}

uint32_t crsMaxLineWidth(uint32_t width, uint32_t bits, uint32_t newWidth, uint32_t newBits) {
  // The row is resized at its old depth, so it must fit both before and after that. From 100
  // pixels of 24 bits to 50 of 8 bits, this gives 300 bytes, which outweighs the converted row.
  const CheckedSize before = paddedRowBytes(std::max(width, newWidth), bitsOfDepth(bits));
  const CheckedSize after = paddedRowBytes(newWidth, bitsOfDepth(newBits));
  if (!before.fits<uint32_t>() || !after.fits<uint32_t>()) return 0;
  return std::max(before.value<uint32_t>(), after.value<uint32_t>());
}

}  // namespace zokap
