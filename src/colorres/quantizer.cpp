#include "colorres/quantizer.h"

#include <algorithm>
#include <span>
#include <utility>

#include "colorres/bitmap_colors.h"

namespace zokap {
namespace {

using Keys = std::span<uint16_t>;
using Boxes = std::span<OptPaletteBox>;

// A counter that has come this far halves all counters, which keeps their proportions.
constexpr uint32_t MAX_PIXEL_COUNT = 32768;

// Entries that dominant colours normally leave to the variance split.
constexpr uint32_t SPLIT_RESERVE = 63;

Keys keysOf(const OptPaletteContext& context, const OptPaletteBox& box) {
  return context.colorList.span().subspan(box.firstColor, box.colorCount);
}

Boxes usedBoxes(const OptPaletteContext& context) { return context.boxes.span().first(context.boxesUsed); }

// Rounds up, so that a colour once seen is never forgotten.
void opalHalveCounts(ColorMatchTable& histogram) {
  for (uint32_t& pixels : histogram.entries) pixels = (pixels + 1) / 2;
}

void countPixel(OptPaletteContext& context, uint32_t key) {
  uint32_t& pixels = context.histogram->entries[key];
  if (pixels == 0) context.colorList[context.boxes[0].colorCount++] = static_cast<uint16_t>(key);
  if (pixels == MAX_PIXEL_COUNT) opalHalveCounts(*context.histogram);
  ++pixels;
}

// The box keeps its first `staying` colours, and the others move to a new one, which is returned.
OptPaletteBox& opalMakeBox(OptPaletteContext& context, OptPaletteBox& box, uint32_t staying) {
  OptPaletteBox& added = context.boxes[context.boxesUsed++];
  added = {.firstColor = box.firstColor + staying, .colorCount = box.colorCount - staying};
  box.colorCount = staying;
  return added;
}

struct TopTwo {
  size_t position = 0;  // of the first key with the largest count
  uint32_t largest = 0;
  uint32_t second = 0;
};

TopTwo opalTopTwo(const ColorMatchTable& histogram, Keys keys) {
  TopTwo top;
  for (size_t i = 0; i < keys.size(); ++i) {
    const uint32_t pixels = histogram.entries[keys[i]];
    if (pixels > top.largest) {
      top = {i, pixels, top.largest};
    } else {
      top.second = std::max(top.second, pixels);
    }
  }
  return top;
}

// While one colour of the last box is more than twice as frequent as any other there, it keeps that box for itself.
void isolateDominantColors(OptPaletteContext& context, uint32_t reserve) {
  while (context.boxesUsed + reserve <= context.boxes.size()) {
    OptPaletteBox& box = usedBoxes(context).back();
    const Keys keys = keysOf(context, box);
    const TopTwo top = opalTopTwo(*context.histogram, keys);
    if (keys.size() < 2 || top.largest <= 2 * top.second) return;

    std::swap(keys[0], keys[top.position]);
    opalMakeBox(context, box, 1);
    box.mean = cmatchKeyFields(keys[0]);
  }
}

// The mean of valueOf(key) over the pixels of a box. A full histogram holds 2^30 pixels, so the sums need 64 bits.
template <class ValueOf>
uint32_t meanOver(const OptPaletteContext& context, const OptPaletteBox& box, ValueOf valueOf) {
  uint64_t sum = 0;
  uint64_t pixelCount = 0;
  for (const uint16_t key : keysOf(context, box)) {
    const uint64_t pixels = context.histogram->entries[key];
    sum += pixels * valueOf(key);
    pixelCount += pixels;
  }
  return static_cast<uint32_t>(sum / std::max<uint64_t>(pixelCount, 1));
}

void opalBoxSums(const OptPaletteContext& context, OptPaletteBox& box) {
  for (size_t axis = 0; axis < box.mean.size(); ++axis) {
    box.mean[axis] = meanOver(context, box, [&](uint32_t key) { return cmatchKeyFields(key)[axis]; });
  }
}

// Needs the means.
void opalBoxVariance(const OptPaletteContext& context, OptPaletteBox& box) {
  for (size_t axis = 0; axis < box.variance.size(); ++axis) {
    box.variance[axis] = meanOver(context, box, [&](uint32_t key) {
      const auto [low, high] = std::minmax({cmatchKeyFields(key)[axis], box.mean[axis]});
      return (high - low) * (high - low);
    });
  }
}

void opalBoxStats(const OptPaletteContext& context, OptPaletteBox& box) {
  opalBoxSums(context, box);
  opalBoxVariance(context, box);
}

// The box with the largest variance; among equals the first of those with the most colours.
OptPaletteBox& opalPickBox(Boxes boxes) {
  const auto urgency = [](const OptPaletteBox& box) { return std::pair(box.totalVariance(), box.colorCount); };
  return *std::ranges::max_element(boxes, {}, urgency);
}

// Moves the keys up to the threshold to the front and returns how many stay there. The key at which the scans meet
// goes to the back untested, so that neither side ends up empty.
uint32_t partitionKeys(Keys keys, size_t axis, uint32_t threshold) {
  size_t low = 0;
  size_t high = keys.size() - 1;
  while (true) {
    while (low < high && cmatchKeyFields(keys[low])[axis] <= threshold) ++low;
    while (low < high && cmatchKeyFields(keys[high])[axis] > threshold) --high;
    if (high <= low) return static_cast<uint32_t>(low);
    std::swap(keys[low++], keys[high--]);
  }
}

// Cuts the box at its mean, across the axis along which it varies most.
void opalSplitBox(OptPaletteContext& context, OptPaletteBox& box) {
  const auto axis = static_cast<size_t>(std::ranges::max_element(box.variance) - box.variance.begin());
  OptPaletteBox& added = opalMakeBox(context, box, partitionKeys(keysOf(context, box), axis, box.mean[axis]));
  opalBoxStats(context, box);
  opalBoxStats(context, added);
}

// Two boxes can have the same mean, and their order then shows in the pixels' indexes. A library sort would leave
// that order to the library.
void sortBoxes(Boxes boxes) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      if (boxes[i].mean > boxes[j].mean) std::swap(boxes[i], boxes[j]);
    }
  }
}

