// Stores a bitmap's pixels in another view perspective, so that it shows the same image. No progress is reported.
// A failure leaves no target behind, and the source and its code as they were, as far as a failing swap file allows.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// Changes the source itself, or a copy of it in `target` with the OWN_ parts of `owned`.
Status vpChangeEx(BitmapRecord* target, BitmapRecord* source, uint32_t code, uint32_t owned);

// A target that is neither null nor the source becomes an independent copy.
Status vpChange(BitmapRecord* target, BitmapRecord* source, uint32_t code);

}  // namespace zokap
