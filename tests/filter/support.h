// A small host for tests: pictures in memory, and loads and saves of them through the exports.
#pragma once

#include <zokap/filter.h>

#include <functional>
#include <string>
#include <vector>

#include "support/memory_files.h"

namespace zokap::test {

// Rows from the top down, as the exports lay them out: BGR, packed at 12 bits, padded with zeros to 4 bytes.
struct Picture {
  int width = 0;
  int height = 0;
  int bits = 0;
  Blob pixels;

  Picture() = default;
  Picture(int columns, int rows, int bitsPerPixel);

  size_t stride() const { return (size_t(width) * bits + 31) / 32 * 4; }
  uint8_t* row(int y) { return pixels.data() + y * stride(); }
  const uint8_t* row(int y) const { return pixels.data() + y * stride(); }

  // Samples count along the row: three to a pixel at 24 bits and four at 32, else one.
  int samplesPerRow() const { return bits >= 24 ? width * bits / 8 : width; }
  int maxSample() const { return bits >= 24 ? 255 : (1 << bits) - 1; }
  int sample(int index, int y) const;
  void setSample(int index, int y, int value);

  BitmapRecord record() const;
  bool operator==(const Picture&) const = default;
};

void PrintTo(const Picture& picture, std::ostream* out);

// Slow waves, different in each channel, which every lossy coding keeps well. The same on every system.
Picture smoothPicture(int width, int height, int bits);
Picture noisePicture(int width, int height, int bits, uint32_t seed = 1);

// Binary PGM and PPM, for the outside tools.
Blob toPnm(const Picture& picture);
Picture fromPnm(const Blob& file);

// In sample levels. Pictures of different shapes differ by more than any sample can.
struct Difference {
  int max = 0;
  double mean = 0;
};
Difference difference(const Picture& a, const Picture& b);

// ---- Loading

struct Delivery {
  uint32_t flags;
  int firstRow;
  int rowCount;

  bool operator==(const Delivery&) const = default;
};

void PrintTo(const Delivery& delivery, std::ostream* out);

struct Loaded {
  int32_t status = 0;  // of fltLoad, or of fltInfo if that failed
  ImageInfoRecord info{};
  BitmapRecord bitmap{};  // its palette has been deleted
  Picture picture;
  std::vector<Delivery> deliveries;
};

struct LoadHooks {
  std::function<void(LoadRequest&)> adjust;      // runs between fltInfo and fltLoad
  std::function<int32_t(const Loaded&)> answer;  // of the row callback, once the rows are stored
};

// fltInfo alone, counting the pages.
Loaded describe(MemoryFiles& files, const std::string& name, const LoadOptions& options = {});
Loaded describe(const Blob& file, const LoadOptions& options = {});

// fltInfo, then fltLoad.
Loaded loadFile(MemoryFiles& files, const std::string& name, const LoadOptions& options = {},
                const LoadHooks& hooks = {});
Loaded loadFile(const Blob& file, const LoadOptions& options = {}, const LoadHooks& hooks = {});

// The picture of a load that is expected to complete.
Picture loadPicture(const Blob& file, const LoadOptions& options = {});

// ---- Saving

// A save that is ready to run. Change `request` and `bitmap` first, for anything unusual.
class Save {
 public:
  Save(Picture picture, int32_t format, int32_t qualityFactor);
  Save(const Save&) = delete;
  Save& operator=(const Save&) = delete;

  int32_t run(MemoryFiles& files, const std::string& name);
  // The file of a save that is expected to succeed.
  Blob file();

  SaveRequest request{};
  BitmapRecord bitmap{};
  int32_t prepareAnswer = STATUS_OK;
  std::function<int32_t(int row)> rowAnswer;

  std::vector<int> rowsFetched;
  int prepared = 0;
  int released = 0;

 private:
  struct Callbacks;
  Picture picture_;
};

Blob savePicture(const Picture& picture, int32_t format, int32_t qualityFactor, int32_t passes = 0,
                 uint32_t saveFlags2 = 0);

}  // namespace zokap::test
