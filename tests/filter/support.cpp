/*
 * Runs the filter's exports against files in memory and turns the results into plain values that
 * tests can compare. A load asks fltInfo for the dimensions, sizes a Picture to them and then lets
 * fltLoad push rows into it through receiveRows, which finds its target in the callback's user
 * pointer. A save runs the other way: fltSave pulls rows out of the Picture through callbacks that
 * find their Save by the address in the request. The Blob overloads put the bytes under one fixed
 * name in a fresh MemoryFiles.
 */
#include "filter/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "bitmap/palette.h"
#include "bitmap/rows.h"
#include "runtime/bytes.h"

namespace zokap::test {
namespace {

constexpr const char* ONLY_FILE = "image";

// Calls the rule exactly once per sample, row by row. noisePicture depends on this, because its
// rule uses up two bytes at each call and draws only that many.
template <class Rule>
Picture paint(Picture picture, Rule rule) {
  for (int y = 0; y < picture.height; ++y) {
    for (int i = 0; i < picture.samplesPerRow(); ++i) picture.setSample(i, y, rule(i, y));
  }
  return picture;
}

// PPM has red first.
int pnmIndex(const Picture& picture, int index) { return picture.bits == 24 ? index / 3 * 3 + 2 - index % 3 : index; }

struct Receiver {
  Loaded& loaded;
  const LoadHooks& hooks;
};

int32_t ZOKAP_CALL receiveRows(ImageInfoRecord* /*info*/, BitmapRecord* bitmap, uint8_t* rows, uint32_t flags,
                               int32_t firstRow, int32_t rowCount, void* userData) {
  auto& [loaded, hooks] = *static_cast<Receiver*>(userData);
  Picture& picture = loaded.picture;
  loaded.deliveries.push_back({flags, firstRow, rowCount});
  // An adjust hook may have changed the bitmap's line length, so the smaller of the two lengths is
  // copied: a longer line is cut, and a shorter one leaves the rest of the row as it was.
  const size_t rowBytes = std::min<size_t>(bitmap->bytesPerLine, picture.stride());
  // Rows below the picture are recorded as delivered but not stored: 4 rows from row 8 of a
  // picture 10 high fill only rows 8 and 9.
  for (int i = 0; i < rowCount && firstRow + i < picture.height; ++i) {
    std::copy_n(rows + size_t(i) * bitmap->bytesPerLine, rowBytes, picture.row(firstRow + i));
  }
  return hooks.answer ? hooks.answer(loaded) : STATUS_OK;
}

}  // namespace

// stride() reads width and bits, so pixels must stay declared after them. Five pixels at 24 bits
// are 120 bits, rounded up to 128, or 16 bytes a row.
Picture::Picture(int columns, int rows, int bitsPerPixel)
    : width(columns), height(rows), bits(bitsPerPixel), pixels(stride() * rows) {}

int Picture::sample(int index, int y) const {
  // Two samples share three bytes. Sample 1 starts at byte 3 / 2 = 1 and is the upper 12 bits of
  // the word there; sample 2 starts at byte 3 and is the lower 12 bits.
  if (bits == 12) return load<uint16_t>(row(y) + index * 3 / 2) >> (index % 2 * 4) & 0xFFF;
  return bits == 16 ? load<uint16_t>(row(y) + index * 2) : row(y)[index];
}

void Picture::setSample(int index, int y, int value) {
  if (bits == 12) {
    uint8_t* const word = row(y) + index * 3 / 2;
    const int shift = index % 2 * 4;
    // The mask keeps the four bits that belong to the neighbouring sample. The value is not
    // masked, so above 4095 it would spill into them at an even index.
    store<uint16_t>(word, (load<uint16_t>(word) & ~(0xFFF << shift)) | value << shift);
  } else if (bits == 16) {
    store<uint16_t>(row(y) + index * 2, value);
  } else {
    row(y)[index] = value;
  }
}

BitmapRecord Picture::record() const {
  return {.width = width,
          .height = height,
          .bitsPerPixel = bits,
          .bytesPerLine = uint32_t(stride()),
          .colorOrder = ORDER_BGR};
}

void PrintTo(const Picture& picture, std::ostream* out) {
  *out << picture.width << 'x' << picture.height << 'x' << picture.bits << ' '
       << testing::PrintToString(picture.pixels);
}

void PrintTo(const Delivery& delivery, std::ostream* out) {
  *out << delivery.rowCount << " rows at " << delivery.firstRow << " with flags " << delivery.flags;
}

Picture smoothPicture(int width, int height, int bits) {
  const Picture blank(width, height, bits);
  const int channels = bits >= 24 ? bits / 8 : 1;
  return paint(blank, [&](int index, int y) {
    const int channel = index % channels;
    // The phase folds every 400 steps into a level from 28 to 228, clear of both ends of the
    // range. At 24 bits, sample 4 of row 10 is channel 1 of pixel 1: 3 + 20 + 70 = 93, which gives
    // 28 + 107 = 135.
    const int phase = index / channels * (2 + channel) + y * (3 - channel) + 70 * channel;
    return (28 + std::abs(phase % 400 - 200)) * blank.maxSample() / 255;
  });
}

Picture noisePicture(int width, int height, int bits, uint32_t seed) {
  const Picture blank(width, height, bits);
  const Blob noise = randomBytes(2 * size_t(blank.samplesPerRow()) * height, seed);
  size_t next = 0;
  return paint(blank, [&](int, int) { return load<uint16_t>(&noise[2 * next++]) & blank.maxSample(); });
}

Blob toPnm(const Picture& picture) {
  std::ostringstream head;
  head << (picture.bits == 24 ? "P6\n" : "P5\n") << picture.width << ' ' << picture.height << '\n'
       << picture.maxSample() << '\n';
  Blob file = blobOf(head.str());
  for (int y = 0; y < picture.height; ++y) {
    for (int i = 0; i < picture.samplesPerRow(); ++i) {
      const int value = picture.sample(pnmIndex(picture, i), y);
      // PGM puts the high byte first: a 12-bit 0xABC becomes 0A BC.
      if (picture.maxSample() > 255) file.push_back(value >> 8);
      file.push_back(value & 0xFF);
    }
  }
  return file;
}

Picture fromPnm(const Blob& file) {
  std::istringstream head(std::string(file.begin(), file.begin() + std::min<size_t>(file.size(), 40)));
  std::string magic;
  int width = 0;
  int height = 0;
  unsigned maxSample = 0;
  if (!(head >> magic >> width >> height >> maxSample)) return {};
  const Picture blank(width, height, magic == "P6" ? 24 : int(std::bit_width(maxSample)));
  // A single whitespace character ends the header. Skipping more would lose pixels whose value
  // happens to be that of a space or newline.
  const size_t start = size_t(head.tellg()) + 1;
  return paint(blank, [&](int index, int y) {
    const size_t at = size_t(y) * blank.samplesPerRow() + pnmIndex(blank, index);
    return maxSample > 255 ? file.at(start + 2 * at) << 8 | file.at(start + 2 * at + 1) : file.at(start + at);
  });
}

Difference difference(const Picture& a, const Picture& b) {
  // Two empty pictures also count as different, so a conversion that gave nothing cannot pass for
  // a match.
  if (a.width != b.width || a.height != b.height || a.bits != b.bits || a.pixels.empty()) return {INT_MAX, INT_MAX};
  Difference result;
  for (int y = 0; y < a.height; ++y) {
    for (int i = 0; i < a.samplesPerRow(); ++i) {
      const int error = std::abs(a.sample(i, y) - b.sample(i, y));
      result.max = std::max(result.max, error);
      result.mean += error;
    }
  }
  result.mean /= double(a.samplesPerRow()) * a.height;
  return result;
}

Loaded describe(MemoryFiles& files, const std::string& name, const LoadOptions& options) {
  static constexpr PageCountRequest COUNT_PAGES{.flags = PAGECOUNTF_WANTED};
  Loaded loaded;
  InfoRequest request{.fileHandle = files.open(name.c_str()),
                      .info = &loaded.info,
                      .options = options,
                      .pageCountRequest = &COUNT_PAGES,
                      .hostRecord = files.record()};
  loaded.status = fltInfo(&request);
  files.close(request.fileHandle);
  return loaded;
}

Loaded describe(const Blob& file, const LoadOptions& options) {
  MemoryFiles files;
  files[ONLY_FILE] = file;
  return describe(files, ONLY_FILE, options);
}

Loaded loadFile(MemoryFiles& files, const std::string& name, const LoadOptions& options, const LoadHooks& hooks) {
  Loaded loaded = describe(files, name, options);
  if (loaded.status != STATUS_OK) return loaded;
  loaded.picture = Picture(loaded.info.width, loaded.info.height, loaded.info.bitsPerPixel);
  loaded.bitmap = loaded.picture.record();
  Receiver receiver{loaded, hooks};
  LoadRequest request{.fileName = name.c_str(),
                      .bitmap = &loaded.bitmap,
                      .rowCallback = receiveRows,
                      .userData = &receiver,
                      .options = options,
                      .info = &loaded.info,
                      .hostRecord = files.record()};
  if (hooks.adjust) hooks.adjust(request);
  loaded.status = fltLoad(&request);
  // Freed whatever fltLoad returned, so the caller has nothing to release and must not follow the
  // palette pointer.
  palDelete(loaded.bitmap.palette);
  return loaded;
}

Loaded loadFile(const Blob& file, const LoadOptions& options, const LoadHooks& hooks) {
  MemoryFiles files;
  files[ONLY_FILE] = file;
  Loaded loaded = loadFile(files, ONLY_FILE, options, hooks);
  EXPECT_EQ(files.openHandles(), 0U);
  return loaded;
}

Picture loadPicture(const Blob& file, const LoadOptions& options) {
  Loaded loaded = loadFile(file, options);
  EXPECT_EQ(loaded.status, STATUS_COMPLETE);
  return std::move(loaded.picture);
}

// The first host value is the save. Any other bitmap than its own is a stamp, in a nested save.
struct Save::Callbacks {
  static Save& saveOf(uintptr_t hostValue) { return *reinterpret_cast<Save*>(hostValue); }

