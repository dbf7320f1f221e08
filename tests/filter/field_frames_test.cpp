// fltLoadBuffer with frames of two fields, in each of their codings, against a model of where their rows belong: into
// blocks of many heights and widths, under every row-table layout.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "filter/buffers.h"

namespace zokap::test {
namespace {

constexpr uint32_t TWO_FIELDS = BUFSAVE_TWO_FIELDS | BUFSAVE_AVI1;

// A frame as one of the codings holds it, and the picture that its rows decode to.
struct Frame {
  const char* coding;
  Picture rows;
  Blob stream;
  int32_t format = FMT_DETECT;
  KelmBufferHeader record{};
};

// The caller's side of one load.
struct Block {
  int32_t width;
  int32_t height;  // negative for rows from the bottom up
  uint32_t layout;

  size_t stride() const { return (size_t(width) * 8 + 31) / 32 * 4; }
  size_t size() const { return stride() * std::abs(height); }
};

// The model. A block receives the frame in the order in which its rows are shown, the first of them in the block's
// first row or, with ROWTAB_ODD_FIRST, in its second, counting from the memory's last row when the block is bottom up.
// ROWTAB_ALTERNATE and ROWTAB_FIELDS change nothing, as the fields interleave however the frame is coded. Only the
// bytes of the frame's pixels change: padding and the rows beyond the frame keep what they held. Separate JPEG fields
// are each cut to half the block's rows, rounded up, and proprietary fields are taken whole. A block too short for all
// the rows that the fields then have is refused. The memory rows of the frame's rows from its top, or nothing.
std::optional<std::vector<int>> modelRows(const Frame& frame, const Block& block) {
  const int rows = std::abs(block.height);
  const bool bottomUp = block.height < 0 || (block.layout & ROWTAB_BOTTOM_UP) != 0;
  const int first = (block.layout & ROWTAB_ODD_FIRST) != 0 ? 1 : 0;
  const int height = frame.rows.height;
  const int shown = frame.format == FMT_DETECT
                        ? std::min((height + 1) / 2, (rows + 1) / 2) + std::min(height / 2, (rows + 1) / 2)
                        : height;
  if (first + shown > rows) return std::nullopt;
  std::vector<int> memoryRows;
  for (int y = 0; y < shown; ++y) memoryRows.push_back(bottomUp ? rows - 1 - (first + y) : first + y);
  return memoryRows;
}

// The faults that a load can have, compared with the model.
struct Faults {
  int writeThenRefuse = 0;  // refused after writing into the block
  int falseRefusals = 0;    // refused, untouched, where the frame fits
  int lostRows = 0;         // answered OK, but a row of the frame that fits is nowhere in the block
  int outOfOrder = 0;       // answered OK with every row, not all of them where they belong
  int other = 0;            // another answer, or bytes outside the frame's pixels written

  bool operator==(const Faults&) const = default;
};

void PrintTo(const Faults& faults, std::ostream* out) {
  *out << "{write then refuse " << faults.writeThenRefuse << ", false refusals " << faults.falseRefusals
       << ", lost rows " << faults.lostRows << ", out of order " << faults.outOfOrder << ", other " << faults.other
       << '}';
}

Frame avi1Fields(const Picture& picture) {
  return {"two AVI1 fields", picture, BufferSave{picture, FMT_JPEG_444, QF_LOSSLESS, TWO_FIELDS}.stream()};
}

// The proprietary codings are lossy, so what their rows decode to is taken from a load into a block of the frame's
// own shape, and checked to lie nearer each row of the picture than its neighbours do.
Frame proprietaryFrame(const char* coding, const Picture& picture, int32_t saveFormat) {
  Frame frame{coding,
              {},
              BufferSave{picture, saveFormat, QF_PRESET_1, TWO_FIELDS}.stream(),
              FMT_KELM_HEADERLESS,
              KelmBufferHeader{.recordSize = 20, .width = picture.width, .height = picture.height, .mode = 0x20}};
  frame.rows = BufferLoad{picture.width, picture.height, 8, frame.format, &frame.record}.picture(frame.stream);
  const auto distance = [&](int decoded, int original) {
    int sum = 0;
    for (int x = 0; x < picture.width; ++x) sum += std::abs(frame.rows.row(decoded)[x] - picture.row(original)[x]);
    return sum;
  };
  for (int y = 0; y < picture.height; ++y) {
    for (const int neighbour : {y - 1, y + 1}) {
      if (neighbour >= 0 && neighbour < picture.height) {
        EXPECT_LT(distance(y, y), distance(y, neighbour)) << coding << ": row " << y;
      }
    }
  }
  return frame;
}

// What a load of `frame` into `block` did, against the model.
class Comparison {
 public:
  // What the block and the bytes around it hold beforehand comes from the start of `fill`.
  Comparison(const Frame& frame, const Block& block, const Blob& fill) : frame_(frame), block_(block), fill_(fill) {}
  static size_t footprint(const Block& block) { return GUARD + block.size() + GUARD; }

