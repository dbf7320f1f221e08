// The JFIF colour equations (ITU-R BT.601 at full range) as the tables of the plain converters.
// Every entry is truncated toward zero on its own.
#pragma once

#include <array>
#include <cstdint>

#include "codec/blocks/converter.h"

namespace zokap {

// What one channel adds to a pixel's three encoder samples.
struct alignas(8) YccParts {
  int16_t y;
  int16_t cb;
  int16_t cr;
};

inline constexpr int ENCODER_SAMPLE_SCALE = 128;

constexpr std::array<YccParts, MAX_LEVEL + 1> makeYccParts(double y, double cb, double cr) {
  std::array<YccParts, MAX_LEVEL + 1> table{};
  for (int level = 0; level <= MAX_LEVEL; ++level) {
    const auto part = [level](double weight) {
      return static_cast<int16_t>(ENCODER_SAMPLE_SCALE * (level - MID_LEVEL) * weight);
    };
    table[level] = {part(y), part(cb), part(cr)};
  }
  return table;
}

inline constexpr auto yccFromRed = makeYccParts(0.299, -0.299 / 1.772, 0.5);
inline constexpr auto yccFromGreen = makeYccParts(0.587, -0.587 / 1.772, -0.587 / 1.402);
inline constexpr auto yccFromBlue = makeYccParts(0.114, 0.5, -0.114 / 1.402);

// The decoder looks chroma up in quarter levels.
inline constexpr int CHROMA_STEPS = 1024;

// What one chroma component adds to its own channel, blue or red, and to green. The rounding of the sum is included:
// whole in the first, and half in the second, since green gets two of them.
struct alignas(4) ChromaParts {
  int16_t own;
  int16_t green;
};

// The index is the chroma in two's complement.
constexpr std::array<ChromaParts, CHROMA_STEPS> makeChromaParts(double own, double green) {
  constexpr int STEP = (1 << CHANNEL_FRACTION_BITS) * (MAX_LEVEL + 1) / CHROMA_STEPS;
  std::array<ChromaParts, CHROMA_STEPS> table{};
  for (int index = 0; index < CHROMA_STEPS; ++index) {
    const int chroma = STEP * (index < CHROMA_STEPS / 2 ? index : index - CHROMA_STEPS);
    table[index] = {static_cast<int16_t>(CHANNEL_ROUNDING + own * chroma),
                    static_cast<int16_t>(0.5 * CHANNEL_ROUNDING + green * chroma)};
  }
  return table;
}

inline constexpr auto cbContribution = makeChromaParts(1.772, -0.344136);
inline constexpr auto crContribution = makeChromaParts(1.402, -0.714136);

}  // namespace zokap
