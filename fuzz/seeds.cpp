// usage: fuzz_seeds FOLDER
// Writes the inputs that each target starts from into FOLDER/TARGET: small files of every kind, made by the module's
// own writers, by independent tools and by hand.
#include <gtest/gtest.h>

#include <set>

#include "bitmap/record.h"
#include "bitmap/storage.h"
#include "filter/buffers.h"
#include "filter/jpeg_streams.h"
#include "filter/tiff_changes.h"
#include "filter/tile_pages.h"
#include "geometry/dib/header.h"
#include "inputs.h"
#include "metadata/tiff/tags.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

using Blobs = std::vector<Blob>;

// Neither side is a multiple of 8 or 16, so the last blocks of each row and column are partly
// filled: 35 is 4 * 8 + 3, and 34 is 4 * 8 + 2.
constexpr int WIDTH = 35;
constexpr int HEIGHT = 34;
constexpr int32_t QUALITY = 30;
constexpr uint8_t FOCAL_PLANE_X_RESOLUTION = 167;
// annotatedFiles writes these comments and seedMetadata asks for them. Their parity matters there,
// as it decides which tag is asked for along with the comment.
constexpr uint8_t SOME_COMMENTS[] = {CMT_DESCRIPTION,          CMT_MAKE,          CMT_EXIF_FIRST, CMT_GPS_FIRST,
                                     FOCAL_PLANE_X_RESOLUTION, CMT_IPTC_FIRST + 1};
// Just lengths and counts stand here, and the values come from the input's data. Type 3 takes two
// bytes, so five values of tag 40000 use 10 bytes, while the 12 of type 2 use 12.
constexpr AnnotationChoices ANNOTATIONS = {{{CMT_DESCRIPTION, 9}, {CMT_EXIF_FIRST, 4}, {CMT_IPTC_FIRST + 1, 5}},
                                           {{40000, 3, 5}, {TAG_MAKE, 2, 12}}};

// main sets this before writeSeeds runs, and add puts a folder per target below it.
std::filesystem::path seedFolder;

// The choices must have no padding bytes, or the assertion in inputOf stops the build.
template <class Choices>
void add(const char* target, const Choices& choices, const Blob& data) {
  // Each type of choices has a counter of its own, because each instantiation of the template has
  // its own static. Every target here goes with one type, so its files are numbered from 1. A
  // second type for the same target would start at 1 again and overwrite the first one's files.
  static int count = 0;
  std::filesystem::create_directories(seedFolder / target);
  writeFile((seedFolder / target / std::to_string(++count)).string(), inputOf(choices, data));
}

// Smooth above and noisy below, for short codes and long ones.
Picture picture(int bits, int width = WIDTH, int height = HEIGHT) {
  Picture mixed = smoothPicture(width, height, bits);
  // The noise replaces the last two rows, so the height must be at least 2.
  std::ranges::copy(noisePicture(width, 2, bits).pixels, mixed.row(height - 2));
  return mixed;
}

// ---- Files

void keepIfSaved(Save& save, Blobs& files) {
  MemoryFiles disk;
  if (save.run(disk, "file") == STATUS_OK) files.push_back(disk["file"]);
}

// Tries 18 formats with 13 variants each, 234 saves in all, and keeps those that succeed.
Blobs ownFiles() {
  struct Variant {
    int bits, quality, passes;
    uint32_t flags;
  };
  // Members left out are 0, so {24, QUALITY} means no passes and no flags.
  constexpr Variant VARIANTS[] = {{24, QUALITY},
                                  {8, QUALITY},
                                  {12, QUALITY},
                                  {24, QUALITY, 4},
                                  {8, QUALITY, -1},
                                  {24, QF_PRESET_8},
                                  {8, QF_PRESET_7},
                                  {24, QF_LOSSLESS},
                                  {12, QF_LOSSLESS},
                                  {16, QF_LOSSLESS},
                                  {24, QUALITY, 0, SAVEF2_TILES | SAVEF2_MOTOROLA},
                                  {24, QUALITY, 0, SAVEF2_OLD_JPEG},
                                  {8, QF_LOSSLESS, 0, SAVEF2_OLD_JPEG | SAVEF2_TILES}};
  Blobs files;
  for (const int32_t format : FORMATS) {
    for (const auto [bits, quality, passes, flags] : VARIANTS) {
      // Lossless coding shrinks pixels far less, so these pictures have 19 * 9 = 171 pixels
      // instead of 35 * 34 = 1190. They are still wider than one tile of 16.
      Save save(quality == QF_LOSSLESS ? picture(bits, 19, 9) : picture(bits), format, quality);
      save.request.passes = passes;
      save.request.saveFlags2 = flags;
      // In tiles of 16 the larger picture needs three across and three down, with the last ones
      // partly filled.
      save.request.tileWidth = save.request.tileHeight = 16;
      keepIfSaved(save, files);
    }
  }
  return files;
}

