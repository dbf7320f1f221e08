// An ordered list of bitmap records behind one global-memory handle, such as the pages of a file.
// Records are held by value: whoever holds a record owns its pixels, palette and side record.
// A null list or an index beyond the list is ERR_BAD_ARGUMENT. A failed operation leaves the list as it was.
#pragma once

#include <cstdint>

#include "platform/global_blocks.h"
#include "runtime/status.h"

namespace zokap {

using BitmapList = platform::GlobalBlock;

// As an index for bmlInsert it appends; as a count it reaches to the end of the list.
inline constexpr uint32_t BML_END = UINT32_MAX;

Status bmlCreate(BitmapList* list);

// Frees the list and every bitmap in it.
Status bmlDestroy(BitmapList list);

Status bmlGetCount(BitmapList list, uint32_t* count);

// Copies a record out. The list goes on owning what it refers to.
Status bmlGetItem(BitmapList list, uint32_t index, BitmapRecord* item);

// Overwrites a record without freeing it. Here and in bmlInsert a null item stands for a record of zeros.
Status bmlSetItem(BitmapList list, uint32_t index, const BitmapRecord* item);

// Inserts before `index`, or appends when there is no such item.
Status bmlInsert(BitmapList list, uint32_t index, const BitmapRecord* item);

// Takes a record out without freeing it. `item` may be null.
Status bmlRemove(BitmapList list, uint32_t index, BitmapRecord* item);

// These work on up to `count` items from `index` on, at least one: they free them, make a new list of independent
// copies, or move them into a new list.
Status bmlDelete(BitmapList list, uint32_t index, uint32_t count);
Status bmlCopy(BitmapList* copy, BitmapList list, uint32_t index, uint32_t count);
Status bmlExtract(BitmapList* extracted, BitmapList list, uint32_t index, uint32_t count);

}  // namespace zokap
