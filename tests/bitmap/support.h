// Bitmaps for tests, in every kind of storage, with pixel access that shares no arithmetic with the code under test.
// A test program that uses strip storage must depend on the targets zofax13s and, for 24 bits, zokap13s.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "bitmap/hooks.h"
#include "bitmap/palette.h"
#include "bitmap/progress.h"
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/storage.h"
#include "bitmap/swap_file.h"
#include "bitmap/tiles.h"
#include "platform/global_blocks.h"
#include "platform/screen.h"
#include "runtime/memory.h"
#include "support/files.h"

namespace zokap::test {

enum class Storage { Mapping, Tiles, Caller, Global, SwapFile, Packed, Strips };

inline std::ostream& operator<<(std::ostream& out, Storage storage) {
  constexpr const char* NAMES[] = {"Mapping", "Tiles", "Caller", "Global", "SwapFile", "Packed", "Strips"};
  return out << NAMES[static_cast<int>(storage)];
}

inline constexpr int DEPTHS[] = {1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 24, 32, 48, 64};
inline constexpr uint32_t ROWS_PER_TEST_TILE = 3;

// The kinds that give back exactly what was stored at this depth.
inline std::vector<Storage> losslessStorages(int bits) {
  std::vector kinds{Storage::Mapping, Storage::Tiles, Storage::Caller, Storage::Global, Storage::SwapFile};
  if (bits == 1) kinds.insert(kinds.end(), {Storage::Packed, Storage::Strips});
  return kinds;
}

// A pixel is its bits as one number; one of several bytes is little-endian, so a BGR pixel reads 0xRRGGBB.
using Pixel = uint64_t;
using Pixels = std::vector<std::vector<Pixel>>;  // [stored row][column]

// The byte and the mask of one bit of a pixel.
inline std::pair<size_t, uint8_t> placeOfBit(int bits, size_t column, int bit) {
  const size_t position = column * bits + (bits < 8 ? bits - 1 - bit : bit);
  return {position / 8, bits < 8 ? 0x80 >> position % 8 : 1 << position % 8};
}

inline Pixel pixelOf(const uint8_t* row, int bits, size_t column) {
  Pixel value = 0;
  for (int bit = 0; bit < bits; ++bit) {
    const auto [byte, mask] = placeOfBit(bits, column, bit);
    if (row[byte] & mask) value |= Pixel{1} << bit;
  }
  return value;
}

inline void setPixelOf(uint8_t* row, int bits, size_t column, Pixel value) {
  for (int bit = 0; bit < bits; ++bit) {
    const auto [byte, mask] = placeOfBit(bits, column, bit);
    row[byte] = (value >> bit & 1) ? row[byte] | mask : row[byte] & ~mask;
  }
}

inline Pixels randomPixels(int width, int height, int bits, uint32_t seed = 1) {
  std::mt19937_64 random(seed);
  Pixels pixels(height, std::vector<Pixel>(width));
  for (auto& row : pixels) {
    for (Pixel& pixel : row) pixel = random() >> (64 - bits);
  }
  return pixels;
}

// Owns its record, and passes for a BitmapRecord*.
class TestBitmap {
 public:
  // An empty record for an operation to fill.
  TestBitmap() = default;

  // Blank, VP_TOP_LEFT; with the fixed palette up to 8 bits, ORDER_GRAY at 12 and ORDER_BGR above.
  TestBitmap(int width, int height, int bits, Storage storage = Storage::Mapping) {
    const uint32_t type = storage == Storage::Mapping  ? MEM_MEMORY
                          : storage == Storage::Packed ? MEM_PACKED
                          : storage == Storage::Strips ? MEM_STRIP
                                                       : MEM_CALLER;
    EXPECT_EQ(bmpCreate(&record_, type, width, height, bits, bits == 12 ? ORDER_GRAY : ORDER_BGR, nullptr, VP_TOP_LEFT),
              STATUS_OK);
    if (type == MEM_CALLER) attachAsTheHostWould(storage);
  }

  TestBitmap(const Pixels& pixels, int bits, Storage storage = Storage::Mapping)
      : TestBitmap(static_cast<int>(pixels[0].size()), static_cast<int>(pixels.size()), bits, storage) {
    setPixels(pixels);
  }

  TestBitmap(TestBitmap&& other) noexcept
      : record_(std::exchange(other.record_, {})), callerMemory_(std::move(other.callerMemory_)) {}
  ~TestBitmap() { bmpFree(&record_); }

  BitmapRecord* get() { return &record_; }
  BitmapRecord* operator->() { return &record_; }
  operator BitmapRecord*() { return &record_; }

  // A stored row with its padding.
  Blob row(uint32_t y) {
    const BitmapLock lock(&record_);
    Blob bytes(record_.bytesPerLine);
    EXPECT_EQ(bmpReadRow(&record_, bytes.data(), y), STATUS_OK);
    return bytes;
  }

  void setRow(uint32_t y, Blob bytes) {
    const BitmapLock lock(&record_);
    bytes.resize(record_.bytesPerLine);
    EXPECT_EQ(bmpWriteRow(&record_, bytes.data(), y), STATUS_OK);
  }

  Pixel pixel(uint32_t x, uint32_t y) { return pixelOf(row(y).data(), record_.bitsPerPixel, x); }

