// Writes the thumbnail of an Exif body with its directory: as a JPEG stream, or as strips of RGB or YCbCr 4:2:2.
#pragma once

#include <cstdint>

#include "metadata/tiff/tiff_file.h"

namespace zokap {

// Saves an image through the I/O callbacks in force, without adopting the host's. The codec stands above this layer.
using SaveWorker = Status (*)(SaveRequest& request);

// Writes the request's stamp at the stream position, in the form that `saveFlags2` asks for.
Status thumbWrite(TiffFile& file, const SaveRequest& request, SaveWorker saveJpeg);

}  // namespace zokap