Blobs annotatedFiles() {
  CommentTexts texts;
  // Every chosen comment gets the same text, whatever kind of value it holds.
  for (const int id : SOME_COMMENTS) texts[id] = "02200220";
  const Comments comments(texts);
  Blobs files;
  for (const int32_t format : {FMT_JPEG_420, FMT_KELM, FMT_EXIF_JPEG_422, FMT_TIFF_JPEG_444}) {
    // The unary plus turns the constants into plain integers, since a braced list in a loop needs
    // one type for all its elements.
    for (const uint32_t flags : {0, +SAVEF2_YCC_STAMP, +SAVEF2_JPEG_STAMP}) {
      for (const int bits : {8, 24}) {
        // The stamp and the comments are declared before the save that refers to them, so they
        // still exist while it runs.
        DraftBitmap stamp;
        EXPECT_EQ(bmpCreate(stamp.get(), MEM_MEMORY, 6, 4, bits, ORDER_BGR, nullptr, VP_TOP_LEFT), STATUS_OK);
        Save save(picture(bits, 8, 8), format, QUALITY);
        save.request.saveFlags2 = flags;
        save.request.commentTable = comments.table();
        save.request.stamp = stamp.get();
        keepIfSaved(save, files);
      }
    }
  }
  return files;
}

Blob threePages(uint32_t flags) {
  // One disk serves all three saves, so the second and third find the file that the earlier ones
  // wrote and add their page to it. A disk inside the loop would leave a file with one page.
  MemoryFiles disk;
  for (const int page : {1, 2, 3}) {
    Save save(picture(8, 8, 8), FMT_TIFF_JPEG_444, QUALITY);
    save.request.pageInfo = {.flags = flags, .page = page};
    EXPECT_EQ(save.run(disk, "file"), STATUS_OK);
  }
  return disk["file"];
}

