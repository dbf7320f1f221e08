// From a call to the routine that converts its rows: the checks of sizes and shared buffers, and the choice by method.

#include "color/converter.h"
#include "color/converter_record.h"
#include "color/custom_yuv.h"
#include "color/grid_table.h"
#include "color/icc_context.h"
#include "color/subtractive.h"
#include "color/ycck.h"

namespace zokap {
namespace {

// The two sides of one conversion, both of them known spaces.
struct Pair {
  ColorSpace src;
  ColorSpace dst;

  // A pair with CS_RGB on neither side is taken as BGR, so the answer means something only when
  // one side is RGB or BGR.
  RgbOrder order() const { return src == CS_RGB || dst == CS_RGB ? RgbOrder::Rgb : RgbOrder::Bgr; }
};

struct PairLayout {
  RowLayout src;
  RowLayout dst;
};

Status layOut(Pair pair, const RowBatch& rows, PairLayout& layout) {
  TRY_OK(clrLayOutRows(*clrFindSpace(pair.src), rows, rows.srcAlign, layout.src));
  return clrLayOutRows(*clrFindSpace(pair.dst), rows, rows.dstAlign, layout.dst);
}

// A size below 1 converts nothing.
RowBatch describeRows(const uint8_t* src, uint8_t* dst, int width, int height, int srcAlign, int dstAlign) {
  return {src,      dst,     static_cast<size_t>(std::max(width, 0)), static_cast<size_t>(std::max(height, 0)),
          srcAlign, dstAlign};
}

// Compares the alignments and not the gaps they produce, so 0 and 1 count as different though
// neither leaves a gap.
bool regapsInPlace(const RowBatch& rows) { return rows.src == rows.dst && rows.srcAlign != rows.dstAlign; }

Status copyRows(ColorSpace space, const RowBatch& rows) {
  const SpaceTraits* traits = clrFindSpace(space);
  // A copying converter is created without its space being looked up, so an unknown number is
  // first refused here.
  if (!traits || traits->isPlanar()) return ERR_UNSUPPORTED_CONVERSION;
  PairLayout layout;
  TRY_OK(layOut({space, space}, rows, layout));
  const RowLayout from = layout.src;
  const RowLayout to = layout.dst;
  // With no gaps on either side the rows form one block, and memmove also allows src and dst to be
  // the same.
  if (from.stride == from.rowBytes && to.stride == to.rowBytes) {
    std::memmove(rows.dst, rows.src, from.totalBytes);
  } else {
    forEachRow(rows, from.stride, to.stride,
               [&](const uint8_t* src, uint8_t* dst) { std::memmove(dst, src, from.rowBytes); });
  }
  return STATUS_OK;
}

// Whether, in one buffer, the writing would reach bytes that the reading has not.
bool writingOvertakes(Pair pair, const PairLayout& layout, size_t height) {
  if (clrFindSpace(pair.src)->isPlanar() || clrFindSpace(pair.dst)->isPlanar()) return true;
  // Longer rows overtake at once, as from RGB to CMYK with 3 against 4 bytes per pixel. Larger
  // strides matter from the second row on: five RGB pixels take 15 bytes, and three-byte output
  // with alignment 4 adds 15 % 4 = 3, so its second row starts at 18, over a source pixel not read
  // yet.
  return layout.dst.rowBytes > layout.src.rowBytes || (height > 1 && layout.dst.stride > layout.src.stride);
}

// Runs `convert(rows)` once the sizes are known to be possible, on a copy of the source where that is needed.
template <class RowsFn>
Status convertSafely(Pair pair, const RowBatch& rows, RowsFn convert) {
  PairLayout layout;
  TRY_OK(layOut(pair, rows, layout));
  const bool needsCopy = rows.src == rows.dst && writingOvertakes(pair, layout, rows.height);
  return needsCopy ? convertFromCopy(rows, layout.src.totalBytes, convert) : convert(rows);
}

// One side is RGB or BGR.
Status runPlainFormula(Pair pair, const RowBatch& rows) {
  const ColorFormula formula = clrIsRgbSide(pair.src) ? clrFindSpace(pair.dst)->fromRgb : clrFindSpace(pair.src)->toRgb;
  return formula(rows, pair.order());
}

Status convertPlainly(Pair pair, const RowBatch& rows) {
  return convertSafely(pair, rows, [pair](const RowBatch& safeRows) { return runPlainFormula(pair, safeRows); });
}

Status convertViaRgb(Pair pair, const RowBatch& rows) {
  // Both passes use alignment 0 for this buffer, so its rows touch. The first pass has read the
  // whole source before the second writes, so src and dst may be the same; the values are reduced
  // to RGB bytes on the way.
  const auto rgb = HeapArray<uint8_t>::uninitialised(CheckedSize(rows.width) * rows.height * sizeof(Rgb));
  if (!rgb) return ERR_CONVERTER_MEMORY;
  TRY_OK(convertPlainly({pair.src, CS_RGB}, {rows.src, rgb.data(), rows.width, rows.height, rows.srcAlign, 0}));
  return convertPlainly({CS_RGB, pair.dst}, {rgb.data(), rows.dst, rows.width, rows.height, 0, rows.dstAlign});
}

Status runFormula(const ColorConverter& converter, Pair pair, const RowBatch& rows) {
  // prepareLabTables fills at most one of the two table sets, according to which side is RGB. The
  // under-colour removal amount counts only on the way to CMYK; the way back takes the plain
  // formula.
  if (converter.labToRgbTables) return clrLabToRgbFixed(*converter.labToRgbTables, rows, pair.order());
  if (converter.rgbToLabTables) return clrRgbToLabFixed(*converter.rgbToLabTables, rows, pair.order());
  if (pair.dst == CS_CMYK) return clrRgbToCmyk(rows, converter.cmykAmount, pair.order());
  return runPlainFormula(pair, rows);
}

// Once for the whole batch, which a YCCK conversion hands to Little CMS a piece of a row at a time.
Status runTransform(const IccTransform& transform, Pair pair, const RowBatch& rows) {
  // Needs its name: an unnamed temporary would be destroyed before the conversion starts.
  const IccCall call;
  if (pair.src == CS_YCCK) return clrYcckToRgb(rows, transform);
  if (pair.dst == CS_YCCK) return clrRgbToYcck(rows, transform);
  return iccConvert(transform, rows);
}

Status runTable(const uint8_t* table, Pair pair, const RowBatch& rows) {
  // clrLoadTable accepts a pair that has no grid table and leaves the table empty, so the lookup
  // is repeated here and such a pair is refused before the data is touched.
  const GridTableKind* kind = clrFindGridTableKind(pair.src, pair.dst);
  return kind ? kind->convert(table, rows, pair.order()) : ERR_UNSUPPORTED_CONVERSION;
}

Status runMethod(const ColorConverter& converter, Pair pair, const RowBatch& rows) {
  switch (converter.method) {
    case CLR_METHOD_FORMULA:
      return runFormula(converter, pair, rows);
    case CLR_METHOD_BUILTIN_ICC:
      return runTransform(converter.transform1, pair, rows);
    case CLR_METHOD_ICC_FILES:
      return runTransform(converter.transform2, pair, rows);
    case CLR_METHOD_RESOURCE_TABLE:
      return runTable(converter.resourceTable.data(), pair, rows);
    case CLR_METHOD_TABLE_FILE:
      return runTable(converter.loadedTable.data(), pair, rows);
    // Reached for instance with CLR_METHOD_AUTO when the mask held it together with another
    // method, since applyOptions resolves it only when it stands alone there.
    default:
      return ERR_NO_CONVERSION_METHOD;
  }
}

Status convertDirectly(const ColorConverter& converter, Pair pair, const RowBatch& rows) {
  // The caller's own layout has sizes of its own, so that routine looks after a shared buffer itself.
  if (converter.yuvOptions && pair.src == CS_YUV && converter.method == CLR_METHOD_FORMULA) {
    // layOut is called for its checks alone: a custom layout has at most one sample of each
    // component per pixel, so it takes no more bytes than plain CS_YUV.
    PairLayout upperBound;
    TRY_OK(layOut(pair, rows, upperBound));
    return clrYuvToRgbOpt(rows, *converter.yuvOptions, pair.order());
  }
  return convertSafely(pair, rows, [&](const RowBatch& safeRows) { return runMethod(converter, pair, safeRows); });
}

}  // namespace

Status clrConvert(const ColorConverter* converter, const uint8_t* src, uint8_t* dst, int width, int rows, int srcAlign,
                  int dstAlign) {
  // Comes first because it compares the address only; no field may be read before it succeeds.
  TRY_OK(clrCheckHandle(converter));
  if (!src || !dst) return ERR_BAD_ARGUMENT;
  const Pair pair = {converter->srcSpace, converter->dstSpace};
  if (converter->route() == CLR_ROUTE_VIA_RGB) {
    return clrConvertSpaces(pair.src, pair.dst, src, dst, width, rows, srcAlign, dstAlign);
  }

  const RowBatch all = describeRows(src, dst, width, rows, srcAlign, dstAlign);
  if (pair.src == pair.dst) {
    if (regapsInPlace(all)) return ERR_IN_PLACE;
    // A copy refuses negative sizes, whereas for a direct pair of different spaces describeRows
    // has already turned them into 0.
    if (width < 0 || rows < 0) return ERR_BAD_ARGUMENT;
    // Equal spaces with the caller's profile files go on to the transform, since the two profiles
    // may differ.
    if (converter->method != CLR_METHOD_ICC_FILES) return copyRows(pair.src, all);
  }
  return convertDirectly(*converter, pair, all);
}

Status clrConvertSpaces(ColorSpace srcSpace, ColorSpace dstSpace, const uint8_t* src, uint8_t* dst, int width, int rows,
                        int srcAlign, int dstAlign) {
  TRY_OK(clrCheckSize(srcSpace, width, rows, src));
  TRY_OK(clrCheckSize(dstSpace, width, rows, dst));
  const RowBatch all = describeRows(src, dst, width, rows, srcAlign, dstAlign);
  if (srcSpace == dstSpace) return regapsInPlace(all) ? ERR_IN_PLACE : copyRows(srcSpace, all);
  const Pair pair = {srcSpace, dstSpace};
  return clrIsRgbSide(srcSpace) || clrIsRgbSide(dstSpace) ? convertPlainly(pair, all) : convertViaRgb(pair, all);
}

}  // namespace zokap
