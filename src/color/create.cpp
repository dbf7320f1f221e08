// The life of a converter. Everything that can be decided or computed ahead of the rows is done here.

#include "color/converter.h"
#include "color/converter_record.h"
#include "color/grid_table.h"
#include "color/plain_file.h"

namespace zokap {
namespace {

constexpr uint32_t USABLE_METHODS = CLR_METHOD_FORMULA | CLR_METHOD_BUILTIN_ICC | CLR_METHOD_ICC_FILES |
                                    CLR_METHOD_RESOURCE_TABLE | CLR_METHOD_TABLE_FILE;

// Equal spaces are only copied, unless the caller may want to go from one profile to another.
bool isCopy(ColorSpace srcSpace, ColorSpace dstSpace, const ColorOptions* options) {
  // A copy skips checkRequest and applyOptions, so its options are not validated and its method
  // stays CLR_METHOD_FORMULA.
  return srcSpace == dstSpace && !(options && (options->allowedMethods & CLR_METHOD_ICC_FILES));
}

Status checkRequest(ColorSpace srcSpace, ColorSpace dstSpace, const ColorOptions* options) {
  if (srcSpace != dstSpace && clrIsRgbSide(srcSpace) && clrIsRgbSide(dstSpace)) return ERR_UNSUPPORTED_CONVERSION;
  if (options && options->size != sizeof(ColorOptions)) return ERR_BAD_OPTION_SIZE;
  return clrFindSpace(srcSpace) && clrFindSpace(dstSpace) ? STATUS_OK : ERR_UNSUPPORTED_CONVERSION;
}

// Stays CLR_METHOD_AUTO for a pair that has no preference, which is then refused.
uint32_t automaticMethod(const ColorConverter& converter) {
  // RGB to CMYK gives CLR_METHOD_BUILTIN_ICC and Lab to RGB gives the formula. YCCK counts only as
  // the source, so RGB to YCCK stays automatic and is refused, like RGB to HSV.
  if (!converter.hasRgbSide()) return CLR_METHOD_AUTO;
  if (converter.involves(CS_CMYK) || converter.srcSpace == CS_YCCK) return CLR_METHOD_BUILTIN_ICC;
  return converter.involves(CS_LAB) ? CLR_METHOD_FORMULA : CLR_METHOD_AUTO;
}

Status prepareBuiltinIcc(ColorConverter& converter, const ColorOptions& options) {
  // A transform for YCCK is built as one for CMYK, and runTransform passes it to clrYcckToRgb or
  // clrRgbToYcck.
  const auto profiled = [](ColorSpace space) { return space == CS_YCCK ? CS_CMYK : space; };
  const ColorSpace srcSpace = profiled(converter.srcSpace);
  const ColorSpace dstSpace = profiled(converter.dstSpace);
  // By this method equal spaces are copied.
  if (srcSpace == dstSpace) return iccSupports(srcSpace) ? STATUS_OK : ERR_UNSUPPORTED_CONVERSION;
  return iccSetupBuiltin(converter.transform1, srcSpace, dstSpace, options);
}

Status prepareTransforms(ColorConverter& converter, uint32_t methods, const ColorOptions& options) {
  if (converter.route() == CLR_ROUTE_VIA_RGB) return STATUS_OK;
  if (methods & CLR_METHOD_BUILTIN_ICC) TRY_OK(prepareBuiltinIcc(converter, options));
  if (!(methods & CLR_METHOD_ICC_FILES)) return STATUS_OK;
  return iccSetupFiles(converter.transform2, converter.srcSpace, converter.dstSpace, options);
}

// A pair without a table is refused only when it is converted by one, since the mask may merely allow the method.
Status clrLoadTable(ColorConverter& converter, const ColorOptions& options, bool fromFile) {
  // The path is judged before the pair, so a missing name fails the creation even where no table
  // exists for the pair.
  if (fromFile && !clrIsUsablePath(options.tablePath)) return ERR_NO_FILE_NAME;
  const GridTableKind* kind = clrFindGridTableKind(converter.srcSpace, converter.dstSpace);
  if (!kind) return STATUS_OK;
  return fromFile ? clrReadTableFile(*kind, options.tablePath, converter.loadedTable)
                  : clrFindResourceTable(*kind, converter.resourceTable);
}

Status prepareLabTables(ColorConverter& converter, const LabOptions& coding) {
  if (coding.size != sizeof(LabOptions)) return ERR_BAD_OPTION_SIZE;
  // In the coding of LabOptions a zero lMax gives L* = 0 for every byte, which cannot be reversed.
  if (coding.lMax == 0) return ERR_BAD_ARGUMENT;
  // The RGB side fixes the direction and so which set is built. With neither side RGB, as in Lab
  // to XYZ, the block is only checked and the plain formulas run without it.
  if (clrIsRgbSide(converter.srcSpace)) {
    converter.rgbToLabTables = heapNew<RgbToLabTables>();
    return converter.rgbToLabTables ? clrBuildRgbToLabTables(*converter.rgbToLabTables, coding) : ERR_CONVERTER_MEMORY;
  }
  if (clrIsRgbSide(converter.dstSpace)) {
    converter.labToRgbTables = heapNew<LabToRgbTables>();
    if (!converter.labToRgbTables) return ERR_CONVERTER_MEMORY;
    clrBuildLabToRgbTables(*converter.labToRgbTables, coding);
  }
  return STATUS_OK;
}

// A sub-block for a space that is not in the pair is not looked at.
Status prepareFormulas(ColorConverter& converter, const ColorOptions& options) {
  // This runs whatever methods are allowed, so a block of the wrong size for a space in the pair
  // fails even a converter that uses ICC alone.
  if (options.cmykOptions && converter.involves(CS_CMYK)) {
    if (options.cmykOptions->size != sizeof(CmykOptions)) return ERR_BAD_OPTION_SIZE;
    converter.cmykAmount = options.cmykOptions->amount;
  }
  if (options.yuvOptions && converter.involves(CS_YUV)) {
    if (options.yuvOptions->size != sizeof(YuvOptions)) return ERR_BAD_OPTION_SIZE;
    converter.yuvOptions = *options.yuvOptions;
  }
  if (options.labOptions && converter.involves(CS_LAB)) return prepareLabTables(converter, *options.labOptions);
  return STATUS_OK;
}

Status applyOptions(ColorConverter& converter, const ColorOptions& options) {
  converter.method = options.method;
  if (converter.method == CLR_METHOD_RESOURCE_TABLE && options.tableMethodCheck != CLR_METHOD_RESOURCE_TABLE) {
    return ERR_BAD_ARGUMENT;
  }
  uint32_t methods = options.allowedMethods;
  // Only a mask of exactly CLR_METHOD_AUTO leads to a choice, which then becomes both method and
  // mask, so nothing else is prepared.
  if (converter.method == CLR_METHOD_AUTO && methods == CLR_METHOD_AUTO) {
    converter.method = methods = automaticMethod(converter);
  }
  // Method 1 with mask 4 fails, as 1 & 4 is 0; method 1 with mask 3 passes, and the built-in
  // profiles are then prepared as well. An unresolved CLR_METHOD_AUTO leaves the mask at 32, which
  // has no usable bit.
  if (!(methods & USABLE_METHODS) || !(methods & converter.method)) return ERR_NO_CONVERSION_METHOD;

  TRY_OK(prepareTransforms(converter, methods, options));
  if (methods & CLR_METHOD_RESOURCE_TABLE) TRY_OK(clrLoadTable(converter, options, /*fromFile=*/false));
  if (methods & CLR_METHOD_TABLE_FILE) TRY_OK(clrLoadTable(converter, options, /*fromFile=*/true));
  return prepareFormulas(converter, options);
}

}  // namespace

Status clrCreateConverter(ColorConverter** handle, ColorSpace srcSpace, ColorSpace dstSpace,
                          const ColorOptions* options) {
  if (!handle) return ERR_BAD_ARGUMENT;
  const bool copies = isCopy(srcSpace, dstSpace, options);
  if (!copies) TRY_OK(checkRequest(srcSpace, dstSpace, options));

  HeapPtr<ColorConverter> converter = heapNew<ColorConverter>(srcSpace, dstSpace);
  if (!converter) return ERR_CONVERTER_MEMORY;
  // On a failure the early return lets the owning pointer free the half-built record, and *handle
  // has not been touched.
  if (options && !copies) TRY_OK(applyOptions(*converter, *options));

  clrHandleAppend(*converter);
  *handle = converter.release();
  return STATUS_OK;
}

Status clrCheckHandle(const ColorConverter* converter) {
  return clrHandleFind(converter) ? STATUS_OK : ERR_BAD_CONVERTER;
}

Status clrFreeConverter(ColorConverter* converter) {
  // Unlinking first means that a second call for the same converter finds it gone and gets
  // ERR_BAD_CONVERTER instead of deleting it again.
  if (!clrHandleUnlink(converter)) return ERR_BAD_CONVERTER;
  HeapDelete()(converter);
  return STATUS_OK;
}

}  // namespace zokap
