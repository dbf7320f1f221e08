// Writes the TIFF page around the coded data of a save: the directory and its values before it, and the strip table
// once its sizes are known. Linking the page into an existing file is the worker's last step.
#pragma once

#include "codec/context.h"

namespace zokap {

// Writes the page up to the coded data of its first strip, whose offset it enters in the strip table.
Status tifStartContainer(CodecContext& ctx);

// Fills in the places that tifStartContainer reserved, from the complete strip table.
Status tifWriteStripTables(CodecContext& ctx);

}  // namespace zokap
