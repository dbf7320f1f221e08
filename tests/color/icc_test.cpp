/*
 * Checks conversions through ICC profiles by running the same profiles directly through Little
 * CMS, or by computing the expected colours. A Side joins a color space with its Little CMS pixel
 * format and profile; transformDirectly takes two of them and gives the reference for what convert
 * returns. The Icc fixture supplies the built-in profiles as Sides and writes others to files for
 * the method that reads them. Exact agreement depends on using the same transform flags as the
 * converter.
 */
#include <lcms2.h>

#include <cmath>

#include "color/support.h"
#include "platform/resources.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

const ColorOptions BUILTIN = optionsFor(CLR_METHOD_BUILTIN_ICC);

Blob builtinProfile(uint16_t id) {
  const auto bytes = platform::findHostResource("ICM", id);
  return {bytes.begin(), bytes.end()};
}

// Closes the profile.
Blob bytesOf(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  // The first call, without a buffer, just reports the size needed.
  cmsSaveProfileToMem(profile, nullptr, &size);
  Blob bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

Blob wideGamutProfile() {
  const cmsCIExyY white = {0.3127, 0.329, 1};
  const cmsCIExyYTRIPLE primaries = {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.0);
  // All three channels share one curve, so it is freed once. The profile has its own copy by then.
  cmsToneCurve* curves[] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(gamma);
  return bytesOf(profile);
}

struct Side {
  ColorSpace space;
  cmsUInt32Number format;
  Blob profile;
};

Blob transformDirectly(const Side& from, const Side& to, cmsUInt32Number flags, const Blob& src) {
  cmsHPROFILE in = cmsOpenProfileFromMem(from.profile.data(), from.profile.size());
  cmsHPROFILE out = cmsOpenProfileFromMem(to.profile.data(), to.profile.size());
  cmsHTRANSFORM transform = cmsCreateTransform(in, from.format, out, to.format, INTENT_PERCEPTUAL, flags);
  // Every channel takes one byte in the formats used here, so the channel count is also the pixel
  // size.
  const size_t pixels = src.size() / T_CHANNELS(from.format);
  Blob dst(pixels * T_CHANNELS(to.format));
  cmsDoTransform(transform, src.data(), dst.data(), pixels);
  cmsDeleteTransform(transform);
  cmsCloseProfile(in);
  cmsCloseProfile(out);
  return dst;
}

// Flags for a transform reduced to a grid of colours. The grid size affects the rounding of
// results, so it has to match the converter's for a difference of 0.
cmsUInt32Number deviceLink(int gridPoints) {
  return cmsFLAGS_FORCE_CLUT | cmsFLAGS_GRIDPOINTS(gridPoints) | cmsFLAGS_NOWHITEONWHITEFIXUP;
}

class Icc : public testing::Test {
 protected:
  // The two file names are the same on each call, so a later call also replaces the profiles that
  // earlier options point to.
  ColorOptions files(const Blob& in, const Blob& out) const {
    ColorOptions options = optionsFor(CLR_METHOD_ICC_FILES);
    writeFile(folder / "in.icc", in);
    writeFile(folder / "out.icc", out);
    setPath(options.inProfilePath, folder / "in.icc");
    setPath(options.outProfilePath, folder / "out.icc");
    return options;
  }

  TempDir folder;
  // rgb and bgr share a profile and differ in the order of bytes alone.
  const Side rgb = {CS_RGB, 0x40019, builtinProfile(105)};
  const Side bgr = {CS_BGR, 0x40419, builtinProfile(105)};
  const Side lab = {CS_LAB, 0xA0019, builtinProfile(106)};
  const Side cmyk = {CS_CMYK, 0x60021, builtinProfile(107)};
  const Side cmy = {CS_CMY, 0x50019, builtinProfile(110)};
};

TEST_F(Icc, BuiltInProfilesGiveWhatLittleCmsGives) {
  for (const auto& [from, to] : {std::pair{cmyk, bgr}, {rgb, cmyk}, {cmy, rgb}, {bgr, cmy}, {lab, rgb}, {bgr, lab}}) {
    const Blob src = colorSweep(T_CHANNELS(from.format));
    // Four inks make a grid grow fast: 16^4 is 65536 points, while 33^4 would be over a million.
    // With three channels, 33^3 is 35937.
    const Blob expected = transformDirectly(from, to, deviceLink(from.space == CS_CMYK ? 16 : 33), src);
    EXPECT_EQ(largestDifference(convert(from.space, to.space, src, BUILTIN), expected), 0)
        << from.space << ">" << to.space;
  }
}

TEST_F(Icc, ProfileFilesGiveWhatLittleCmsGives) {
  const Side wide = {CS_RGB, TYPE_RGB_8, wideGamutProfile()};
  const Blob src = colorSweep();
  // Between RGB profiles the reference uses no grid, hence flags 0; towards CMYK it uses 33
  // points.
  EXPECT_EQ(convert(CS_RGB, CS_RGB, src, files(wide.profile, rgb.profile)), transformDirectly(wide, rgb, 0, src));
  EXPECT_EQ(convert(CS_RGB, CS_CMYK, src, files(wide.profile, cmyk.profile)),
            transformDirectly(wide, cmyk, deviceLink(33), src));
}

TEST_F(Icc, TheHostsProfilesShowInksAsAPlainViewerDoes) {
  const Blob inks = colorSweep(4);
  EXPECT_LE(largestDifference(convert(CS_CMYK, CS_RGB, inks, BUILTIN), idealPrint(inks)), 1);
  // These rows span many of the pieces that YCCK is converted in.
  EXPECT_LE(largestDifference(convert(CS_YCCK, CS_BGR, inks, BUILTIN, 2), convert(CS_YCCK, CS_BGR, inks)), 1);
  const Blob colors = colorSweep();
  // Goes to YCCK by profile and back by the default options, so both must agree on what the inks
  // look like.
  EXPECT_LE(largestDifference(convert(CS_YCCK, CS_BGR, convert(CS_BGR, CS_YCCK, colors, BUILTIN)), colors), 1);
}

TEST_F(Icc, CielabIsRelativeToTheChosenWhite) {
  // The chromaticity case follows from x and y: X = 0.3127 / 0.329 = 0.95046 and Z = (1 - 0.3127 -
  // 0.329) / 0.329 = 1.08906. Illuminant 60 gets practically the D50 white, against which the grey
  // has no chroma.
  const struct {
    IccOptions options;
    cmsCIEXYZ white;
  } cases[] = {{{ILLUM_D55}, {0.956543, 1, 0.920264}}, {{ILLUM_D65}, {0.950166, 1, 1.08765}},
               {{ILLUM_D75}, {0.94942, 1, 1.22493}},   {{ILLUM_D93}, {0.952988, 1, 1.41274}},
               {{60}, {0.964294, 1, 0.825104}},        {{ILLUM_CHROMATICITY, 0, 0.3127, 0.329}, {0.95046, 1, 1.08906}}};
  for (const auto& [icc, white] : cases) {
    SCOPED_TRACE(icc.illuminant);
    // A grey of the RGB profile is a fraction of D50.
    const Blob grey = {188, 188, 188};
    const cmsCIEXYZ xyz = {0.5029 * cmsD50X, 0.5029, 0.5029 * cmsD50Z};
    cmsCIELab expected;
    cmsXYZ2Lab(&white, &expected, &xyz);
    // Lightness is scaled from 100 to 255 and chroma is offset by 128; the extra 0.5 rounds.
    // Against D65 the grey is about (76.2, 1.9, 14.0), coded as 194, 130, 142.
    const Blob coded = {uint8_t(expected.L * 2.55 + 0.5), uint8_t(expected.a + 128.5), uint8_t(expected.b + 128.5)};

    ColorOptions options = BUILTIN;
    options.iccOptions = &icc;
    EXPECT_LE(largestDifference(convert(CS_RGB, CS_LAB, grey, options), coded), 1);
    EXPECT_LE(largestDifference(convert(CS_LAB, CS_RGB, coded, options), grey), 2);
  }
}

TEST_F(Icc, RefusesWhatItCannotBuild) {
  const ResourceWatch leaks;
  // A profile that opens but belongs to another color space is a mismatch; one that cannot be read
  // at all is an open error.
  EXPECT_EQ(creationStatus(CS_CMYK, CS_RGB, files(rgb.profile, rgb.profile)), ERR_PROFILE_MISMATCH);
  EXPECT_EQ(creationStatus(CS_CMYK, CS_BGR, files(cmyk.profile, lab.profile)), ERR_PROFILE_MISMATCH);
  EXPECT_EQ(creationStatus(CS_CMYK, CS_RGB, files(cmyk.profile, randomBytes(500, 1))), ERR_PROFILE_OPEN);
  EXPECT_EQ(creationStatus(CS_CMYK, CS_RGB, files({}, rgb.profile)), ERR_PROFILE_OPEN);
  EXPECT_EQ(creationStatus(CS_YCCK, CS_RGB, files(cmyk.profile, rgb.profile)), ERR_UNSUPPORTED_CONVERSION);
  EXPECT_EQ(creationStatus(CS_HSV, CS_RGB, BUILTIN), ERR_UNSUPPORTED_CONVERSION);

  ColorOptions options = files(cmyk.profile, rgb.profile);
  // 259 characters still count as a name, which then fails to open; 260 are refused as if there
  // were no name.
  for (const auto& [path, status] : {std::pair{std::string(259, 'x'), ERR_PROFILE_OPEN},
                                     {std::string(260, 'x'), ERR_NO_FILE_NAME},
                                     {"", ERR_NO_FILE_NAME}}) {
    setPath(options.outProfilePath, path);
    EXPECT_EQ(creationStatus(CS_CMYK, CS_RGB, options), status) << path.size();
  }

  options = BUILTIN;
  // y is a divisor, so it may not be 0, and 0.6 + 0.6 would make Z negative. NaN fails every
  // ordered comparison, so the check must not let it slip through.
  for (const auto& [x, y] : {std::pair{0.3, 0.0}, {0.3, -0.3}, {0.3, NAN}, {0.0, 0.3}, {0.6, 0.6}}) {
    const IccOptions icc = {ILLUM_CHROMATICITY, 0, x, y};
    options.iccOptions = &icc;
    EXPECT_EQ(creationStatus(CS_RGB, CS_LAB, options), ERR_BAD_ARGUMENT) << x << ' ' << y;
  }

  const IccOptions chromaticity = {ILLUM_CHROMATICITY, 0, 0.3, 0.3};
  options = files(rgb.profile, rgb.profile);
  // A chosen white has no place between two RGB profiles, so it is refused rather than ignored.
  options.iccOptions = &chromaticity;
  EXPECT_EQ(creationStatus(CS_RGB, CS_RGB, options), ERR_UNSUPPORTED_CONVERSION);
}

TEST_F(Icc, EqualSpacesAreCopiedByEveryMethodButTheFiles) {
  const ResourceWatch leaks;
  ColorOptions options = files(wideGamutProfile(), rgb.profile);
  options.method = CLR_METHOD_BUILTIN_ICC;
  // A method that is not among the allowed ones would end creation with ERR_NO_CONVERSION_METHOD.
  // The file paths stay set, yet the wide gamut profile must not touch the pixel.
  options.allowedMethods |= CLR_METHOD_BUILTIN_ICC;
  EXPECT_EQ(convert(CS_RGB, CS_RGB, {10, 200, 30}, options), (Blob{10, 200, 30}));
}

}  // namespace
}  // namespace zokap::test
