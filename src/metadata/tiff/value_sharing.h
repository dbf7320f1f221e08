// Finding out whether an old value may be overwritten. TIFF lets any number of entries point at the same bytes, and a
// damaged entry may point at a directory or at image data.
#pragma once

#include "metadata/tiff/tiff_file.h"

namespace zokap {

// Whether the value of `entry`, an entry of the current directory, lies inside the file and nothing else uses its
// bytes: no directory, value, strip or table of any page or of the directories below it. When in doubt, it does not.
bool tifOwnsValue(const TiffFile& file, const IfdEntry& entry);

}  // namespace zokap
