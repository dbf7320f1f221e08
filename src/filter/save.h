// The worker behind fltSave: fetches the host's rows one by one and codes them into a file, strip by strip.
#pragma once

#include "runtime/status.h"

namespace zokap {

// Uses whatever I/O is in force, so a thumbnail can be saved into a memory stream.
Status doSave(SaveRequest& request);

}  // namespace zokap
