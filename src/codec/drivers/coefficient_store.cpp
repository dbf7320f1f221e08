/*
 * Lays out one array of blocks and a parallel one of masks for a whole image, component after
 * component. Allocation fixes the geometry in `planes_`, from which mcuRow() then derives pointers
 * into both arrays, so it must come first, and a new allocation makes earlier runs stale.
 */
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
  frameMcusAcross_ = ctx.strips.tileWidth / mcuWidth;
  mcusAcross_ = std::min(frameMcusAcross_, divideUp(ctx.image.imageWidth, mcuWidth));
  // A TIFF tile may reach far below the picture, but no scan is walked there.
  mcusDown_ = divideUp(std::min(ctx.strips.tileHeight, ctx.image.imageHeight), mcuHeight);
  const CheckedSize mcus = CheckedSize(mcusAcross_) * mcusDown_;

  blocks_ = allocate<CoefficientBlock>(mcus * sampling_.blocksPerMcu(), contents);
  masks_ = allocate<NonZeroMask>(mcus * sampling_.blocksPerMcu(), contents);
  if (!blocks_ || !masks_) return ERR_NO_MEMORY;

  size_t firstBlock = 0;
  size_t outsideLines = 0;
  for (int c = 0; c < sampling_.componentCount; ++c) {
    const auto [h, v] = sampling_.factors[c];
    // An MCU is h blocks wide, so mcuWidth / h is the pixels that one block spans. With 16-pixel
    // MCUs and h = 2, a frame 100 pixels wide has 13 blocks, while its 7 MCUs store 14; the last
    // is padding.
    const int frameBlocksAcross = divideUp(ctx.image.frameWidth, mcuWidth / h);
    const int blocksDown = std::min(divideUp(ctx.image.frameHeight, mcuHeight / v), mcusDown_ * v);
    planes_[c] = {firstBlock, std::min(frameBlocksAcross, mcusAcross_ * h), frameBlocksAcross, blocksDown,
                  outsideLines};
    firstBlock += mcus.value() * h * v;
    // Lines outside the picture are numbered through all components, so each plane remembers where
    // its own begin.
    outsideLines += static_cast<size_t>(blocksDown);
  }
  return outside_.allocate(outsideLines) ? STATUS_CONTINUE : ERR_NO_MEMORY;
}

McuRun CoefficientStore::mcuRow(int row) const {
  McuRun run{.mcuCount = mcusAcross_};
  for (int c = 0; c < sampling_.componentCount; ++c) {
    const auto [h, v] = sampling_.factors[c];
    const size_t rowStep = static_cast<size_t>(mcusAcross_) * h;
    // An MCU row holds v lines of rowStep blocks. With 7 MCUs across and h = v = 2, a line has 14
    // blocks and MCU row 3 starts 84 blocks into the component.
    const size_t first = planes_[c].firstBlock + rowStep * v * row;
    run.components[c] = {&blocks_[first], &masks_[first], static_cast<size_t>(h), rowStep};
  }
  return run;
}

}  // namespace zokap
