// A decoding of any file by the codec itself, whose counted work must stay within what the file's bytes and its picture
// are worth: whatever the file declares, each progressive scan walks the picture once and the rest for its bytes, and
// the segments are read a bounded number of times, and the coefficients held are the picture's and a few for each byte.
#include <gtest/gtest.h>

#include <algorithm>

#include "filter/codec_runs.h"
#include "targets.h"

namespace zokap::test {
namespace {

constexpr uint64_t PER_UNIT_AND_BYTE = 32;
constexpr int64_t MOST_PIXELS = 1 << 20;

// In MCUs, or pixels of lossless data.
struct Extent {
  uint64_t units;
  uint64_t rows;    // Of units.
  uint64_t blocks;  // Of the picture's MCUs.
};

Extent pictureOf(const CodecContext& ctx) {
  const int step = ctx.has(CCF_LOSSLESS) ? 1 : ctx.format.unitWidth;
  const uint64_t across = divideUp(ctx.image.imageWidth, step);
  const uint64_t down = divideUp(ctx.image.imageHeight, ctx.format.unitHeight);
  return {across * down, down, across * down * ctx.format.blocks.sampling.blocksPerMcu()};
}

}  // namespace

void fuzzCost(Bytes input, Transcript& transcript) {
  const auto [choices, data] = Input<CostChoices>(input);
  Decoding decoding(data);
  // The pixels cost what they must, which the target for loads covers; here the rest is weighed against them.
  decoding.keepsPicture = false;
  decoding.mostPixels = MOST_PIXELS;
  decoding.ctx->display.passes = choices.passes;
  const Status status = decoding.run();
  transcript.note(status);
  EXPECT_TRUE(status == STATUS_CONTINUE || status < 0) << status;
  if (decoding.ctx->format.unitWidth == 0) return;  // the headers were refused

  const CodecContext& ctx = *decoding.ctx;
  const DecodingCost& cost = ctx.coder.cost;
  const Extent picture = pictureOf(ctx);
  const uint64_t bytes = data.size();
  const uint64_t scans = std::max<uint64_t>(cost.scans, 1);
  const uint64_t perScan = PER_UNIT_AND_BYTE * (bytes + picture.units * scans);
  EXPECT_LE(cost.decoded + cost.filled + cost.delivered, perScan)
      << cost.decoded << " decoded, " << cost.filled << " filled, " << cost.delivered << " delivered";
  EXPECT_LE(cost.walked, perScan) << "units walked in " << cost.scans << " scans";
  EXPECT_LE(cost.lines, PER_UNIT_AND_BYTE * (bytes + picture.rows * scans)) << "lines walked";
  EXPECT_LE(decoding.bytesRead, PER_UNIT_AND_BYTE * (bytes + picture.units)) << "bytes read";
  EXPECT_LE(cost.parsed, PER_UNIT_AND_BYTE * bytes) << "bytes of segments read after the headers";
  EXPECT_LE(cost.stored, picture.blocks + PER_UNIT_AND_BYTE * bytes) << "coefficient blocks held";
}

}  // namespace zokap::test
