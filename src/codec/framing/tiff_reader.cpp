/*
 * Turns one TIFF page into the state a plain JPEG or proprietary stream would have left in the
 * context. The page is found and its directory copied into a TiffPage, then tifReadValues fills
 * the strip table, the JPEG tables and a few leftovers in TiffValues. From these the code decides
 * where the headers are: in a proprietary header, in a JPEG stream, or nowhere, in which case the
 * tags supply the frame. The photometric tag is applied last, because it is weighed against the
 * sampling and the segments that the marker reader found.
 */
#include "codec/framing/tiff_reader.h"

#include <algorithm>

#include "codec/framing/kelm_reader.h"
#include "codec/framing/tiff_values.h"
#include "codec/markers/reader.h"
#include "codec/markers/search.h"
#include "codec/markers/segments.h"
#include "metadata/tiff/orientation.h"

namespace zokap {
namespace {

void applyGeometry(ImageGeometry& image, const TiffPage& page) {
  image.imageWidth = static_cast<int32_t>(page.width);
  image.imageHeight = image.fieldHeight = static_cast<int32_t>(page.height);
  // The cap comes before the cast: a RowsPerStrip of 0xFFFFFFFF, the usual way to say "one strip",
  // would become -1 as an int32_t.
  if (page.rowsPerStrip) {
    image.frameWidth = image.imageWidth;
    image.frameHeight = static_cast<int32_t>(std::min<uint32_t>(*page.rowsPerStrip, MAX_IMAGE_SIDE));
  }
  // Tile sizes are applied after the strip size and override it when a page states both.
  if (page.tileWidth) image.frameWidth = static_cast<int32_t>(*page.tileWidth);
  if (page.tileLength) image.frameHeight = static_cast<int32_t>(*page.tileLength);

  image.viewPerspective = tifOrientationToView(page.orientation);
  if (page.isLegacy() && image.viewPerspective == VP_TOP_LEFT) image.viewPerspective = VP_BOTTOM_LEFT;
}

void applyDirectory(CodecContext& ctx, const TiffPage& page) {
  applyGeometry(ctx.image, page);
  // A unit other than these three leaves the density unit as it was.
  if (page.resolutionUnit == RESOLUTION_NONE) ctx.density.densityUnit = DENSITY_ASPECT;
  if (page.resolutionUnit == RESOLUTION_INCH) ctx.density.densityUnit = DENSITY_PER_INCH;
  if (page.resolutionUnit == RESOLUTION_CENTIMETER) ctx.density.densityUnit = DENSITY_PER_CM;
  if (page.restartInterval) ctx.restartInterval = *page.restartInterval;
  if (page.lossless) ctx.flags |= CCF_LOSSLESS;
  if (page.isLab()) ctx.flags |= CCF_LAB;
}

// The count has to be checked before the first offset is touched, as a page without strips has an
// empty array.
Status seekFirstStrip(CodecContext& ctx) {
  if (ctx.stripTable.stripCount == 0) return ERR_INVALID_FILE;
  return bufSeek(ctx.input, ctx.stripTable.stripOffsets[0]);
}

Status readProprietaryHeader(CodecContext& ctx) {
  ctx.flags |= CCF_TIFF_ALT_COMPRESSION;
  TRY(seekFirstStrip(ctx));
  return hdrReadInTiff(ctx);
}

// Here the headers stand ahead of the strip, so the input goes to the first strip, searches
// backward for SOI and then reads the headers forward from there.
Status readStreamBeforeStrip(CodecContext& ctx) {
  ctx.flags |= CCF_RGB_ORDER | CCF_TIFF_SOI_SEARCH;
  TRY(seekFirstStrip(ctx));
  TRY(mkrFindSoi(ctx, SearchDirection::Backward));
  return mkrReadHeaders(ctx);
}

Status readStream(CodecContext& ctx, const TiffPage& page) {
  if (page.interchangeOffset == 0) {
    TRY(seekFirstStrip(ctx));
  } else {
    ctx.flags |= CCF_TIFF_SOI_SEARCH;
    const StripTable& table = ctx.stripTable;
    // The earlier of the two offsets wins: with the interchange stream at 500 and the first strip
    // at 300, reading starts at 300. Without strips, UINT32_MAX lets the interchange offset win.
    TRY(bufSeek(ctx.input,
                std::min(page.interchangeOffset, table.stripCount > 0 ? table.stripOffsets[0] : UINT32_MAX)));
  }
  return mkrReadHeaders(ctx);
}

// The frame that the tags imply when there is no SOF; no components if they imply none.
Sampling impliedSampling(const TiffPage& page, const TiffValues& values) {
  constexpr Sampling FOUR_INKS{4, {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}}};
  constexpr SamplingFactors FULL{1, 1};
  constexpr SamplingFactors YCC_DEFAULT{2, 2};  // TIFF 6.0 section 21
  constexpr uint32_t DECODED_SPACES[] = {PHOTOMETRIC_WHITE_IS_ZERO, PHOTOMETRIC_BLACK_IS_ZERO, PHOTOMETRIC_RGB,
                                         PHOTOMETRIC_CMYK,          PHOTOMETRIC_YCBCR,         PHOTOMETRIC_CIELAB,
                                         PHOTOMETRIC_ITULAB};

  const uint32_t photometric = page.photometric.value_or(PHOTOMETRIC_BLACK_IS_ZERO);
  // An unlisted colour space gives no components, which prepareBareStrips turns into
  // ERR_INVALID_FILE.
  if (std::ranges::count(DECODED_SPACES, photometric) == 0) return {};
  const bool ycc = photometric == PHOTOMETRIC_YCBCR;
  // YCbCr without chroma midpoints is taken as a single grey component, even if the page states
  // three samples.
  if (page.samplesPerPixel <= 1 || (ycc && values.noChroma)) return samplingOf(LAYOUT_GREY);

