/*
 * Turns a format code and a quality factor into the quality, layout and half-height flag for the
 * coder, or refuses them. The proprietary formats share one scale of factors and presets, while
 * each JPEG format has a table row that fixes its lossy layout. A refusal returns before `params`
 * is written, so the caller's values stay as they were.
 */
#include "codec/control/save_params.h"

#include <algorithm>
#include <array>

namespace zokap {
namespace {

constexpr int32_t FINEST_FACTOR = 2;
constexpr int32_t COARSEST_FACTOR = 255;

// QF_PRESET_1 to QF_PRESET_9.
constexpr std::array<SaveParams, 9> PRESETS{{
    {5, LAYOUT_H1V1},
    {5, LAYOUT_H2V1},
    {15, LAYOUT_H2V1},
    {30, LAYOUT_H2V1},
    {45, LAYOUT_H2V2},
    {90, LAYOUT_H2V2},
    {55, LAYOUT_H2V1, true},
    {93, LAYOUT_H2V1, true},
    {93, LAYOUT_H2V1, true},
}};

struct JpegFormat {
  int32_t format;
  Layout layout;
  // Where false, factor 0 ends in ERR_BAD_QUALITY, since it is no lossy factor either.
  bool takesLossless = true;
};

constexpr std::array<JpegFormat, 11> JPEG_FORMATS{{
    {FMT_JPEG_444, LAYOUT_H1V1},
    {FMT_JPEG_420, LAYOUT_H2V2},
    {FMT_JPEG_422, LAYOUT_H2V1},
    {FMT_TIFF_JPEG_444, LAYOUT_H1V1},
    {FMT_TIFF_JPEG_420, LAYOUT_H2V2},
    {FMT_TIFF_JPEG_422, LAYOUT_H2V1},
    {FMT_LAB_JPEG_444, LAYOUT_H1V1},
    {FMT_LAB_JPEG_420, LAYOUT_H2V2},
    {FMT_LAB_JPEG_422, LAYOUT_H2V1},
    {FMT_EXIF_JPEG_420, LAYOUT_H2V2, false},
    {FMT_EXIF_JPEG_422, LAYOUT_H2V1, false},
}};

bool isLossyFactor(int32_t factor) { return factor >= FINEST_FACTOR && factor <= COARSEST_FACTOR; }

// The proprietary format has one scale for everything: as the factor rises, first chroma is thinned, then rows.
SaveParams proprietaryParams(int32_t factor, bool allowHalfHeight) {
  if (factor < 0) {
    // Factor -7 reads entry 6. The caller has checked the range, which keeps the index inside the
    // array.
    const SaveParams preset = PRESETS[-factor - 1];
    // At full height the number doubles: entry 6 gives 110 instead of 55.
    return preset.halfHeight && !allowHalfHeight ? SaveParams{2 * preset.quality, preset.layout} : preset;
  }
  // 200 becomes quality 100 at half height, or stays 200 at full height.
  if (factor > 100) return {allowHalfHeight ? factor / 2 : factor, LAYOUT_H2V1, allowHalfHeight};
  // Factors 2 to 7 become 8 to 13 and keep LAYOUT_H1V1; 49 to 94 take LAYOUT_H2V2, and the rest up
  // to 100 LAYOUT_H2V1.
  const int32_t quality = factor + 6;
  if (quality < 14) return {quality, LAYOUT_H1V1};
  return {quality, quality >= 55 && quality <= 100 ? LAYOUT_H2V2 : LAYOUT_H2V1};
}

}  // namespace

Status cdcCheckSaveDepth(int32_t bitsPerPixel, int32_t qualityFactor) {
  if (bitsPerPixel == 16) return qualityFactor == QF_LOSSLESS ? STATUS_CONTINUE : ERR_BAD_QUALITY;
  return bitsPerPixel == 8 || bitsPerPixel == 12 || bitsPerPixel == 24 ? STATUS_CONTINUE : ERR_BAD_BITS_PER_PIXEL;
}

Status cdcCheckSaveParams(int32_t format, int32_t bitsPerPixel, int32_t qualityFactor, bool allowHalfHeight,
                          SaveParams& params) {
  if (isKelmFormat(format) || format == FMT_TIFF_KELM || format == FMT_KELM_NO_HEADER) {
    const bool preset = qualityFactor <= QF_PRESET_1 && qualityFactor >= QF_PRESET_9;
    if (!preset && !isLossyFactor(qualityFactor)) return ERR_BAD_QUALITY;
    params = proprietaryParams(qualityFactor, allowHalfHeight);
  } else {
    const auto* const jpeg = std::ranges::find(JPEG_FORMATS, format, &JpegFormat::format);
    if (jpeg == JPEG_FORMATS.end()) return ERR_BAD_FORMAT;
    const bool lossless = qualityFactor == QF_LOSSLESS && jpeg->takesLossless;
    if (!lossless && !isLossyFactor(qualityFactor)) return ERR_BAD_QUALITY;
    // The flag left out falls back to false, so JPEG formats never use half height.
    params = {qualityFactor, lossless ? losslessLayout(bitsPerPixel) : jpeg->layout};
  }
  // Overrides the layout chosen above but keeps quality and half height.
  if (!params.lossless() && bitsPerPixel <= 16) params.layout = LAYOUT_GREY;
  return STATUS_CONTINUE;
}

}  // namespace zokap
