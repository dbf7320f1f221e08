// A conversion through two ICC profiles, by Little CMS with the perceptual intent. It takes part for RGB, BGR, CMYK,
// CMY and CIELab, the last with ICC's byte coding (a* and b* plus 128).
#pragma once

#include "color/color_options.h"
#include "color/icc_context.h"
#include "color/rows.h"

namespace zokap {

bool iccSupports(ColorSpace space);

struct IccTransform {
  IccContext context;
  cmsHTRANSFORM handle = nullptr;

  ~IccTransform() {
    if (!handle) return;
    const IccCall call;
    cmsDeleteTransform(handle);
  }
};

// From the profiles among the host's resources, or from the two files that the options name. A profile that is missing
// or is none answers ERR_PROFILE_OPEN; one that does not suit its space or the other profile, ERR_PROFILE_MISMATCH.
Status iccSetupBuiltin(IccTransform& transform, ColorSpace srcSpace, ColorSpace dstSpace, const ColorOptions& options);
Status iccSetupFiles(IccTransform& transform, ColorSpace srcSpace, ColorSpace dstSpace, const ColorOptions& options);

// After a set-up that succeeded, inside an IccCall. It allocates nothing and takes no lock.
Status iccConvert(const IccTransform& transform, const RowBatch& rows);

}  // namespace zokap
