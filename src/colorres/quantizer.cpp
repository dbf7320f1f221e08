#include "colorres/quantizer.h"

#include <algorithm>
#include <utility>

#include "colorres/bitmap_colors.h"

namespace zokap {
namespace {

constexpr size_t AXIS_COUNT = std::tuple_size_v<KeyFields>;

// A counter that has come this far halves all counters, which keeps their proportions.
constexpr uint32_t MAX_PIXEL_COUNT = 32768;

// Entries that dominant colours normally leave to the variance split.
constexpr uint32_t SPLIT_RESERVE = 63;

RGBQUAD meanColor(const OptPaletteBox& box) {
  return makeQuad(widenField(box.mean[0]), widenField(box.mean[1]), widenField(box.mean[2]));
}

// Moves the keys up to the threshold to the front and returns how many stay there. The key at
// which the scans meet goes to the back untested, so that neither side ends up empty.
uint32_t partitionKeys(std::span<uint16_t> keys, size_t axis, uint32_t threshold) {
  size_t low = 0;
  size_t high = keys.size() - 1;
  while (true) {
    while (low < high && fieldsOfKey(keys[low])[axis] <= threshold) ++low;
    while (low < high && fieldsOfKey(keys[high])[axis] > threshold) --high;
    if (high <= low) return static_cast<uint32_t>(low);
    std::swap(keys[low++], keys[high--]);
  }
}

}  // namespace

Status OptPaletteContext::allocate(uint32_t wantedCount) {
  histogram_ = allocateMatchTable();
  colorList_ = HeapArray<uint16_t>::zeroed(MATCH_KEY_COUNT);
  boxes_ = HeapArray<OptPaletteBox>::zeroed(wantedCount);
  return histogram_ && colorList_ && boxes_ ? STATUS_OK : ERR_NO_MEMORY;
}

Status OptPaletteContext::addBitmap(BitmapRecord& bitmap) {
  ColorRows rows(bitmap);
  TRY_OK(rows.open(GrayReading::Stretched));
  for (int32_t y = 0; y < bitmap.height; ++y) {
    TRY_OK(rows.read(y));
    for (const RGBQUAD color : rows.colors()) countPixel(matchKey(color));
  }
  return STATUS_OK;
}

void OptPaletteContext::countPixel(uint32_t key) {
  uint32_t& pixels = histogram_->entries[key];
  if (pixels == 0) colorList_[boxes_[0].colorCount++] = static_cast<uint16_t>(key);
  if (pixels == MAX_PIXEL_COUNT) halveCounts();
  ++pixels;
}

// Rounds up, so that a colour once seen is never forgotten.
void OptPaletteContext::halveCounts() {
  for (uint32_t& pixels : histogram_->entries) pixels = (pixels + 1) / 2;
}

std::span<uint16_t> OptPaletteContext::keysOf(const OptPaletteBox& box) {
  return {colorList_.data() + box.firstColor, box.colorCount};
}

void OptPaletteContext::quantize(RGBQUAD* palette, bool reserveOne) {
  const size_t wantedCount = boxes_.size();
  const uint32_t reserve = reserveOne ? 1 : SPLIT_RESERVE;
  while (boxesUsed_ + reserve <= wantedCount) {
    if (!isolateDominantColor()) break;
  }

  measure(usedBoxes().back());
  while (boxesUsed_ < wantedCount) {
    OptPaletteBox& box = pickBox();
    if (box.colorCount < 2) break;
    split(box);
  }

  sortBoxes();
  std::fill_n(palette, wantedCount, RGBQUAD{});
  std::ranges::transform(usedBoxes(), palette, meanColor);
}

// When one colour of the last box is more than twice as frequent as any other, it keeps that box
// for itself and the others move on to a new one.
bool OptPaletteContext::isolateDominantColor() {
  OptPaletteBox& box = usedBoxes().back();
  if (box.colorCount < 2) return false;

  const std::span<uint16_t> keys = keysOf(box);
  size_t dominant = 0;
  uint32_t largest = 0;
  uint32_t second = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const uint32_t pixels = histogram_->entries[keys[i]];
    if (pixels > largest) {
      second = std::exchange(largest, pixels);
      dominant = i;
    } else {
      second = std::max(second, pixels);
    }
  }
  if (largest <= 2 * second) return false;

  std::swap(keys[0], keys[dominant]);
  boxes_[boxesUsed_++] = {.firstColor = box.firstColor + 1, .colorCount = box.colorCount - 1};
  box.colorCount = 1;
  box.mean = fieldsOfKey(keys[0]);
  return true;
}

// A full histogram holds 2^30 pixels, so the weighted sums need 64 bits.
void OptPaletteContext::measure(OptPaletteBox& box) {
  const std::span<const uint16_t> keys = keysOf(box);
  const auto weightedSum = [&](auto valueOf) {
    uint64_t sum = 0;
    for (const uint16_t key : keys) sum += uint64_t{histogram_->entries[key]} * valueOf(key);
    return sum;
  };

  const uint64_t pixelCount = weightedSum([](uint32_t) { return 1U; });
  for (size_t axis = 0; axis < AXIS_COUNT; ++axis) {
    const auto position = [&](uint32_t key) { return fieldsOfKey(key)[axis]; };
    const auto squaredDistance = [&](uint32_t key) {
      const auto [low, high] = std::minmax({position(key), box.mean[axis]});
      return (high - low) * (high - low);
    };
    box.mean[axis] = static_cast<uint32_t>(weightedSum(position) / pixelCount);
    box.variance[axis] = static_cast<uint32_t>(weightedSum(squaredDistance) / pixelCount);
  }
}

// The box with the largest variance; among equals the first of those with the most colours.
OptPaletteBox& OptPaletteContext::pickBox() {
  return *std::ranges::max_element(
      usedBoxes(), {}, [](const OptPaletteBox& box) { return std::pair(box.totalVariance(), box.colorCount); });
}

// Cuts the box at its mean, across the axis along which it varies most.
void OptPaletteContext::split(OptPaletteBox& box) {
  const auto axis = static_cast<size_t>(std::ranges::max_element(box.variance) - box.variance.begin());
  const uint32_t staying = partitionKeys(keysOf(box), axis, box.mean[axis]);

  OptPaletteBox& added = boxes_[boxesUsed_++];
  added = {.firstColor = box.firstColor + staying, .colorCount = box.colorCount - staying};
  box.colorCount = staying;
  measure(box);
  measure(added);
}

// Two boxes can have the same mean, and their order then shows in the pixels' indexes. A library
// sort would leave that order to the library.
void OptPaletteContext::sortBoxes() {
  for (size_t i = 0; i < boxesUsed_; ++i) {
    for (size_t j = i + 1; j < boxesUsed_; ++j) {
      if (boxes_[i].mean > boxes_[j].mean) std::swap(boxes_[i], boxes_[j]);
    }
  }
}

OwnedMatchTable OptPaletteContext::takeMatchTable() {
  for (uint32_t index = 0; index < boxesUsed_; ++index) {
    for (const uint16_t key : keysOf(boxes_[index])) histogram_->setIndex(key, index);
  }
  return std::move(histogram_);
}

}  // namespace zokap
