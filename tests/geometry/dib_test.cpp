/*
 * Tests the conversion between bitmaps and DIBs in global memory blocks, in both directions, along
 * with who owns the block afterwards. Dib assembles the bytes of a sample, blockOf puts them into
 * a block, and an import either shares that block or takes it over. Exports come back through
 * takeBytes or expectBytes, both of which free the block, so a block must not be used after
 * either. The last tests make allocations fail one after another and check that the input
 * survives.
 */
#include <cstring>

#include "geometry/dib/export.h"
#include "geometry/dib/header.h"
#include "geometry/dib/import.h"
#include "geometry/dib/locked_block.h"
#include "models.h"

namespace zokap::test {
namespace {

using platform::GlobalBlock;

struct Dib {
  int32_t width, height;
  uint16_t bits;
  uint32_t compression = BI_RGB;
  Blob payload = {};
  uint32_t colors = 0;
  std::vector<uint32_t> afterInfo = {};  // masks, further header fields and the colour table
  uint32_t headerSize = 40;

  // Lays out the 40 header bytes, then afterInfo, then the payload at the very end. headerSize is
  // only written into the header and adds no bytes, so a longer header needs its other fields in
  // afterInfo: 17 values for 108 bytes, 21 for 124. The resolution of 3780 pixels per metre is 96
  // dpi.
  Blob bytes() const {
    const auto size = static_cast<uint32_t>(payload.size());
    const BITMAPINFOHEADER info{headerSize, width, height, 1, bits, compression, size, 3780, 3780, colors, 0};
    Blob all(sizeof info + 4 * afterInfo.size() + size);
    store<BITMAPINFOHEADER>(all.data(), info);
    for (size_t i = 0; i < afterInfo.size(); ++i) store<uint32_t>(&all[sizeof info + 4 * i], afterInfo[i]);
    std::copy(payload.begin(), payload.end(), all.end() - size);
    return all;
  }
};

GlobalBlock blockOf(const Blob& bytes) {
  const GlobalBlock block = platform::allocateBlock(bytes.size(), true);
  std::ranges::copy(bytes, LockedBlock(block).bytes().begin());
  return block;
}

// Frees the block.
Blob takeBytes(GlobalBlock block) {
  Blob bytes;
  std::ranges::copy(LockedBlock(block).bytes(), std::back_inserter(bytes));
  platform::freeBlock(block);
  return bytes;
}

// Frees the block, which may be a few bytes longer than was asked for.
void expectBytes(GlobalBlock block, const Blob& expected) {
  Blob bytes = takeBytes(block);
  // Cuts off only surplus bytes; a block that is too short stays short and fails the comparison.
  bytes.resize(std::min(bytes.size(), expected.size()));
  EXPECT_EQ(bytes, expected);
}

// The stored pixels, which must not depend on who owns the block.
Pixels decoded(const Blob& dib) {
  // Declared before the bitmaps and so destroyed after them, when they have let go of their
  // memory.
  const ResourceWatch watch;
  TestBitmap shared;
  TestBitmap owner;
  const GlobalBlock block = blockOf(dib);
  EXPECT_EQ(dibToBitmapShared(shared, block), STATUS_OK);
  EXPECT_EQ(dibToBitmap(owner, blockOf(dib)), STATUS_OK);
  EXPECT_EQ(shared.pixels(), owner.pixels());
  // The shared bitmap goes first, and the block must still hold its bytes afterwards. The other
  // import took over its own block, so nothing frees that one here.
  bmpFree(shared);
  expectBytes(block, dib);
  return owner.pixels();
}

// The displayed image with indexes replaced by their colours.
Pixels colorsOf(TestBitmap& bitmap) {
  Pixels pixels = displayed(bitmap);
  if (bitmap->bitsPerPixel > 8) return pixels;
  PaletteQuads quads{};
  palGetQuads(bitmap->palette, 0, bitmap->colorCount, quads.data());
  for (auto& row : pixels) {
    // Drops the fourth byte of the entry, which is no part of the colour, and leaves blue in the
    // lowest byte.
    for (Pixel& pixel : row) pixel = load<uint32_t>(&quads[pixel]) & 0xFFFFFF;
  }
  return pixels;
}

TEST(Dib, ThereAndBackIsExact) {
  forEachFormat([](int bits, Storage storage) {
    // These depths have no exact counterpart in a DIB and are converted on export, which
    // OtherFormatsBecomeBgr covers.
    if (bits == 12 || bits > 32) return;
    for (const uint32_t code : {VP_TOP_LEFT, VP_BOTTOM_LEFT, VP_TOP_RIGHT, VP_TURN_90}) {
      for (const auto& toDib : {dibFromBitmapEx, dibFromBitmapMoveEx}) {
        TestBitmap bitmap(13, 7, bits, storage);
        bitmap.setPixels(randomPixels(13, 7, bits), 0xFF);
        bitmap->viewPerspective = code;
        // Taken before the export, since a move may use up the bitmap.
        const Pixels shown = colorsOf(bitmap);
        TestBitmap back;
        ASSERT_EQ(dibToBitmap(back, toDib(bitmap, code % 3)), STATUS_OK);
        EXPECT_EQ(colorsOf(back), shown) << code;
        EXPECT_EQ(bmpIsAllocated(bitmap), toDib == &dibCopyBitmapToDib);
      }
    }
  });
}

TEST(Dib, OtherFormatsBecomeBgr) {
  // RGB orders swap their outer samples, so the low five bits 0x1F of a 16-bit pixel become the
  // high ones, 0x7C00. Deeper samples keep their top eight bits: 12-bit grey 0x801 gives 0x80 in
  // all three colours, and the 48-bit words 0x1010, 0x2020 and 0x3030 give 0x102030.
  const struct {
    int bits;
    uint32_t order;
    Pixel pixel, expected;
  } cases[] = {{24, ORDER_RGB, 0x010203, 0x030201},       {12, ORDER_GRAY, 0x801, 0x808080},
               {16, ORDER_GRAY, 0x4040, 0x404040},        {16, ORDER_RGB, 0x1F, 0x7C00},
               {48, ORDER_BGR, 0x101020203030, 0x102030}, {64, ORDER_RGB, 0x101020203030, 0x302010}};
  for (const auto& test : cases) {
    for (const auto& toDib : {dibFromBitmap, dibFromBitmapMove}) {
      TestBitmap bitmap(Pixels{{test.pixel}}, test.bits);
      bitmap->colorOrder = test.order;
      EXPECT_EQ(decoded(takeBytes(toDib(bitmap))), Pixels{{test.expected}}) << test.bits;
    }
  }
}

TEST(Dib, DeepGrayGoesThroughItsWindowAndTable) {
  for (const int bits : {12, 16}) {
    for (const bool tabled : {false, true}) {
      for (const auto& toDib : {dibFromBitmap, dibFromBitmapMove}) {
        TestBitmap bitmap(Pixels{{0xF0F, 0x010, 0x030}}, bits);
        bitmap->colorOrder = ORDER_GRAY;
        // Bits 4 and 5 select the value, and the bits around them are ignored: 0xF0F gives 0,
        // 0x010 gives 1 and 0x030 gives 3. Without a table these are the grey levels themselves,
        // not stretched to 255; with one they are indexes into it.
        bitmap->lowBit = 4;
        bitmap->highBit = 5;
        if (tabled) bitmap.setGrayTable({{1, 2, 3, 0}, {4, 5, 6, 0}, {}, {7, 8, 9, 0}});
        const Pixels expected = tabled ? Pixels{{0x030201, 0x060504, 0x090807}} : Pixels{{0, 0x010101, 0x030303}};
        EXPECT_EQ(decoded(takeBytes(toDib(bitmap))), expected) << bits;
      }
    }
  }
}

TEST(Dib, AWidenedPaletteKeepsItsLength) {
  for (const auto& toDib : {dibFromBitmap, dibFromBitmapMove}) {
    for (const auto& [bits, dibBits] : {std::pair{3, 4}, {5, 8}}) {
      TestBitmap bitmap(Pixels{{1, 6}}, bits);
      const auto info = load<BITMAPINFOHEADER>(takeBytes(toDib(bitmap)).data());
      EXPECT_EQ(info.biBitCount, dibBits);
      // The depth grows to one that a DIB can have, but the table does not: 3 bits become 4 with 8
      // colours, 5 bits become 8 with 32.
      EXPECT_EQ(info.biClrUsed, 1U << bits);
    }
  }
}

TEST(Dib, HeaderFollowsTheTurnedBitmapAndPaddingIsZero) {
  for (const auto& toDib : {dibFromBitmapEx, dibFromBitmapMoveEx}) {
    TestBitmap bitmap(2, 1, 24);
    bitmap.setPixels({{0x030201, 0x060504}}, 0xFF);
    bitmap->viewPerspective = VP_TURN_90;
    bitmap->xResolution = 300;
    bitmap->yResolution = 96;
    // The turn makes 2 x 1 pixels into 1 x 2. DIB rows run from the bottom up, so 4, 5, 6 comes
    // first, and each row of three bytes is filled up to four with a zero.
    Blob expected = Dib{1, 2, 24, BI_RGB, {4, 5, 6, 0, 1, 2, 3, 0}, 0, std::vector<uint32_t>(21), 124}.bytes();
    // The resolutions turn with the image: the 300 dpi across are now down, 300 / 0.0254 = 11811
    // per metre, while the 96 dpi match the 3780 already there.
    store<int32_t>(&expected[offsetof(BITMAPINFOHEADER, biYPelsPerMeter)], 11811);
    // Offset 56 is the colour space field of the V5 header; sRGB is stored there as a
    // little-endian number, hence the reversed letters.
    std::memcpy(&expected[56], "BGRs", 4);
    expectBytes(toDib(bitmap, DIBH_V5), expected);
  }
}

TEST(Dib, MovingShrinksAnOwnBlockAndCopiesTheCallers) {
  // The 9s are padding. They must come out as zeros in the exported DIB yet stay untouched in a
  // block that belongs to the caller.
  const Blob rows{1, 2, 3, 9, 4, 5, 6, 9};
  const Blob longer = Dib{1, 2, 24, BI_RGB, rows, 0, std::vector<uint32_t>(17), 108}.bytes();
  for (const bool shared : {false, true}) {
    const ResourceWatch watch;
    const GlobalBlock block = blockOf(longer);
    TestBitmap bitmap;
    ASSERT_EQ(dibToBitmapEx(bitmap, block, shared), STATUS_OK);
    bitmap->xResolution = bitmap->yResolution = 96;
    expectBytes(dibFromBitmapMove(bitmap), Dib{1, 2, 24, BI_RGB, {1, 2, 3, 0, 4, 5, 6, 0}}.bytes());
    // Only a shared block is still the caller's to check and free; otherwise the move has consumed
    // it.
    if (shared) expectBytes(block, longer);
  }
}

TEST(Dib, AMoveWithoutRoomForTheBlockTurnsNothing) {
  TestBitmap bitmap(3, 2, 8);
  bitmap->viewPerspective = VP_TOP_RIGHT;
  ResourceWatch watch;
  // With a table of 256 colours the DIB takes 40 + 1024 + 8 = 1072 bytes, just more than this.
  watch.largest = 1024;
  EXPECT_EQ(dibFromBitmapMove(bitmap), 0U);
  // Still the old orientation, so the missing memory has to be noticed before the pixels are
  // turned in place.
  EXPECT_EQ(bitmap->viewPerspective, VP_TOP_RIGHT);
}

TEST(Dib, ALockedBitmapIsCopiedButNotMoved) {
  TestBitmap bitmap(3, 3, 8, Storage::Global);
  const BitmapLock lock(bitmap);
  EXPECT_FALSE(takeBytes(dibFromBitmap(bitmap)).empty());
  EXPECT_TRUE(bmpHasFlag(bitmap, BMF_LOCKED));
  EXPECT_EQ(dibFromBitmapMove(bitmap), 0U);
}

const std::vector<uint32_t> ONE_COLOR{0};
// The 108-byte header has its masks right behind the first 40 bytes, where a 40-byte header is
// followed by separate ones, so both samples with these masks decode alike.
const std::vector<uint32_t> V4_565{0xF800, 0x7E0, 0x1F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Masked 16-bit pixels become 5-5-5: 0x07E0 is full green and gives 0x3E0, and four-bit green 8
// gives 16. Ten-bit samples keep their top eight bits, so 0x200 gives 0x80. In the RLE data 0, 0
// ends a row, 0, 1 ends the image and 0, 2 skips: after one 7, the skip by 2, 1 lands on the last
// pixel of the next row, where the run of 200 is clipped to one. A literal run is padded to an
// even length, and one that the data cuts short leaves zeros.
const std::pair<Dib, Pixels> SAMPLES[] = {
    {{2, 1, 16, BI_BITFIELDS, {0xE0, 0x07, 0x1F, 0xF8}, 0, {0xF800, 0x7E0, 0x1F}}, {{0x3E0, 0x7C1F}}},
    {{2, 1, 16, BI_BITFIELDS, {0xE0, 0x07, 0x1F, 0xF8}, 0, V4_565, 108}, {{0x3E0, 0x7C1F}}},
    {{1, 1, 16, BI_BITFIELDS, {0x80, 0x0F, 0, 0}, 0, {0xF00, 0xF0, 0xF}}, {{31 << 10 | 16 << 5}}},
    {{1, 1, 32, BI_BITFIELDS, {0x04, 0, 0xF8, 0x3F}, 0, {0x3FF00000, 0xFFC00, 0x3FF}}, {{0xFF8001}}},
    {{1, 1, 32, BI_BITFIELDS, {1, 2, 3, 4}, 0, {0xFF, 0xFF00, 0xFF0000}}, {{0x04030201}}},
    {{1, 1, 24, BI_RGB, {1, 2, 3, 0}, 2, {7, 7}}, {{0x030201}}},  // a table as a hint
    {{1, 1, 1, BI_RGB, {0x80, 0, 0, 0}, 999, {7, 7}}, {{1}}},     // a count that is wrong
    {{4, 2, 8, BI_RLE8, {3, 5, 0, 0, 0, 1, 1, 9}, 1, ONE_COLOR}, {{5, 5, 5, 0}, {0, 0, 0, 0}}},
    {{4, 2, 8, BI_RLE8, {1, 7, 0, 2, 2, 1, 200, 9}, 1, ONE_COLOR}, {{7, 0, 0, 0}, {0, 0, 0, 9}}},
    {{4, 2, 8, BI_RLE8, {0, 3, 1, 2, 3, 9, 1, 4, 0, 0, 0, 4, 8}, 1, ONE_COLOR}, {{1, 2, 3, 4}, {8, 0, 0, 0}}},
    {{9, 1, 4, BI_RLE4, {3, 0x12, 0, 5, 0x34, 0x56, 0x70, 9, 1, 0x80}, 1, ONE_COLOR}, {{1, 2, 1, 3, 4, 5, 6, 7, 8}}},
};

TEST(Dib, DecodesSamplesWorkedByHand) {
  for (const auto& [dib, pixels] : SAMPLES) EXPECT_EQ(decoded(dib.bytes()), pixels);
}

TEST(Dib, TheRecordFollowsTheHeader) {
  // A negative height means rows from the top down, and the YUV sample is top-down even with a
  // positive one. Masks with red in the lowest byte give RGB order. A colour count of 0 stands for
  // the full 256 at 8 bits, while 16 is kept as it is.
  const struct {
    Dib dib;
    uint32_t order, perspective, colors;
  } cases[] = {
      {{1, -1, 24, BI_RGB, Blob(4)}, ORDER_BGR, VP_TOP_LEFT, 0},
      {{1, 1, 32, BI_BITFIELDS, Blob(4), 0, {0xFF, 0xFF00, 0xFF0000}}, ORDER_RGB, VP_BOTTOM_LEFT, 0},
      {{1, 1, 8, BI_RGB, Blob(4), 0, std::vector<uint32_t>(256)}, ORDER_RGB, VP_BOTTOM_LEFT, 256},
      {{1, 1, 8, BI_RLE8, Blob(2), 16, std::vector<uint32_t>(16)}, ORDER_RGB, VP_BOTTOM_LEFT, 16},
      {{16, 1, 8, fourCc("Y211"), Blob(16), 1, ONE_COLOR}, ORDER_BGR, VP_TOP_LEFT, 0},
  };
  for (const auto& [dib, order, perspective, colors] : cases) {
    TestBitmap bitmap;
    ASSERT_EQ(dibToBitmap(bitmap, blockOf(dib.bytes())), STATUS_OK);
    EXPECT_EQ(std::tuple(bitmap->colorOrder, bitmap->viewPerspective, bitmap->colorCount, bitmap->xResolution),
              std::tuple(order, perspective, colors, 96));
  }
}

TEST(Dib, ReadsTheCoreHeader) {
  TestBitmap bitmap;
  // A 12-byte header with 16-bit sizes, then two colours of three bytes each, not four. The row
  // byte 0x80 holds the indexes 1 and 0, so the second colour is shown first.
  const Blob dib{12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 4, 5, 6, 0x80, 0, 0, 0};
  ASSERT_EQ(dibToBitmap(bitmap, blockOf(dib)), STATUS_OK);
  EXPECT_EQ(colorsOf(bitmap), (Pixels{{0x060504, 0x030201}}));
}

TEST(Dib, EveryYuvLayoutPutsItsSamplesInPlace) {
  // Y 100, U 90 and V 200 in each range.
  constexpr Pixel STUDIO = 0xD43615, FULL = 0xC93F22;
  // Chroma rows are rounded down: five rows have two of them in I420, 80 + 16 + 16 = 112 bytes,
  // and one in YVU9, 80 + 4 + 4 = 88. The last image row then uses the last chroma row there is.
  const struct {
    uint32_t code;
    Pixel expected;
    size_t size, y, u, v;  // the payload of 16 x 5 pixels, and where in it the last pixel's samples lie
  } cases[] = {
      {fourCc("YVU9"), STUDIO, 88, 79, 87, 83},     {fourCc("I420"), STUDIO, 112, 79, 95, 111},
      {fourCc("YV12"), FULL, 112, 79, 111, 95},     {fourCc("YUY2"), FULL, 160, 158, 157, 159},
      {fourCc("UYVY"), STUDIO, 160, 159, 156, 158}, {fourCc("YVYU"), STUDIO, 160, 158, 159, 157},
      {fourCc("Y211"), FULL, 80, 78, 77, 79},       {fourCc("Y41P"), FULL, 120, 119, 112, 114},
  };
  for (const auto& test : cases) {
    Dib dib{16, 5, 24, test.code, Blob(test.size)};
    dib.payload[test.y] = 100;
    dib.payload[test.u] = 90;
    dib.payload[test.v] = 200;
    EXPECT_EQ(decoded(dib.bytes()).at(4).at(15), test.expected) << test.size;

    // Two more rows with the same payload, which is now too short. A refused block stays with the
    // caller, who frees it.
    dib.height += 2;
    const GlobalBlock block = blockOf(dib.bytes());
    EXPECT_EQ(dibToBitmap(TestBitmap(), block), ERR_BAD_ARGUMENT);
    platform::freeBlock(block);
  }
}

TEST(Dib, RefusesWhatItCannotHoldOrDecode) {
  // Sizes are checked against the data: 20 rows of 4 bytes need 80, not 40, and 256 colours need
  // 1024 bytes, not 900. Others would overflow 32 bits: a header size of 0xFFFFFFFC wraps when 4
  // is added, 0x40000000 pixels of 4 bytes make a row of 2^32 bytes, and INT32_MIN has no positive
  // counterpart.
  const std::pair<Dib, Status> cases[] = {
      {{0, 1, 24}, ERR_BAD_ARGUMENT},
      {{-1, 1, 24}, ERR_BAD_ARGUMENT},
      {{1, 20, 24, BI_RGB, Blob(40)}, ERR_BAD_ARGUMENT},
      {{1, 1, 8, BI_RGB, Blob(900)}, ERR_BAD_ARGUMENT},
      {{2, 20, 16, BI_BITFIELDS, Blob(52, 1)}, ERR_BAD_ARGUMENT},
      {{1, 1, 24, BI_RGB, Blob(4), 0, {}, 0xFFFFFFFC}, ERR_BAD_ARGUMENT},
      {{1, INT32_MIN, 24}, ERR_NO_MEMORY},
      {{0x40000000, 4, 32, BI_RGB, Blob(4)}, ERR_NO_MEMORY},
      {{1, 1, 48, BI_RGB, Blob(8)}, ERR_UNSUPPORTED},
      {{24, 1, 16, fourCc("YUY2"), Blob(48)}, ERR_UNSUPPORTED},
      {{1, 1, 24, fourCc("MJPG"), Blob(4)}, ERR_UNSUPPORTED},
      // What a DIB is counts before whether its colour table fits.
      {{1, 1, 8, 7, Blob(900)}, ERR_UNSUPPORTED},
      {{1, 1, 4, BI_BITFIELDS, Blob(20)}, ERR_UNSUPPORTED},
  };
  for (const auto& [dib, status] : cases) {
    for (const bool shared : {false, true}) {
      const GlobalBlock block = blockOf(dib.bytes());
      EXPECT_EQ(dibToBitmapEx(TestBitmap(), block, shared), status) << dib.width << " x " << dib.height;
      // Refusal leaves the block with the caller even when the import was to take it over, so it
      // is compared and freed in both cases.
      expectBytes(block, dib.bytes());
    }
  }
}

TEST(Dib, JpegDataGoesToTheHook) {
  const HookScope hooks;
  // Stands in for a decoder by copying the data as the pixel row, so the bytes 1, 2, 3 show up as
  // 0x030201. It captures nothing, as it has to convert to a plain function pointer.
  thrDibHook.dibHookDecodeJpeg = [](const uint8_t* data, BitmapRecord* bitmap, int32_t, int32_t, uint32_t size, int32_t,
                                    int32_t) ZOKAP_CALL {
    TRY_OK(bmpAllocate(bitmap, MEM_MEMORY));
    return bmpWriteRowPart(bitmap, data, 0, 0, size);
  };
  EXPECT_EQ(decoded(Dib{1, 1, 24, fourCc("JPEG"), {1, 2, 3}}.bytes()), Pixels{{0x030201}});
}

TEST(Dib, AFailedImportLeavesTheBlockAndTheRecordAsTheyWere) {
  for (const auto& sample : SAMPLES) {
    for (const bool shared : {false, true}) {
      failEveryAllocation([&](ResourceWatch& watch, long n) {
        // Made outside watch.failing, so that the failure hits the import and not the preparation.
        const GlobalBlock block = blockOf(sample.first.bytes());
        TestBitmap bitmap;
        const BitmapRecord before = *bitmap.get();
        const Status result = watch.failing(n, [&] { return dibToBitmapEx(bitmap, block, shared); });
        if (result == STATUS_OK) {
          EXPECT_EQ(bitmap.pixels(), sample.second);
          bmpFree(bitmap);
          // After success an import that does not share owns the block, and freeing it here would
          // free it twice.
          if (shared) platform::freeBlock(block);
          return;
        }
        EXPECT_EQ(result, ERR_NO_MEMORY);
        EXPECT_EQ(std::memcmp(bitmap.get(), &before, sizeof before), 0) << "the record, shared " << shared;
        expectBytes(block, sample.first.bytes());
      });
    }
  }
}

TEST(Dib, AFailedExportKeepsTheImage) {
  for (const auto& path : ACCESS_PATHS) {
    for (const uint32_t code : {VP_BOTTOM_LEFT, VP_TURN_90}) {
      for (const auto& toDib : {dibFromBitmap, dibFromBitmapMove}) {
        failEveryAllocation([&](ResourceWatch& watch, long n) {
          // Built anew for each run, because a move that succeeds uses the bitmap up.
          TestBitmap bitmap(randomPixels(9, 19, path.first), path.first, path.second);
          bitmap->viewPerspective = code;
          const Pixels shown = colorsOf(bitmap);
          const GlobalBlock dib = watch.failing(n, [&] { return toDib(bitmap); });
          TestBitmap back;
          // A failed export returns 0, and importing that must be refused as a bad argument.
          EXPECT_EQ(dibToBitmap(back, dib), dib ? STATUS_OK : ERR_BAD_ARGUMENT);
          // After a failure the source must still show the same image, even where a move would
          // have turned it in place; after success the new DIB must.
          EXPECT_EQ(colorsOf(dib ? back : bitmap), shown) << path.second;
        });
      }
    }
  }
}

}  // namespace
}  // namespace zokap::test
