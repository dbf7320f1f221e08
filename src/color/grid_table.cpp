/*
 * Converts rows of pixels by looking colours up in a table of grid points. A caller picks a kind
 * for its pair of spaces, obtains the table from the host's resources or from a TIFF file, and
 * hands it to the kind's convert function. That function averages two grid points for a pixel and
 * does not test the table's length. The lookups stay in bounds because both loaders refuse a table
 * shorter than tableBytes, so convert must not run after a loader has failed.
 */
#include "color/grid_table.h"

#include "color/plain_file.h"
#include "color/spaces.h"
#include "platform/resources.h"
#include "runtime/byte_reader.h"

namespace zokap {
namespace {

constexpr const char* TABLE_RESOURCE_TYPE = "ET";

template <class Pixel, size_t Step>
struct Grid {
  // One level more than there are cells, because a value in the last cell rounds up past it: with
  // Step 16, 255 lies between levels 15 and 16, so an axis has 17.
  static constexpr size_t LEVELS = (BYTE_MAX + 1) / Step + 1;

  static constexpr size_t bytes() {
    size_t bytes = sizeof(Triple);
    for (size_t axis = 0; axis < std::tuple_size_v<Pixel>; ++axis) bytes *= LEVELS;
    return bytes;
  }

  // On a grid point the two corners are the same.
  static std::array<Triple, 2> corners(const uint8_t* table, Pixel pixel) {
    size_t below = 0;
    size_t above = 0;
    // Both indices are built as numbers in base LEVELS, so the pixel's first component is the
    // slowest axis. A CMYK component of 20 gives levels 1 and 2, and so does 17 or 31: the place
    // inside the cell does not count.
    for (const size_t value : pixel) {
      below = below * LEVELS + value / Step;
      above = above * LEVELS + divideUp(value, Step);
    }
    return {loadPixel<Triple>(table + below * sizeof(Triple)), loadPixel<Triple>(table + above * sizeof(Triple))};
  }
};

using CmykGrid = Grid<Quad, 16>;
using LabGrid = Grid<Triple, 8>;

uint8_t mean(uint8_t a, uint8_t b) { return (a + b) / 2; }
// Averages as signed numbers: the bytes 255 and 1 stand for -1 and 1 and give 0, where mean()
// would give 128.
uint8_t signedMean(uint8_t a, uint8_t b) { return static_cast<uint8_t>((signedValue(a) + signedValue(b)) / 2); }

Rgb meanRgb(const std::array<Triple, 2>& corners) {
  const auto& [below, above] = corners;
  return {mean(below[0], above[0]), mean(below[1], above[1]), mean(below[2], above[2])};
}

Status clrTableCmykToRgb(const uint8_t* table, const RowBatch& rows, RgbOrder order) {
  return mapToRgb<Quad>(rows, order, [table](Quad cmyk) { return meanRgb(CmykGrid::corners(table, cmyk)); });
}

Status clrTableLabToRgb(const uint8_t* table, const RowBatch& rows, RgbOrder order) {
  return mapToRgb(rows, order, [table](Triple lab) {
    // The grid counts chroma from its lowest value, so signed -128 becomes 0 and 127 becomes 255.
    const auto fromLowest = [](uint8_t chroma) { return clampToByte(signedValue(chroma) - INT8_MIN); };
    return meanRgb(LabGrid::corners(table, {lab[0], fromLowest(lab[1]), fromLowest(lab[2])}));
  });
}

Status clrTableRgbToLab(const uint8_t* table, const RowBatch& rows, RgbOrder order) {
  return mapFromRgb(rows, order, [table](Rgb rgb) {
    const auto [below, above] = LabGrid::corners(table, rgb);
    return Triple{mean(below[0], above[0]), signedMean(below[1], above[1]), signedMean(below[2], above[2])};
  });
}

// 189 * 189 * 3 is 107163, short of the 107811 bytes of a grid with 33 levels on three axes; 190
// gives 108300, which leaves 489 bytes unused.
constexpr size_t LAB_IMAGE_BYTES = 190 * 190 * sizeof(Triple);  // the smallest square that holds the table

constexpr GridTableKind CMYK_TO_RGB = {111, CmykGrid::bytes(), CmykGrid::bytes(), clrTableCmykToRgb};
constexpr GridTableKind LAB_TO_RGB = {112, LabGrid::bytes(), LAB_IMAGE_BYTES, clrTableLabToRgb};
constexpr GridTableKind RGB_TO_LAB = {113, LabGrid::bytes(), LAB_IMAGE_BYTES, clrTableRgbToLab};

// What a table file's directory says of its image. A field that it lacks stays 0.
struct TableImage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t samples = 0;
  uint32_t stripOffset = 0;
};

// TIFF 6.0, section 2. The type is not consulted: a SHORT leaves the upper half of its value field 0.
void takeEntry(ByteReader entry, TableImage& image) {
  enum : uint16_t { IMAGE_WIDTH = 256, IMAGE_LENGTH = 257, STRIP_OFFSETS = 273, SAMPLES_PER_PIXEL = 277 };
  const uint16_t tag = entry.u16le();
  entry.skip(sizeof(uint16_t) + sizeof(uint32_t));  // type and count
  const uint32_t value = entry.u32le();
  if (tag == IMAGE_WIDTH) image.width = value;
  if (tag == IMAGE_LENGTH) image.height = value;
  if (tag == STRIP_OFFSETS) image.stripOffset = value;
  if (tag == SAMPLES_PER_PIXEL) image.samples = value;
}

Status readDirectory(const PlainFile& file, TableImage& image) {
  constexpr size_t FIRST_DIRECTORY_AT = 4;
  constexpr size_t ENTRY_BYTES = 12;
  std::array<uint8_t, sizeof(uint32_t)> offset;
  std::array<uint8_t, sizeof(uint16_t)> count;
  if (!file.readAt(FIRST_DIRECTORY_AT, offset)) return ERR_READ;
  const CheckedSize directory = ByteReader(offset).u32le();
  if (!file.readAt(directory, count)) return ERR_READ;

  const size_t entries = ByteReader(count).u16le();
  for (size_t i = 0; i < entries; ++i) {
    std::array<uint8_t, ENTRY_BYTES> entry;
    if (!file.readAt(directory + count.size() + i * ENTRY_BYTES, entry)) return ERR_READ;
    takeEntry(ByteReader(entry), image);
  }
  return STATUS_OK;
}

}  // namespace

