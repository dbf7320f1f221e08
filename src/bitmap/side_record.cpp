#include "bitmap/side_record.h"

#include <utility>

#include "bitmap/hooks.h"
#include "bitmap/sizes.h"
#include "platform/palettes.h"
#include "runtime/memory.h"

namespace zokap {
namespace {

constexpr uint32_t NUMBERS_PER_SPAN = 2;

void dropBlock(void*& block, uint32_t& length) {
  gmemFree(std::exchange(block, nullptr));
  length = 0;
}

void dropObject(void*& object) {
  if (object) platform::deleteGraphicsObject(std::exchange(object, nullptr));
}

Status countOneSpan(const BitmapRecord* bitmap, uint32_t* count) {
  if (!bitmap) return ERR_NO_BITMAP;
  if (!count) return ERR_BAD_ARGUMENT;
  *count = NUMBERS_PER_SPAN;
  return STATUS_OK;
}

}  // namespace

Status bmpClearSideRecord(BitmapSideRecord* side) {
  if (!side) return ERR_BAD_ARGUMENT;
  side->bounds = {};
  dropBlock(side->block1, side->block1Length);
  dropBlock(side->block2, side->block2Length);
  dropObject(side->object2);
  dropObject(side->object1);
  return STATUS_OK;
}

Status bmpFreeSideRecord(BitmapSideRecord* side) {
  TRY_OK(bmpClearSideRecord(side));
  gmemFree(side);
  return STATUS_OK;
}

void bmpDropSideRecord(BitmapRecord* bitmap) {
  ignore(bmpFreeSideRecord(static_cast<BitmapSideRecord*>(std::exchange(bitmap->sideRecord, nullptr))));
}

Status bmpRowSpanCount(BitmapRecord* bitmap, uint32_t* count) {
  if (thrHookTable.bmpHookRowSpanCount) return thrHookTable.bmpHookRowSpanCount(bitmap, count);
  return countOneSpan(bitmap, count);
}

Status bmpRowSpans(BitmapRecord* bitmap, uint32_t row, uint32_t* pairs, uint32_t* count) {
  if (thrHookTable.bmpHookRowSpans) return thrHookTable.bmpHookRowSpans(bitmap, row, pairs, count);
  TRY_OK(countOneSpan(bitmap, count));
  pairs[0] = 0;
  pairs[1] = bmpWidth(bitmap);
  return STATUS_OK;
}

}  // namespace zokap
