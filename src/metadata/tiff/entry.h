// Directory entries and their conversion between a file's byte order and the host's (little-endian).
// Nothing here touches a file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "metadata/tiff/tags.h"
#include "runtime/status.h"

namespace zokap {

// A value of at most this many bytes stands in its entry, left-justified; a longer one lies elsewhere.
inline constexpr uint32_t TIFF_INLINE_SIZE = 4;

// In host form the bytes of `value` are an inline value as a caller sees it, or else `value` is the offset.
struct IfdEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t value;

  constexpr uint64_t valueSize() const { return tifValueSize(type, count); }
  constexpr bool isInline() const { return valueSize() <= TIFF_INLINE_SIZE; }
  constexpr uint16_t firstShort() const { return static_cast<uint16_t>(value); }
  constexpr uint16_t secondShort() const { return static_cast<uint16_t>(value >> 16); }
  // The value of an entry that holds one number, which writers are free to store as BYTE, SHORT or LONG.
  constexpr uint32_t number() const {
    if (tifTypeSize(type) == 1) return static_cast<uint8_t>(value);
    return tifTypeSize(type) == 2 ? firstShort() : value;
  }
};
static_assert(sizeof(IfdEntry) == 12, "entry arrays are read and written as they lie in memory");

constexpr IfdEntry tifShortEntry(uint16_t tag, uint16_t value) { return {tag, TIFF_SHORT, 1, value}; }
constexpr IfdEntry tifLongEntry(uint16_t tag, uint32_t value) { return {tag, TIFF_LONG, 1, value}; }
constexpr IfdEntry tifShortPairEntry(uint16_t tag, uint16_t first, uint16_t second) {
  return {tag, TIFF_SHORT, 2, first | uint32_t{second} << 16};
}

struct Rational {
  uint32_t numerator;
  uint32_t denominator;

  // Rounded down, as resolutions are kept. None when the denominator is 0.
  constexpr std::optional<int32_t> whole() const {
    if (denominator == 0) return std::nullopt;
    return static_cast<int32_t>(std::min<uint32_t>(numerator / denominator, INT32_MAX));
  }
};

// A node for values that the module itself supplies.
inline TagNode tifNode(uint16_t tag, uint16_t type, uint32_t count, const void* data) {
  return {tag, type, count, const_cast<void*>(data), nullptr};
}

// The ReferenceBlackWhite of every YCbCr image that is saved: full-range luma, and colour differences around 128.
TagNode tifYccReferenceNode();

// The entry of a tag, in host form: complete when the value is inline, else with the offset still 0.
IfdEntry tifEntryOf(const TagNode& node);

// Converts an entry as read from an "MM" file to host form.
void tifSwapEntry(IfdEntry& entry);

// Converts entries in host form to "MM".
void tifSwapEntries(std::span<IfdEntry> entries);

// Reverses the bytes of every number of `count` values; the values need not be aligned.
void tifSwapValues(void* values, uint16_t type, size_t count);

// Puts entries into the ascending tag order that TIFF requires of a directory.
void tifSortEntries(std::span<IfdEntry> entries);

// The first entry with the tag, or null.
const IfdEntry* tifFindEntry(std::span<const IfdEntry> entries, uint16_t tag);

// Whether a save may write this tag of the caller's: it holds a value and is none that the writers manage.
bool tifIsUserTag(const TagNode& node);

// Whether a node of a caller's list counts: it has the data it announces, and no later one that does has its tag.
bool tifIsInForce(const TagNode& node);

size_t tifCountNodes(const TagNode* list);

}  // namespace zokap
