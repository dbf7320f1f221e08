/*
 * Follows, header by header, which coefficients have received their last bit, and from that and
 * the host's wish decides whether a scan is shown.
 */
#include "codec/display.h"

#include <algorithm>

namespace zokap {
namespace {

constexpr int32_t SHOW_SIGNIFICANT = -1;
constexpr int32_t SHOW_ALL = -2;
constexpr uint64_t ALL_COEFFICIENTS = UINT64_MAX;

// The first look at the DC values, or at a band of the luminance.
bool isSignificant(const ScanDescriptor& scan) { return !scan.refines() && (scan.ss == 0 || scan.components[0] == 0); }

}  // namespace

void Display::noteScan(const ScanDescriptor& scan, int frameComponents, bool multiScan) {
  // Bits ss to se: 1 to 5 give 0x3E.
  const uint64_t band = (ALL_COEFFICIENTS << scan.ss) & (ALL_COEFFICIENTS >> (63 - scan.se));
  for (int position = 0; position < scan.componentCount; ++position) {
    uint64_t& coded = codedInFull[scan.components[position]];
    // A scan with al above 0 leaves bits to come, so it also takes back an earlier completion.
    coded = scan.al == 0 ? coded | band : coded & ~band;
  }
  lastScan =
      std::count(codedInFull.begin(), codedInFull.begin() + frameComponents, ALL_COEFFICIENTS) == frameComponents;

  if (lastScan || passes == SHOW_ALL || (passes == SHOW_SIGNIFICANT && multiScan)) {
    showScan = true;
  } else if (passes < 0) {
    showScan = isSignificant(scan);
  } else {
    // Each scan shown uses up one pass: 3 shows two scans and then rests at 1.
    showScan = passes > 1;
    if (showScan) --passes;
  }
}

}  // namespace zokap
