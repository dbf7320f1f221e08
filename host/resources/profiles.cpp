/*
 * Creates the profiles with Little CMS and turns them into bytes. The RGB and Lab profiles come
 * ready-made from the library; an ink profile is put together from pipeline stages. Towards XYZ it
 * takes the complement of the inks as sRGB, decodes the sRGB curve and applies a matrix; the way
 * back runs the inverse steps in reverse order. Both directions start from the same affine map, so
 * they stay consistent.
 */
#include "profiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace zokap::host {
namespace {

constexpr cmsUInt32Number RGB_CHANNELS = 3;
constexpr cmsUInt32Number BLACK_CHANNEL = 3;
// Unsigned matters: FULL * FULL + FULL / 2 is 4,294,868,992, which still fits 32 unsigned bits but
// not 32 signed ones.
constexpr unsigned FULL = 0xFFFF;

using Vector = std::array<double, 3>;

// out = matrix * in + offset, with the matrix row by row.
struct AffineMap {
  std::array<double, 9> matrix{};
  Vector offset{};

  // Indices wrap around, so inverseOf can ask for row + 1 and row + 2 without a range check.
  double& at(size_t row, size_t column) { return matrix[row % 3 * 3 + column % 3]; }
};

// From linear sRGB to XYZ as a lookup table codes it. The perceptual intent of a version 4 profile has a black above
// zero (ICC.1, 6.3.4), which the colour engine takes out again.
AffineMap linearRgbToXyz(cmsHPROFILE srgb) {
  // XYZ 1.0 has the 16-bit code 32768, while a pipeline counts 65535 as 1.
  constexpr double CODE_PER_UNIT = 32768.0 / 65535;
  constexpr Vector BLACK = {cmsPERCEPTUAL_BLACK_X, cmsPERCEPTUAL_BLACK_Y, cmsPERCEPTUAL_BLACK_Z};
  constexpr Vector WHITE = {cmsD50X, cmsD50Y, cmsD50Z};
  constexpr std::array PRIMARIES = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};

  AffineMap map;
  for (size_t channel = 0; channel < PRIMARIES.size(); ++channel) {
    const auto* tag = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb, PRIMARIES[channel]));
    const Vector primary = {tag->X, tag->Y, tag->Z};
    for (size_t axis = 0; axis < primary.size(); ++axis) {
      // Shrinks each axis to make room for the black offset. White still lands on white: for Y,
      // with a white of 1 and a black of about 0.0035, 0.9965 + 0.0035 is 1.
      map.at(axis, channel) = primary[axis] * (1 - BLACK[axis] / WHITE[axis]) * CODE_PER_UNIT;
      map.offset[axis] = BLACK[axis] * CODE_PER_UNIT;
    }
  }
  return map;
}

// Inverts by cofactors, so the determinant must not be zero. The map comes by value because `at`
// is not const.
AffineMap inverseOf(AffineMap map) {
  // The cyclic indices already give the cofactor its sign: cofactor(0, 1) is m12 * m20 - m10 *
  // m22, so no factor of -1 is needed.
  const auto cofactor = [&](size_t row, size_t column) {
    return map.at(row + 1, column + 1) * map.at(row + 2, column + 2) -
           map.at(row + 1, column + 2) * map.at(row + 2, column + 1);
  };
  const double determinant =
      map.at(0, 0) * cofactor(0, 0) + map.at(0, 1) * cofactor(0, 1) + map.at(0, 2) * cofactor(0, 2);
  AffineMap inverse;
  for (size_t i = 0; i < 3; ++i) {
    for (size_t j = 0; j < 3; ++j) {
      // Row and column are swapped on purpose: the inverse is the transposed cofactor matrix over
      // the determinant.
      inverse.at(i, j) = cofactor(j, i) / determinant;
      // Solving out = M * in + offset for `in` gives an offset of -(inverse M) * offset, summed
      // here column by column.
      inverse.offset[i] -= inverse.at(i, j) * map.offset[j];
    }
  }
  return inverse;
}

