// The arithmetic of the three methods, one value at a time and with no regard for speed. It shares
// no code with the transforms and converters that it is compared with.
#pragma once

#include <array>
#include <cstdint>

#include "codec/cpu.h"

namespace zokap::model {

// In natural order.
using Block = std::array<int, 64>;

int encoderMultiplier(int natural, int step);
int64_t decoderMultiplier(int natural, int step);

Block forwardDct(DctMethod method, int precision, Block samples, const Block& steps);
Block inverseDct(DctMethod method, int precision, const Block& coefficients, const Block& steps);

using Triple = std::array<int, 3>;

// A pixel's luma sample, and its share of the chroma samples that `sharers` pixels add up to.
Triple bgrToYcc(bool lanes, Triple bgr, int sharers);
Triple yccToBgr(bool lanes, Triple samples);

}  // namespace zokap::model
