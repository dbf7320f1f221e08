/*
 * Collects the page's outlying values through a work queue that hands out the lowest offset first.
 * Reading one item may add more: an entry that lists tables is replaced by one item for each
 * table, which then takes its own place in the order. Results go straight into the context's
 * density, strip table and table records, and the rest into TiffValues. Once the queue is empty,
 * the strip arrays are compared and the page's tables are judged as a whole.
 */
#include "codec/framing/tiff_values.h"

#include <algorithm>
#include <array>

#include "codec/markers/reader.h"
#include "metadata/tiff/number_list.h"

namespace zokap {
namespace {

class ValueReader {
 public:
  ValueReader(CodecContext& ctx, TiffSource& source, const TiffPage& page, TiffValues& values)
      : ctx_(ctx), source_(source), page_(page), values_(values) {}

  Status readAll() {
    for (const IfdEntry& entry :
         {page_.bitsPerSample, page_.xResolution, page_.yResolution, page_.stripOffsets, page_.stripByteCounts,
          page_.jpegTables, page_.quantTables, page_.dcTables, page_.acTables, page_.referenceBlackWhite}) {
      // A count of zero marks an entry to pass over, so it never enters the queue.
      if (entry.count != 0) pending_[pendingCount_++] = {entry, WHOLE_VALUE};
    }
    while (pendingCount_ > 0) TRY(read(takeFirstInFile()));

    StripTable& table = ctx_.stripTable;
    // Surplus byte counts are accepted, but every offset needs one. The strip count follows the
    // offsets.
    if (table.stripByteCounts.size() < table.stripOffsets.size()) return ERR_INVALID_FILE;
    table.stripCount = static_cast<uint32_t>(table.stripOffsets.size());
    // One unusable listed table disqualifies the whole set, so the strips are then not treated as
    // bare data.
    values_.hasTables = (hasTableBlock_ || page_.listsTables()) && !tableUnusable_;
    return STATUS_CONTINUE;
  }

 private:
  static constexpr int WHOLE_VALUE = -1;
  static constexpr size_t ENTRIES = 10;
  static constexpr size_t TABLE_CLASSES = 3;

  // The value of an entry, or one component's table from an entry that lists tables; `entry.value` is its offset.
  struct Deferred {
    IfdEntry entry;
    int component;
  };

  // The span still covers the old count while the member already holds the new one. The lowest
  // item is swapped to the back, just outside the live part: 900, 300, 500 becomes 900, 500 with
  // 300 returned. It must be returned by value, because listTables may overwrite that slot while
  // the item is in use.
  Deferred takeFirstInFile() {
    const std::span pending(pending_.data(), pendingCount_--);
    Deferred& first = *std::ranges::min_element(pending, {}, [](const Deferred& each) { return each.entry.value; });
    std::swap(first, pending.back());
    return pending.back();
  }

  Status read(const Deferred& deferred) {
    const IfdEntry& entry = deferred.entry;
    switch (entry.tag) {
      case TAG_BITS_PER_SAMPLE:
        return readBitsPerSample(entry);
      case TAG_X_RESOLUTION:
        return readDensity(entry, ctx_.density.xDensity);
      case TAG_Y_RESOLUTION:
        return readDensity(entry, ctx_.density.yDensity);
      case TAG_STRIP_OFFSETS:
      case TAG_TILE_OFFSETS:
        return readStripArray(entry, ctx_.stripTable.stripOffsets);
      case TAG_STRIP_BYTE_COUNTS:
      case TAG_TILE_BYTE_COUNTS:
        return readStripArray(entry, ctx_.stripTable.stripByteCounts);
      case TAG_JPEG_TABLES:
        return readTableBlock(entry);
      case TAG_REFERENCE_BLACK_WHITE:
        return readReferenceBlackWhite(entry);
      default:
        // A list of tables and a single table share the same tag; only the component number tells
        // them apart.
        return deferred.component == WHOLE_VALUE ? listTables(entry) : readTable(deferred);
    }
  }

  Status readBitsPerSample(const IfdEntry& entry) {
    if (!tifHoldsOffsets(entry)) return STATUS_CONTINUE;
    std::array<uint32_t, MAX_COMPONENTS> bits{};
    TRY(source_.readNumbers(entry, firstValues(bits, entry)));
    // Only the first component's depth is kept. An entry of an unsuitable type leaves the depth at
    // 0.
    values_.bitsPerSample = bits[0];
    return STATUS_CONTINUE;
  }

  Status readDensity(const IfdEntry& entry, int32_t& density) {
    Rational stated{};
    if (page_.isLegacy()) {
      // Read as plain bytes instead of as a rational; the first four then serve as a whole number
      // over 1.
      TRY(source_.readValues(entry.value, TIFF_BYTE, sizeof stated, &stated));
      stated.denominator = 1;
    } else if (!entry.isInline()) {
      TRY(source_.readValues(entry.value, TIFF_RATIONAL, 1, &stated));
    } else if (tifHoldsOffsets(entry)) {
      // An inline SHORT or LONG is taken as a whole number, so 300 becomes 300/1.
      stated = {entry.number(), 1};
    }
    // If the fraction has no usable whole value, the density keeps what it had.
    density = stated.whole().value_or(density);
    return STATUS_CONTINUE;
  }