Blobs toolFiles() {
  // Each command runs in the temporary folder and has to leave its result in "out". The tools must
  // be installed where the seeds are made. The scan script "0;1;2;" puts each component into a
  // scan of its own, and naming rgb.tif twice gives a file of two pages.
  constexpr const char* COMMANDS[] = {
      "cjpeg -restart 1 -optimize in.ppm >out",
      "cjpeg -restart 2B -sample 1x2 in.ppm >out",
      "cjpeg -sample 4x1 in.ppm >out",
      "cjpeg -sample 3x2,1x1,1x2 in.ppm >out",
      "cjpeg -rgb in.ppm >out",
      "cjpeg -quality 3 -grayscale -sample 2x2 in.ppm >out",
      "cjpeg -progressive in.ppm >out",
      "cjpeg -progressive -restart 3B -quality 95 -sample 2x1 in.ppm >out",
      "cjpeg -progressive -grayscale in.ppm >out",
      "echo '0;1;2;' >scans && cjpeg -scans scans in.ppm >out",
      "jpeg -p -c in.ppm out",
      "jpeg -p -z 35 in.pgm out",
      "jpeg -q 80 -h in.pgm out",
      "jpeg -q 80 -v in.pgm out",
      "jpeg -q 80 -n in.ppm out",
      "tiffcp -c jpeg -r 16 rgb.tif out",
      "tiffcp -c jpeg:r -B -r 8 rgb.tif out",
      "tiffcp -c jpeg -t -w 16 -l 16 rgb.tif rgb.tif out",
      "tiffcp -c jpeg -r 16 cmyk.tif out",
      "tiffcp -c jpeg -r 16 lab.tif out",
      ("cjpeg in.ppm >a.jpg && cp a.jpg out && exiftool -overwrite_original -Make=m -Comment=c -ExposureTime=0.5 "
       "-GPSLatitude=5 -FocalPlaneXResolution=9 -FocalPlaneResolutionUnit=cm "
       "-UserComment=u -IPTC:ObjectName=o -IPTC:Keywords=k '-ThumbnailImage<=a.jpg' out"),
      ("tiffcp -c jpeg -r 16 rgb.tif out && exiftool -overwrite_original -Make=m -ExposureTime=0.5 -GPSLatitude=5 "
       "-PageNumber='0 1' -IPTC:ObjectName=o out")};
  // Makes the uncompressed input for tiffcp. The fields for compression and rows per strip are
  // left out, and their TIFF defaults fit: no compression, and one strip for the whole picture.
  const auto plainTiff = [](uint32_t photometric, uint32_t samples) {
    const Picture pixels = picture(8 * samples, 20, 20);
    TiffBuilder tiff;
    // The pixels go in first, because the page needs to know their offset.
    const uint32_t strip = tiff.addData(pixels.pixels);
    tiff.addPage({{TAG_IMAGE_WIDTH, shorts({20})},
                  {TAG_IMAGE_LENGTH, shorts({20})},
                  {TAG_BITS_PER_SAMPLE, shorts(Numbers(samples, 8))},
                  {TAG_PHOTOMETRIC, shorts({photometric})},
                  {TAG_STRIP_OFFSETS, longs({strip})},
                  {TAG_SAMPLES_PER_PIXEL, shorts({samples})},
                  {TAG_STRIP_BYTE_COUNTS, longs({uint32_t(pixels.pixels.size())})}});
    return tiff.bytes;
  };
  const TempDir folder;
  writeFile(folder / "in.ppm", toPnm(picture(24)));
  // PGM can hold samples of more than 8 bits, so the `jpeg` commands that read this file code
  // 12-bit grey.
  writeFile(folder / "in.pgm", toPnm(picture(12)));
  writeFile(folder / "rgb.tif", plainTiff(2, 3));
  writeFile(folder / "cmyk.tif", plainTiff(5, 4));
  writeFile(folder / "lab.tif", plainTiff(8, 3));
  Blobs files;
  for (const char* command : COMMANDS) {
    const TempDir::Outcome outcome = folder.run(command);
    // A failing tool does not stop the loop, but main then returns a failure.
    EXPECT_EQ(outcome.status, 0) << command << '\n' << outcome.err;
    files.push_back(readFile(folder / "out"));
  }
  return files;
}

// The segments go between the start marker, which is two bytes long, and the rest of an ordinary
// JPEG. The picture thus stays loadable if a reader skips them.
Blob withSegments(const Blob& segments) {
  return marker(MKR_SOI) + segments + slice(savePicture(picture(24, 8, 8), FMT_JPEG_444, QUALITY), 2);
}