cmsStage* matrixStage(const AffineMap& map) {
  return cmsStageAllocMatrix(nullptr, 3, 3, map.matrix.data(), map.offset.data());
}

// With null for the curves, Little CMS makes identity ones. They fill the places where the stored
// table form expects curves.
cmsStage* identityCurves(cmsUInt32Number channels) { return cmsStageAllocToneCurves(nullptr, channels, nullptr); }

cmsStage* rgbCurves(cmsToneCurve* curve) {
  const std::array curves = {curve, curve, curve};
  return cmsStageAllocToneCurves(nullptr, RGB_CHANNELS, curves.data());
}

// The inverse of the sRGB curve (IEC 61966-2-1), in a form that a profile can store.
cmsStage* encodingCurves() {
  constexpr int PARAMETRIC_TYPE = 5;  // (a x + b) ^ g + e from x = d on, c x + f below
  constexpr double GAMMA = 2.4;
  // The form has no factor outside the power, so 1.055 moves inside as 1.055 ^ 2.4, which the
  // exponent 1 / 2.4 turns back into 1.055. An input of 1 gives 1.055 - 0.055 = 1.
  const std::array<double, 7> gabcdef = {1 / GAMMA, std::pow(1.055, GAMMA), 0, 12.92, 0.0031308, -0.055, 0};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, PARAMETRIC_TYPE, gabcdef.data());
  cmsStage* stage = rgbCurves(curve);
  // The stage holds its own copies of the curve, so the original is released here.
  cmsFreeToneCurve(curve);
  return stage;
}

// Serves both directions: each of the first three outputs is the complement of its input, darkened by any K.
cmsInt32Number sampleComplement(const cmsUInt16Number* in, cmsUInt16Number* out, void* table) {
  const auto* stage = static_cast<const cmsStage*>(table);
  // Without K, light is FULL and the result is exactly FULL - in. With K at 0x8000, light is
  // 0x7FFF, and an ink of 0 gives 0x7FFF. Adding FULL / 2 rounds to the nearest value.
  const unsigned light = cmsStageInputChannels(stage) > BLACK_CHANNEL ? FULL - in[BLACK_CHANNEL] : FULL;
  for (unsigned channel = 0; channel < RGB_CHANNELS; ++channel) {
    out[channel] = static_cast<cmsUInt16Number>(((FULL - in[channel]) * light + FULL / 2) / FULL);
  }
  if (cmsStageOutputChannels(stage) > BLACK_CHANNEL) out[BLACK_CHANNEL] = 0;
  // Zero would stop the sampling.
  return 1;
}

// A complement is linear, so its corners describe it. The product with K needs a finer grid on the last three axes,
// where Little CMS interpolates within tetrahedra.
cmsStage* complementTable(cmsUInt32Number inputs, cmsUInt32Number outputs) {
  // With three inputs the fourth entry, 0, is not read.
  constexpr std::array<cmsUInt32Number, 4> CORNERS = {2, 2, 2};
  constexpr std::array<cmsUInt32Number, 4> WITH_BLACK = {2, 16, 16, 16};
  const auto& grid = inputs > BLACK_CHANNEL ? WITH_BLACK : CORNERS;
  cmsStage* stage = cmsStageAllocCLut16bitGranular(nullptr, grid.data(), inputs, outputs, nullptr);
  // The stage is also passed as the callback's user data, from which sampleComplement reads the
  // channel counts.
  cmsStageSampleCLut16bit(stage, sampleComplement, stage, 0);
  return stage;
}

