// Which scans of a progressive image the host gets to see, and how their rows are flagged.
#pragma once

#include <array>
#include <cstdint>

#include "codec/blocks/sampling.h"
#include "codec/drivers/scan.h"

namespace zokap {

struct Display {
  // The host's wish. 0 and 1: only the finished image; n above 1: the first n - 1 scans as well; -2: every scan; other
  // negative numbers: the scans that add most.
  int32_t passes = 1;

  // What the scan headers have said so far.
  std::array<uint64_t, MAX_COMPONENTS> codedInFull{};  // A bit for each coefficient that lacks no more bits.
  bool showScan = false;                               // The latest scan is one to show.
  bool lastScan = true;                                // It completes the image.

  // The pass under way.
  bool displayPasses = false;  // It produces rows.
  bool firstPass = true;       // None before it did.
  uint32_t rowFlags = 0;       // Its ROWCB_FIRST_PASS and ROWCB_LAST_PASS.
  bool passEnded = false;      // The next call begins another pass, or finds that none is needed.
  bool shownInFull = false;    // It ended having produced every row.

  // Takes note of a scan header and decides on `showScan` and `lastScan`.
  void noteScan(const ScanDescriptor& scan, int frameComponents, bool multiScan);
};

}  // namespace zokap