  // A fault's place in `faults`, or null when the load did what the model says.
  int Faults::*run() {
    const Bytes before = Bytes(fill_).first(footprint(block_));
    Blob bytes(before.begin(), before.end());
    const int32_t status = fltLoadBuffer(frame_.stream.data(), frame_.stream.size(), bytes.data() + GUARD,
                                         frame_.format, block_.width, block_.height, 8, &frame_.record, block_.layout);
    const std::optional<std::vector<int>> model = modelRows(frame_, block_);
    if (status == ERR_BAD_DIMENSIONS) {
      if (!std::ranges::equal(bytes, before)) return &Faults::writeThenRefuse;
      return model ? &Faults::falseRefusals : nullptr;
    }
    if (status != STATUS_OK) return &Faults::other;
    if (!model) return &Faults::lostRows;  // The block has no room for them all.

    const std::vector<int>& places = *model;
    const int shown = static_cast<int>(places.size());
    Blob expected(before.begin(), before.end());
    for (int y = 0; y < shown; ++y) {
      std::copy_n(frame_.rows.row(y), frame_.rows.width, &expected[GUARD + places[y] * block_.stride()]);
    }
    if (bytes == expected) return nullptr;
    std::set<Blob> found;
    for (int row = 0; row < std::abs(block_.height); ++row) found.insert(pixels(bytes, row));
    bool placed = true;
    for (int y = 0; y < shown; ++y) {
      const Blob wanted(frame_.rows.row(y), frame_.rows.row(y) + frame_.rows.width);
      if (!found.contains(wanted)) return &Faults::lostRows;
      placed = placed && pixels(bytes, places[y]) == wanted;
    }
    return placed ? &Faults::other : &Faults::outOfOrder;
  }

 private:
  static constexpr size_t GUARD = 64;

  Blob pixels(const Blob& bytes, int row) const {
    const uint8_t* start = &bytes[GUARD + row * block_.stride()];
    return {start, start + frame_.rows.width};
  }

  const Frame& frame_;
  const Block& block_;
  const Blob& fill_;
};

// Eight frames, three codings of each, two widths, eleven heights of either sign and every layout: each load answers
// as the model does, and a refusal leaves the block as it was.
TEST(FieldFrames, EveryBlockThatHoldsAFrameGetsItInItsOrderAndNoOtherIsWritten) {
  const std::pair<int, int> shapes[] = {{320, 480}, {16, 32}, {21, 19}, {9, 7}, {4, 6}, {5, 5}, {3, 3}, {8, 2}};
  std::map<std::string, Faults> faults;
  int loads = 0;
  int reported = 0;
  for (const auto& [width, height] : shapes) {
    // Noise tells each row from every other; past the first unit it would only slow the decoding down.
    Picture picture = noisePicture(width, height, 8);
    for (int y = 0; y < height; ++y) std::fill(picture.row(y) + std::min(width, 8), picture.row(y) + width, 128);
    const Frame frames[] = {avi1Fields(picture), proprietaryFrame("one proprietary stream", picture, FMT_KELM),
                            proprietaryFrame("proprietary fields", picture, FMT_KELM_NO_HEADER)};
    std::set<int> rowCounts;
    for (const int rows : {1, height / 2, height - 2, height - 1, height, height + 1, height + 2, height + 4,
                           2 * height - 1, 2 * height, 2 * height + 1}) {
      rowCounts.insert(std::max(rows, 1));
    }
    const Blob fill = randomBytes(Comparison::footprint({width + 3, *rowCounts.rbegin(), 0}), 9);
    for (const Frame& frame : frames) {
      Faults& tally = faults[frame.coding];
      for (const int32_t blockWidth : {width, width + 3}) {
        for (const int rows : rowCounts) {
          for (const int32_t blockHeight : {rows, -rows}) {
            for (uint32_t layout = 0; layout < 16; ++layout) {
              const Block block{blockWidth, blockHeight, layout};
              int Faults::*fault = Comparison(frame, block, fill).run();
              ++loads;
              if (!fault) continue;
              ++(tally.*fault);
              if (++reported <= 10) {
                ADD_FAILURE() << frame.coding << ", " << width << " x " << height << " into " << blockWidth << " x "
                              << blockHeight << ", layout " << layout;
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