// What no writer at hand makes: four components, every predictor, and the rarer application segments.
Blobs handMadeFiles() {
  using namespace std::string_view_literals;
  Blobs files;
  // In the Adobe segment 0 marks four components as plain CMYK and 2 marks them as YCCK.
  for (const uint8_t transform : {0, 2}) {
    files.push_back(joined({marker(MKR_SOI), segment(MKR_APP14, blobOf("Adobe\0d\0\0\0\0"sv) + Blob{transform}),
                            flatQuantTable(8), frameHeader(MKR_SOF0, 9, 9, Blob(4, 0x11)), scanHeader({1, 2, 3, 4}),
                            Blob(64, 0x5A), marker(MKR_EOI)}));
  }
  // Lossless JPEG defines predictors 1 to 7. The other two parameters vary along with them:
  // predictor 5 goes with 2 and 1, and predictor 6 with 0 and 2. Odd predictors get 24-bit
  // pictures and even ones 16-bit pictures.
  for (int predictor = 1; predictor <= 7; ++predictor) {
    files.push_back(losslessStream(picture(predictor % 2 ? 24 : 16, 9, 6), {predictor, predictor % 3, predictor / 3}));
  }
  const Blob plain = savePicture(picture(24, 8, 8), FMT_JPEG_444, QUALITY);
  // The sizes of the small thumbnails follow from their 2 by 2 pixels: 2 * 2 * 3 = 12 bytes as
  // RGB, and 3 * 256 + 4 = 772 with a palette. The FlashPix stream declares 8 bytes, but its
  // pieces, four bytes at 0 and two at 4, supply six. The suffix sv keeps the text from ending at
  // its first zero.
  const Blob segments[] = {
      segment(MKR_APP0, blobOf("JFIF\0\1\2\1\0H\0H\2\2"sv) + Blob(12, 7)),
      segment(MKR_APP0, blobOf("JFXX\0\x10"sv) + plain),
      segment(MKR_APP0, blobOf("JFXX\0\x11\2\2"sv) + Blob(772, 7)),
      segment(MKR_APP0, blobOf("JFXX\0\x13\2\2"sv) + Blob(12, 7)),
      segment(MKR_APP0, blobOf("AVI1\1\0\0\1\0\0"sv) + blobOf("96 A")),
      segment(MKR_APP0, blobOf("KJIF") + Blob(20, 2)),
      segment(MKR_APP6, blobOf("NITF\0"sv) + Blob(18, 1)),
      segment(MKR_APP2, blobOf("FPXR\0\0\1\0\2\0\0\0\x08\7/\0a\0\0\0\xFF\xFF\xFF\xFF\0/\0\0\0"sv) + Blob(16, 1)) +
          segment(MKR_APP2, blobOf("FPXR\0\0\2\0\0\0\0\0\0abcd"sv)) +
          segment(MKR_APP2, blobOf("FPXR\0\0\2\0\0\0\0\0\4ef"sv))};
  for (const Blob& extra : segments) files.push_back(withSegments(extra));
  return files;
}

// Pages as old writers made them: a stream that begins before its strip, the "WANG" comment, and the early layout.
Blobs oddTiffFiles() {
  const Blob stream = savePicture(picture(8, 8, 8), FMT_JPEG_444, QUALITY);
  // Counts the bytes ahead of the coded data, which is where the strip of the first two pages
  // begins.
  const uint32_t headerBytes = stream.size() - JpegParts(stream).data.size();
  // Builds a page around `data`, whose strip runs from `stripStart` to the end of `data`. The
  // coded data of `stream` is appended once more behind the page, outside the strip.
  const auto page = [&](const Blob& data, uint32_t stripStart, TiffFields fields) {
    TiffBuilder tiff;
    const uint32_t start = tiff.addData(data);
    // Fields given by the caller are already in place and are kept, so the first page keeps its
    // own compression instead of the one listed here.
    fields.insert({{TAG_IMAGE_WIDTH, shorts({8})},
                   {TAG_IMAGE_LENGTH, shorts({8})},
                   {TAG_COMPRESSION, shorts({COMPRESSION_OLD_JPEG})},
                   {TAG_PHOTOMETRIC, shorts({PHOTOMETRIC_WHITE_IS_ZERO})},
                   {TAG_STRIP_OFFSETS, longs({start + stripStart})},
                   {TAG_STRIP_BYTE_COUNTS, longs({uint32_t(data.size()) - stripStart})},
                   {TAG_X_RESOLUTION, rationals({200, 1})}});
    tiff.addPage(fields);
    return tiff.bytes + slice(stream, headerBytes);
  };
  const Blob wang = marker(MKR_SOI) + segment(MKR_COM, blobOf("WANG01")) + slice(stream, 2);
  // The first data that is added lies directly behind the 8-byte TIFF header. The quantization
  // table is therefore at 8 and the Huffman table at 8 + 64 = 72.
  const TiffField quantTables = longs({8});
  const TiffField huffmanTables = longs({8 + 64});
  // These are 64 bytes of quantization table, 16 counts of codes by length and two symbols, 82
  // bytes in all. The DC and AC fields both point to this one Huffman table.
  const Blob tables = Blob(64, 9) + Blob{0, 2} + Blob(14) + Blob{0, 1};
  return {page(stream, headerBytes, {{TAG_COMPRESSION, shorts({COMPRESSION_RGB_JPEG})}}),
          page(wang, headerBytes, {{TAG_JPEG_INTERCHANGE_FORMAT, longs({8})}}),
          page(tables, 0,
               {{TAG_JPEG_Q_TABLES, quantTables},
                {TAG_JPEG_DC_TABLES, huffmanTables},
                {TAG_JPEG_AC_TABLES, huffmanTables},
                {TAG_LEGACY_LAYOUT, shorts({1})},
                {TAG_REFERENCE_BLACK_WHITE, longs({0, 255, 128, 255, 128, 255})}})};
}

