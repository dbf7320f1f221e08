#include "metadata/tiff/value_sharing.h"

#include <algorithm>

#include "metadata/tiff/value_reader.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

constexpr uint16_t TIFF_IFD = 13;  // TIFF Technical Note 1: a LONG that points at a directory
constexpr int MAX_NESTING = 4;

// A tag whose values are the offsets of further data, sized by a second tag or else by a bound.
struct DataTag {
  uint16_t offsets;
  uint16_t sizes;
  uint32_t sizeBound;
};

// The largest tables of the older JPEG scheme (TIFF 6.0 section 22). A Huffman table is 16 counts and its symbols.
constexpr uint32_t QUANT_TABLE_SIZE = 64;
constexpr uint32_t DC_TABLE_SIZE = 16 + 17;
constexpr uint32_t AC_TABLE_SIZE = 16 + 256;

constexpr DataTag DATA_TAGS[] = {
    {TAG_STRIP_OFFSETS, TAG_STRIP_BYTE_COUNTS, TIFF_MAX_OFFSET},
    {TAG_TILE_OFFSETS, TAG_TILE_BYTE_COUNTS, TIFF_MAX_OFFSET},
    {TAG_JPEG_INTERCHANGE_FORMAT, TAG_JPEG_INTERCHANGE_LENGTH, TIFF_MAX_OFFSET},
    {TAG_JPEG_Q_TABLES, 0, QUANT_TABLE_SIZE},
    {TAG_JPEG_DC_TABLES, 0, DC_TABLE_SIZE},
    {TAG_JPEG_AC_TABLES, 0, AC_TABLE_SIZE},
};

bool pointsAtDirectories(const IfdEntry& entry) {
  return entry.type == TIFF_IFD || entry.tag == TAG_SUB_IFDS || entry.tag == TAG_EXIF_IFD || entry.tag == TAG_GPS_IFD ||
         entry.tag == TAG_INTEROPERABILITY_IFD;
}

// Goes through everything a file refers to, and fails at the first thing that touches one value or cannot be read.
class SharingSearch {
 public:
  SharingSearch(const TiffFile& owner, const IfdEntry& value) : owner_(owner), value_(value), budget_(owner.fileSize) {}

  Status run() {
    TiffFile first = owner_;
    TRY_OK(tifOpenHeader(first));
    TRY_OK(avoid(0, TIFF_HEADER_SIZE));
    TRY_OK(searchChain(first.ifdOffset, 0));
    return ownerSeen_ ? STATUS_OK : searchChain(owner_.ifdOffset, 0);
  }

 private:
  Status avoid(uint64_t offset, uint64_t size) const {
    const bool overlaps = offset < value_.value + value_.valueSize() && value_.value < offset + size;
    return overlaps ? ERR_INVALID_FILE : STATUS_OK;
  }

  // A sound file is not read for more than its size. The budget ends loops, and bounds every allocation.
  Status spend(uint64_t size) {
    if (size > budget_) return ERR_INVALID_FILE;
    budget_ -= static_cast<uint32_t>(size);
    return STATUS_OK;
  }

  Status searchChain(uint32_t offset, int depth) {
    if (depth > MAX_NESTING) return ERR_INVALID_FILE;
    for (TiffFile directory = owner_; offset != 0;) {
      TRY_OK(tifCheckIfd(directory, offset));
      TRY_OK(searchDirectory(directory, depth));
      TRY_OK(tifReadNextOffset(directory, offset));
    }
    return STATUS_OK;
  }

  Status searchDirectory(const TiffFile& directory, int depth) {
    TRY_OK(avoid(directory.ifdOffset, tifIfdSize(directory.entries())));
    TRY_OK(spend(tifIfdSize(directory.entries())));
    auto entries = HeapArray<IfdEntry>::zeroed(directory.entries());
    if (!entries) return ERR_NO_MEMORY;
    TRY_OK(tifReadEntries(directory, entries.span()));

    const bool isOwner = directory.ifdOffset == owner_.ifdOffset;
    const IfdEntry* itself = isOwner ? tifFindEntry(entries.span(), value_.tag) : nullptr;
    ownerSeen_ = ownerSeen_ || isOwner;
    for (const IfdEntry& entry : entries.span()) {
      if (&entry != itself && !entry.isInline()) TRY_OK(avoid(entry.value, entry.valueSize()));
      if (pointsAtDirectories(entry)) TRY_OK(searchBelow(entry, depth + 1));
    }
    for (const DataTag& tag : DATA_TAGS) TRY_OK(searchData(entries.span(), tag));
    return STATUS_OK;
  }

  Status searchBelow(IfdEntry pointers, int depth) {
    if (pointers.type == TIFF_IFD) pointers.type = TIFF_LONG;
    HeapArray<uint32_t> offsets;
    TRY_OK(readNumbers(pointers, offsets));
    for (const uint32_t offset : offsets.span()) TRY_OK(searchChain(offset, depth));
    return STATUS_OK;
  }

  Status searchData(std::span<const IfdEntry> entries, const DataTag& tag) {
    const IfdEntry* offsetEntry = tifFindEntry(entries, tag.offsets);
    if (offsetEntry == nullptr) return STATUS_OK;
    const IfdEntry* sizeEntry = tag.sizes != 0 ? tifFindEntry(entries, tag.sizes) : nullptr;

    HeapArray<uint32_t> offsets;
    HeapArray<uint32_t> sizes;
    TRY_OK(readNumbers(*offsetEntry, offsets));
    if (sizeEntry != nullptr) TRY_OK(readNumbers(*sizeEntry, sizes));
    for (size_t i = 0; i < offsets.size(); ++i) TRY_OK(avoid(offsets[i], i < sizes.size() ? sizes[i] : tag.sizeBound));
    return STATUS_OK;
  }

  Status readNumbers(const IfdEntry& entry, HeapArray<uint32_t>& numbers) {
    if (!entry.isInline()) TRY_OK(spend(entry.valueSize()));
    return tifReadNumberList(owner_, entry, numbers);
  }

  const TiffFile& owner_;
  const IfdEntry& value_;
  uint32_t budget_;
  bool ownerSeen_ = false;
};

}  // namespace

bool tifOwnsValue(const TiffFile& file, const IfdEntry& entry) {
  return tifHasValue(file, entry) && SharingSearch(file, entry).run() == STATUS_OK;
}

}  // namespace zokap
