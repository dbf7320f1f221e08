// The worker behind fltInfo: describes a file from its headers alone.
#pragma once

#include "codec/context.h"

namespace zokap {

Status doInfo(const InfoRequest& request);

// Fills the record from a context whose headers have been read. The page count is that of the page.
void doFillInfo(const CodecContext& ctx, ImageInfoRecord& info);

}  // namespace zokap
