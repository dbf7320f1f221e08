// The body of a saved file's Exif segment: a TIFF structure with the image's directory, the Exif and GPS directories
// below it, and a second image directory when there is a thumbnail.
#pragma once

#include "metadata/exif/thumbnail_writer.h"
#include "runtime/status.h"

namespace zokap {

// Writes the body of the request to the stream that `name` opens. Once a thumbnail is accepted, the request's comment
// table, tag list and page placement flags are cleared, for the host too. A thumbnail must be an allocated 24-bit
// bitmap.
Status exifWriteApp1Payload(SaveRequest& request, const char* name, SaveWorker saveJpeg);

}  // namespace zokap
