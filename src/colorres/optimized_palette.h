// The palette that best represents a bitmap or a list of bitmaps: exact when the colours fit, quantised otherwise.
//
// `count` comes in as the entries wanted; where no quantising is needed it becomes the entries filled. `table` may be
// null; after quantising it receives the entry of every colour in the image, to be freed with cmatchFreeTable.
#pragma once

#include <cstdint>

#include "bitmap/bitmap_list.h"
#include "colorres/match_table.h"

namespace zokap {

// A bitmap's own palette is copied as it stands when it fits; any other result is sorted by red, green and blue.
// With `reserveFlag`, dominant colours may take all entries but one.
Status opalBuild(BitmapRecord* bitmap, RGBQUAD* palette, uint32_t* count, ColorMatchTable** table,
                 uint32_t* quantizedFlag, uint32_t reserveFlag);

// `palette` has room for 256 entries at least. The palettes of several bitmaps are merged when they fit, which also
// sets `quantizedFlag`, but gives no table.
Status opalBuildList(BitmapList list, RGBQUAD* palette, uint32_t* count, ColorMatchTable** table,
                     uint32_t* quantizedFlag);

}  // namespace zokap
