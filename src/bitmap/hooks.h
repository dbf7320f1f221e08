// Optional routines through which a host takes part in bitmap operations, mostly to keep its side records in step.
// All are null until a host installs them, before it starts any operation; the module only reads them.
#pragma once

#include <cstdint>

#include "runtime/pixel_types.h"
#include "runtime/status.h"

namespace zokap {

struct HookTable {
  // Gives `target` a copy of the source's side record, moved by (dx, dy). The two may be the same record.
  Status(ZOKAP_CALL* bmpHookCopySideRecord)(BitmapRecord* target, BitmapRecord* source, int32_t dx, int32_t dy);

  // The rectangle around the pixels to work on. `reserved` is null.
  Status(ZOKAP_CALL* bmpHookBoundsRect)(BitmapRecord* bitmap, void* reserved, RECT* bounds);

  // Answer in place of bmpRowSpanCount and bmpRowSpans.
  Status(ZOKAP_CALL* bmpHookRowSpanCount)(BitmapRecord* bitmap, uint32_t* count);
  Status(ZOKAP_CALL* bmpHookRowSpans)(BitmapRecord* bitmap, uint32_t row, uint32_t* pairs, uint32_t* count);

  // Told of a finished operation, whose result their answer becomes. The angle is in hundredths of a degree.
  Status(ZOKAP_CALL* geoHookFlip)(BitmapRecord* bitmap);
  Status(ZOKAP_CALL* geoHookReverse)(BitmapRecord* bitmap);
  Status(ZOKAP_CALL* geoHookRotate)(BitmapRecord* bitmap, int32_t sourceWidth, int32_t sourceHeight, int32_t angle);
};

struct DibHook {
  // Decodes `size` bytes of JPEG data into an initialised record and allocates its storage.
  // The options are the decoder's own business; they are always 0, 1, 0 and 0.
  Status(ZOKAP_CALL* dibHookDecodeJpeg)(const uint8_t* payload, BitmapRecord* bitmap, int32_t option1, int32_t option2,
                                        uint32_t size, int32_t option3, int32_t option4);
};

inline constinit HookTable thrHookTable{};
inline constinit DibHook thrDibHook{};

// The hook's answer, or STATUS_OK when it is not installed.
template <class Hook, class... Arguments>
Status thrCallHook(Hook hook, Arguments... arguments) {
  if (!hook) return STATUS_OK;
  return hook(arguments...);
}

}  // namespace zokap
