// Changing the tags and comments of one page without touching its image. Writes go from harmless to committing: new
// values at the end of the file, values over old ones, the directory, and the pointer to it if it had to move.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// Merges the request's tags into the page's directory. Any tag may be set, even one that describes the image data.
Status doSetTag(int32_t handle, const SetTagRequest& request);

// Merges the comments that have a TIFF text tag. The request must have a comment table.
Status doSetComment(int32_t handle, const SetCommentRequest& request);

}  // namespace zokap
