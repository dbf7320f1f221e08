// Time and memory from 1 to 400 megapixels. The images repeat one tile of the photograph and never exist as a whole.
#include <malloc.h>

#include <algorithm>

#include "measure.h"
#include "module.h"
#include "suites.h"

namespace zokap::bench {
namespace {

// Keep these ascending: the first is also the side of the tile, and sides beyond the third get
// only three rounds.
constexpr int SIDES[] = {1000, 2000, 5000, 10000, 20000};

// Rows flow from the tile into a file, and from the file to nowhere. `watch` is called along the way.
class TiledImage {
 public:
  // Saves at once, so that `load` has a file to read. `watch` is therefore already called during
  // construction.
  TiledImage(const Picture& photograph, int side, Work watch)
      : tile_(middleOf(photograph, SIDES[0], SIDES[0])), shape_{side, side, 24}, watch_(std::move(watch)) {
    save();
  }

  double megapixels() const { return shape_.megapixels(); }

  void save() {
    // Each save creates its file afresh. On the first one there is nothing to remove, which is not
    // an error.
    std::filesystem::remove(path_);
    saveFile(path_, shape_, {}, [this](int y, uint8_t* row) {
      // Repeats the tile across the row: with a tile 1000 pixels wide, 5000 pixels take five
      // copies of 3000 bytes. The minimum cuts the last copy when the tile does not fit evenly.
      for (size_t done = 0; done < shape_.rowBytes(); done += tile_.rowBytes()) {
        std::copy_n(tile_.row(y % tile_.height), std::min(tile_.rowBytes(), shape_.rowBytes() - done), row + done);
      }
      watch_();
    });
  }

  void load() {
    loadFile(path_, shape_, [this](int, int, const uint8_t*) { watch_(); });
  }

 private:
  Picture tile_;
  Shape shape_;
  Work watch_;
  // Must stay above `path_`, whose initial value is built from it, as members are initialised in
  // the order of declaration.
  test::TempDir folder_;
  std::string path_ = folder_ / "image.jpg";
};

using Coding = void (TiledImage::*)();

double nanosecondsPerPixel(benchmark::State& state, const Picture& photograph, int side, Coding code) {
  TiledImage image(photograph, side, [] {});
  // Seconds over megapixels are microseconds a pixel, hence the factor: 0.5 s for 100 megapixels
  // is 5 ns.
  return 1e3 * timeInTurn(state, {[&] { (image.*code)(); }}).front() / image.megapixels();
}

// glibc counts large blocks that it maps separately in `hblkhd`, outside `uordblks`, so both are
// needed.
size_t heapInUse() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

double megabytesHeld(benchmark::State& state, const Picture& photograph, int side, Coding code) {
  size_t peak = 0;
  TiledImage image(photograph, side, [&] { peak = std::max(peak, heapInUse()); });
  // Resets the peak that the constructor's save has left behind. From here it can only grow, so
  // the difference below cannot wrap around.
  const size_t before = peak = heapInUse();
  timeInTurn(state, {[&] { (image.*code)(); }});
  return 1e-6 * static_cast<double>(peak - before);
}

}  // namespace

void addSizeScaling(const Picture& photograph) {
  describeTable("size", "Nanoseconds a pixel by megapixels (level)");
  describeTable("memory", "Megabytes held by the module at 20,000 x 20,000 (under 8)");
  for (const auto& [name, code] : {std::pair("load", &TiledImage::load), {"save", &TiledImage::save}}) {
    for (const int side : SIDES) {
      // The largest side squared is 400,000,000, which still fits an int. The side and the member
      // pointer are captured by value, as the loop variables are gone when this runs.
      addMeasurement(
          {"size", name, std::to_string(side * side / 1'000'000)}, side > SIDES[2] ? 3 : ROUNDS,
          [&photograph, side, code = code](auto& state) { return nanosecondsPerPixel(state, photograph, side, code); });
    }
    addMeasurement({"memory", "sequential 4:2:0", name}, 1, [&photograph, code = code](auto& state) {
      return megabytesHeld(state, photograph, std::ranges::max(SIDES), code);
    });
  }
}

}  // namespace zokap::bench
