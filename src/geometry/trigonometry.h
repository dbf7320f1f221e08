// Sines and cosines as fixed-point numbers with 14 fraction bits, of angles in hundredths of a degree.
// Any angle is accepted. Coordinates are a bitmap's: y grows downward.
#pragma once

#include <cstdint>

namespace zokap {

inline constexpr int32_t FIXED_ONE = 1 << 14;

inline constexpr int32_t ONE_DEGREE = 100;
inline constexpr int32_t QUARTER_TURN = 90 * ONE_DEGREE;
inline constexpr int32_t HALF_TURN = 2 * QUARTER_TURN;
inline constexpr int32_t FULL_TURN = 4 * QUARTER_TURN;

// The same angle from 0 up to, but not including, a full turn of `fullTurn` units.
constexpr int32_t geoReduceAngle(int64_t angle, int32_t fullTurn = FULL_TURN) {
  return static_cast<int32_t>((angle % fullTurn + fullTurn) % fullTurn);
}

int32_t geoSin(int32_t angle);
int32_t geoCos(int32_t angle);

// The toolkit's public names for the two.
inline int32_t geoSinStd(int32_t angle) { return geoSin(angle); }
inline int32_t geoCosStd(int32_t angle) { return geoCos(angle); }

// Wide enough for a corner of the largest bitmap to be turned.
struct Point {
  int64_t x, y;
};

// Turns a point counter-clockwise about a centre. Its distances from the centre are rounded toward zero.
void geoRotatePoint(Point* point, int32_t centerX, int32_t centerY, int32_t angle);

}  // namespace zokap
