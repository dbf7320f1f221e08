// One small file of every kind that takes its own way through the module.
#pragma once

#include "filter/support.h"

namespace zokap::test {

// No multiple of any coding unit, and with padding in rows of every depth.
inline constexpr int SAMPLE_WIDTH = 19;
inline constexpr int SAMPLE_HEIGHT = 18;

// Every sample with metadata has these and a description.
inline constexpr int CMT_KEYWORDS = 192;
inline constexpr uint16_t SAMPLE_TAG = 50000;

struct Sample {
  const char* name;
  int32_t format;
  int bits = 24;
  int32_t quality = 60;
  int32_t passes = 0;
  uint32_t saveFlags2 = 0;
  int stampBits = 0;  // 0: no thumbnail
  bool hasMetadata = false;
  Blob (*handMade)() = nullptr;  // for the kinds that fltSave does not write
  Blob file;

  Picture picture() const { return smoothPicture(SAMPLE_WIDTH, SAMPLE_HEIGHT, bits); }
};

const std::vector<Sample>& samples();

// Kept apart, because its colour transform takes too long to build for every single fault.
const Sample& ycckSample();

}  // namespace zokap::test
