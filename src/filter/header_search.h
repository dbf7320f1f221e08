// What the exports that look for metadata share: running through a file's header segments with a callback, and finding
// the TIFF structure or the Photoshop resource inside one.
#pragma once

#include <optional>

#include "codec/context.h"
#include "codec/markers/markers.h"
#include "runtime/bytes.h"

namespace zokap {

// Shows the callback every header segment of an open file, and answers as the header reader does. `density` receives
// what the headers had said of the resolution when the reading ended.
Status showHeaders(int32_t handle, const LoadOptions& options, MarkerCallback callback, Density* density = nullptr);

// The same for a callback that looks for something. What it found stands, however damaged the rest of the headers, so
// the only failures are ERR_NO_MEMORY, since with more memory the answer might have been another,
// ERR_PAGE_NOT_FOUND, since a page that the file lacks has no segments to search, and ERR_READ when a seek or read of
// the host's failed: the segments that it kept from the callback are not known to be absent, so the caller answers
// the failure unless the callback had found what it looked for.
Status searchHeaders(int32_t handle, const LoadOptions& options, MarkerCallback callback, Density* density = nullptr);

// What follows the identifier of an Exif segment; empty for any other segment.
Bytes exifDataOf(int marker, Bytes body);

// The data of an image resource in the body of an APP13 segment.
std::optional<Bytes> doFindPhotoshopResource(Bytes body, PhotoshopResource id);

}  // namespace zokap
