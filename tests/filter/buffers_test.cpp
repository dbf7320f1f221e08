// fltLoadBuffer and fltSaveBuffer: row orders, video fields, and the bounds of the caller's blocks.
#include "filter/buffers.h"

#include "support/resources.h"

namespace zokap::test {
namespace {

constexpr uint32_t AVI1_FRAME = BUFSAVE_TWO_FIELDS | BUFSAVE_AVI1;
constexpr uint32_t YUY2 = 0x32595559;

// Lossless coding shows exactly which row went where.
BufferSave exact(const Picture& picture, uint32_t flags = 0) { return {picture, FMT_JPEG_444, QF_LOSSLESS, flags}; }

TEST(Buffers, TheyCodeAsTheFileExportsDo) {
  for (const auto& [bits, factor] : {std::pair{24, 10}, {8, 10}, {16, 0}}) {
    const Picture picture = noisePicture(27, 21, bits);
    const Blob file = savePicture(picture, FMT_JPEG_420, factor);
    EXPECT_EQ((BufferSave{picture, FMT_JPEG_420, factor}.stream()), file);
    EXPECT_EQ((BufferLoad{27, 21, bits}.picture(file)), loadPicture(file));
    // Saving in 6 passes gives another file, but it must load as the same pixels.
    EXPECT_EQ((BufferLoad{27, 21, bits}.picture(savePicture(picture, FMT_JPEG_420, factor, 6))), loadPicture(file));
  }
}

TEST(Buffers, BottomUpRowsAndTheResolutionFollowTheHeader) {
  const Picture picture = noisePicture(5, 7, 24);
  BufferSave save = exact(picture);
  save.header.biHeight = 7;
  // 11811 pixels per metre times 0.0254 is 299.9994 per inch, which has to round to 300 rather
  // than be cut to 299.
  save.header.biXPelsPerMeter = 11811;
  EXPECT_EQ(loadPicture(save.stream()), flipped(picture));
  EXPECT_EQ(describe(save.stream()).info.xResolution, 300);
  // The signs mean opposite things on the two sides: a positive biHeight saves bottom-up rows,
  // while for loading the negative height is the bottom-up one. Here the two flips cancel out.
  EXPECT_EQ((BufferLoad{5, -7, 24}.picture(save.stream())), picture);
}

TEST(Buffers, TheDestinationMustSuitTheImage) {
  const Blob stream = BufferSave{smoothPicture(20, 12, 24)}.stream();
  EXPECT_EQ((BufferLoad{19, 12, 24}.status(stream)), ERR_BAD_DIMENSIONS);
  EXPECT_EQ((BufferLoad{20, 11, 24}.status(stream)), ERR_BAD_DIMENSIONS);
  EXPECT_EQ((BufferLoad{20, -11, 24}.status(stream)), ERR_BAD_DIMENSIONS);
  EXPECT_EQ((BufferLoad{20, 12, 8}.status(stream)), ERR_BAD_BITS_PER_PIXEL);
  EXPECT_EQ((BufferLoad{20, 12, 24}.status(blobOf("MM") + stream)), ERR_INVALID_FILE);
  EXPECT_EQ((BufferLoad{20, 12, 24}.status(slice(stream, 0, 100))), ERR_BUFFER_SHORT);
  uint8_t byte = 0;
  EXPECT_EQ(fltLoadBuffer(nullptr, 9, &byte, 0, 1, 1, 8, nullptr, 0), ERR_BAD_ARGUMENT);
  EXPECT_EQ(fltLoadBuffer(&byte, 1, nullptr, 0, 1, 1, 8, nullptr, 0), ERR_BAD_ARGUMENT);
  // INT32_MIN has no positive counterpart, so it cannot be made into a row count by negation.
  EXPECT_EQ(fltLoadBuffer(stream.data(), stream.size(), &byte, 0, 20, INT32_MIN, 24, nullptr, 0), ERR_BAD_DIMENSIONS);
}

TEST(Buffers, NoLayoutWritesOutsideTheCallersRows) {
  for (const uint32_t saveFlags : {0U, AVI1_FRAME}) {
    const Blob stream = exact(noisePicture(4, 4, 8), saveFlags).stream();
    for (uint32_t layout = 0; layout < 16; ++layout) {
      for (int height = -9; height <= 9; ++height) {
        // The proof lies in the GuardedBlock inside run(), whose destructor compares the bytes
        // around the rows. At height 0 the block is empty, so any byte written next to it would
        // hit a guard.
        const int32_t status = BufferLoad{4, height, 8, FMT_DETECT, nullptr, layout}.status(stream);
        EXPECT_TRUE(status == STATUS_OK || status == ERR_BAD_DIMENSIONS) << layout << ' ' << height;
      }
    }
  }
}

TEST(Buffers, AShortImageFillsEveryOtherRowAndTheRestIsRecreated) {
  const Picture picture = noisePicture(4, 3, 8);
  const Blob stream = exact(picture).stream();
  // The 3 image rows go to rows 0, 2 and 4. Row 3 is then the average of its neighbours, and row 5
  // repeats row 4 because nothing lies below it.
  const Picture even = BufferLoad{4, 6, 8}.picture(stream);
  EXPECT_EQ(rowsOf(even, 0, 2), picture);
  EXPECT_EQ(even.sample(1, 3), (picture.sample(1, 1) + picture.sample(1, 2)) / 2);
  EXPECT_EQ(even.sample(1, 5), picture.sample(1, 2));
  EXPECT_EQ((BufferLoad{4, 5, 8}.picture(stream).pixels), slice(even.pixels, 0, 20));
  EXPECT_EQ((BufferLoad{4, -6, 8}.picture(stream)), flipped(even));
  EXPECT_EQ(rowsOf(BufferLoad{4, 6, 8, FMT_DETECT, nullptr, BUFLOAD_RAW}.picture(stream), 1, 2), Picture(4, 3, 8));

  const Picture oneRow = noisePicture(4, 1, 8);
  EXPECT_EQ((BufferLoad{4, 1, 8}.picture(exact(oneRow).stream())), oneRow);
}

TEST(Buffers, EachAvi1FieldIsAPaddedStreamThatKnowsItsSize) {
  const Picture picture = noisePicture(9, 7, 24);
  const Blob frame = exact(picture, AVI1_FRAME).stream();
  size_t start = 0;
  // Field 0 holds rows 0, 2, 4 and 6, and field 1 holds rows 1, 3 and 5.
  for (const int field : {0, 1}) {
    const Blob stream = slice(frame, start);
    JpegParts parts(stream);
    EXPECT_EQ(parts.codes(), (std::vector<int>{MKR_APP0, MKR_DRI, MKR_DHT, MKR_SOF3, MKR_SOS}));
    ByteReader avi1(parts[MKR_APP0]);
    EXPECT_TRUE(avi1.consume("AVI1"));
    EXPECT_EQ(avi1.u16le(), field + 1);
    const size_t padded = avi1.u32be();
    const size_t plain = avi1.u32be();
    // Rounds up to a multiple of 8: a plain size of 101 gives a padded size of 104.
    ASSERT_EQ(padded, (plain + 7) / 8 * 8);
    // The slice begins at the last byte of the plain stream, which is the second byte of its end
    // marker. After it come only 0xFF fill bytes.
    EXPECT_EQ(slice(stream, plain - 1, padded - plain + 1), Blob{MKR_EOI} + Blob(padded - plain, 0xFF));
    EXPECT_EQ(loadPicture(stream), rowsOf(picture, field, 2));
    // A field loaded alone lands on its own rows of the full-height picture, so the loader has to
    // take the field number from the stream.
    EXPECT_EQ(rowsOf(BufferLoad{9, 7, 24, FMT_DETECT, nullptr, BUFLOAD_RAW}.picture(stream), field, 2),
              rowsOf(picture, field, 2));
    start += padded;
  }
  EXPECT_EQ(start, frame.size());
  EXPECT_EQ((BufferLoad{9, 7, 24}.picture(frame)), picture);
  EXPECT_EQ((BufferLoad{9, -7, 24}.picture(frame)), flipped(picture));

  Blob unsized = frame;
  // Two bytes of start marker, four of segment marker and length, four of AVI1 and two of field
  // number put the two sizes at bytes 12 to 19. With both at zero the loader still has to find the
  // second field.
  std::fill_n(&unsized[12], 8, 0);
  EXPECT_EQ((BufferLoad{9, 7, 24}.picture(unsized)), picture);
}

// The caller's row-table bits place the first field, and the second goes one row further than each of its rows.
TEST(Buffers, TheSecondFieldFollowsTheFirstWhereverTheCallerPutsIt) {
  for (const auto& [width, height] : {std::pair{4, 6}, {320, 480}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const Picture picture = noisePicture(width, height, 8);
    const Blob frame = exact(picture, AVI1_FRAME).stream();
    // In 6 rows, ROWTAB_ODD_FIRST moves the first field to rows 1, 3 and 5, so the second would
    // need a row 6. That has to be noticed before anything is written.
    for (const int32_t rows : {height, -height}) {
      Picture untouched;
      EXPECT_EQ((BufferLoad{width, rows, 8, FMT_DETECT, nullptr, ROWTAB_ODD_FIRST}.run(frame, untouched)),
                ERR_BAD_DIMENSIONS);
      EXPECT_EQ(untouched, Picture(width, height, 8)) << "the first field was written";
    }

    const Picture below = BufferLoad{width, height + 1, 8, FMT_DETECT, nullptr, ROWTAB_ODD_FIRST}.picture(frame);
    EXPECT_EQ(rowsOf(below, 0, height + 1), Picture(width, 1, 8));
    EXPECT_EQ(rowsOf(below, 1, 1), picture);
    EXPECT_EQ((BufferLoad{width, -height - 1, 8, FMT_DETECT, nullptr, ROWTAB_ODD_FIRST}.picture(frame)),
              flipped(below));
    EXPECT_EQ(
        (BufferLoad{width, height + 1, 8, FMT_DETECT, nullptr, ROWTAB_ODD_FIRST | ROWTAB_BOTTOM_UP}.picture(frame)),
        flipped(below));
  }
}

TEST(Buffers, TheSecondFieldIsCheckedLikeTheFirst) {
  const auto fieldOf = [](const Picture& picture, int field) {
    const Blob frame = exact(picture, AVI1_FRAME).stream();
    // Bytes 12 to 15 hold the padded size of the first field, which is also where the second
    // begins.
    const size_t size = load<uint32_t>(&frame[12], ByteOrder::Big);
    return field == 0 ? slice(frame, 0, size) : slice(frame, size);
  };
  // Each refusal comes before the first field is written.
  const Blob first = fieldOf(noisePicture(4, 5, 8), 0);
  // Five rows give the second field 2 rows. That of a 6-row picture has 3, and its last would land
  // on row 5, outside the destination.
  const std::pair<Blob, int32_t> seconds[] = {{{}, ERR_BUFFER_SHORT},
                                              {fieldOf(noisePicture(40, 5, 8), 1), ERR_BAD_DIMENSIONS},
                                              {fieldOf(noisePicture(4, 6, 8), 1), ERR_BAD_DIMENSIONS},
                                              {fieldOf(noisePicture(4, 5, 24), 1), ERR_BAD_BITS_PER_PIXEL}};
  for (const auto& [second, status] : seconds) {
    Picture rows;
    EXPECT_EQ((BufferLoad{4, 5, 8}.run(first + second, rows)), status);
    EXPECT_EQ(rows, Picture(4, 5, 8));
  }

  const Picture twelve = noisePicture(4, 5, 12);
  const Picture words = BufferLoad{4, 5, 16}.picture(exact(twelve, AVI1_FRAME).stream());
  for (int y = 0; y < 5; ++y) EXPECT_EQ(words.sample(3, y), twelve.sample(3, y));
}

TEST(Buffers, OnlyTheStandardHuffmanTablesAreLeftOut) {
  for (const auto& [bits, factor, leftOut] : {std::tuple{24, 5, true}, {8, 5, true}, {12, 5, false}, {8, 0, false}}) {
    BufferSave save{smoothPicture(16, 16, bits), FMT_JPEG_422, factor, AVI1_FRAME};
    const BufferLoad load{16, 16, bits == 12 ? 16 : bits};
    const Picture expected = load.picture(save.stream());
    save.flags |= BUFSAVE_NO_DHT;
    // JpegParts covers the first field alone, so a kept table counts once although the frame has
    // two fields.
    EXPECT_EQ(std::ranges::count(JpegParts(save.stream()).codes(), MKR_DHT), leftOut ? 0 : 1);
    EXPECT_EQ(load.picture(save.stream()), expected);
  }
}

TEST(Buffers, HeadRowsReplaceTheTopOfThePicture) {
  const Picture picture = noisePicture(4, 7, 8);
  const Picture head = noisePicture(4, 7, 8, 2);
  for (const uint32_t flags : {0U, AVI1_FRAME}) {
    for (const int headRows : {-1, 3, 1000}) {
      BufferSave save = exact(picture, flags);
      save.headBits = head.pixels.data();
      save.headRows = headRows;
      // Rows are 4 bytes wide; -1 head rows count as 0, and 1000 as the 7 that the picture has.
      const size_t seam = 4 * std::clamp(headRows, 0, 7);
      EXPECT_EQ((BufferLoad{4, 7, 8}.picture(save.stream()).pixels),
                slice(head.pixels, 0, seam) + slice(picture.pixels, seam));
    }
  }
}

TEST(Buffers, Yuy2RowsAreCodedAsTheyAreAndInTheOtherOrder) {
  Picture yuy2(10, 16, 16);  // Red above grey, and too narrow to fill a unit.
  for (int y = 0; y < 16; ++y) {
    // The bytes run Y, U, Y, V for two pixels. Luma 76 with chroma 85 and 255 is pure red, as
    // 0.299 * 255 = 76, and chroma 128 makes luma 200 a neutral grey.
    const Blob pair = y < 8 ? Blob{76, 85, 76, 255} : Blob{200, 128, 200, 128};
    for (int x = 0; x < 10; x += 2) std::ranges::copy(pair, yuy2.row(y) + 2 * x);
  }
  BufferSave save{yuy2};
  save.header.biCompression = YUY2;
  // A positive height does not flip YUY2 rows, so red is still expected at the top below.
  save.header.biHeight = 16;
  for (const int32_t format : {FMT_JPEG_444, FMT_JPEG_422, FMT_JPEG_420}) {
    save.format = format;
    const Picture loaded = loadPicture(save.stream());
    for (int channel = 0; channel < 3; ++channel) {
      // Sample 27 is the first of the last pixel, number 9, right at the edge where the unit has
      // to be filled up. Channel 2 is red.
      EXPECT_NEAR(loaded.sample(27 + channel, 1), channel == 2 ? 255 : 0, 5);
      EXPECT_NEAR(loaded.sample(27 + channel, 14), 200, 5);
    }
  }
  save.format = FMT_LAB_JPEG_422;
  EXPECT_EQ(save.status(), ERR_BAD_FORMAT);
  save.format = FMT_JPEG_422;
  save.qualityFactor = QF_LOSSLESS;
  EXPECT_EQ(save.status(), ERR_BAD_QUALITY);
}

TEST(Buffers, ExactlyEnoughRoomSufficesAndAnyLessIsAWriteError) {
  for (const auto& [format, flags] :
       {std::pair{FMT_JPEG_420, AVI1_FRAME | BUFSAVE_NO_DHT}, {FMT_KELM, 0U}, {FMT_KELM_NO_HEADER, AVI1_FRAME}}) {
    const ResourceWatch watch;
    BufferSave save{smoothPicture(9, 9, 8), format, 20, flags};
    const Blob expected = save.stream();
    // The loop ends with capacity equal to the size of the stream, so the last check runs with
    // exactly enough room.
    for (save.capacity = 0; save.capacity < expected.size(); ++save.capacity) ASSERT_EQ(save.status(), ERR_WRITE);
    EXPECT_EQ(save.stream(), expected);
  }
}

TEST(Buffers, SizesAndDepthsThatNoHeaderHoldsAreRefused) {
  BufferSave save{Picture(8, 8, 12), FMT_KELM_NO_HEADER};
  EXPECT_EQ(save.status(), ERR_BAD_BITS_PER_PIXEL);
  EXPECT_EQ((BufferSave{Picture(8, 8, 24), FMT_TIFF_JPEG_444, QF_LOSSLESS}.status()), ERR_BAD_QUANT_SCALE);
  save.format = FMT_JPEG_444;
  // JPEG stores the height in 16 bits, so 65535 is the largest it can hold.
  for (const int32_t height : {0, 65536, -65536, INT32_MIN}) {
    save.header.biHeight = height;
    EXPECT_EQ(save.status(), ERR_BAD_DIMENSIONS);
  }
  EXPECT_EQ(fltSaveBuffer(&save, nullptr, &save, &save.capacity, 5, 0, FMT_KELM, nullptr, 0), ERR_BAD_ARGUMENT);
}

}  // namespace
}  // namespace zokap::test