// Uncompressed Exif thumbnails in tiles, with the samples together and in planes.
Blobs tiledThumbnails() {
  Blobs files;
  for (const uint32_t planar : {1, 2}) {
    // A picture of 7 by 3 needs two tiles of 4 by 4. In planes each of the three samples has its
    // own tiles, which makes six.
    const size_t tiles = planar == 1 ? 2 : 6;
    TiffBuilder tiff;
    // All tiles share this offset, so 96 bytes are more than enough: a tile takes 4 * 4 * 3 = 48
    // bytes with the samples together and 16 in planes.
    const uint32_t pixels = tiff.addData(randomBytes(96, planar));
    // Exif describes the main picture on the first page, so the thumbnail has to be the second.
    tiff.addPage({{TAG_X_RESOLUTION, rationals({72, 1})}});
    tiff.addPage({{TAG_IMAGE_WIDTH, shorts({7})},
                  {TAG_IMAGE_LENGTH, shorts({3})},
                  {TAG_BITS_PER_SAMPLE, shorts({8, 8, 8})},
                  {TAG_COMPRESSION, shorts({COMPRESSION_NONE})},
                  {TAG_PHOTOMETRIC, shorts({PHOTOMETRIC_RGB})},
                  {TAG_SAMPLES_PER_PIXEL, shorts({3})},
                  {TAG_PLANAR_CONFIGURATION, shorts({planar})},
                  {TAG_TILE_WIDTH, shorts({4})},
                  {TAG_TILE_LENGTH, shorts({4})},
                  {TAG_TILE_OFFSETS, longs(Numbers(tiles, pixels))},
                  {TAG_TILE_BYTE_COUNTS, longs(Numbers(tiles, 96 / tiles))}});
    files.push_back(withSegments(segment(MKR_APP1, blobOf("Exif") + Blob(2) + tiff.bytes)));
  }
  return files;
}

// ---- Targets

void seedLoads(const Blobs& files) {
  // With three methods and four numbers of passes, the pairs repeat after 12 files. The first file
  // gets LOADF_NO_SIMD and 0 passes, the third gets no flag and 2, and the fourth LOADF_NO_SIMD
  // and -1.
  constexpr uint16_t METHODS[] = {0, LOADF_NO_SIMD, LOADF_NO_SSE};
  size_t turn = 0;
  for (const Blob& file : files) {
    ++turn;
    add("load", LoadChoices{.page = {.flags = pick(METHODS, turn), .passes = int8_t(turn % 4 - 1)}}, file);
  }
}

