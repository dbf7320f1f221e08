// Copies of bitmaps, of rectangles out of them and of their attributes.
// A copy that fails leaves the source as it was and no new bitmap behind.
#pragma once

#include <cstdint>

#include "runtime/status.h"

namespace zokap {

// Carries over the attribute flags and words, and the two colour references as bmpResolveColor maps them.
Status bmpCopyAttributes(BitmapRecord* target, const BitmapRecord* source);

// Afterwards both records describe the same storage.
inline void bmpCopyRecord(BitmapRecord* target, const BitmapRecord* source) { *target = *source; }

// Copies every row between two allocated bitmaps of the same size and depth.
Status bmpCopyRows(BitmapRecord* target, BitmapRecord* source);

// Makes `target` an independent copy.
Status bmpCopy(BitmapRecord* target, BitmapRecord* source);

// Makes `target` a bitmap of the rectangle's size, blank where the rectangle lies outside the source.
// Without a target of its own, the copy replaces the source.
Status bmpCopyRect(BitmapRecord* target, BitmapRecord* source, int32_t left, int32_t top, int32_t width,
                   int32_t height);

// Cuts a bitmap down to the part of it that the rectangle covers.
Status bmpTrim(BitmapRecord* bitmap, int32_t left, int32_t top, int32_t width, int32_t height);

}  // namespace zokap
