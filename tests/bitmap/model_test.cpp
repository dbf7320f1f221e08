// A seeded run of random operations must leave the same rows in every kind of storage as in a plain array.

#include <algorithm>

#include "bitmap/copy.h"
#include "bitmap/heap_check.h"
#include "bitmap/run_rows.h"
#include "bitmap/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

struct Shape {
  int width;
  int bits;
  int steps;
};

// Applies each change both to the bitmap and to `model_`, a byte array with the same stride, and
// compares what is read back. Rows and columns come from the same generator as the choice of
// operation, so a shape and storage always replay the same steps.
class ModelRun {
 public:
  // `stride_` is read from the bitmap, so it has to be declared after it. It is read once: later
  // changes of storage must keep the line length.
  ModelRun(Shape shape, Storage storage)
      : width_(shape.width), bits_(shape.bits), bitmap_(width_, 21, bits_, storage), stride_(bitmap_->bytesPerLine) {
    // The model starts as zeros, so a new bitmap is expected to be blank.
    model_.resize(height() * stride_);
  }

  void step() {
    // Out of 20, writes get 7, reads 5, height changes 2, and storage change or copy 1. The last 5
    // are run operations, which exist at 1 bit; at other depths such a step does nothing.
    const uint32_t choice = below(20);
    if (choice < 7) return writeBytes();
    if (choice < 12) return readBytes();
    if (choice < 14) return changeHeight();
    if (choice < 15) return below(4) == 0 ? changeStorage() : copy();
    if (bits_ == 1) return choice < 18 ? writeRuns() : readRuns();
  }

  void check() {
    if (bmpHasFlag(bitmap_, BMF_PACKED)) checkPacked(bitmap_);
  }

  void compareAll(BitmapRecord* bitmap) {
    const BitmapLock lock(bitmap);
    Blob bytes(model_.size());
    ASSERT_EQ(bmpReadRowPart(bitmap, bytes.data(), 0, 0, bytes.size()), STATUS_OK);
    expectSamePixels(bytes, 0);
  }

  void compareAll() { compareAll(bitmap_); }

 private:
  struct Range {
    uint32_t row, column, offset, bytes;
  };

  uint32_t height() { return bitmap_->height; }
  uint32_t below(uint32_t limit) { return random_() % limit; }

  Range pickRange() {
    const uint32_t row = below(height());
    const uint32_t column = below(3) == 0 ? 0 : below(width_);
    // The column counts pixels, while the offset is that of the byte holding it: at 1 bit, column
    // 13 lies in byte 1.
    const uint32_t offset = row * stride_ + column * bits_ / 8;
    // A range may cover a few bytes, about a row, or up to twenty rows. It can start inside one
    // row and run on into the next, but is cut at the end of the model.
    const uint32_t reach = std::array{4U, stride_, 20 * stride_}[below(3)];
    return {row, column, offset, 1 + below(std::min<uint32_t>(reach, model_.size() - offset))};
  }

  // Noise between stretches of one colour, some of them longer than a run can be.
  Blob someBytes(uint32_t count) {
    Blob bytes;
    while (bytes.size() < count) {
      const uint32_t length = 1 + below(below(4) == 0 ? 3 * stride_ : 6);
      bytes.insert(bytes.end(), length, below(2) == 0 ? 0x00 : 0xFF);
      bytes.push_back(static_cast<uint8_t>(random_()));
    }
    bytes.resize(count);
    return bytes;
  }

