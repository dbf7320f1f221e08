// The arithmetic of view perspectives, which touches no pixel. Each VP_ code stands for an optional top-bottom flip
// followed by a clockwise turn; any other code is invalid.
#pragma once

#include <cstdint>

#include "runtime/pixel_types.h"
#include "runtime/status.h"

namespace zokap {

bool vpIsValid(uint32_t code);

// Whether the displayed width is the stored height.
bool vpIsTurned(uint32_t code);

// The flip, and then the turn of 0, 90, 180 or 270 degrees, that take pixels from one perspective to another.
Status vpCombine(uint32_t from, uint32_t to, bool* flip, int32_t* degrees);

// Map a pixel or a rectangle out of a frame of `width` x `height`. An invalid code leaves it as it is.
Status vpMapPointRaw(uint32_t from, int32_t width, int32_t height, uint32_t to, int32_t* x, int32_t* y);
Status vpMapRectRaw(uint32_t from, int32_t width, int32_t height, uint32_t to, RECT* rect);

// From a bitmap's own perspective into another, and back.
Status vpMapPoint(const BitmapRecord* bitmap, uint32_t to, int32_t* x, int32_t* y);
Status vpMapRect(const BitmapRecord* bitmap, uint32_t to, RECT* rect);
Status vpUnmapPoint(const BitmapRecord* bitmap, uint32_t from, int32_t* x, int32_t* y);
Status vpUnmapRect(const BitmapRecord* bitmap, uint32_t from, RECT* rect);

// The code with 90 degrees more, or ERR_BAD_ARGUMENT.
int32_t vpTurnCode(uint32_t code);

// Turn or mirror the displayed image by changing the code alone. An invalid code stays.
Status vpTurn(BitmapRecord* bitmap, int32_t degrees);
Status vpReverse(BitmapRecord* bitmap);
Status vpFlip(BitmapRecord* bitmap);

}  // namespace zokap
