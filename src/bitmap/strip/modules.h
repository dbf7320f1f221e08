// The two filter modules that code strips: this module itself for 24 bits and the fax module for 1 bit.
// Each is loaded from this module's directory for as long as anything refers to it. Any thread may call.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

inline constexpr uint32_t STRIP_MODULE_CODEC = 0;
inline constexpr uint32_t STRIP_MODULE_FAX = 1;

struct StripCoder {
  decltype(&fltLoadBuffer) loadBuffer;
  decltype(&fltSaveBuffer) saveBuffer;
};

// Takes a reference and hands out the exports. ERR_CODEC_MODULE or ERR_FAX_MODULE when they cannot be had.
Status stripLoadModule(uint32_t index, StripCoder* coder);
void stripUnloadModule(uint32_t index);

// A reference that lasts as long as a store, which `owner` identifies. Stores that the host built hold none,
// and dropping theirs does nothing.
Status stripHoldModule(uint32_t index, const void* owner);
void stripDropModule(const void* owner);

}  // namespace zokap
