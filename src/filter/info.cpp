#include "filter/info.h"

#include <algorithm>
#include <string_view>

#include "filter/export.h"
#include "filter/file_source.h"
#include "metadata/tiff/pages.h"

namespace zokap {
namespace {

int32_t bySampling(SamplingFactors luma, int32_t format444, int32_t format422, int32_t format420) {
  if (luma.h != 2) return format444;
  return luma.v == 2 ? format420 : format422;
}

int32_t formatOf(const CodecContext& ctx) {
  const SamplingFactors luma = ctx.frame.sampling.factors[0];
  switch (ctx.kindOfFile) {
    case KIND_KELM:
      return FMT_KELM;
    case KIND_TIFF_KELM:
      return FMT_TIFF_KELM;
    case KIND_TIFF_JPEG:
      return bySampling(luma, FMT_TIFF_JPEG_444, FMT_TIFF_JPEG_422, FMT_TIFF_JPEG_420);
    case KIND_JPEG:
      break;
  }
  if (ctx.has(CCF_EXIF)) return luma.h * luma.v == 4 ? FMT_EXIF_JPEG_420 : FMT_EXIF_JPEG_422;
  if (ctx.has(CCF_LAB)) return bySampling(luma, FMT_LAB_JPEG_444, FMT_LAB_JPEG_422, FMT_LAB_JPEG_420);
  return bySampling(luma, FMT_JPEG_444, FMT_JPEG_422, FMT_JPEG_420);
}

// JPEG data inside TIFF is never reported as progressive or as having a stamp.
uint32_t infoFlagsOf(const CodecContext& ctx) {
  uint32_t flags = isTiffHeaded(ctx.kindOfFile) ? INFOF_TIFF_HEADED : 0;
  if (ctx.has(CCF_LOSSLESS)) flags |= INFOF_LOSSLESS;
  if (ctx.kindOfFile == KIND_TIFF_JPEG) return flags;
  if (ctx.has(CCF_PROGRESSIVE) && !ctx.has(CCF_LOSSLESS)) flags |= INFOF_PROGRESSIVE;
  if (ctx.has(CCF_HAS_STAMP)) flags |= INFOF_HAS_STAMP;
  return flags;
}

std::string_view formatNameOf(FileKind kind, uint32_t infoFlags) {
  const bool progressive = (infoFlags & INFOF_PROGRESSIVE) != 0;
  if (isProprietary(kind)) return progressive ? "Progressive KELM" : "KELM Proprietary";
  if ((infoFlags & INFOF_LOSSLESS) != 0) return "Lossless JPEG";
  return progressive ? "Progressive JPEG" : "JPEG";
}

void fillPixelFacts(const CodecContext& ctx, ImageInfoRecord& info) {
  const bool grey = ctx.frame.sampling.componentCount == 1;
  info.width = ctx.image.imageWidth;
  info.height = ctx.image.fieldHeight;
  info.bitsPerPixel = grey ? ctx.frame.precision : 24;
  // The field is too small for the largest images, and a wrapped size would invite an overrun in the host.
  const CheckedSize size = paddedRowBytes(info.width, info.bitsPerPixel) * info.height;
  info.imageSize = size.fits<uint32_t>() ? size.value<uint32_t>() : UINT32_MAX;
  info.viewPerspective = ctx.image.viewPerspective;
  const int32_t byteOrder = ctx.has(CCF_RGB_ORDER) ? ORDER_RGB : ORDER_BGR;
  info.colorOrder = grey && ctx.frame.precision > 8 ? ORDER_GRAY : byteOrder;
}

// A mere aspect ratio scales the resolution that the host put into the record.
void fillResolution(const Density& density, ImageInfoRecord& info) {
  if (density.absolute()) {
    info.xResolution = density.xDotsPerInch();
    info.yResolution = density.yDotsPerInch();
  } else if (density.densityUnit == DENSITY_ASPECT && density.xDensity != 0) {
    info.yResolution = static_cast<int32_t>(int64_t{info.xResolution} * density.yDensity / density.xDensity);
  }
}

// A request that asked for a page beyond the last has already counted them.
bool wantsPageCount(const InfoRequest& request, const CodecContext& ctx) {
  return isTiffHeaded(ctx.kindOfFile) && request.pageCountRequest &&
         (request.pageCountRequest->flags & PAGECOUNTF_WANTED) != 0 &&
         ctx.page.pageNumber >= request.options.pageNumber;
}

// A chain that ends, breaks off or loops has as many pages as can be reached before. A header or a first directory
// that the directory tools do not take leaves the count at the page; a callback that fails fails the count.
Status countPages(int32_t handle, int32_t& pageCount) {
  constexpr uint32_t MOST_PAGES = 65535;
  TiffFile file{.handle = handle};
  if (const Status opened = tifOpenHeader(file); opened != STATUS_OK) {
    return opened == ERR_INVALID_FILE ? STATUS_OK : opened;
  }
  uint32_t reached = MOST_PAGES;
  TRY_OK(tifCountPages(file, reached));
  pageCount = static_cast<int32_t>(reached);
  return STATUS_OK;
}

}  // namespace

void doFillInfo(const CodecContext& ctx, ImageInfoRecord& info) {
  const uint32_t flags = infoFlagsOf(ctx);
  info.format = formatOf(ctx);
  info.infoFlags |= flags;
  *std::ranges::copy(formatNameOf(ctx.kindOfFile, flags), info.formatName).out = '\0';
  info.pageNumber = info.pageCount = ctx.page.pageNumber;
  if (isTiffHeaded(ctx.kindOfFile)) info.ifdOffset = ctx.page.ifdOffset;
  fillPixelFacts(ctx, info);
  fillResolution(ctx.density, info);
}

Status doInfo(const InfoRequest& request) {
  if (!request.info) return ERR_BAD_ARGUMENT;
  const ContextPtr ctx = ctxAlloc();
  if (!ctx) return ERR_NO_MEMORY;
  FileSource source(request.fileHandle);
  TRY(source.doReadHeaders(*ctx, request.options));
  if (ctx->frame.sampling.componentCount == 0) return ERR_INVALID_FILE;  // The stream ended before any frame.
  // Filled aside, since the record keeps some of the host's values, and handed over only when it is whole.
  ImageInfoRecord info = *request.info;
  doFillInfo(*ctx, info);
  if (wantsPageCount(request, *ctx)) TRY_OK(countPages(request.fileHandle, info.pageCount));
  *request.info = info;
  return STATUS_OK;
}

}  // namespace zokap

int32_t ZOKAP_CALL fltInfo(InfoRequest* request) { return zokap::runExport(request, zokap::doInfo); }
