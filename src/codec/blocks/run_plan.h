// What the block encoder and decoder share: the cutting of a long run of MCUs into runs that fit the cache, and the
// place of each component's samples while one of those is worked on.
#pragma once

#include <algorithm>
#include <array>

#include "codec/blocks/block_format.h"
#include "codec/blocks/converter.h"

namespace zokap {

// Room for the samples of one run. It is only ever read where it was written, or by lanes whose results are thrown
// away.
struct RunSamples {
  alignas(64) int16_t samples[MAX_RUN_BLOCKS * BLOCK_SIZE];
};

// Some of the MCUs of a long run.
struct McuSpan {
  int first;
  int count;
};

class RunPlan {
 public:
  RunPlan() = default;
  explicit RunPlan(const BlockFormat& format);

  int mcuWidth() const { return mcuWidth_; }
  int mcuHeight() const { return mcuHeight_; }

  // What a converter needs, with the planes laid out in `room`.
  McuConversion conversionIn(RunSamples& room, ColorConverter* converter) const {
    McuConversion conversion{planes_, pixelCode_, converter};
    for (int c = 0; c < MAX_COMPONENTS; ++c) conversion.planes[c].samples = room.samples + offsets_[c];
    return conversion;
  }

  // Calls work(span, rows) for each short run, with the rows cut to it. Beyond the right edge of the image these have
  // no columns.
  template <typename Byte, typename Work>
  void forEachSpan(const McuRun& run, const PixelRows<Byte>& rows, Work work) const {
    for (int first = 0; first < run.mcuCount; first += mcusPerRun_) {
      const McuSpan span{first, std::min(mcusPerRun_, run.mcuCount - first)};
      const int left = rows.firstColumn + first * mcuWidth_;
      const int right = std::clamp(rows.endColumn, left, left + span.count * mcuWidth_);
      work(span, PixelRows<Byte>{rows.rows, std::min(rows.rowCount, mcuHeight_), left, right});
    }
  }

  // Calls transform(component, row of blocks, index of its first block, its samples) for each row of blocks of the
  // span.
  template <typename Transform>
  void forEachBlockRow(const McuRun& run, McuSpan span, const McuConversion& conversion, Transform transform) const {
    for (int c = 0; c < sampling_.componentCount; ++c) {
      const ComponentBlocks& blocks = run.components[c];
      const auto [h, v] = sampling_.factors[c];
      size_t first = static_cast<size_t>(span.first) * blocks.mcuStep;
      for (int row = 0; row < v; ++row, first += blocks.rowStep) {
        transform(c, BlockRow(h, blocks.mcuStep, span.count), first, conversion.planes[c].from(row * BLOCK_SIDE));
      }
    }
  }

 private:
  Sampling sampling_;
  PixelCode pixelCode_ = PIX_BGR24;
  int mcuWidth_ = 0;
  int mcuHeight_ = 0;
  int mcusPerRun_ = 0;
  std::array<SamplePlane, MAX_COMPONENTS> planes_{};
  std::array<int, MAX_COMPONENTS> offsets_{};
};

}  // namespace zokap
