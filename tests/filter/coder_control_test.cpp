// What the codec offers beyond the needs of the exports: strips of every shape, regions, and other pixel formats.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "codec/control/control.h"
#include "filter/codec_runs.h"
#include "filter/tile_pages.h"

namespace zokap::test {
namespace {

// Runs the codec directly through Encoding and Decoding: a test sets fields of `ctx`, calls run()
// once, and then compares the status, the bytes or the pixels with what the plain save and load
// helpers give. The shared picture measures 100 x 70, which is no multiple of 16 either way, so
// the units at its right and bottom edges are only partly filled. Pixel comparisons are exact, and
// the loads they rest on ask for LOADF_NO_SIMD.
constexpr int WIDTH = 100;
constexpr int HEIGHT = 70;
constexpr int FACTOR = 20;

Blob tiledFile(const Picture& picture, int tileWidth, int tileHeight) {
  Save save(picture, FMT_TIFF_JPEG_420, FACTOR);
  save.request.saveFlags2 = SAVEF2_TILES | SAVEF2_NO_SIMD;
  save.request.tileWidth = tileWidth;
  save.request.tileHeight = tileHeight;
  return save.file();
}

// The area must lie inside the picture, so a caller whose region reaches past an edge clips it
// first. Columns are counted in samples, not pixels: at 24 bits a row of 300 samples over 100
// pixels gives 3 per pixel, and an area with left edge 6 starts at sample 18.
Picture cropped(const Picture& picture, const Area& area) {
  Picture part(area.width(), area.height(), picture.bits);
  const int perPixel = picture.samplesPerRow() / picture.width;
  for (int y = 0; y < part.height; ++y) {
    for (int i = 0; i < part.samplesPerRow(); ++i) {
      part.setSample(i, y, picture.sample(area.left * perPixel + i, area.top + y));
    }
  }
  return part;
}

// Units are 16 x 16 pixels of 3 bytes. A strip of 0 x 0 stands for ERR_STRIP_BUFFER_SMALL.
TEST(CoderControl, StripsTakeTheLargestShapeThatFitsAndChangeNoByteOrPixel) {
  // A strip narrower than the picture is at most one row of tiles high, and one narrower than a
  // tile is one unit high. Asking for 40 x 50 of an untiled picture thus gives 32 x 16, while 500
  // x 50 gives the full width and three units, 48 rows. With tiles of 48 x 32, 99 x 99 gives two
  // whole tiles, 96 x 32.
  const struct {
    int tileWidth, tileHeight;
    // Width and height limits, then a limit in bytes; zeros set no limit of their own. For 300 *
    // 47 bytes, 47 full rows would fit, which rounds down to 32. One byte short of 300 * 32, the
    // full width no longer fits over a tile's height, so the strip falls back to 96 x 32.
    StripGeometry asked;
    int width, height;
  } cases[] = {
      {WIDTH, HEIGHT, {}, WIDTH, 16},
      {WIDTH, HEIGHT, {40, 50}, 32, 16},
      {WIDTH, HEIGHT, {500, 50}, WIDTH, 48},
      {WIDTH, HEIGHT, {15, 50}, 0, 0},
      {WIDTH, HEIGHT, {50, 15}, 0, 0},
      {WIDTH, HEIGHT, {0, 0, 767}, 0, 0},
      {WIDTH, HEIGHT, {0, 0, 3 * 768}, 48, 16},
      {WIDTH, HEIGHT, {0, 0, 300 * 47}, WIDTH, 32},
      {WIDTH, HEIGHT, {0, 0, 300 * HEIGHT}, WIDTH, HEIGHT},
      {WIDTH, 32, {}, WIDTH, 16},
      {WIDTH, 32, {WIDTH, 69}, WIDTH, 64},
      {96, 32, {0, 0, 5 * 768}, 48, 16},  // Two equal parts of the tile's row.
      {48, 32, {}, WIDTH, 32},
      {48, 32, {32, 32}, 32, 16},
      {48, 32, {60, 20}, 48, 16},
      {48, 32, {99, 99}, 96, 32},
      {48, 32, {0, 0, 144 * 31}, 48, 16},
      {48, 32, {0, 0, 300 * 32 - 1}, 96, 32},
      {48, 32, {0, 0, 300 * 69}, WIDTH, 64},
  };
  const Picture picture = noisePicture(WIDTH, HEIGHT, 24);
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    Encoding plain(picture, {FACTOR, LAYOUT_H2V2}), shaped(picture, {FACTOR, LAYOUT_H2V2});
    for (const Encoding* encoding : {&plain, &shaped}) {
      encoding->ctx->kindOfFile = KIND_TIFF_JPEG;
      encoding->ctx->image.frameWidth = c.tileWidth;
      encoding->ctx->image.frameHeight = c.tileHeight;
    }
    shaped.ctx->strips = c.asked;
    ASSERT_EQ(plain.run(), STATUS_CONTINUE);
    ASSERT_EQ(shaped.run(), c.width == 0 ? ERR_STRIP_BUFFER_SMALL : STATUS_CONTINUE);
    // A refused shape has no stream to compare, and the same request is not tried on the decoder.
    if (c.width == 0) continue;
    // The codec writes the shape it has chosen back over the one that was asked for.
    EXPECT_EQ(std::tuple(shaped.ctx->strips.stripWidth, shaped.ctx->strips.stripHeight), std::tuple(c.width, c.height));
    // The shape decides only how the rows are fetched, so the stream must not depend on it.
    EXPECT_EQ(shaped.file, plain.file);

    const Blob file = tiledFile(picture, c.tileWidth, c.tileHeight);
    Decoding decoding(file);
    decoding.ctx->strips = c.asked;
    ASSERT_EQ(decoding.run(), STATUS_CONTINUE);
    EXPECT_EQ(decoding.picture, loadPicture(file, {.flags = LOADF_NO_SIMD}));
  }
}

TEST(CoderControl, ARegionHoldsThePixelsOfTheWholeImage) {
  const Picture colour = noisePicture(WIDTH, HEIGHT, 24);
  const Blob files[] = {savePicture(colour, FMT_JPEG_420, FACTOR), tiledFile(colour, 48, 32),
                        savePicture(colour, FMT_JPEG_444, QF_LOSSLESS),
                        savePicture(noisePicture(WIDTH, HEIGHT, 12), FMT_JPEG_444, FACTOR)};
  // Right and bottom edges are exclusive. The regions are a single pixel, one that starts inside a
  // block, one on unit borders, one that runs past the picture and is cut to 50 x 29, and the last
  // two pixels of the last row.
  const Area regions[] = {{0, 0, 1, 1}, {6, 3, 11, 9}, {16, 32, 64, 48}, {50, 41, 999, 999}, {98, 69, 100, 70}};
  for (const Blob& file : files) {
    const Picture whole = loadPicture(file, {.flags = LOADF_NO_SIMD});
    for (const Area& region : regions) {
      // 800 bytes hold just one unit of 16 x 16 pixels of 3 bytes, which takes 768, so the region
      // is put together from many small strips. The last shape takes in the whole picture at once.
      for (const StripGeometry& strips : {StripGeometry{}, {.stripBufferBytes = 800}, {WIDTH, HEIGHT}}) {
        Decoding decoding(file);
        decoding.ctx->region.area = region;
        decoding.ctx->strips = strips;
        ASSERT_EQ(decoding.run(), STATUS_CONTINUE);
        EXPECT_EQ(difference(decoding.picture, cropped(whole, region.clippedTo({0, 0, WIDTH, HEIGHT}))).max, 0)
            << &file - files << " " << &region - regions;
      }
    }
  }
  // Edges at WIDTH or HEIGHT leave no pixel inside the image. The third region is refused for its
  // odd left edge: in this 12-bit file, pixel 1 begins in the middle of a byte. The regions above
  // all start at even columns.
  for (const Area& region : {Area{WIDTH, 0, 200, 9}, {0, HEIGHT, 9, 200}, {1, 0, 9, 9}}) {
    Decoding decoding(files[3]);
    decoding.ctx->region.area = region;
    EXPECT_EQ(decoding.run(), ERR_BAD_REGION);
  }
}

// Tiles that point at one stream put out the rows of the tile before them, in strips of every shape and in every pixel
// code, just as if each had a copy of its own. A region that leaves out part of a tile has them decoded.
TEST(CoderControl, TilesOfOneStreamTakeTheRowsOfTheTileBefore) {
  const Blob colour = savePicture(noisePicture(32, 32, 24), FMT_JPEG_420, FACTOR);
  const Blob deep = savePicture(noisePicture(7, 2, 12), FMT_JPEG_444, QF_LOSSLESS);
  const struct {
    // The first page has 3 x 2 tiles of 32 x 32, cut off at the right and bottom edges. In the
    // second, each tile is wider than the page, and the last of its seven rows of tiles has just
    // one row of pixels inside.
    TileLayout layout;
    Blob stream;
    std::vector<StripGeometry> strips;
    // std::nullopt leaves the choice of the pixel format to the codec.
    std::vector<std::optional<PixelCode>> codes;
  } cases[] = {
      {{72, 50, 32, 32, 8, 3},
       colour,
       {{}, {16, 16}, {32, 16}, {64, 32}, {72, 64}, {.stripBufferBytes = 1100}},
       {std::nullopt, PIX_BGR32, PIX_IRGB4, PIX_RGB555, PIX_8BIT}},
      {{5, 13, 7, 2, 12}, deep, {{}, {5, 3}}, {std::nullopt, PIX_RGB555}},
  };
  for (const auto& c : cases) {
    std::vector<TileData> varied = oneStream(c.layout);
    // Gives the tiles different values of `extra`, 0, 7, 14 and so on, though they still share a
    // stream. The output must match the separate copies in this case too.
    for (size_t i = 0; i < varied.size(); ++i) varied[i].extra = static_cast<int>(i * 7);
    for (const auto& tiles : {oneStream(c.layout), varied}) {
      // The two pages differ only in the last argument: here the tiles point at one stream, and in
      // the next page each has its own copy.
      const Blob shared = tilePage(c.layout, {c.stream}, tiles, false);
      const Blob copies = tilePage(c.layout, {c.stream}, tiles, true);
      for (const StripGeometry& strips : c.strips) {
        for (const std::optional<PixelCode> code : c.codes) {
          SCOPED_TRACE(testing::Message()
                       << c.layout.width << " wide, strips of " << strips.stripWidth << " x " << strips.stripHeight
                       << " or " << strips.stripBufferBytes << " bytes, pixel code " << code.value_or(PixelCode{}));
          Decoding reused(shared), decoded(copies);
          for (Decoding* decoding : {&reused, &decoded}) {
            decoding->ctx->strips = strips;
            decoding->ctx->format.hostPixelCode = code;
            ASSERT_EQ(decoding->run(), STATUS_CONTINUE);
          }
          EXPECT_EQ(reused.picture, decoded.picture);
          // The context keeps the flag after the run, so it tells how the last tile was put out.
          EXPECT_TRUE(reused.ctx->sharedTiles.reusing) << "the last tile";
        }
      }
      Decoding cut(shared), whole(copies);
      for (Decoding* decoding : {&cut, &whole}) {
        // Cuts two columns at the left and one row or column at the other sides. The left edge
        // stays even, as the 12-bit page requires.
        decoding->ctx->region.area = {2, 1, c.layout.width - 1, c.layout.height - 1};
        ASSERT_EQ(decoding->run(), STATUS_CONTINUE);
      }
      EXPECT_EQ(cut.picture, whole.picture);
      EXPECT_FALSE(cut.ctx->sharedTiles.reusing);
    }
  }
}

TEST(CoderControl, ProgressiveScansNeedWholeRows) {
  const Blob file = savePicture(noisePicture(WIDTH, HEIGHT, 24), FMT_JPEG_420, FACTOR, 10);
  // The band spans the full width but starts and ends inside units, as neither 21 nor 40 is a
  // multiple of 16. Only the width is restricted for progressive files, not the rows.
  const Area band{0, 21, WIDTH, 40};
  for (const int passes : {1, -2}) {
    Decoding decoding(file);
    decoding.ctx->region.area = band;
    decoding.ctx->display.passes = passes;
    ASSERT_EQ(decoding.run(), STATUS_CONTINUE);
    EXPECT_EQ(decoding.picture, cropped(loadPicture(file, {.flags = LOADF_NO_SIMD}), band));
  }
  Decoding narrowRegion(file), narrowStrips(file);
  // One column less than the full width is enough for a refusal.
  narrowRegion.ctx->region.area.right = WIDTH - 1;
  narrowStrips.ctx->strips = {32, 16};
  EXPECT_EQ(narrowRegion.run(), ERR_BAD_STRIP);
  EXPECT_EQ(narrowStrips.run(), ERR_BAD_STRIP);
}

TEST(CoderControl, TheHostMayAskForAnotherPixelCode) {
  const Picture source = smoothPicture(21, 10, 24);
  const Blob file = savePicture(source, FMT_JPEG_422, FACTOR);
  // The picture is returned whatever the status, so the calls that expect an error ignore it.
  const auto decoded = [](const Blob& from, PixelCode code, Status expected = STATUS_CONTINUE) {
    Decoding decoding(from);
    decoding.ctx->format.hostPixelCode = code;
    EXPECT_EQ(decoding.run(), expected);
    return decoding.picture;
  };
  // The code 77 must give the same picture as a plain load, which is checked before `bgr` serves
  // as the reference below.
  const Picture bgr = decoded(file, PixelCode{77});
  const Picture wide = decoded(file, PIX_BGR32);
  const Picture words = decoded(file, PIX_RGB555);
  ASSERT_EQ(bgr, loadPicture(file, {.flags = LOADF_NO_SIMD}));
  for (int i = 0; i < bgr.samplesPerRow(); ++i) {
    // Steps over the fourth sample of each 32-bit pixel: sample 4 of the 24-bit row, the green of
    // pixel 1, is found at 4 / 3 * 4 + 1 = 5.
    EXPECT_EQ(wide.sample(i / 3 * 4 + i % 3, 9), bgr.sample(i, 9));
    // Shifts bind tighter than `&`, so this takes 5 bits starting at bit 0, 5 or 10. The low three
    // bits are dropped, not rounded: 200 becomes 25.
    EXPECT_EQ(words.sample(i / 3, 9) >> i % 3 * 5 & 31, bgr.sample(i, 9) >> 3);
  }
  EXPECT_EQ(decoded(file, PIX_IRGB4).bits, 4);
  decoded(file, PIX_GREY12, ERR_UNSUPPORTED_PIXEL_FORMAT);
  decoded(savePicture(source, FMT_JPEG_444, QF_LOSSLESS), PIX_8BIT, ERR_UNSUPPORTED_PIXEL_FORMAT);
}

TEST(CoderControl, AStartRefusesWhatCannotBeCoded) {
  using Edit = void (*)(CodecContext&);
  // Each edit changes a context that would otherwise run, so the status can be traced to that
  // edit. The Lab layout is the one case that must succeed. The last edit starts the codec early,
  // which makes the start within run() the second one.
  const std::pair<Edit, Status> cases[] = {
      {[](CodecContext& c) { c.output = {}; }, ERR_NO_STREAM},
      {[](CodecContext& c) { c.kindOfFile = FileKind{3}; }, ERR_INVALID_FILE},
      {[](CodecContext& c) { c.format.saveLayout = Layout{14}; }, ERR_BAD_FORMAT},
      {[](CodecContext& c) { c.format.pixelFormat = PIXEL_FORMAT_COUNT; }, ERR_BAD_PIXEL_FORMAT},
      {[](CodecContext& c) { c.format.channelBits = {}; }, ERR_UNSUPPORTED_LAYOUT},
      {[](CodecContext& c) {
         c.format.channelBits = {{8, 8}};
       },
       ERR_UNSUPPORTED_LAYOUT},
      {[](CodecContext& c) {
         c.format.channelBits = {{1, 1, 1}, {1}};
       },
       ERR_UNSUPPORTED_PIXEL_FORMAT},
      {[](CodecContext& c) { c.frame.sampling = lumaChromaSampling(1, 2); }, ERR_BAD_SAMPLING},
      {[](CodecContext& c) { cdcSetDefaults(c, LAYOUT_H4V1); }, ERR_BAD_SAMPLING},
      {[](CodecContext& c) { cdcSetDefaults(c, LAYOUT_LAB); }, STATUS_CONTINUE},
      {[](CodecContext& c) { c.format.quality = 0; }, ERR_BAD_QUANT_SCALE},
      {[](CodecContext& c) { c.image.imageWidth = 0; }, ERR_BAD_DIMENSIONS},
      {[](CodecContext& c) { c.image.frameWidth = 24; }, ERR_BAD_STRIP},
      {[](CodecContext& c) { std::ignore = cdcStartCompress(c); }, ERR_ALREADY_STARTED},
  };
  for (const auto& c : cases) {
    Encoding encoding(smoothPicture(40, 9, 24), {FACTOR, LAYOUT_H2V2});
    // The edit has to come between the constructor, which takes the parameters, and run(), which
    // starts the codec.
    c.first(*encoding.ctx);
    EXPECT_EQ(encoding.run(), c.second) << &c - cases;
  }

  const Blob file = tiledFile(smoothPicture(8, 8, 24), 0, 0);
  for (const FileKind kind : {FileKind{3}, KIND_TIFF_KELM}) {
    const Decoding decoding(file);
    decoding.ctx->kindOfFile = kind;
    // Reading the headers is enough to bring out the refusal, so no pixels are decoded.
    EXPECT_EQ(cdcReadHeaders(*decoding.ctx), ERR_INVALID_FILE);
  }
}

}  // namespace
}  // namespace zokap::test
