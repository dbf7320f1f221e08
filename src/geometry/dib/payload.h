// Decodes the pixels of a DIB into a bitmap with storage of its own: plain rows, bit fields, run lengths, YUV, or JPEG
// data through the host's hook.
#pragma once

#include "geometry/dib/header.h"

namespace zokap {

// Overwrites the record. A payload with a null data() only initialises it, and a failure leaves it without storage.
// A payload that is too short is ERR_BAD_ARGUMENT, except run lengths, which leave the remaining pixels blank.
Status dibDecodePayload(BitmapRecord* bitmap, const DibHeader& header, Bytes payload);

// Whether the header names pixels that can be decoded and held, and its block holds its colour table and `bytes` are
// enough for them.
Status dibCheckPayload(const DibHeader& header, size_t bytes);

}  // namespace zokap
