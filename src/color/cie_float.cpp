/*
 * Converts pixels one at a time between RGB bytes and CIELab or XYZ in double precision. The
 * exported functions each hand a per-pixel function to mapFromRgb or mapToRgb, together with the
 * rows and the channel order. The Lab pair undoes and reapplies a power curve around the matrices
 * of colorimetry.h, whereas the XYZ pair works on the scaled bytes directly, with matrices of its
 * own.
 */
#include "color/cie_float.h"

#include <cmath>

#include "color/colorimetry.h"

namespace zokap {
namespace {

constexpr int L_MAX = 100;
constexpr double ENCODING_EXPONENT = LAB_GAMMA * 0.01;

Vector3 unitScale(Rgb rgb) { return {rgb[0] * UNIT_PER_BYTE, rgb[1] * UNIT_PER_BYTE, rgb[2] * UNIT_PER_BYTE}; }

double labCurve(double t) { return t > LAB_KNEE ? std::pow(t, 1.0 / 3) : LAB_SLOPE * t + LAB_INTERCEPT; }

double inverseLabCurve(double f) {
  constexpr double CURVE_AT_KNEE = 0.20689;
  return std::clamp(f > CURVE_AT_KNEE ? f * f * f : (f - LAB_INTERCEPT) * (1 / LAB_SLOPE), 0.0, 1.0);
}

Triple clrRgbToLabPixel(Rgb rgb) {
  Vector3 light = unitScale(rgb);
  for (double& channel : light) channel = std::pow(channel, 1 / ENCODING_EXPONENT);
  const Vector3 xyz = multiply(RGB_TO_XYZ, light);
  // D65_WHITE is on a scale where Y is 100 and xyz on one where Y is 1, hence the factor
  // D65_WHITE[1].
  const auto f = [&](size_t axis) { return labCurve(D65_WHITE[1] * xyz[axis] * (1 / D65_WHITE[axis])); };
  const double fy = f(1);
  const int lightness = clampToByte(LAB_L_GAIN * fy - LAB_L_BIAS);
  // L* is already a whole number here, so 50 is stored as 50 * 255 / 100 = 127.
  return {clampToByte(lightness * BYTE_MAX / L_MAX), clampToSignedByte(LAB_A_GAIN * (f(0) - fy)),
          clampToSignedByte(LAB_B_GAIN * (fy - f(2)))};
}

Rgb clrLabToRgbPixel(Triple lab) {
  constexpr Vector3 WHITE = {0.95, 1, 1.088};
  const int lightness = lab[0] * L_MAX / BYTE_MAX;
  const double fy = (lightness + LAB_L_BIAS) * (1 / LAB_L_GAIN);
  const double fx = fy + signedValue(lab[1]) * (1 / LAB_A_GAIN);
  const double fz = fy - signedValue(lab[2]) * (1 / LAB_B_GAIN);
  const auto [r, g, b] =
      multiply(XYZ_TO_RGB, {WHITE[0] * inverseLabCurve(fx), inverseLabCurve(fy), WHITE[2] * inverseLabCurve(fz)});
  const auto encode = [](double light) {
    // The matrix can yield negative light for colours outside RGB, and std::pow of a negative base
    // with a fractional exponent is NaN, so the clamp has to come first.
    return clampToByte(BYTE_MAX * std::pow(std::clamp(light, 0.0, 1.0), ENCODING_EXPONENT) + 0.5);
  };
  return {encode(r), encode(g), encode(b)};
}

Vector3 rgbToXyz(Rgb rgb) {
  constexpr Matrix3 MATRIX = {{{25.9232, 36.1360, 22.9809}, {14.6733, 69.9554, 11.4580}, {1.3834, 12.3235, 119.3425}}};
  return multiply(MATRIX, unitScale(rgb));
}

Rgb xyzToRgb(Vector3 xyz) {
  constexpr Matrix3 MATRIX = {{{2.998, -1.458, -0.541}, {-0.952, 1.893, 0.059}, {0.099, -0.198, 1.099}}};
  const auto [r, g, b] = multiply(MATRIX, xyz);
  return {clampToByte(BYTE_MAX * r), clampToByte(BYTE_MAX * g), clampToByte(BYTE_MAX * b)};
}

}  // namespace

Status clrRgbToLab(const RowBatch& rows, RgbOrder order) { return mapFromRgb(rows, order, clrRgbToLabPixel); }
Status clrLabToRgb(const RowBatch& rows, RgbOrder order) { return mapToRgb(rows, order, clrLabToRgbPixel); }

Status clrRgbToXyz(const RowBatch& rows, RgbOrder order) { return mapFromRgb(rows, order, rgbToXyz); }
Status clrXyzToRgb(const RowBatch& rows, RgbOrder order) { return mapToRgb<Vector3>(rows, order, xyzToRgb); }

}  // namespace zokap