const GridTableKind* clrFindGridTableKind(ColorSpace srcSpace, ColorSpace dstSpace) {
  if (srcSpace == CS_CMYK && clrIsRgbSide(dstSpace)) return &CMYK_TO_RGB;
  if (srcSpace == CS_LAB && clrIsRgbSide(dstSpace)) return &LAB_TO_RGB;
  if (clrIsRgbSide(srcSpace) && dstSpace == CS_LAB) return &RGB_TO_LAB;
  return nullptr;
}

Status clrFindResourceTable(const GridTableKind& kind, Bytes& table) {
  table = platform::findHostResource(TABLE_RESOURCE_TYPE, kind.resourceId);
  return table.size() >= kind.tableBytes ? STATUS_OK : ERR_PROFILE_OPEN;
}

Status clrReadTableFile(const GridTableKind& kind, const char* path, HeapArray<uint8_t>& table) {
  const PlainFile file(path);
  if (!file) return ERR_PROFILE_OPEN;
  TableImage image;
  TRY_OK(readDirectory(file, image));
  const CheckedSize bytes = CheckedSize(image.width) * image.height * image.samples;
  // A tag that was missing left 0 behind, which fails here as a strip offset or as a product below
  // tableBytes. The upper limit is tested before value() is taken, and it also bounds the
  // allocation. For CMYK both limits are 250563, so the image has to match exactly.
  if (image.stripOffset == 0 || !bytes.atMost(kind.largestImage) || bytes.value() < kind.tableBytes) return ERR_READ;

  table = HeapArray<uint8_t>::uninitialised(bytes);
  if (!table) return ERR_CONVERTER_MEMORY;
  return file.readAt(image.stripOffset, table.span()) ? STATUS_OK : ERR_READ;
}

}  // namespace zokap
