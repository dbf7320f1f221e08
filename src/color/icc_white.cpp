#include "color/icc_white.h"

#include <array>
#include <cmath>
#include <utility>

namespace zokap {
namespace {

bool isPositive(double value) { return value > 0 && std::isfinite(value); }

}  // namespace

void iccSetIlluminant(IccWhite& white, int32_t illuminant) {
  constexpr std::pair<Illuminant, cmsCIEXYZ> WHITES[] = {
      {ILLUM_D55, {0.956543, 1, 0.920264}},
      {ILLUM_D65, {0.950166, 1, 1.08765}},
      {ILLUM_D75, {0.94942, 1, 1.22493}},
      {ILLUM_D93, {0.952988, 1, 1.41274}},
  };
  white.reset();
  for (const auto& [number, xyz] : WHITES) {
    if (number == illuminant) white = xyz;
  }
}

Status iccSetWhitePointXy(IccWhite& white, double x, double y) {
  if (!isPositive(y)) return ERR_BAD_ARGUMENT;
  white = cmsCIEXYZ{x / y, 1, (1 - x - y) / y};
  return isPositive(white->X) && isPositive(white->Z) ? STATUS_OK : ERR_BAD_ARGUMENT;
}

cmsHPROFILE iccCreateWhiteProfile(cmsContext context, const cmsCIEXYZ& white, cmsHPROFILE destination) {
  // Into CIELab the white must come out as D50; out of it, D50 must come out as the white.
  const bool intoLab = cmsGetPCS(destination) == cmsSigLabData;
  const auto scale = [intoLab](double ofWhite, double ofD50) { return intoLab ? ofD50 / ofWhite : ofWhite / ofD50; };
  const std::array<double, 9> matrix = {scale(white.X, cmsD50X), 0, 0, 0, 1, 0, 0, 0, scale(white.Z, cmsD50Z)};

  cmsHPROFILE profile = cmsCreateProfilePlaceholder(context);
  // The version decides whether black points are matched, which must stay as it is without this profile.
  cmsSetEncodedICCversion(profile, cmsGetEncodedICCversion(destination));
  cmsSetDeviceClass(profile, cmsSigAbstractClass);
  cmsSetColorSpace(profile, cmsSigXYZData);
  cmsSetPCS(profile, cmsSigXYZData);

  cmsPipeline* lut = cmsPipelineAlloc(context, 3, 3);
  cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocMatrix(context, 3, 3, matrix.data(), nullptr));
  cmsWriteTag(profile, cmsSigAToB0Tag, lut);
  cmsPipelineFree(lut);
  return profile;
}

}  // namespace zokap
