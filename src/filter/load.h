// The worker behind fltLoad: decodes a file strip by strip and hands the rows to the host's callback.
#pragma once

#include "codec/context.h"

namespace zokap {

// STATUS_COMPLETE once the host has accepted the last rows of the last pass.
Status doLoad(const LoadRequest& request);

// Also fails once progressive scans have walked more than `walkBudget` units.
Status doLoadWithin(const LoadRequest& request, uint64_t walkBudget);

// Gives the bitmap the file's resolution, if the file has one.
void copyResolution(const Density& density, BitmapRecord& bitmap);

}  // namespace zokap