// Files whose cost once followed what they declare rather than their bytes: a progressive frame far wider than its
// picture, strips whose streams alternate, a thumbnail of many scans, and a tall, narrow picture of many scans.
Blobs costlyShapes() {
  const auto oneTile = [](const TileLayout& layout, const Blob& stream) {
    return tilePageOver(layout, stream, {{0, uint32_t(stream.size())}});
  };
  // The page is 5 pixels wide, but its tile and the frame inside it are 4096 wide.
  const Blob wide = oneTile({5, 64, 4096, 64}, singleCoefficientScans(4096, 64, "0000 0000", 30));

  const Blob a = savePicture(picture(8, 16, 8), FMT_JPEG_444, QUALITY);
  // The extra table follows the start marker, so b and c differ from a, and from each other, in
  // their tables while showing the same picture.
  const Blob b = inserted(a, 2, flatQuantTable(5, 1));
  const Blob c = inserted(a, 2, flatQuantTable(7, 2));
  const Blob streams = joined({a, b, c});
  const auto at = [&](size_t offset, const Blob& stream) {
    return TileSpan{uint32_t(offset), uint32_t(stream.size())};
  };
  std::vector<TileSpan> spans;
  for (int i = 0; i < 16; ++i) {
    // The order is a, b, a, c and so on, so neighbouring strips never share a stream. The 16
    // strips of 8 rows refer to three streams that are stored once.
    spans.push_back(i % 2 == 0 ? at(0, a) : i % 4 == 1 ? at(a.size(), b) : at(a.size() + b.size(), c));
  }
  const Blob alternating = tilePageOver({16, 8 * 16, 16, 8}, streams, spans);

  // The string has one digit per block: 16 / 8 = 2 blocks across times 2048 / 8 = 256 down is 512.
  const Blob tall = singleCoefficientScans(16, 2048, std::string(512, '0'), 300);
  // The same stream is both the picture and its thumbnail. A segment's length has 16 bits and
  // counts itself, so with six bytes of prefix the stream may have at most 65527 bytes.
  const Blob stamped = inserted(tall, 2, segment(MKR_APP0, joined({blobOf("JFXX"), Blob{0, 0x10}, tall})));
  return {wide, alternating, stamped, tall};
}

void seedCosts(const Blobs& files) {
  int32_t passes = 0;
  // Passes run through -1, 0, 1 and 2, and then start over.
  for (const Blob& file : files) add("cost", CostChoices{.passes = passes++ % 4 - 1}, file);
  for (const Blob& file : costlyShapes()) add("cost", CostChoices{}, file);
}

void seedMetadata(const Blobs& files) {
  for (const Blob& file : files) {
    // Each file yields six inputs, one per comment, which is why this target gets the smaller set
    // of files.
    for (const uint8_t comment : SOME_COMMENTS) {
      const uint16_t tag = comment % 2 ? TAG_MAKE : TAG_X_RESOLUTION;
      add("metadata", MetadataChoices{.tag = tag, .comment = comment, .bufferSize = 8}, file);
    }
  }
}

void seedTiffChanges(const Blobs& files) {
  using enum TiffChangeChoices::Operation;
  for (const Blob& file : files) {
    // TIFF files begin with "II" or "MM", and the other files have no pages to change.
    if (file[0] != 'I' && file[0] != 'M') continue;
    add("tiff_changes", TiffChangeChoices{{{SET_TAGS, 1}, {SET_COMMENTS, -1}, {ADD_PAGE, 2}}, ANNOTATIONS}, file);
    // No annotations are given here, so their lengths are 0 and no comment or tag is written.
    add("tiff_changes",
        TiffChangeChoices{{{ADD_PAGE, 1, 0, PAGEF_INSERT}, {ADD_PAGE, 2, 0, PAGEF_REPLACE}, {DELETE_PAGE, 1}}}, file);
  }
}