  // Packed rows have no padding, so only the pixels count.
  void expectSamePixels(const Blob& bytes, uint32_t offset) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == model_[offset + i]) continue;
      const int64_t pixelBits = int64_t{width_} * bits_ - static_cast<int64_t>((offset + i) % stride_) * 8;
      // Keeps the pixels of a row's last byte. In a row 77 wide, byte 9 has 77 - 72 = 5 pixels
      // left, and 0xFF00 >> 5 has 0xF8 as its low byte. For bytes wholly in the padding the low
      // byte is 0, so they match whatever they hold.
      const int mask = bits_ == 1 ? 0xFF00 >> std::clamp<int64_t>(pixelBits, 0, 8) : 0xFF;
      ASSERT_EQ(bytes[i] & mask, model_[offset + i] & mask) << "byte " << offset + i;
    }
  }

  void writeBytes() {
    const Range range = pickRange();
    const Blob bytes = someBytes(range.bytes);
    const BitmapLock lock(bitmap_);
    ASSERT_EQ(bmpWriteRowPart(bitmap_, bytes.data(), range.row, range.column, range.bytes), STATUS_OK);
    // The padding is stored too, since at depths other than 1 bit it is compared as well.
    std::ranges::copy(bytes, model_.begin() + range.offset);
  }

  void readBytes() {
    const Range range = pickRange();
    Blob bytes(range.bytes);
    const BitmapLock lock(bitmap_);
    ASSERT_EQ(bmpReadRowPart(bitmap_, bytes.data(), range.row, range.column, range.bytes), STATUS_OK);
    expectSamePixels(bytes, range.offset);
  }

  void writeRuns() {
    const uint32_t row = below(height());
    const uint32_t column = below(3) == 0 ? 0 : below(width_);
    const uint32_t count = below(3) == 0 ? width_ - column : 1 + below(width_ - column);
    const Blob bits = someBytes(stride_);
    // The worst case is alternating pixels that begin with a one: a 4-byte header, an empty first
    // run and `count` runs, 2 bytes each.
    Blob runs(2 * count + 6);
    packRow(runs.data(), bits.data(), 0, count);
    const BitmapLock lock(bitmap_);
    ASSERT_GT(bmpPutRowRuns(bitmap_, nullptr, runs.data(), row, column, count), 0);
    // The runs were packed from bit 0 of `bits` but belong at `column`, so the model is shifted
    // pixel by pixel.
    for (uint32_t x = 0; x < count; ++x) setPixelOf(&model_[row * stride_], 1, column + x, pixelOf(bits.data(), 1, x));
  }

  // Up to two rows' worth of pixels, which come as one PackedRow for each row.
  void readRuns() {
    uint32_t row = below(height());
    uint32_t column = below(3) == 0 ? 0 : below(width_);
    // On the last row the limit is one row's width, so the request stays inside the bitmap.
    int32_t count = 1 + below(std::min(2U, height() - row) * width_ - column);
    // Each of the two possible rows needs a 4-byte header and may have an empty first run, which
    // makes 12 bytes beyond the runs themselves.
    Blob sequence(2 * count + 12);
    const BitmapLock lock(bitmap_);
    ASSERT_EQ(bmpGetRowRuns(bitmap_, nullptr, sequence.data(), row, column, count), count);
    for (const uint8_t* next = sequence.data(); count > 0; ++row, column = 0) {
      const RunList runs = packRunsOf(next);
      for (uint32_t i = 0; i < runs.count; ++i) {
        // Runs alternate and begin with zeros, so the parity of the index is the pixel's value.
        for (uint32_t n = runs[i]; n > 0; --n, --count) ASSERT_EQ(pixelOf(&model_[row * stride_], 1, column++), i % 2);
      }
      // A row may end early when the requested pixels are used up; otherwise its runs must reach
      // the full width.
      ASSERT_TRUE(count == 0 || column == static_cast<uint32_t>(width_));
      next = runs.end();
    }
  }

  void changeHeight() {
    const bool isFixed = bmpHasFlag(bitmap_, BMF_CALLER_MEMORY);
    // Memory that belongs to the caller cannot be resized. The height then stays as it was, and
    // the resize below changes nothing; in the other storages added rows must come out blank, like
    // the model's.
    ASSERT_EQ(bmpSetHeight(bitmap_, 1 + below(50)), isFixed ? ERR_BAD_ARGUMENT : STATUS_OK);
    model_.resize(height() * stride_);
  }

  // The third kind of storage is requested at 1 bit alone.
  void changeStorage() { ASSERT_EQ(bmpSetStorage(bitmap_, below(bits_ == 1 ? 3 : 2)), STATUS_OK); }

  void copy() {
    TestBitmap twin;
    ASSERT_EQ(bmpCopy(twin, bitmap_), STATUS_OK);
    compareAll(twin);
  }

  std::mt19937 random_{7};
  int width_;
  int bits_;
  TestBitmap bitmap_;
  uint32_t stride_;
  Blob model_;
};

TEST(Model, EveryStorageKeepsTheRowsOfAPlainArray) {
  // A run length has 16 bits, so a row of 140,003 pixels in one colour needs at least three stored
  // pieces.
  for (const Shape shape : {Shape{1, 1, 200}, Shape{77, 1, 900}, Shape{140'003, 1, 100}, Shape{21, 3, 200},
                            Shape{9, 12, 200}, Shape{13, 24, 200}, Shape{70'001, 8, 30}}) {
    for (const Storage storage : losslessStorages(shape.bits)) {
      SCOPED_TRACE(testing::Message() << shape.width << " pixels of " << shape.bits << " bits in " << storage);
      // Made before the bitmap and so destroyed after it, when its memory should have been
      // returned.
      const ResourceWatch watch;
      ModelRun run(shape, storage);
      for (int i = 0; i < shape.steps; ++i) {
        run.step();
        run.check();
        // An ASSERT inside a helper leaves that helper alone; without this check the run would go
        // on with a model that no longer matches.
        ASSERT_FALSE(HasFailure()) << "step " << i;
      }
      run.compareAll();
    }
  }
}

// Flat grey rows survive the lossy coding closely, and show any row out of place.
TEST(Model, ColorStripsKeepTheRowsWithinTheirLoss) {
  for (const int width : {1, 45}) {
    const ResourceWatch watch;
    std::mt19937 random(11);
    TestBitmap bitmap(width, 33, 24, Storage::Strips);
    // One level for each row is model enough, because all the bytes of a row are equal.
    std::vector<uint8_t> levels(bitmap->height);
    for (int step = 0; step < 150; ++step) {
      const uint32_t choice = random() % 10;
      const uint32_t row = random() % levels.size();
      if (choice < 5) {
        levels[row] = static_cast<uint8_t>(random());
        bitmap.setRow(row, Blob(3 * width, levels[row]));
      } else if (choice < 8) {
        const Blob bytes = bitmap.row(row);
        // The tolerance is against the level first written, not the last one read, so losses from
        // repeated coding must stay within 8 in total.
        for (int i = 0; i < 3 * width; ++i) ASSERT_NEAR(bytes[i], levels[row], 8) << "step " << step;
      } else if (choice < 9) {
        levels.resize(1 + random() % 50);
        ASSERT_EQ(bmpSetHeight(bitmap, levels.size()), STATUS_OK);
      } else {
        // Goes to plain rows and back, which codes all rows anew.
        ASSERT_EQ(bmpSetStorage(bitmap, STORAGE_PLAIN), STATUS_OK);
        ASSERT_EQ(bmpSetStorage(bitmap, STORAGE_STRIP), STATUS_OK);
      }
    }
  }
}

}  // namespace
}  // namespace zokap::test
