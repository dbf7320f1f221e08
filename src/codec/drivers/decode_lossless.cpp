// The decode driver of lossless scans (T.81 Annex H), which works on one row of pixels at a time.
#include <algorithm>
#include <utility>

#include "codec/drivers/decoder.h"
#include "codec/drivers/lossless_rows.h"
#include "codec/entropy/lossless_decoder.h"

namespace zokap {
namespace {

// Turns the differences of one row into samples, range by range (T.81 H.1.2.1).
class RowPredictor {
 public:
  explicit RowPredictor(const CodecContext& ctx)
      : ctx_(ctx),
        rows_{ctx.coder.decoder->currentRow.data(), ctx.coder.decoder->aboveRow.data(), ctx.scan.componentCount,
              losslessSampleMask(ctx.format.blocks.pixelCode)} {}

  // A row that begins a restart interval is predicted as the first row of the scan is. T.81 lets an interval end only
  // with a row, but where one ends inside a row the prediction goes on across its marker, as it was coded.
  void undo(UnitRange pixels, bool beginsInterval) {
    if (pixels.first == 0) {
      firstRow_ = beginsInterval;
      undoWithoutLeft(pixels.first++, beginsInterval || ctx_.has(CCF_ROW_RESTART));
    }
    cdcUndoPrediction(rows_, pixels, firstRow_ ? PREDICT_FROM_LEFT : ctx_.scan.ss);
  }

  // Pixels that the data does not reach take the value that prediction starts from.
  void fill(UnitRange pixels) const {
    std::fill(rows_.current + pixels.first * rows_.componentCount, rows_.current + pixels.end * rows_.componentCount,
              initialValue());
  }

 private:
  uint16_t initialValue() const { return static_cast<uint16_t>(1 << (ctx_.frame.precision - ctx_.scan.al - 1)); }

  void undoWithoutLeft(int pixel, bool afresh) const {
    for (int i = pixel * rows_.componentCount; i < (pixel + 1) * rows_.componentCount; ++i) {
      rows_.current[i] = (rows_.current[i] + (afresh ? initialValue() : rows_.above[i])) & rows_.sampleMask;
    }
  }

  const CodecContext& ctx_;
  PredictionRows rows_;
  bool firstRow_ = false;  // The row has nothing above it to be predicted from.
};

bool hasPlainPixels(const CodecContext& ctx) {
  const Sampling& sampling = ctx.frame.sampling;
  if (sampling.componentCount != losslessComponents(ctx.format.blocks.pixelCode)) return false;
  return sampling.componentCount == 1 || (sampling == lumaChromaSampling(1, 1) && ctx.frame.precision == 8);
}

bool holdsAllComponentsInOrder(const ScanDescriptor& scan, int componentCount) {
  return scan.componentCount == componentCount &&
         std::is_sorted(scan.components.begin(), scan.components.begin() + componentCount);
}

}  // namespace

Status cdcCheckLosslessScan(const CodecContext& ctx) {
  const ScanDescriptor& scan = ctx.scan;
  const bool sound = hasPlainPixels(ctx) && !ctx.has(CCF_PROGRESSIVE) &&
                     holdsAllComponentsInOrder(scan, ctx.frame.sampling.componentCount) &&
                     scan.ss >= PREDICT_FROM_LEFT && scan.ss <= LAST_PREDICTOR && scan.al < ctx.frame.precision;
  return sound ? STATUS_CONTINUE : ERR_INVALID_FILE;
}

Status cdcSetupLosslessDecoder(CodecContext& ctx) {
  Decoder& decoder = *ctx.coder.decoder;
  const CheckedSize samples = CheckedSize(ctx.strips.tileWidth) * ctx.frame.sampling.componentCount;
  decoder.currentRow = HeapArray<uint16_t>::zeroed(samples);
  decoder.aboveRow = HeapArray<uint16_t>::zeroed(samples);
  return decoder.currentRow && decoder.aboveRow ? STATUS_CONTINUE : ERR_NO_MEMORY;
}

Status cdcDecodeLossless(CodecContext& ctx, const OutputRows& output) {
  Decoder& decoder = *ctx.coder.decoder;
  RowPredictor predictor(ctx);
  // Samples right of the image are still decoded, as the data runs through them, but not restored: no sample inside
  // the image is predicted from them.
  const int visible = std::min(ctx.strips.chunkWidth, ctx.image.imageWidth);
  TRY(cdcDecodeUnits(
      ctx, ctx.strips.chunkWidth,
      [&](UnitRange pixels) {
        pixels.end = hufDecodeLosslessRun(decoder.scan, decoder.currentRow.data(), pixels);
        if (pixels.first < visible)
          predictor.undo({pixels.first, std::min(pixels.end, visible)}, decoder.interval.fresh);
        return pixels.end;
      },
      [&](UnitRange pixels) {
        // Samples right of the image are not restored, so where the data misses them they need no value either.
        pixels.end = std::min(pixels.end, visible);
        if (pixels.first >= pixels.end) return;
        predictor.fill(pixels);
        ctx.coder.cost.filled += pixels.end - pixels.first;
      }));

  const PixelCode code = ctx.format.blocks.pixelCode;
  if (output.rowCount > 0) {
    smpStoreLosslessRow(output.start(0, code), decoder.currentRow.data(),
                        std::min(output.columns(), ctx.strips.tileWidth), code, ctx.scan.al);
  }
  std::swap(decoder.currentRow, decoder.aboveRow);
  return STATUS_CONTINUE;
}

}  // namespace zokap
