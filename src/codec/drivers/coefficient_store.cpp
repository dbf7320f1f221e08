#include "codec/drivers/coefficient_store.h"

#include <algorithm>

#include "codec/context.h"
#include "runtime/checked.h"

namespace zokap {
namespace {

template <class T>
HeapArray<T> allocate(CheckedSize count, CoefficientStore::Contents contents) {
  return contents == CoefficientStore::Contents::Zeros ? HeapArray<T>::zeroed(count)
                                                       : HeapArray<T>::uninitialised(count);
}

}  // namespace

Status CoefficientStore::cdcAllocCoefficients(const CodecContext& ctx, Contents contents) {
  sampling_ = ctx.format.blocks.sampling;
  const int mcuWidth = sampling_.mcuWidth();
  const int mcuHeight = sampling_.mcuHeight();
  mcusAcross_ = ctx.strips.tileWidth / mcuWidth;
  // A TIFF tile may reach far below the picture, but no scan is walked there.
  const int mcusDown = divideUp(std::min(ctx.strips.tileHeight, ctx.image.imageHeight), mcuHeight);
  const CheckedSize mcus = CheckedSize(mcusAcross_) * mcusDown;

  blocks_ = allocate<CoefficientBlock>(mcus * sampling_.blocksPerMcu(), contents);
  masks_ = allocate<NonZeroMask>(mcus * sampling_.blocksPerMcu(), contents);
  if (!blocks_ || !masks_) return ERR_NO_MEMORY;

  size_t firstBlock = 0;
  for (int c = 0; c < sampling_.componentCount; ++c) {
    const auto [h, v] = sampling_.factors[c];
    planes_[c] = {firstBlock, divideUp(ctx.image.frameWidth, mcuWidth / h),
                  std::min(divideUp(ctx.image.frameHeight, mcuHeight / v), mcusDown * v)};
    firstBlock += mcus.value() * h * v;
  }
  return STATUS_CONTINUE;
}

McuRun CoefficientStore::mcuRow(int row) const {
  McuRun run{.mcuCount = mcusAcross_};
  for (int c = 0; c < sampling_.componentCount; ++c) {
    const auto [h, v] = sampling_.factors[c];
    const size_t rowStep = static_cast<size_t>(mcusAcross_) * h;
    const size_t first = planes_[c].firstBlock + rowStep * v * row;
    run.components[c] = {&blocks_[first], &masks_[first], static_cast<size_t>(h), rowStep};
  }
  return run;
}

}  // namespace zokap
