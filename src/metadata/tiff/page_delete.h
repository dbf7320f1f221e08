// Taking a page out of a TIFF file. Its directory and data stay where they are, unreferenced: the file never shrinks.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// Unlinks the page and then lowers the numbers of the pages after it. ERR_ONLY_PAGE when none would be left.
Status doDeletePage(int32_t handle, const DeletePageRequest& request);

}  // namespace zokap
