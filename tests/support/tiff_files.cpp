/*
 * Builds TIFF files byte by byte in either byte order and reads their directories back. The
 * builder appends blocks to `bytes` and remembers where the last page's link stands, so that the
 * next page can be chained to it. The reader follows that chain from the header and decodes each
 * entry into numbers.
 */
#include "support/tiff_files.h"

#include <algorithm>
#include <stdexcept>

namespace zokap::test {
namespace {

constexpr size_t ENTRY_SIZE = 12;

// The size of one stored number, not of a value: type 5 gives 4, though its value takes 8 bytes.
// Types above 12 throw.
size_t numberSize(uint16_t type) { return std::vector<size_t>{0, 1, 1, 2, 4, 4, 1, 1, 2, 4, 4, 4, 4}.at(type); }
size_t numbersPerValue(uint16_t type) { return type == 5 || type == 10 || type == 12 ? 2 : 1; }

}  // namespace

TiffBuilder::TiffBuilder(bool bigEndian) : bytes(8), bigEndian_(bigEndian) {
  bytes[0] = bytes[1] = bigEndian ? 'M' : 'I';
  put(2, 42, 2);
}

void TiffBuilder::put(size_t position, uint32_t number, size_t size) {
  bytes.resize(std::max(bytes.size(), position + size));
  // The shift is 8 times the byte's rank: 0x1234 in two bytes is 12 34 in big-endian order, 34 12
  // otherwise.
  for (size_t i = 0; i < size; ++i) bytes[position + i] = number >> 8 * (bigEndian_ ? size - 1 - i : i);
}

uint32_t TiffBuilder::addData(const Blob& data) {
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes.size() - data.size();
}

uint32_t TiffBuilder::addDirectory(const TiffFields& fields) {
  // Entries and a zero link are reserved first, so values appended later land behind them.
  const uint32_t offset = addData(Blob(2 + ENTRY_SIZE * fields.size() + 4));
  put(offset, fields.size(), 2);
  size_t entry = offset + 2;
  for (const auto& [tag, field] : fields) {
    const size_t size = numberSize(field.type);
    put(entry, tag, 2);
    put(entry + 2, field.type, 2);
    put(entry + 4, field.count.value_or(field.numbers.size() / numbersPerValue(field.type)), 4);
    if (field.offset) {
      put(entry + 8, *field.offset, 4);
    } else {
      // Two SHORTs fill the entry's 4 bytes; three need 6 and go to the end of the file.
      const size_t place = size * field.numbers.size() <= 4 ? entry + 8 : bytes.size();
      if (place != entry + 8) put(entry + 8, place, 4);
      for (size_t i = 0; i < field.numbers.size(); ++i) put(place + i * size, field.numbers[i], size);
    }
    entry += ENTRY_SIZE;
  }
  return offset;
}

uint32_t TiffBuilder::addPage(const TiffFields& fields) {
  const uint32_t offset = addDirectory(fields);
  // Must come before link_ moves on, or the page would link to itself.
  linkTo(offset);
  link_ = offset + 2 + ENTRY_SIZE * fields.size();
  return offset;
}

std::vector<TiffDirectory> tiffPages(const Blob& file) {
  const auto get = [&](size_t position, size_t size) {
    uint32_t number = 0;
    // at() throws for a position past the end.
    for (size_t i = 0; i < size; ++i) number = number << 8 | file.at(position + (file[0] == 'M' ? i : size - 1 - i));
    return number;
  };
  std::vector<TiffDirectory> pages;
  // `link` is where a link stands, not what it holds; a zero there ends the chain.
  for (size_t link = 4; get(link, 4) != 0;) {
    // More pages than bytes means that some offset came up twice.
    if (pages.size() > file.size()) throw std::runtime_error("the chain loops");
    TiffDirectory& page = pages.emplace_back();
    page.offset = get(link, 4);
    link = page.offset + 2 + ENTRY_SIZE * get(page.offset, 2);
    for (size_t entry = page.offset + 2; entry < link; entry += ENTRY_SIZE) {
      // `tags` keeps repeats and file order, while a repeated tag adds its numbers to the same
      // field.
      TiffField& field = page.fields[page.tags.emplace_back(get(entry, 2))];
      field.type = get(entry + 2, 2);
      const size_t size = numberSize(field.type);
      const size_t count = get(entry + 4, 4) * numbersPerValue(field.type);
      if (count * size > 4) field.offset = get(entry + 8, 4);
      for (size_t i = 0; i < count; ++i)
        field.numbers.push_back(get(field.offset.value_or(entry + 8) + i * size, size));
    }
  }
  return pages;
}

}  // namespace zokap::test