void seedBufferLoads(const Blobs& files) {
  for (const Blob& file : files) {
    const int32_t bits = describe(file).info.bitsPerPixel;
    if (file[0] != MKR_PREFIX) continue;
    // The list of depths has both 12 and 16, but 12-bit files are asked for as 16 bits here. The
    // other files are asked for at their own depth.
    add("load_buffer", BufferLoadChoices{0, 0, indexOf(DEPTHS, bits == 12 ? 16 : bits), WIDTH, HEIGHT}, file);
  }
  constexpr uint32_t FLAGS[] = {0, BUFSAVE_AVI1, BUFSAVE_TWO_FIELDS,
                                BUFSAVE_TWO_FIELDS | BUFSAVE_AVI1 | BUFSAVE_NO_DHT};
  for (const int32_t format : {FMT_JPEG_422, FMT_KELM, FMT_KELM_NO_HEADER}) {
    for (const uint32_t flags : FLAGS) {
      for (const int32_t quality : {QUALITY, +QF_PRESET_8}) {
        Blob stream;
        // Not every format takes every flag and quality, so refused combinations are skipped.
        if (BufferSave{picture(24), format, quality, flags}.run(stream) != STATUS_OK) continue;
        const KelmBufferHeader header{sizeof(header), WIDTH, HEIGHT, 0, QUALITY, 0, uint8_t(flags ? 0x20 : 0x10)};
        // A stream saved without its header does not tell what it is, so the caller has to name
        // the format. The others are left to detection.
        const int32_t loadFormat = format == FMT_KELM_NO_HEADER ? FMT_KELM_HEADERLESS : FMT_DETECT;
        // The height is negative here and positive for the files above, so the seeds have both
        // signs. It is stored in 8 signed bits, which limits HEIGHT to 127.
        add("load_buffer", BufferLoadChoices{0, indexOf(FORMATS, loadFormat), 0, WIDTH, -HEIGHT, header}, stream);
      }
    }
  }
}

void seedSaves() {
  const Blob data = picture(8, 16, 8).pixels;
  // Each format and route gives three inputs from one record that is changed step by step: a plain
  // save, one with passes, stamp and annotations, and one that keeps the stamp and annotations but
  // clears passes and quality. What a step sets stays set for the next.
  for (uint8_t format = 0; format < std::size(FORMATS); ++format) {
    for (const uint8_t route : {SaveChoices::TO_FILE, SaveChoices::TO_BUFFER, SaveChoices::BY_ROWS}) {
      SaveChoices choices{.route = route, .format = format, .width = WIDTH, .height = HEIGHT, .quality = QUALITY};
      // The other routes leave this at 0, which stands for ample space.
      if (route == SaveChoices::BY_ROWS) choices.outputSize = 1024;
      choices.tileWidth = choices.tileHeight = 16;
      add("save", choices, data);
      choices.passes = 3;
      choices.stampWidth = choices.stampHeight = 6;
      choices.annotations = ANNOTATIONS;
      add("save", choices, data);
      // The index runs over the first four depths, so formats 0 to 3 get 24, 8, 12 and 16 bits,
      // and format 4 gets 24 again.
      choices.depth = format % 4;
      choices.quality = choices.passes = 0;
      choices.flags = route == SaveChoices::TO_BUFFER ? BUFSAVE_TWO_FIELDS | BUFSAVE_AVI1 : 0;
      choices.flags2 = SAVEF2_TILES;
      add("save", choices, data);
    }
  }
  // The extreme shapes get one save each, in 8-bit grey, outside the loops over formats and
  // routes.
  for (const uint8_t shape : {SaveChoices::WIDEST, SaveChoices::TALLEST}) {
    const uint8_t format = indexOf(FORMATS, FMT_JPEG_444);
    add("save", SaveChoices{.format = format, .depth = indexOf(DEPTHS, 8), .width = 1, .height = 1, .shape = shape},
        data);
  }
}

