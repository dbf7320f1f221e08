/*
 * Builds a Little CMS transform between two ICC profiles and runs rows of pixels through it. Both
 * set-up functions fill a Recipe with the spaces, the white and the bytes of the profiles, then
 * pass it to build(), which opens the profiles and joins them inside IccContext::run. That run may
 * be abandoned by a jump when memory ends, so the code under it holds plain handles and no objects
 * with destructors. iccConvert then uses the finished handle, whose memory belongs to the context
 * beside it.
 */
#include "color/icc_transform.h"

#include "color/icc_white.h"
#include "color/plain_file.h"
#include "platform/resources.h"

namespace zokap {
namespace {

constexpr const char* PROFILE_RESOURCE_TYPE = "ICM";

enum IccFormat : cmsUInt32Number {
  ICC_FORMAT_RGB_8 = TYPE_RGB_8,
  ICC_FORMAT_BGR_8 = TYPE_BGR_8,
  ICC_FORMAT_LAB_8 = TYPE_Lab_8,
  ICC_FORMAT_CMYK_8 = TYPE_CMYK_8,
  ICC_FORMAT_CMY_8 = TYPE_CMY_8,
};

struct IccSpace {
  ColorSpace space;
  IccFormat format;
  cmsColorSpaceSignature signature;
  uint16_t resourceId;
  cmsUInt32Number gridPoints;  // per axis of the device link, with this space as the source
};

// RGB and BGR share a profile and differ in byte format. CMYK has four axes, so 16 points per axis
// already make 65536 nodes, against 35937 for 33 points on three axes.
constexpr std::array ICC_SPACES = {
    IccSpace{CS_RGB, ICC_FORMAT_RGB_8, cmsSigRgbData, 105, 33},
    IccSpace{CS_BGR, ICC_FORMAT_BGR_8, cmsSigRgbData, 105, 33},
    IccSpace{CS_LAB, ICC_FORMAT_LAB_8, cmsSigLabData, 106, 33},
    IccSpace{CS_CMYK, ICC_FORMAT_CMYK_8, cmsSigCmykData, 107, 16},
    IccSpace{CS_CMY, ICC_FORMAT_CMY_8, cmsSigCmyData, 110, 33},
};

const IccSpace* findIccSpace(ColorSpace space) {
  const auto* found = std::ranges::find(ICC_SPACES, space, &IccSpace::space);
  return found != ICC_SPACES.end() ? found : nullptr;
}

// What a transform is built from.
struct Recipe {
  const IccSpace* src = nullptr;
  const IccSpace* dst = nullptr;
  Bytes srcProfile;
  Bytes dstProfile;
  IccWhite white;
};

Status startRecipe(Recipe& recipe, ColorSpace srcSpace, ColorSpace dstSpace, const ColorOptions& options) {
  recipe.src = findIccSpace(srcSpace);
  recipe.dst = findIccSpace(dstSpace);
  if (!recipe.src || !recipe.dst) return ERR_UNSUPPORTED_CONVERSION;
  const IccOptions icc = options.iccOptions ? *options.iccOptions : IccOptions{};
  // Equal spaces are refused for a chromaticity alone. An illuminant number missing from
  // iccSetIlluminant's list leaves the white empty, which means D50.
  if (icc.illuminant == ILLUM_CHROMATICITY) {
    return srcSpace == dstSpace ? ERR_UNSUPPORTED_CONVERSION : iccSetWhitePointXy(recipe.white, icc.x, icc.y);
  }
  iccSetIlluminant(recipe.white, icc.illuminant);
  return STATUS_OK;
}

// Two RGB profiles of curves and a matrix are joined as they are. Anything else is sampled into a device link.
cmsUInt32Number chooseFlags(const Recipe& recipe, cmsHPROFILE src, cmsHPROFILE dst) {
  // A lookup tag in either profile means more than curves and a matrix, even between two RGB
  // spaces.
  const bool matricesOnly = recipe.src->signature == cmsSigRgbData && recipe.dst->signature == cmsSigRgbData &&
                            !cmsIsTag(src, cmsSigAToB0Tag) && !cmsIsTag(dst, cmsSigBToA0Tag);
  if (matricesOnly) return 0;
  return cmsFLAGS_FORCE_CLUT | cmsFLAGS_GRIDPOINTS(recipe.src->gridPoints) | cmsFLAGS_NOWHITEONWHITEFIXUP;
}

cmsHTRANSFORM iccCreateTransform(cmsContext context, const Recipe& recipe, cmsHPROFILE src, cmsHPROFILE dst) {
  if (cmsGetColorSpace(src) != recipe.src->signature || cmsGetColorSpace(dst) != recipe.dst->signature) return nullptr;
  const auto join = [&](auto chain) {
    return cmsCreateMultiprofileTransformTHR(context, chain.data(), chain.size(), recipe.src->format,
                                             recipe.dst->format, INTENT_PERCEPTUAL, chooseFlags(recipe, src, dst));
  };
  // The white acts in the step between XYZ and CIELab. Profiles that connect through the same
  // space have no such step, so the white is left out.
  if (!recipe.white || cmsGetPCS(src) == cmsGetPCS(dst)) return join(std::array{src, dst});

  cmsHPROFILE white = iccCreateWhiteProfile(context, *recipe.white, dst);
  cmsHTRANSFORM transform = join(std::array{src, white, dst});
  cmsCloseProfile(white);
  return transform;
}

cmsHPROFILE openProfile(cmsContext context, Bytes bytes) {
  // Empty bytes, as from a resource that was not found, end as ERR_PROFILE_OPEN in build().
  return bytes.empty() ? nullptr : cmsOpenProfileFromMemTHR(context, bytes.data(), bytes.size());
}

Status build(IccTransform& transform, const Recipe& recipe) {
  bool opened = false;
  const bool hadMemory = transform.context.run([&](cmsContext context) {
    cmsHPROFILE src = openProfile(context, recipe.srcProfile);
    cmsHPROFILE dst = openProfile(context, recipe.dstProfile);
    opened = src && dst;
    cmsHTRANSFORM made = opened ? iccCreateTransform(context, recipe, src, dst) : nullptr;
    if (src) cmsCloseProfile(src);
    if (dst) cmsCloseProfile(dst);
    // Stored last, so that work abandoned earlier leaves the handle as it was and the destructor
    // has no half-made transform to delete.
    transform.handle = made;
  });
  // Asked first, because after a jump neither opened nor the handle says why the work stopped.
  if (!hadMemory) return ERR_CONVERTER_MEMORY;
  if (!opened) return ERR_PROFILE_OPEN;
  return transform.handle ? STATUS_OK : ERR_PROFILE_MISMATCH;
}

Status readProfile(const char* path, HeapArray<uint8_t>& bytes) {
  const PlainFile file(path);
  // -1 makes a file that did not open fail the same test as a negative size.
  const int32_t size = file ? file.size() : -1;
  if (size < 0) return ERR_PROFILE_OPEN;
  bytes = HeapArray<uint8_t>::uninitialised(size);
  if (!bytes) return ERR_CONVERTER_MEMORY;
  return file.readAt(0, bytes.span()) ? STATUS_OK : ERR_PROFILE_OPEN;
}

}  // namespace

bool iccSupports(ColorSpace space) { return findIccSpace(space) != nullptr; }

Status iccSetupBuiltin(IccTransform& transform, ColorSpace srcSpace, ColorSpace dstSpace, const ColorOptions& options) {
  Recipe recipe;
  TRY_OK(startRecipe(recipe, srcSpace, dstSpace, options));
  recipe.srcProfile = platform::findHostResource(PROFILE_RESOURCE_TYPE, recipe.src->resourceId);
  recipe.dstProfile = platform::findHostResource(PROFILE_RESOURCE_TYPE, recipe.dst->resourceId);
  return build(transform, recipe);
}

Status iccSetupFiles(IccTransform& transform, ColorSpace srcSpace, ColorSpace dstSpace, const ColorOptions& options) {
  if (!clrIsUsablePath(options.inProfilePath) || !clrIsUsablePath(options.outProfilePath)) return ERR_NO_FILE_NAME;
  Recipe recipe;
  TRY_OK(startRecipe(recipe, srcSpace, dstSpace, options));
  // These own the bytes that recipe merely views, so they have to outlive the call to build().
  HeapArray<uint8_t> srcProfile;
  HeapArray<uint8_t> dstProfile;
  TRY_OK(readProfile(options.inProfilePath, srcProfile));
  TRY_OK(readProfile(options.outProfilePath, dstProfile));
  recipe.srcProfile = srcProfile.span();
  recipe.dstProfile = dstProfile.span();
  return build(transform, recipe);
}

Status iccConvert(const IccTransform& transform, const RowBatch& rows) {
  // The formats have one byte per channel, so the channel count of the handle's own format gives
  // the bytes per pixel: 4 for CMYK, 3 for the others.
  const auto stride = [&](cmsUInt32Number format, int alignment) {
    return rowStride(rows.width * T_CHANNELS(format), alignment);
  };
  forEachRow(rows, stride(cmsGetTransformInputFormat(transform.handle), rows.srcAlign),
             stride(cmsGetTransformOutputFormat(transform.handle), rows.dstAlign),
             [&](const uint8_t* src, uint8_t* dst) { cmsDoTransform(transform.handle, src, dst, rows.width); });
  return STATUS_OK;
}

}  // namespace zokap
