// The ICC profiles that a host supplies for the built-in ICC method. They describe ideal devices, so that a file looks
// as it does in a viewer without colour management.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zokap::host {

struct ProfileCloser {
  void operator()(cmsHPROFILE profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

Profile makeRgbProfile();
Profile makeLabProfile();

// Each ink takes its share out of one sRGB channel, and K out of all three: R = (1 - C)(1 - K). Separation uses no K.
// `inks` is cmsSigCmykData or cmsSigCmyData.
Profile makeInkProfile(cmsColorSpaceSignature inks);

// The profile as a file, the same from one build to the next. Empty on failure.
std::vector<uint8_t> profileBytes(const Profile& profile);

}  // namespace zokap::host
