/*
 * Counts the different colours in a bitmap and, if asked, stores the first ones found. Each row is
 * decoded to 8-bit colours, the row's spans pick the pixels that count, and a set with one bit per
 * possible colour sorts out repeats. A limit worked out beforehand ends the walk as soon as more
 * pixels could not change the answer.
 */
#include "colorres/color_collection.h"

#include <algorithm>

#include "bitmap/hooks.h"
#include "bitmap/progress.h"
#include "bitmap/side_record.h"
#include "colorres/bitmap_colors.h"
#include "colorres/color_match.h"

namespace zokap {
namespace {

constexpr uint32_t ALL_COLORS = 1U << 24;
constexpr uint32_t ALL_555_COLORS = 1U << 15;

// The colours met so far, one bit for each that is possible.
class ColorSet {
 public:
  // The first `room` colours are stored in `palette`. The set is complete with `limit` colours.
  ColorSet(RGBQUAD* palette, uint32_t room, uint64_t limit) : palette_(palette), room_(room), limit_(limit) {}

  explicit operator bool() const { return static_cast<bool>(seen_); }
  uint32_t count() const { return count_; }
  bool isComplete() const { return count_ >= limit_; }

  void add(std::span<const RGBQUAD> colors) {
    for (const RGBQUAD color : colors) {
      if (isComplete()) return;
      // Colour number 1000 is bit 0 of byte 125; the whole set takes 2 MiB.
      uint8_t& byte = seen_[colorNumber(color) / 8];
      const uint32_t bit = 1U << colorNumber(color) % 8;
      if ((byte & bit) != 0) continue;
      byte |= bit;
      // Colours beyond the room are counted but not stored. Without a palette the room is 0, so
      // the null pointer is never written to.
      if (count_ < room_) palette_[count_] = color;
      ++count_;
    }
  }

 private:
  HeapArray<uint8_t> seen_ = HeapArray<uint8_t>::zeroed(ALL_COLORS / 8);
  RGBQUAD* palette_;
  uint32_t room_;
  uint64_t limit_;
  uint32_t count_ = 0;
};

uint32_t distinctPaletteColors(const BitmapRecord& bitmap) {
  const PaletteQuads palette = crsPaletteOf(bitmap);
  uint32_t distinct = 0;
  for (uint32_t i = 0; i < crsPaletteSizeOf(bitmap); ++i) {
    const RGBQUAD entry = palette[i];
    // Searches only the entries before this one, so a repeated colour counts once: black, white,
    // black gives 2.
    if (cmatchExact(palette.data(), i, entry.rgbRed, entry.rgbGreen, entry.rgbBlue) < 0) ++distinct;
  }
  return distinct;
}

// The number of colours at which the answer is settled: one too many for the palette, or all that there can be.
uint64_t colorLimit(const BitmapRecord& bitmap, bool stores, uint32_t room) {
  const auto depth = static_cast<uint32_t>(bitmap.bitsPerPixel);
  const bool deepGray = isDeepGray(depth, bitmap.colorOrder);
  // With room for 16 colours the walk ends at the 17th, and a count of 17 tells the caller that
  // they do not fit.
  const uint64_t tooMany = stores ? uint64_t{room} + 1 : ALL_COLORS;
  if (depth == 16 && !deepGray) return std::min<uint64_t>(tooMany, ALL_555_COLORS);
  if (stores) return tooMany;
  if (isPaletteDepth(depth)) return distinctPaletteColors(bitmap);
  // An upper bound is enough here: 12 bits give 4096, and if fewer values occur the walk merely
  // runs to the end.
  return deepGray ? 1U << depth : ALL_COLORS;
}

// The hooks' answers are kept inside the bitmap and the buffer.
RECT boundsOf(BitmapRecord& bitmap) {
  RECT bounds{0, 0, bitmap.width, bitmap.height};
  ignore(thrCallHook(thrHookTable.bmpHookBoundsRect, &bitmap, nullptr, &bounds));  // only narrows what the spans decide
  bounds.top = std::clamp(bounds.top, 0, bitmap.height);
  // Clamped against the corrected top, so a reversed rectangle gives no rows: at height 100, top
  // 120 and bottom 50 both become 100.
  bounds.bottom = std::clamp(bounds.bottom, bounds.top, bitmap.height);
  return bounds;
}

void addSpans(ColorSet& found, std::span<const RGBQUAD> row, std::span<const uint32_t> pairs) {
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    // A pair holds a start and an end that is itself left out: 3 and 7 add pixels 3 to 6. Ends
    // past the row are cut, and empty or reversed pairs add nothing.
    const size_t end = std::min<size_t>(pairs[i + 1], row.size());
    if (pairs[i] < end) found.add(row.subspan(pairs[i], end - pairs[i]));
  }
}

Status walk(BitmapRecord& bitmap, ColorRows& rows, ColorSet& found) {
  uint32_t spanRoom = 0;
  TRY_OK(bmpRowSpanCount(&bitmap, &spanRoom));
  const auto pairs = HeapArray<uint32_t>::zeroed(std::max(spanRoom, 2U));
  if (!pairs) return ERR_NO_MEMORY;

  const RECT bounds = boundsOf(bitmap);
  // Counts at least one step, even when the bounds hold no row.
  Progress progress(static_cast<uint32_t>(std::max(bounds.bottom - bounds.top, 1)));
  TRY_OK(progress.begin());
  for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
    uint32_t used = 0;
    TRY_OK(rows.read(y));
    TRY_OK(bmpRowSpans(&bitmap, static_cast<uint32_t>(y), pairs.data(), &used));
    // The number of entries reported is held to the size of the buffer.
    addSpans(found, rows.colors(), pairs.span().first(std::min<size_t>(used, pairs.size())));
    if (found.isComplete()) return progress.report(PROGRESS_DONE);
    TRY_OK(progress.advance());
  }
  return STATUS_OK;
}

}  // namespace

Status opalCollectColors(BitmapRecord* bitmap, uint32_t* count, RGBQUAD* palette) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  if (!count) return ERR_BAD_ARGUMENT;

  const bool stores = palette != nullptr;
  // `count` is read as the room in the palette here and overwritten only on success.
  const uint32_t room = stores ? *count : 0;
  ColorRows rows(*bitmap);
  // For a mere count, deep grey samples must stay distinct at full depth; a stored palette needs
  // real greys instead.
  TRY_OK(rows.open(stores ? GrayReading::Unstretched : GrayReading::Distinct));
  ColorSet found(palette, room, colorLimit(*bitmap, stores, room));
  if (!found) return ERR_NO_MEMORY;

  TRY_OK(walk(*bitmap, rows, found));
  *count = found.count();
  return STATUS_OK;
}

}  // namespace zokap