  void setPixel(uint32_t x, uint32_t y, Pixel value) {
    Blob bytes = row(y);
    setPixelOf(bytes.data(), record_.bitsPerPixel, x, value);
    setRow(y, bytes);
  }

  Pixels pixels() {
    Pixels all(record_.height);
    for (uint32_t y = 0; y < all.size(); ++y) {
      const Blob bytes = row(y);
      for (int x = 0; x < record_.width; ++x) all[y].push_back(pixelOf(bytes.data(), record_.bitsPerPixel, x));
    }
    return all;
  }

  void setPixels(const Pixels& pixels, uint8_t padding = 0) {
    for (uint32_t y = 0; y < pixels.size(); ++y) {
      Blob bytes(record_.bytesPerLine, padding);
      for (size_t x = 0; x < pixels[y].size(); ++x) setPixelOf(bytes.data(), record_.bitsPerPixel, x, pixels[y][x]);
      setRow(y, bytes);
    }
  }

  void setGrayTable(const std::vector<RGBQUAD>& entries) {
    record_.grayTable = static_cast<RGBQUAD*>(gmemRealloc(record_.grayTable, entries.size() * sizeof(RGBQUAD)));
    std::copy(entries.begin(), entries.end(), record_.grayTable);
    record_.grayTableLength = static_cast<uint32_t>(entries.size());
    record_.flags |= BMF_GRAY_TABLE;
  }

 private:
  void attachAsTheHostWould(Storage storage) {
    constexpr uint32_t GLOBAL_HEADER_BYTES = 40;
    if (storage == Storage::Caller) {
      callerMemory_.resize(record_.dataSize);
      record_.data = callerMemory_.data();
    } else if (storage == Storage::Tiles) {
      EXPECT_EQ(bmpMapTiles(&record_, ROWS_PER_TEST_TILE * record_.bytesPerLine), STATUS_OK);
      bmpSetFlags(&record_, BMF_CALLER_MEMORY | BMF_TILED, BMF_TILED);
    } else if (storage == Storage::Global) {
      record_.viewOffset = GLOBAL_HEADER_BYTES;
      record_.storageHandle = platform::allocateBlock(GLOBAL_HEADER_BYTES + record_.dataSize, true);
      bmpSetFlags(&record_, BMF_CALLER_MEMORY | BMF_GLOBAL, BMF_GLOBAL);
    } else {
      char* name = nullptr;
      record_.storageHandle = bmpCreateSwapFile(&name);
      record_.data = name;
      bmpSetFlags(&record_, BMF_CALLER_MEMORY | BMF_MEMORY | BMF_SWAP_FILE, BMF_SWAP_FILE);
      EXPECT_TRUE(bmpSwapResize(&record_, record_.dataSize));
    }
  }

  BitmapRecord record_{};
  Blob callerMemory_;
};

// For the storage that is lossy.
inline int largestByteDifference(TestBitmap& a, TestBitmap&& b) {
  int largest = 0;
  for (int32_t y = 0; y < a->height; ++y) {
    const Blob rowA = a.row(y);
    const Blob rowB = b.row(y);
    for (size_t i = 0; i < rowA.size(); ++i) largest = std::max(largest, std::abs(rowA[i] - rowB[i]));
  }
  return largest;
}

// Is the thread's status callback while it lives. It answers `refusal` to every value from `refuseFrom` on.
class ProgressLog {
 public:
  explicit ProgressLog(int32_t refuseFrom = INT32_MAX, int32_t refusal = 0)
      : refuseFrom_(refuseFrom), refusal_(refusal) {
    bmpSetStatusCallback(hear, this);
  }
  ProgressLog(const ProgressLog&) = delete;
  ProgressLog& operator=(const ProgressLog&) = delete;
  ~ProgressLog() { bmpSetStatusCallback(nullptr, nullptr); }

  std::vector<int32_t> values;

 private:
  static int32_t ZOKAP_CALL hear(int32_t value, void* userData) {
    auto* log = static_cast<ProgressLog*>(userData);
    log->values.push_back(value);
    return value >= log->refuseFrom_ ? log->refusal_ : STATUS_OK;
  }

  int32_t refuseFrom_;
  int32_t refusal_;
};

// Removes every hook that a test has installed.
struct HookScope {
  ~HookScope() {
    thrHookTable = {};
    thrDibHook = {};
  }
};

// While it lives, the screen has these system colours, `reserved` of them static.
class PaletteScreen {
 public:
  PaletteScreen(const std::vector<RGBQUAD>& colors, uint32_t reserved)
      : madeUp_{platform::describeScreen(), palCreate(colors.data(), static_cast<uint32_t>(colors.size()))} {
    madeUp_.screen.hasPalette = true;
    madeUp_.screen.paletteSize = static_cast<uint32_t>(colors.size());
    madeUp_.screen.reservedColors = reserved;
    platform::madeUpScreen = &madeUp_;
  }
  PaletteScreen(const PaletteScreen&) = delete;
  PaletteScreen& operator=(const PaletteScreen&) = delete;
  ~PaletteScreen() {
    platform::madeUpScreen = nullptr;
    palDelete(madeUp_.systemPalette);
  }

 private:
  platform::MadeUpScreen madeUp_;
};

}  // namespace zokap::test
