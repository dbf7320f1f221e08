#include "color/icc_white.h"

#include <array>
#include <cmath>

namespace zokap {
namespace {

IccWhite whiteOfIlluminant(int32_t illuminant) {
  switch (illuminant) {
    case ILLUM_D55:
      return cmsCIEXYZ{0.956543, 1, 0.920264};
    case ILLUM_D65:
      return cmsCIEXYZ{0.950166, 1, 1.08765};
    case ILLUM_D75:
      return cmsCIEXYZ{0.94942, 1, 1.22493};
    case ILLUM_D93:
      return cmsCIEXYZ{0.952988, 1, 1.41274};
    default:
      return std::nullopt;
  }
}

bool isPositive(double value) { return value > 0 && std::isfinite(value); }

}  // namespace

Status iccChooseWhite(const IccOptions& options, IccWhite& white) {
  if (options.illuminant != ILLUM_CHROMATICITY) {
    white = whiteOfIlluminant(options.illuminant);
    return STATUS_OK;
  }
  if (!isPositive(options.y)) return ERR_BAD_ARGUMENT;
  white = cmsCIEXYZ{options.x / options.y, 1, (1 - options.x - options.y) / options.y};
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