void seedDibs() {
  // Builds a 16 by 8 DIB. Depths up to 8 bits get a palette of two colours, 8 bytes, between the
  // header and `rest`, and deeper ones get none. The depth alone decides this, so "Y211" has a
  // palette too.
  const auto addDib = [](uint16_t bits, uint32_t compression, const Blob& rest) {
    const ZokapBitmapInfoHeader header{
        40, 16, 8, 1, bits, compression, uint32_t(rest.size()), 0, 0, bits <= 8 ? 2U : 0};
    add("dib", DibChoices{}, inputOf(header, Blob(header.biClrUsed * 4, 9) + rest));
  };
  // This is enough for 32 bits per pixel, and smaller depths use just the beginning.
  const Blob pixels = randomBytes(16 * 8 * 4, 1);
  for (const uint16_t bits : {1, 4, 8, 16, 24, 32}) addDib(bits, 0, pixels);
  const Blob runs = {3, 1, 0, 4, 1, 0, 1, 0, 0, 0, 0, 2, 2, 1, 5, 1, 0, 1};
  addDib(8, BI_RLE8, runs);
  addDib(4, BI_RLE4, runs);
  // With a 40-byte header the three colour masks, four bytes each, stand between the header and
  // the pixels.
  addDib(16, BI_BITFIELDS, Blob{0, 0xF8, 0, 0, 0xE0, 7, 0, 0, 0x1F, 0, 0, 0} + pixels);
  addDib(32, BI_BITFIELDS, Blob{0, 0, 0xF0, 0x3F, 0, 0xFC, 0x0F, 0, 0xFF, 3, 0, 0} + pixels);
  const std::pair<uint16_t, uint32_t> yuvKinds[] = {{9, fourCc("YVU9")},  {12, fourCc("I420")}, {16, fourCc("YUY2")},
                                                    {16, fourCc("cyuv")}, {8, fourCc("Y211")},  {12, fourCc("Y41P")}};
  for (const auto& [bits, code] : yuvKinds) addDib(bits, code, pixels);
  // The JPEG has the same 16 by 8 pixels as the header that addDib writes.
  addDib(24, fourCc("MJPG"), savePicture(picture(24, 16, 8), FMT_JPEG_422, QUALITY));
  // This older header is 12 bytes long and has 16-bit sides, so addDib cannot make it.
  add("dib", DibChoices{}, Blob{12, 0, 0, 0, 8, 0, 8, 0, 1, 0, 4, 0} + pixels);
}

void seedColorTables() {
  // The position in this list is also the choice of `spaces` that goes with the side.
  constexpr uint32_t SIDES[] = {289, 190, 190};
  for (uint32_t spaces = 0; spaces < std::size(SIDES); ++spaces) {
    const uint32_t side = SIDES[spaces];
    TiffBuilder tiff;
    tiff.addPage({{TAG_IMAGE_WIDTH, longs({side})},
                  {TAG_IMAGE_LENGTH, longs({side})},
                  {TAG_STRIP_OFFSETS, longs({8})},
                  {TAG_SAMPLES_PER_PIXEL, shorts({3})}});
    // The padding equals the whole table, 190 * 190 * 3 = 108300 bytes for a side of 190. The
    // table starts at offset 8, so it ends within the padded data while the input itself stays
    // small.
    add("color_table", ColorTableChoices{spaces, side * side * 3}, tiff.bytes + randomBytes(64, spaces));
  }
}

Blobs distinct(std::initializer_list<Blobs> groups) {
  // The set also sorts the files by content. Numbers and rotating choices follow that order, so
  // one new file can shift those of the files behind it.
  std::set<Blob> files;
  for (const Blobs& group : groups) files.insert(group.begin(), group.end());
  return {files.begin(), files.end()};
}

void writeSeeds() {
  const Blobs rich = distinct({annotatedFiles(),
                               toolFiles(),
                               handMadeFiles(),
                               oddTiffFiles(),
                               tiledThumbnails(),
                               {threePages(0), threePages(SAVEF2_MOTOROLA)}});
  // The module's own variants are kept out of `rich`, so they reach the loading and cost targets
  // but not metadata and tiff_changes, which make several inputs from each file.
  const Blobs all = distinct({rich, ownFiles()});
  seedLoads(all);
  seedBufferLoads(all);
  seedCosts(all);
  seedMetadata(rich);
  seedTiffChanges(rich);
  seedSaves();
  seedDibs();
  seedColorTables();
}

}  // namespace
}  // namespace zokap::test

int main(int argc, char** argv) {
  if (argc != 2) return EXIT_FAILURE;
  zokap::test::seedFolder = argv[1];
  zokap::test::writeSeeds();
  // The expectations run outside any test, so their result has to be asked for here. Files that
  // were written before a failure stay in the folder.
  return testing::Test::HasFailure() ? EXIT_FAILURE : EXIT_SUCCESS;
}
