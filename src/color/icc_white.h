// The white that CIELab is relative to within an ICC transform. Little CMS knows only D50, so another white goes in as
// a profile between the two that scales XYZ.
#pragma once

#include <lcms2.h>

#include <optional>

#include "color/color_options.h"
#include "runtime/status.h"

namespace zokap {

// Empty for D50. Y is 1.
using IccWhite = std::optional<cmsCIEXYZ>;

void iccSetIlluminant(IccWhite& white, int32_t illuminant);

// ERR_BAD_ARGUMENT for a chromaticity that is no colour.
Status iccSetWhitePointXy(IccWhite& white, double x, double y);

// The profile to put before `destination`, when that connects through XYZ and the source through CIELab, or the
// reverse.
cmsHPROFILE iccCreateWhiteProfile(cmsContext context, const cmsCIEXYZ& white, cmsHPROFILE destination);

}  // namespace zokap
