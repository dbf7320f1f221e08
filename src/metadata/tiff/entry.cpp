/*
 * Turns tag nodes into directory entries and converts entries between "MM" and host form. Type and
 * count decide whether the value field holds numbers or an offset, and so how it is swapped.
 * Reading therefore swaps the head first, while writing swaps it last, when type and count are no
 * longer needed. The other functions sort and search entries and judge which nodes of a list
 * count.
 */
#include "metadata/tiff/entry.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "runtime/bytes.h"

namespace zokap {
namespace {

struct TagRange {
  uint16_t first;
  uint16_t last = first;
};

// Both ends of a range are inclusive, and a row with one tag ends where it begins.
constexpr TagRange MANAGED_TAGS[] = {
    {TAG_NEW_SUBFILE_TYPE, TAG_COMPRESSION},
    {TAG_PHOTOMETRIC},
    {TAG_FILL_ORDER},
    {TAG_DOCUMENT_NAME, TAG_ORIENTATION},
    {TAG_SAMPLES_PER_PIXEL, TAG_STRIP_BYTE_COUNTS},
    {TAG_X_RESOLUTION, TAG_PAGE_NAME},
    {TAG_T4_OPTIONS, TAG_T6_OPTIONS},
    {TAG_RESOLUTION_UNIT},
    {TAG_SOFTWARE, TAG_DATE_TIME},
    {TAG_ARTIST, TAG_PREDICTOR},
    {TAG_COLOR_MAP},
    {TAG_TILE_WIDTH, TAG_TILE_BYTE_COUNTS},
    {TAG_EXTRA_SAMPLES},
    {TAG_YCBCR_COEFFICIENTS, TAG_REFERENCE_BLACK_WHITE},
    {TAG_COPYRIGHT},
    {TAG_IPTC},
    {TAG_EXIF_IFD},
    {TAG_GPS_IFD},
};

void swapHead(IfdEntry& entry) {
  entry.tag = byteSwapped(entry.tag);
  entry.type = byteSwapped(entry.type);
  entry.count = byteSwapped(entry.count);
}

// Type and count must be in host order. The conversion is its own inverse.
void swapValueField(IfdEntry& entry) {
  const uint32_t size = tifTypeSize(entry.type);
  if (entry.isInline() && size == 1) return;
  // Reversing all four bytes also exchanges the halves: the SHORTs 1 and 2, loaded as 0x02000100,
  // become 0x00010002, and the rotation then gives 0x00020001.
  entry.value = byteSwapped(entry.value);
  // Two 16-bit numbers keep their places.
  if (entry.isInline() && size == 2) entry.value = std::rotl(entry.value, 16);
}

bool holdsValue(const TagNode& node) { return node.data != nullptr || tifValueSize(node.type, node.count) == 0; }

}  // namespace

TagNode tifYccReferenceNode() {
  // Static, because the returned node keeps only a pointer to the table.
  static constexpr Rational CODES[] = {{0, 1}, {255, 1}, {128, 1}, {255, 1}, {128, 1}, {255, 1}};
  return tifNode(TAG_REFERENCE_BLACK_WHITE, TIFF_RATIONAL, std::size(CODES), CODES);
}

IfdEntry tifEntryOf(const TagNode& node) {
  IfdEntry entry{node.tag, node.type, node.count, 0};
  if (entry.isInline() && node.data != nullptr) {
    std::memcpy(&entry.value, node.data, static_cast<size_t>(entry.valueSize()));
  }
  return entry;
}

void tifSwapEntry(IfdEntry& entry) {
  swapHead(entry);
  swapValueField(entry);
  if (entry.count != 1) return;
  // Whatever followed a lone SHORT in the field is dropped, and an SSHORT is sign-extended: 0xFFFE
  // becomes 0xFFFFFFFE.
  if (entry.type == TIFF_SHORT) entry.value = entry.firstShort();
  if (entry.type == TIFF_SSHORT) entry.value = static_cast<uint32_t>(int32_t{static_cast<int16_t>(entry.value)});
}

void tifSwapEntries(std::span<IfdEntry> entries) {
  for (IfdEntry& entry : entries) {
    swapValueField(entry);
    swapHead(entry);
  }
}

void tifSwapValues(void* values, uint16_t type, size_t count) {
  const size_t width = tifNumberSize(type);
  if (width < 2) return;
  auto* number = static_cast<uint8_t*>(values);
  // The loop ends on equality, so a type's size must be a multiple of its number's: a RATIONAL is
  // two 4-byte numbers, each reversed by itself.
  for (const uint8_t* end = number + count * tifTypeSize(type); number != end; number += width) {
    std::reverse(number, number + width);
  }
}

void tifSortEntries(std::span<IfdEntry> entries) { std::ranges::sort(entries, {}, &IfdEntry::tag); }

const IfdEntry* tifFindEntry(std::span<const IfdEntry> entries, uint16_t tag) {
  const auto found = std::ranges::find(entries, tag, &IfdEntry::tag);
  return found == entries.end() ? nullptr : &*found;
}

bool tifIsUserTag(const TagNode& node) {
  if (node.data == nullptr || tifValueSize(node.type, node.count) == 0) return false;
  return std::ranges::none_of(MANAGED_TAGS,
                              [&](TagRange range) { return node.tag >= range.first && node.tag <= range.last; });
}

bool tifIsInForce(const TagNode& node) {
  for (const TagNode* later = node.next; later != nullptr; later = later->next) {
    // A later duplicate that lacks its data does not displace this node.
    if (later->tag == node.tag && holdsValue(*later)) return false;
  }
  return holdsValue(node);
}

size_t tifCountNodes(const TagNode* list) {
  size_t count = 0;
  for (; list != nullptr; list = list->next) ++count;
  return count;
}

}  // namespace zokap
