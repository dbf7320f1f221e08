// What one scan codes (T.81 B.2.3), and the scripts that decide in which scans an image is written.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zokap {

struct ScanDescriptor {
  std::array<uint8_t, 4> components{};  // The frame index of the component at each position.
  uint8_t componentCount = 0;
  uint8_t ss = 0;  // The first coefficient; the predictor of a lossless scan.
  uint8_t se = 0;  // The last coefficient.
  uint8_t ah = 0;  // 0 in the first scan of a band, then the previous scan's Al.
  uint8_t al = 0;  // The bits left out; the point transform of a lossless scan.

  bool refines() const { return ah != 0; }
  bool usesDcTables() const { return ss == 0 && !refines(); }
  bool usesAcTables() const { return se > 0; }
};

// T.81 G.1.1.1.1 puts each coefficient of a component in one first scan and in one refining scan for each bit of its
// point transform, which is at most 13 (Table B.3). No valid progression takes it into more scans than this, and a
// scan that would is not read: its coefficients stay as the earlier scans left them. Since each scan walks the blocks
// of its components, the scans that are read walk the picture's blocks no more than this many times for each of the
// 64 coefficients.
inline constexpr int MOST_SCANS_OF_A_COEFFICIENT = 14;

// T.81 Table H.1.
inline constexpr int PREDICT_FROM_LEFT = 1;
inline constexpr int LAST_PREDICTOR = 7;

inline constexpr int MAX_PASSES = 10;

// The scans of a grey or colour image in 1 to MAX_PASSES passes.
std::span<const ScanDescriptor> cdcScanScript(bool color, int passes);

}  // namespace zokap