  static int32_t ZOKAP_CALL prepare(BitmapRecord* bitmap, BitmapRecord** prepared, int32_t, uint32_t*, int32_t, int32_t,
                                    uintptr_t hostValue, uintptr_t, void** state) {
    Save& save = saveOf(hostValue);
    *prepared = bitmap;
    *state = &save;
    // Counted whatever the answer is, so run() expects a release even after a prepare that was
    // told to fail.
    ++save.prepared;
    return save.prepareAnswer;
  }

  static int32_t ZOKAP_CALL getRow(BitmapRecord* bitmap, BitmapRecord*, uint8_t* buffer, int32_t row, int32_t, uint32_t,
                                   uintptr_t hostValue, uintptr_t, void*) {
    Save& save = saveOf(hostValue);
    // Rows of a stamp bypass rowsFetched and rowAnswer, which therefore describe the main picture
    // only.
    if (bitmap != &save.bitmap) return bmpReadRow(bitmap, buffer, row);
    save.rowsFetched.push_back(row);
    std::copy_n(save.picture_.row(row), save.picture_.stride(), buffer);
    return save.rowAnswer ? save.rowAnswer(row) : STATUS_OK;
  }

  // No host value arrives here, so the Save comes from the state that prepare stored.
  static int32_t ZOKAP_CALL release(BitmapRecord*, BitmapRecord**, uint32_t*, int32_t, void** state) {
    ++static_cast<Save*>(*state)->released;
    return STATUS_OK;
  }
};

// bitmap is declared before picture_, so record() reads the picture before it is moved away. The
// request holds the addresses of this object and its bitmap, which a copy would leave pointing at
// the original.
Save::Save(Picture picture, int32_t format, int32_t qualityFactor)
    : bitmap(picture.record()), picture_(std::move(picture)) {
  request.bitmap = &bitmap;
  request.bitsPerPixel = bitmap.bitsPerPixel;
  request.format = format;
  request.qualityFactor = qualityFactor;
  request.hostValue1 = reinterpret_cast<uintptr_t>(this);
  request.prepareCallback = Callbacks::prepare;
  request.getRowCallback = Callbacks::getRow;
  request.releaseCallback = Callbacks::release;
}

int32_t Save::run(MemoryFiles& files, const std::string& name) {
  request.fileName = name.c_str();
  request.hostRecord = files.record();
  const int32_t status = fltSave(&request);
  EXPECT_EQ(released, prepared);
  EXPECT_EQ(files.openHandles(), 0U);
  return status;
}

Blob Save::file() {
  MemoryFiles files;
  EXPECT_EQ(run(files, ONLY_FILE), STATUS_OK);
  return files[ONLY_FILE];
}

Blob savePicture(const Picture& picture, int32_t format, int32_t qualityFactor, int32_t passes, uint32_t saveFlags2) {
  Save save(picture, format, qualityFactor);
  save.request.passes = passes;
  save.request.saveFlags2 = saveFlags2;
  return save.file();
}

}  // namespace zokap::test