bool writeLut(cmsHPROFILE profile, cmsTagSignature tag, std::initializer_list<cmsStage*> stages) {
  cmsPipeline* lut = cmsPipelineAlloc(nullptr, 0, 0);
  // The pipeline owns a stage once it is inserted, and all_of goes through the list in order, so
  // list order is processing order.
  const auto append = [lut](cmsStage* stage) { return cmsPipelineInsertStage(lut, cmsAT_END, stage) != 0; };
  const bool written = std::ranges::all_of(stages, append) && cmsWriteTag(profile, tag, lut) != 0;
  // cmsWriteTag stores a copy, so the pipeline is freed whether or not the write succeeded.
  cmsPipelineFree(lut);
  return written;
}

bool writeText(cmsHPROFILE profile, cmsTagSignature tag, const char* text) {
  cmsMLU* localised = cmsMLUalloc(nullptr, 1);
  const bool written = cmsMLUsetASCII(localised, "en", "US", text) != 0 && cmsWriteTag(profile, tag, localised) != 0;
  cmsMLUfree(localised);
  return written;
}

}  // namespace

Profile makeRgbProfile() { return Profile(cmsCreate_sRGBProfile()); }

Profile makeLabProfile() { return Profile(cmsCreateLab2Profile(nullptr)); }

Profile makeInkProfile(cmsColorSpaceSignature inks) {
  const Profile srgb = makeRgbProfile();
  const AffineMap toXyz = linearRgbToXyz(srgb.get());
  // The curve belongs to `srgb`: do not free it, and keep `srgb` open until the stages are built.
  auto* decoding = static_cast<cmsToneCurve*>(cmsReadTag(srgb.get(), cmsSigRedTRCTag));
  const cmsUInt32Number channels = cmsChannelsOf(inks);

  Profile profile(cmsCreateProfilePlaceholder(nullptr));
  // Set before any tag is written, because Little CMS picks the stored type of a tag by the
  // profile's version.
  cmsSetProfileVersion(profile.get(), 4.3);
  cmsSetDeviceClass(profile.get(), cmsSigColorSpaceClass);
  cmsSetColorSpace(profile.get(), inks);
  cmsSetPCS(profile.get(), cmsSigXYZData);
  // The version 4 table types accept stages only in a fixed order: curves, table, curves, matrix,
  // curves towards XYZ, and the reverse on the way back. Dropping an identity stage would break
  // that pattern.
  const bool complete = writeText(profile.get(), cmsSigProfileDescriptionTag, "Ideal inks over sRGB") &&
                        writeText(profile.get(), cmsSigCopyrightTag, "No copyright") &&
                        cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ()) != 0 &&
                        writeLut(profile.get(), cmsSigAToB0Tag,
                                 {identityCurves(channels), complementTable(channels, RGB_CHANNELS),
                                  rgbCurves(decoding), matrixStage(toXyz), identityCurves(RGB_CHANNELS)}) &&
                        writeLut(profile.get(), cmsSigBToA0Tag,
                                 {identityCurves(RGB_CHANNELS), matrixStage(inverseOf(toXyz)), encodingCurves(),
                                  complementTable(RGB_CHANNELS, channels), identityCurves(channels)});
  return complete ? std::move(profile) : nullptr;
}

std::vector<uint8_t> profileBytes(const Profile& profile) {
  cmsUInt32Number size = 0;
  // The first call, without a buffer, only reports the size; the second fills the vector.
  if (!profile || cmsSaveProfileToMem(profile.get(), nullptr, &size) == 0) return {};
  std::vector<uint8_t> bytes(size);
  if (cmsSaveProfileToMem(profile.get(), bytes.data(), &size) == 0) return {};

  // Replaces the creation time, which would differ between builds. The fields are big-endian
  // 16-bit numbers: 0x07D0 is 2000, then month 1 and day 1, and the remaining bytes are zero for
  // the time.
  constexpr std::array<uint8_t, sizeof(cmsDateTimeNumber)> FIRST_OF_JANUARY_2000 = {0x07, 0xD0, 0, 1, 0, 1};
  std::ranges::copy(FIRST_OF_JANUARY_2000, bytes.begin() + offsetof(cmsICCHeader, date));
  return bytes;
}

}  // namespace zokap::host
