/*
 * Answers sines from a quarter-turn table computed at compile time; the other quadrants, the
 * cosines and the turning of points all derive from that lookup.
 */
#include "geometry/trigonometry.h"

#include <array>
#include <cstddef>
#include <numbers>

namespace zokap {
namespace {

// The Taylor series, which over the first quadrant is exact to the last few bits of a double.
constexpr double sine(double radians) {
  constexpr int HIGHEST_POWER = 21;
  double sum = 1;
  for (int n = HIGHEST_POWER; n > 1; n -= 2) sum = 1 - sum * radians * radians / (n * (n - 1));
  return radians * sum;
}

constexpr auto geoSineTable = [] {
  std::array<int16_t, QUARTER_TURN + 1> table{};
  int angle = 0;
  for (int16_t& entry : table) {
    const auto halves = static_cast<int>(2 * FIXED_ONE * sine(angle++ * std::numbers::pi / HALF_TURN));
    // Doubling, cutting and halving rounds to the nearest: 30 degrees gives 16384 or 16383 halves,
    // and either becomes 8192.
    entry = static_cast<int16_t>((halves + 1) / 2);
  }
  return table;
}();

}  // namespace

// For 210 degrees, 21000 folds to 3000, whose 8192 is negated because the angle lies in the second
// half turn.
int32_t geoSin(int32_t angle) {
  const int32_t inHalf = geoReduceAngle(angle, HALF_TURN);
  const int32_t size = geoSineTable[static_cast<std::size_t>(inHalf <= QUARTER_TURN ? inHalf : HALF_TURN - inHalf)];
  return geoReduceAngle(angle) < HALF_TURN ? size : -size;
}

// Reducing first keeps the sum within 32 bits for angles near INT32_MAX.
int32_t geoCos(int32_t angle) { return geoSin(geoReduceAngle(angle) + QUARTER_TURN); }

void geoRotatePoint(Point* point, int32_t centerX, int32_t centerY, int32_t angle) {
  const int64_t right = point->x - centerX;
  const int64_t up = centerY - point->y;
  point->x = centerX + (right * geoCos(angle) - up * geoSin(angle)) / FIXED_ONE;
  point->y = centerY - (right * geoSin(angle) + up * geoCos(angle)) / FIXED_ONE;
}

}  // namespace zokap