  Sampling sampling = page.samplesPerPixel == FOUR_INKS.componentCount ? FOUR_INKS : samplingOf(LAYOUT_H1V1);
  // Only the first component's factors change. YCbCr with no subsampling tag therefore gets 2x2
  // for luma against 1x1 for the others, which halves chroma both ways.
  sampling.factors[0] = page.subsampling.value_or(ycc ? YCC_DEFAULT : FULL);
  return sampling;
}

// A component without a table of its own shares that of the one before it.
void shareMissingTables(TableSet& tables) {
  const auto share = [](auto& records) {
    // Ascending order lets one table travel down the whole set: if only record 0 is defined,
    // record 1 copies it, record 2 copies record 1, and so on. Undefined records ahead of the
    // first defined one stay undefined.
    for (size_t i = 1; i < records.size(); ++i) {
      if (!records[i].defined) records[i] = records[i - 1];
    }
  };
  share(tables.quantRecords);
  share(tables.dcRecords);
  share(tables.acRecords);
}

// TIFF 6.0 section 22: the strips hold coded data only, and the tags stand in for SOF and SOS.
Status prepareBareStrips(CodecContext& ctx, const TiffPage& page, const TiffValues& values) {
  constexpr uint32_t DEEP_BITS = 12;
  FrameHeader& frame = ctx.frame;
  frame.sampling = impliedSampling(page, values);
  if (frame.sampling.componentCount == 0) return ERR_INVALID_FILE;
  // Any depth other than 12 keeps the precision the frame already has.
  if (values.bitsPerSample == DEEP_BITS) frame.precision = DEEP_BITS;

  TableSet& tables = ctx.tables;
  for (int i = 0; i < frame.sampling.componentCount; ++i) {
    // The number of DC tables decides the selectors for all three classes. With one, each
    // component uses record 0; otherwise component i uses record i. If a set defines only records
    // 0 and 1, component 2 still works, since shareMissingTables has filled record 2 from record
    // 1.
    const auto table = static_cast<uint8_t>(page.dcTables.count == 1 ? 0 : i);
    frame.quantSelector[i] = frame.dcSelector[i] = frame.acSelector[i] = table;
    tables.quantTable[i] = &tables.quantRecords[table];
    tables.dcTable[i] = &tables.dcRecords[table];
    tables.acTable[i] = &tables.acRecords[table];
  }
  mkrAssumeSingleScan(ctx);

  if (!page.isLegacy()) return ctx.stripTable.stripCount > 0 ? seekFirstStrip(ctx) : STATUS_CONTINUE;
  if (ctx.stripTable.stripCount == 1) ctx.stripTable = {};
  return STATUS_CONTINUE;
}

// Strips count as bare only if the page has usable tables and names no stream. The tables are
// completed before prepareBareStrips points the components at them, and also for a page that lists
// tables next to a stream.
Status readJpegHeaders(CodecContext& ctx, const TiffPage& page, const TiffValues& values) {
  const bool bareStrips = values.hasTables && !page.namesStream();
  if (bareStrips || page.listsTables()) shareMissingTables(ctx.tables);
  if (bareStrips) return prepareBareStrips(ctx, page, values);
  return page.compression == COMPRESSION_RGB_JPEG ? readStreamBeforeStrip(ctx) : readStream(ctx, page);
}

// TIFF Technical Note 2 leaves the meaning of the components to the directory. A JFIF or Adobe segment is still
// believed where it names a colour transform, since writers that add one label YCbCr data as RGB.
void applyPhotometric(CodecContext& ctx, const TiffPage& page, bool jfifSeen, bool adobeSeen) {
  const Sampling& sampling = ctx.frame.sampling;
  // Inversion applies to one-component data only; with more components the tag switches it off.
  if (page.photometric == PHOTOMETRIC_WHITE_IS_ZERO) ctx.color.whiteIsZero = sampling.componentCount == 1;
  if (page.photometric == PHOTOMETRIC_CMYK && ctx.color.adobeTransform == 0) ctx.flags &= ~CCF_ADOBE;
  if (page.photometric == PHOTOMETRIC_RGB && sampling == samplingOf(LAYOUT_H1V1) && !jfifSeen && !adobeSeen &&
      !ctx.has(CCF_RGB_ORDER)) {
    ctx.flags |= CCF_RGB;
  }
}

}  // namespace

Status tifReadContainer(CodecContext& ctx) {
  TiffSource source(ctx.input);
  // The search works on a copy, and ctx.page is replaced only at the end, so a failure on the way
  // leaves the caller's page selection untouched.
  PageData found = ctx.page;
  TiffPage page;
  TiffValues values;
  TRY(tifFindPage(source, found.pageNumber, found.ifdOffset));
  TRY(tifReadPage(source, found.ifdOffset, page));
  applyDirectory(ctx, page);
  TRY(tifReadValues(ctx, source, page, values));
  ctx.flags |= CCF_TIFF_READ;

  if (page.compression == COMPRESSION_KELM || page.compression == COMPRESSION_KELM_ALT) {
    TRY(readProprietaryHeader(ctx));
  } else {
    // Sampled before the stream's headers are read, so that a JFIF segment in the table block
    // counts whatever those headers do to the flag.
    const bool jfifInTables = ctx.reader.jfifSeen;
    TRY(readJpegHeaders(ctx, page, values));
    applyPhotometric(ctx, page, jfifInTables || ctx.reader.jfifSeen,
                     ctx.has(CCF_ADOBE) || ctx.color.adobeTransform != 0);
  }
  ctx.page = found;
  return STATUS_CONTINUE;
}

}  // namespace zokap
