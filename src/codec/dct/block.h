// The 8 x 8 block of quantised coefficients and its two orders. Natural order is row-major, 8 * vertical frequency +
// horizontal frequency; zigzag order is that of T.81 figure A.6.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zokap {

inline constexpr int BLOCK_SIDE = 8;
inline constexpr int BLOCK_SIZE = BLOCK_SIDE * BLOCK_SIDE;

// The encoder's blocks are in zigzag order, the decoder's in natural order. Nothing requires more than 16-byte
// alignment, but blocks that start on a cache line are quicker.
struct alignas(16) CoefficientBlock {
  int16_t values[BLOCK_SIZE];
};

// Bit k is set when the coefficient of zigzag index k is not zero.
using NonZeroMask = uint64_t;

// A quantisation table in zigzag order, as a DQT segment stores it.
using QuantValues = std::span<const uint16_t, BLOCK_SIZE>;

using BlockOrder = std::array<uint8_t, BLOCK_SIZE>;

// The natural index of each zigzag index.
inline constexpr BlockOrder zigzagOrder = [] {
  BlockOrder order{};
  size_t next = 0;
  for (int diagonal = 0; diagonal < 2 * BLOCK_SIDE - 1; ++diagonal) {
    for (int step = 0; step <= diagonal; ++step) {
      const int row = diagonal % 2 == 0 ? diagonal - step : step;
      const int column = diagonal - row;
      if (row < BLOCK_SIDE && column < BLOCK_SIDE) {
        order[next++] = static_cast<uint8_t>(row * BLOCK_SIDE + column);
      }
    }
  }
  return order;
}();

// The zigzag index of each natural index.
inline constexpr BlockOrder zigzagPosition = [] {
  BlockOrder position{};
  for (uint8_t k = 0; k < BLOCK_SIZE; ++k) position[zigzagOrder[k]] = k;
  return position;
}();

}  // namespace zokap
