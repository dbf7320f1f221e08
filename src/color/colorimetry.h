// What both CIELab formulas take RGB to be: the sRGB primaries under D65, with a pure power curve.
// Stored files depend on every digit, and on the constants being single-precision values.
#pragma once

#include <array>

namespace zokap {

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<Vector3, 3>;

inline constexpr Vector3 D65_WHITE = {95.0166F, 100.0F, 108.765F};

inline constexpr Matrix3 RGB_TO_XYZ = {{{0.412453F, 0.357580F, 0.180423F},  //
                                        {0.212671F, 0.715160F, 0.072169F},
                                        {0.019334F, 0.119193F, 0.950227F}}};

inline constexpr Matrix3 XYZ_TO_RGB = {{{3.240479F, -1.537150F, -0.498535F},  //
                                        {-0.969256F, 1.875992F, 0.041556F},
                                        {0.055648F, -0.204043F, 1.057311F}}};

// An RGB value is linear light to the power of this many hundredths.
inline constexpr int LAB_GAMMA = 45;

// CIE 15: L* = 116 f(Y) - 16, a* = 500 (f(X) - f(Y)), b* = 200 (f(Y) - f(Z)), where f is the cube root above LAB_KNEE
// and a straight line below it.
inline constexpr double LAB_L_GAIN = 116;
inline constexpr double LAB_L_BIAS = 16;
inline constexpr double LAB_A_GAIN = 500;
inline constexpr double LAB_B_GAIN = 200;
inline constexpr double LAB_KNEE = 0.008856;
inline constexpr double LAB_SLOPE = 7.7867;
inline constexpr double LAB_INTERCEPT = LAB_L_BIAS / LAB_L_GAIN;

constexpr Vector3 multiply(const Matrix3& matrix, const Vector3& vector) {
  const auto dot = [&](const Vector3& row) { return row[0] * vector[0] + row[1] * vector[1] + row[2] * vector[2]; };
  return {dot(matrix[0]), dot(matrix[1]), dot(matrix[2])};
}

}  // namespace zokap
