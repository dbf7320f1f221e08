// One comment or one tag out of a TIFF structure: a page of a TIFF file, or an Exif segment behind a memory stream.
// Numbers come back in the host's byte order. The handle stays the caller's.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// Answers the value's size in bytes, 0 when it is absent, or a code: ERR_NOT_FOUND when the page lacks the whole Exif
// or GPS directory. Copies as much as the request's buffer takes.
[[nodiscard]] int32_t tifReadComment(int32_t handle, const CommentRequest& request);

// Reads type, count and value of a tag of the page itself, each where the request wants it.
Status tifReadTag(int32_t handle, const TagRequest& request);

}  // namespace zokap
