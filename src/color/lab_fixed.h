// CIELab in the byte coding of LabOptions, as CIELab JPEG files hold it. Floating point only builds the tables; a
// pixel takes integer arithmetic in 16.16 and 4.28. The ranges come from files, so whatever they scale is 64 bits wide.
#pragma once

#include "color/color_options.h"
#include "color/rows.h"

namespace zokap {

template <class Entry>
using ByteTable = std::array<Entry, BYTE_MAX + 1>;

struct LabToRgbTables {
  static constexpr size_t LIGHT_CELLS = 4096;

  // What each byte adds to the cube roots, in 4.28: (L* + 16) / 116, a* / 500 and b* / 200.
  ByteTable<int64_t> lTerms;
  ByteTable<int64_t> aTerms;
  ByteTable<int64_t> bTerms;
  std::array<std::array<int32_t, 3>, 3> matrix16;  // from XYZ relative to the white, 16.16
  ByteTable<int32_t> thresholds;                   // the linear light at which byte i ends, 4.28
  std::array<uint8_t, LIGHT_CELLS + 1> firstByte;  // the byte at the start of each equal step of linear light
};

// The coding of a* or b*. The limits bound a* / 500 or b* / 200; all but the offset is 16.16.
struct LabChromaCoding {
  int32_t min;
  int32_t max;
  int64_t invScale;
  int32_t offset;
};

struct RgbToLabTables {
  static constexpr size_t CURVE_STEPS = 4096;

  // For each of R, G and B, what a byte adds to X, Y and Z relative to the white. All of this is 16.16.
  std::array<ByteTable<std::array<int32_t, 3>>, 3> products;
  std::array<int32_t, CURVE_STEPS + 2> fTable;  // the CIELab curve from 0 to 1, its last value twice
  int32_t lInvScale;
  int64_t lOffset;
  LabChromaCoding a;
  LabChromaCoding b;
};

// Both need an `lMax` other than 0. The second answers ERR_BAD_ARGUMENT unless grey lies inside both chroma ranges,
// since that is where it pulls the colours that it cannot code.
void clrBuildLabToRgbTables(LabToRgbTables& tables, const LabOptions& coding);
Status clrBuildRgbToLabTables(RgbToLabTables& tables, const LabOptions& coding);

Status clrLabToRgbFixed(const LabToRgbTables& tables, const RowBatch& rows, RgbOrder order);
Status clrRgbToLabFixed(const RgbToLabTables& tables, const RowBatch& rows, RgbOrder order);

}  // namespace zokap
