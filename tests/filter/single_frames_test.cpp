// fltLoadBuffer with frames of one stream, into blocks of many shapes under every row-table layout: a load changes the
// picture's pixels in some of the block's rows and nothing else, or, when it refuses, nothing at all.
#include <map>
#include <set>
#include <string>

#include "filter/buffers.h"

namespace zokap::test {
namespace {

struct Coding {
  const char* name;
  Picture picture;
  Blob stream;
  int32_t format = FMT_DETECT;
  KelmBufferHeader record{};
  int codedRows = picture.height;  // fewer at half height
};

// The caller's side of one load.
struct Block {
  int32_t width;
  int32_t height;  // negative for rows from the bottom up
  int32_t bits;
  uint32_t flags;

  size_t stride() const { return (size_t(width) * bits + 31) / 32 * 4; }
  int32_t rows() const { return std::abs(height); }
};

constexpr size_t GUARD = 32;

struct Faults {
  int writeThenRefuse = 0;  // refused after writing into the block
  int outsidePixels = 0;    // answered OK, with a byte changed that no pixel of the picture has in any row
  int fromTheFill = 0;      // answered OK, with pixels that depend on what the block held before
  int lostRows = 0;         // answered OK, with fewer rows written than are coded
  int unsteady = 0;         // another answer for another fill

  bool operator==(const Faults&) const = default;
};

void PrintTo(const Faults& faults, std::ostream* out) {
  *out << "{write then refuse " << faults.writeThenRefuse << ", outside the pixels " << faults.outsidePixels
       << ", from the fill " << faults.fromTheFill << ", lost rows " << faults.lostRows << ", unsteady "
       << faults.unsteady << '}';
}

// The block between two guards, each byte taken from `fill` before the load.
struct Load {
  Load(const Coding& coding, const Block& block, const Blob& fill)
      : before(fill.begin(), fill.begin() + 2 * GUARD + block.stride() * block.rows()), bytes(before) {
    status = fltLoadBuffer(coding.stream.data(), coding.stream.size(), bytes.data() + GUARD, coding.format, block.width,
                           block.height, block.bits, &coding.record, block.flags);
  }

  bool changed(size_t from, size_t count) const {
    return !std::equal(&bytes[GUARD + from], &bytes[GUARD + from + count], &before[GUARD + from]);
  }

  Blob before;
  Blob bytes;
  int32_t status;
};

// Two loads into the same block with other bytes in it: where they differ, both must have kept what was there.
int Faults::*compare(const Coding& coding, const Block& block, const Load& a, const Load& b) {
  if (a.status != b.status) return &Faults::unsteady;
  if (a.status < 0) return a.bytes == a.before && b.bytes == b.before ? nullptr : &Faults::writeThenRefuse;
  const size_t stride = block.stride();
  const size_t pixels = size_t(coding.picture.width) * block.bits / 8;
  const size_t guardEnd = GUARD + stride * block.rows();
  if (!std::equal(a.bytes.begin(), a.bytes.begin() + GUARD, a.before.begin()) ||
      !std::equal(a.bytes.begin() + guardEnd, a.bytes.end(), a.before.begin() + guardEnd)) {
    return &Faults::outsidePixels;
  }
  int written = 0;
  for (int32_t row = 0; row < block.rows(); ++row) {
    const size_t start = row * stride;
    if (a.changed(start + pixels, stride - pixels) || b.changed(start + pixels, stride - pixels)) {
      return &Faults::outsidePixels;
    }
    const bool kept = !a.changed(start, pixels) && !b.changed(start, pixels);
    if (!kept && !std::equal(&a.bytes[GUARD + start], &a.bytes[GUARD + start + pixels], &b.bytes[GUARD + start])) {
      return &Faults::fromTheFill;
    }
    written += kept ? 0 : 1;
  }
  return written < coding.codedRows ? &Faults::lostRows : nullptr;
}

// Six codings, three widths, nine heights of either sign, every layout, with and without BUFLOAD_RAW. Among them are
// pictures with half of the block's rows, whose other rows are recreated, and blocks that refuse them.
TEST(SingleFrames, ALoadWritesThePicturesPixelsOrNothing) {
  const Picture grey = noisePicture(21, 19, 8);
  const Picture colour = noisePicture(21, 19, 24);
  const Picture deep = noisePicture(9, 7, 16);
  const KelmBufferHeader field{.recordSize = 20, .width = 21, .height = 19, .mode = 0x20};
  const Coding codings[] = {
      {"lossless grey", grey, BufferSave{grey, FMT_JPEG_444, QF_LOSSLESS}.stream()},
      {"colour at 4:2:0", colour, BufferSave{colour, FMT_JPEG_420, 5}.stream()},
      {"proprietary colour", colour, BufferSave{colour, FMT_KELM, QF_PRESET_1}.stream()},
      {"lossless 16 bits", deep, BufferSave{deep, FMT_JPEG_444, QF_LOSSLESS}.stream()},
      {"a proprietary field", colour, BufferSave{colour, FMT_KELM_NO_HEADER, QF_PRESET_1, BUFSAVE_AVI1}.stream(),
       FMT_KELM_HEADERLESS, field},
      {"a proprietary field at half height", colour,
       BufferSave{colour, FMT_KELM_NO_HEADER, QF_PRESET_7, BUFSAVE_AVI1}.stream(), FMT_KELM_HEADERLESS, field,
       (colour.height + 1) / 2},
  };
  std::map<std::string, Faults> faults;
  int loads = 0;
  int reported = 0;
  for (const Coding& coding : codings) {
    const int width = coding.picture.width;
    const int height = coding.picture.height;
    std::set<int> rowCounts;
    for (const int rows : {1, height / 2, (height + 1) / 2, height - 1, height, height + 1, 2 * height - 1, 2 * height,
                           2 * height + 1}) {
      rowCounts.insert(std::max(rows, 1));
    }
    const size_t footprint = 2 * GUARD + Block{width + 3, 0, coding.picture.bits, 0}.stride() * *rowCounts.rbegin();
    const Blob fills[] = {randomBytes(footprint, 1), randomBytes(footprint, 2)};
    Faults& tally = faults[coding.name];
    for (const int32_t blockWidth : {width - 1, width, width + 3}) {
      for (const int rows : rowCounts) {
        for (const int32_t blockHeight : {rows, -rows}) {
          for (const uint32_t raw : {0U, BUFLOAD_RAW}) {
            for (uint32_t layout = 0; layout < 16; ++layout) {
              const Block block{blockWidth, blockHeight, coding.picture.bits, layout | raw};
              int Faults::*fault = compare(coding, block, Load(coding, block, fills[0]), Load(coding, block, fills[1]));
              ++loads;
              if (!fault) continue;
              ++(tally.*fault);
              if (++reported <= 10) {
                ADD_FAILURE() << coding.name << " into " << blockWidth << " x " << blockHeight << ", flags " << std::hex
                              << block.flags;
              }
            }
          }
        }
      }
    }
  }
  for (const auto& [coding, tally] : faults) EXPECT_EQ(tally, Faults{}) << coding << " (" << loads << " loads in all)";
}

}  // namespace
}  // namespace zokap::test
