/*
 * Keeps bitmap records in one growable array, reached through a handle to a small header block.
 * Public calls resolve the handle to that header or to a checked span of items, and insertItems
 * and eraseItems then change the array and its count together. Records move as plain values:
 * inserting, removing and extracting pass along whatever they point to, while deleting frees it
 * and copying duplicates it. A change of size may move the array, so a span of items is good only
 * until then.
 */
#include "bitmap/bitmap_list.h"

#include <algorithm>
#include <span>

#include "bitmap/copy.h"
#include "bitmap/record.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

using Items = std::span<BitmapRecord>;

struct ListHeader {
  uint32_t count;
  BitmapRecord* items;  // a global block; null while the list is empty
};

// The header stays locked from creation to destruction, so its address outlives this lock.
ListHeader* headerOf(BitmapList list) {
  auto* header = static_cast<ListHeader*>(list ? platform::lockBlock(list) : nullptr);
  if (header) platform::unlockBlock(list);
  return header;
}

// Up to `count` items from `index` on; none when the list or the index is not valid.
Items itemsOf(BitmapList list, uint32_t index, uint32_t count) {
  const ListHeader* header = headerOf(list);
  if (!header || index >= header->count) return {};
  // Subtracting cannot wrap, as index is below the count here, whereas index + count could. Asking
  // for 10 items from index 3 of 5 yields 2.
  return {header->items + index, std::min(count, header->count - index)};
}

// The pointer changes only on success, so a failure leaves the old array in use. The count is left
// to the caller.
bool resizeItems(ListHeader& header, CheckedSize count) {
  const CheckedSize bytes = count * sizeof(BitmapRecord);
  void* items = bytes.fits() ? gmemRealloc(header.items, bytes.value()) : nullptr;
  if (items) header.items = static_cast<BitmapRecord*>(items);
  return items != nullptr;
}

// An index past the end appends. Inserting one record at 1 among 3 shifts items 1 and 2 to 2 and
// 3. `added` must not point into this list's own array, which the resize may move.
Status insertItems(ListHeader& header, uint32_t index, std::span<const BitmapRecord> added) {
  if (!resizeItems(header, CheckedSize(header.count) + added.size())) return ERR_NO_MEMORY;
  BitmapRecord* gap = header.items + std::min(index, header.count);
  BitmapRecord* end = header.items + header.count;
  // Runs backwards because the ranges may overlap, and a forward copy would overwrite items not
  // yet moved.
  std::copy_backward(gap, end, end + added.size());
  std::ranges::copy(added, gap);
  header.count += static_cast<uint32_t>(added.size());
  return STATUS_OK;
}

// `erased` must lie within this array. Nothing the records hold is freed here, so callers free it
// first or hand it on.
void eraseItems(ListHeader& header, Items erased) {
  std::copy(erased.data() + erased.size(), header.items + header.count, erased.data());
  header.count -= static_cast<uint32_t>(erased.size());
  if (header.count == 0) {
    gmemFree(std::exchange(header.items, nullptr));
  } else {
    resizeItems(header, header.count);  // when this fails, the larger block serves as well
  }
}

// Makes a list and hands it over only when `fill` succeeds on it.
template <class Fill>
Status buildList(BitmapList* result, Fill fill) {
  BitmapList list = 0;
  TRY_OK(bmlCreate(&list));
  const Status status = fill(list);
  if (status == STATUS_OK) {
    *result = list;
  } else {
    ignore(bmlDestroy(list));
  }
  return status;
}

Status appendCopy(BitmapList list, BitmapRecord& original) {
  BitmapRecord copy{};
  TRY_OK(bmpCopy(&copy, &original));
  const Status status = bmlInsert(list, BML_END, &copy);
  // Until the insert succeeds, the copy belongs to this function alone.
  if (status != STATUS_OK) bmpFree(&copy);
  return status;
}

}  // namespace

Status bmlCreate(BitmapList* list) {
  if (!list) return ERR_BAD_ARGUMENT;
  const void* header = gmemAllocEx(sizeof(ListHeader), true);
  *list = header ? platform::blockAt(header) : 0;
  return header ? STATUS_OK : ERR_NO_MEMORY;
}

Status bmlDestroy(BitmapList list) {
  ListHeader* header = headerOf(list);
  if (!header) return ERR_BAD_ARGUMENT;
  ignore(bmlDelete(list, 0, BML_END));  // refused only for an empty list
  gmemFree(header);
  return STATUS_OK;
}

Status bmlGetCount(BitmapList list, uint32_t* count) {
  const ListHeader* header = headerOf(list);
  if (!header || !count) return ERR_BAD_ARGUMENT;
  *count = header->count;
  return STATUS_OK;
}

Status bmlGetItem(BitmapList list, uint32_t index, BitmapRecord* item) {
  const Items found = itemsOf(list, index, 1);
  if (found.empty() || !item) return ERR_BAD_ARGUMENT;
  *item = found.front();
  return STATUS_OK;
}

Status bmlSetItem(BitmapList list, uint32_t index, const BitmapRecord* item) {
  const Items found = itemsOf(list, index, 1);
  if (found.empty()) return ERR_BAD_ARGUMENT;
  found.front() = item ? *item : BitmapRecord{};
  return STATUS_OK;
}

Status bmlInsert(BitmapList list, uint32_t index, const BitmapRecord* item) {
  ListHeader* header = headerOf(list);
  if (!header) return ERR_BAD_ARGUMENT;
  const BitmapRecord added = item ? *item : BitmapRecord{};
  return insertItems(*header, index, {&added, 1});
}

Status bmlRemove(BitmapList list, uint32_t index, BitmapRecord* item) {
  const Items found = itemsOf(list, index, 1);
  if (found.empty()) return ERR_BAD_ARGUMENT;
  // Read before the erase, which moves the following items over this slot.
  if (item) *item = found.front();
  eraseItems(*headerOf(list), found);
  return STATUS_OK;
}

Status bmlDelete(BitmapList list, uint32_t index, uint32_t count) {
  const Items found = itemsOf(list, index, count);
  if (found.empty()) return ERR_BAD_ARGUMENT;
  for (BitmapRecord& item : found) bmpFree(&item);
  eraseItems(*headerOf(list), found);
  return STATUS_OK;
}

Status bmlCopy(BitmapList* copy, BitmapList list, uint32_t index, uint32_t count) {
  const Items found = itemsOf(list, index, count);
  if (found.empty() || !copy) return ERR_BAD_ARGUMENT;
  return buildList(copy, [&](BitmapList target) {
    // TRY_OK returns from the lambda only, so buildList sees the failure and destroys the list
    // with the copies made so far.
    for (BitmapRecord& item : found) TRY_OK(appendCopy(target, item));
    return STATUS_OK;
  });
}

Status bmlExtract(BitmapList* extracted, BitmapList list, uint32_t index, uint32_t count) {
  const Items found = itemsOf(list, index, count);
  if (found.empty() || !extracted) return ERR_BAD_ARGUMENT;
  // Both lists hold the same records until the erase below. insertItems fails before raising the
  // count, so a failed target is destroyed empty and the source's records stay intact.
  TRY_OK(buildList(extracted, [&](BitmapList target) { return insertItems(*headerOf(target), 0, found); }));
  eraseItems(*headerOf(list), found);
  return STATUS_OK;
}

}  // namespace zokap