void opalBoxesToPalette(Boxes boxes, RGBQUAD* palette) {
  std::ranges::transform(boxes, palette, [](const OptPaletteBox& box) {
    return makeQuad(widenField(box.mean[0]), widenField(box.mean[1]), widenField(box.mean[2]));
  });
}

}  // namespace

Status opalAllocContext(OptPaletteContext& context, uint32_t wantedCount) {
  context.histogram = cmatchAllocTable();
  context.colorList = HeapArray<uint16_t>::uninitialised(MATCH_KEY_COUNT);
  context.boxes = HeapArray<OptPaletteBox>::zeroed(wantedCount);
  return context.histogram && context.colorList && context.boxes ? STATUS_OK : ERR_NO_MEMORY;
}

Status opalHistogram(OptPaletteContext& context, BitmapRecord& bitmap) {
  if (!bmpIsAllocated(&bitmap) || bitmap.height <= 0) return ERR_BAD_ARGUMENT;
  ColorRows rows(bitmap);
  TRY_OK(rows.open(GrayReading::Stretched));
  for (int32_t y = 0; y < bitmap.height; ++y) {
    TRY_OK(rows.read(y));
    for (const RGBQUAD color : rows.colors()) countPixel(context, cmatchKey(color));
  }
  return STATUS_OK;
}

void opalQuantize(OptPaletteContext& context, RGBQUAD* palette, bool reserveOne) {
  isolateDominantColors(context, reserveOne ? 1 : SPLIT_RESERVE);
  opalBoxStats(context, usedBoxes(context).back());
  while (context.boxesUsed < context.boxes.size()) {
    OptPaletteBox& box = opalPickBox(usedBoxes(context));
    if (box.colorCount < 2) break;
    opalSplitBox(context, box);
  }
  sortBoxes(usedBoxes(context));
  opalBoxesToPalette(context.boxes.span(), palette);  // boxes that were never used are still zero
}

OwnedMatchTable opalWriteTable(OptPaletteContext& context) {
  for (uint32_t index = 0; index < context.boxesUsed; ++index) {
    for (const uint16_t key : keysOf(context, context.boxes[index])) context.histogram->setIndex(key, index);
  }
  return std::move(context.histogram);
}

}  // namespace zokap