  Status readStripArray(const IfdEntry& entry, HeapArray<uint32_t>& array) {
    if (!tifHoldsOffsets(entry)) return ERR_INVALID_FILE;
    // This must precede the allocation: the count comes from the file and could otherwise ask for
    // far more memory than the file could fill.
    TRY(source_.checkInsideFile(entry));
    array = HeapArray<uint32_t>::zeroed(entry.count);
    if (!array) return ERR_NO_MEMORY;
    if (page_.isLegacy() && entry.type == TIFF_LONG) {
      return source_.readValues(entry.value, TIFF_LONG, entry.count, array.data());
    }
    return source_.readNumbers(entry, array.span());
  }

  Status readTableBlock(const IfdEntry& entry) {
    if (entry.isInline()) return STATUS_CONTINUE;  // room for SOI and EOI only
    TRY(source_.checkInsideFile(entry));
    int segments = 0;
    TRY(mkrReadTableBlock(ctx_, entry.value, entry.count, segments));
    // A block without any segments does not count as tables. Unlike a listed table that is
    // missing, an error in the block ends the read.
    hasTableBlock_ = segments > 0;
    return STATUS_CONTINUE;
  }

  Status readReferenceBlackWhite(const IfdEntry& entry) {
    constexpr size_t VALUES = 6;
    constexpr size_t BLUE_MIDPOINT = 2;
    constexpr size_t RED_MIDPOINT = 4;
    // Twelve LONGs are six rationals under another name, except to the early writers.
    const size_t step = entry.type == TIFF_RATIONAL || (entry.count > VALUES && !page_.isLegacy()) ? 2 : 1;
    uint32_t numbers[2 * VALUES] = {};
    TRY(source_.readValues(entry.value, TIFF_LONG, VALUES * step, numbers));
    values_.noChroma = numbers[BLUE_MIDPOINT * step] == 0 || numbers[RED_MIDPOINT * step] == 0;
    return STATUS_CONTINUE;
  }

  // Tables that are missing from the file are no failure by themselves: the strips may carry their own.
  Status tolerateMissing(Status status) {
    if (status != ERR_BUFFER_SHORT && status != ERR_INVALID_FILE) return status;
    tableUnusable_ = true;
    return STATUS_CONTINUE;
  }

  Status listTables(IfdEntry entry) {
    std::array<uint32_t, MAX_COMPONENTS> storage{};
    const std::span offsets = firstValues(storage, entry);
    if (const Status status = source_.readNumbers(entry, offsets); status < 0) return tolerateMissing(status);
    for (size_t component = 0; component < offsets.size(); ++component) {
      // The parameter is a copy, reused to carry each table's offset in place of the list's. The
      // position in the list becomes the record number: offsets 600, 700, 700 fill records 0, 1
      // and 2.
      entry.value = offsets[component];
      pending_[pendingCount_++] = {entry, static_cast<int>(component)};
    }
    return STATUS_CONTINUE;
  }

  Status readTable(const Deferred& table) {
    const uint32_t offset = table.entry.value;
    const auto index = static_cast<size_t>(table.component);
    switch (table.entry.tag) {
      case TAG_JPEG_Q_TABLES:
        return tolerateMissing(readQuantTable(offset, ctx_.tables.quantRecords[index]));
      case TAG_JPEG_DC_TABLES:
        return readHuffmanTable(offset, MAX_DC_SYMBOLS, ctx_.tables.dcRecords[index]);
      default:
        return readHuffmanTable(offset, MAX_AC_SYMBOLS, ctx_.tables.acRecords[index]);
    }
  }

  // The record is touched only after all its bytes have arrived, so a failed read leaves it
  // undefined.
  Status readQuantTable(uint32_t offset, QuantTable& table) {
    std::array<uint8_t, std::tuple_size_v<decltype(table.values)>> bytes{};
    TRY(source_.readValues(offset, TIFF_BYTE, bytes.size(), bytes.data()));
    std::ranges::copy(bytes, table.values.begin());
    table.defined = true;
    return STATUS_CONTINUE;
  }

  Status readHuffmanTable(uint32_t offset, int maxSymbols, HuffmanTable& record) {
    // Built in a local copy, so that the record never holds counts without their symbols.
    HuffmanTable table{.defined = true};
    const Status status = source_.readValues(offset, TIFF_BYTE, table.counts.size(), table.counts.data());
    if (status < 0) return tolerateMissing(status);
    const int symbols = hufSumCounts(table.counts);
    // The sum comes from file data and sizes the next read, so it has to be limited before
    // anything is stored in the symbol array.
    if (symbols > maxSymbols) return tolerateMissing(ERR_INVALID_FILE);
    // The symbols follow the counts directly: after 16 counts at offset 1000 they start at 1016.
    TRY(source_.readValues(offset + table.counts.size(), TIFF_BYTE, static_cast<size_t>(symbols),
                           table.symbols.data()));
    record = table;
    return STATUS_CONTINUE;
  }

  // A frame has at most four components, so further values are of no use.
  static std::span<uint32_t> firstValues(std::array<uint32_t, MAX_COMPONENTS>& storage, const IfdEntry& entry) {
    return {storage.data(), std::min<size_t>(entry.count, storage.size())};
  }

  CodecContext& ctx_;
  TiffSource& source_;
  const TiffPage& page_;
  TiffValues& values_;
  // Holds the ten entries plus one item per component for each of the three table classes.
  // listTables relies on this size and does not check for room.
  std::array<Deferred, ENTRIES + TABLE_CLASSES * MAX_COMPONENTS> pending_{};
  size_t pendingCount_ = 0;
  bool hasTableBlock_ = false;
  bool tableUnusable_ = false;
};

}  // namespace

Status tifReadValues(CodecContext& ctx, TiffSource& source, const TiffPage& page, TiffValues& values) {
  return ValueReader(ctx, source, page, values).readAll();
}

}  // namespace zokap
