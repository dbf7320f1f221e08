// Saves with any parameters, by each of the three routes. Whatever succeeds must load back.
#include "annotations.h"
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/storage.h"
#include "codec/formats.h"
#include "filter/buffers.h"
#include "targets.h"

namespace zokap::test {
namespace {

constexpr int LONGEST_SIDE = 65535;
constexpr int SMALL_SIDE = 100;

Picture pictureOf(const SaveChoices& choices, const Blob& data) {
  int width = choices.width % SMALL_SIDE;
  int height = choices.height % SMALL_SIDE;
  // The long side runs from 65437 to 65536, so a remainder of 0 goes one past LONGEST_SIDE: a
  // remainder of 7 gives 65529, and 0 gives 65536. In the ordinary shape a side can be 0.
  if (choices.shape == SaveChoices::WIDEST) std::tie(width, height) = std::pair(LONGEST_SIDE + 1 - width, 1);
  if (choices.shape == SaveChoices::TALLEST) std::tie(width, height) = std::pair(1, LONGEST_SIDE + 1 - height);
  Picture picture(width, height, pick(DEPTHS, choices.depth));
  picture.pixels = repeated(data, picture.pixels.size());
  return picture;
}

// False means that the save goes ahead without a stamp, whether none was wanted or it could not be
// made. The caller's DraftBitmap keeps the record in either case.
bool createStamp(BitmapRecord* stamp, const SaveChoices& choices, const Blob& data) {
  if (choices.stampWidth == 0) return false;
  const Status status = bmpCreate(stamp, MEM_MEMORY, choices.stampWidth, choices.stampHeight,
                                  pick(DEPTHS, choices.stampDepth), ORDER_BGR, nullptr, choices.perspective);
  // dataSize is read only once bmpCreate has succeeded, since the && stops at a failure.
  return status == STATUS_OK && bmpPutRow(stamp, repeated(data, stamp->dataSize).data(), 0, stamp->dataSize) > 0;
}

// A host may ask for a stream without its header or its Huffman tables, which it then has to supply itself.
bool standsAlone(int32_t format, uint32_t flags) {
  const bool avi1 = (flags & BUFSAVE_AVI1) != 0;
  if (format == FMT_KELM_NO_HEADER) return false;
  if (isKelmFormat(format)) return !avi1;
  // Outside the KELM formats, a stream without Huffman tables passes only if it is marked AVI1 and
  // keeps its application segments. BUFSAVE_NO_DHT alone gives false, BUFSAVE_AVI1 added to it
  // gives true, and SAVEF_NO_APP on top gives false again.
  return (flags & BUFSAVE_NO_DHT) == 0 || (avi1 && (flags & SAVEF_NO_APP) == 0);
}

// One picture with its annotations, saved by one of the three routes. It refers to the choices,
// the data and the transcript without owning them, so it must not outlive them.
class SaveTrial {
 public:
  SaveTrial(const SaveChoices& choices, const Blob& data, Transcript& transcript)
      : choices_(choices),
        data_(data),
        transcript_(transcript),
        picture_(pictureOf(choices, data)),
        annotations_(choices.annotations, data),
        format_(pick(FORMATS, choices.format)) {}

  void toFile() {
    Save save(picture_, format_, choices_.quality);
    describeBitmap(save.bitmap);
    // Declared outside the request because the request only points to it, and it has to last until
    // save.run returns.
    DraftBitmap stamp;
    SaveRequest& request = save.request;
    request.saveFlags = choices_.flags;
    request.saveFlags2 = choices_.flags2;
    request.passes = choices_.passes;
    request.tileWidth = choices_.tileWidth;
    request.tileHeight = choices_.tileHeight;
    request.commentTable = annotations_.comments();
    request.tagList = annotations_.tags();
    request.stamp = createStamp(stamp.get(), choices_, data_) ? stamp.get() : nullptr;
    MemoryFiles files;
    // Zero leaves the default limit in place; other sizes can make the save run out of room
    // partway.
    if (choices_.outputSize != 0) files.diskSize = choices_.outputSize;
    if (transcript_.note(save.run(files, "file")) == STATUS_OK) expectLoadsBack(files["file"], picture_.bits);
  }

  void toBuffer() {
    BufferSave save{picture_, format_, choices_.quality, choices_.flags};
    save.header.biXPelsPerMeter = choices_.xResolution;
    save.header.biYPelsPerMeter = choices_.yResolution;
    // In a DIB header a positive height stands for rows stored from the bottom up.
    if (choices_.perspective != VP_TOP_LEFT) save.header.biHeight = picture_.height;
    // Copies the four characters into the four bytes of the field, without the final zero.
    if (choices_.yuy2) std::memcpy(&save.header.biCompression, "YUY2", sizeof(save.header.biCompression));
    if (choices_.outputSize != 0) save.capacity = choices_.outputSize;
    Blob stream;
    if (transcript_.note(save.run(stream)) != STATUS_OK) return;
    transcript_.noteBytes(stream);
    // The stream has been noted by now, so one that cannot be read alone is still compared between
    // runs; it is just not loaded.
    if (!standsAlone(format_, save.flags)) return;

    // YUY2 input is read back as 24 bits and 12-bit pixels as 16; other depths stay as they are.
    const int32_t bits = choices_.yuy2 ? 24 : picture_.bits == 12 ? 16 : picture_.bits;
    transcript_.noteBytes(BufferLoad{picture_.width, picture_.height, bits}.picture(stream).pixels);
  }

  // Starts a compression, feeds it 16 rows at a time and ends it, while append gathers the output
  // in stream.
  void byRows() {
    constexpr size_t ROWS_PER_CALL = 16;
    BitmapRecord bitmap = picture_.record();
    describeBitmap(bitmap);
    // Rows are packed to whole bytes without further padding: 5 pixels of 12 bits are 60 bits and
    // take 8 bytes.
    const size_t rowBytes = (size_t(picture_.width) * picture_.bits + 7) / 8;
    Blob buffer(choices_.outputSize);
    Blob stream;
    CompressBufferRequest start{.bitmap = &bitmap,
                                .outputCallback = append,
                                .bytesPerCall = uint32_t(rowBytes * ROWS_PER_CALL),
                                .outputSize = choices_.outputSize,
                                .outputBuffer = buffer.data(),
                                .formatIndex = choices_.format,
                                .qualityFactor = choices_.quality,
                                .userData = &stream,
                                .flags = choices_.flags2,
                                .passes = choices_.passes,
                                .commentTable = annotations_.comments(),
                                .tagList = annotations_.tags()};
    int32_t status = transcript_.note(fltStartCompressBuffer(&start));
    if (status != STATUS_OK) return;
    for (size_t top = 0; top < size_t(picture_.height) && status == STATUS_OK; top += ROWS_PER_CALL) {
      Blob rows(start.bytesPerCall);
      // The last batch may be short, but its buffer keeps the full size: with 20 rows, the second
      // batch copies 4 and leaves the space of the other 12 unused.
      for (size_t y = top; y < std::min<size_t>(top + ROWS_PER_CALL, picture_.height); ++y) {
        std::copy_n(picture_.row(int(y)), rowBytes, &rows[(y - top) * rowBytes]);
      }
      CompressRowsRequest request{.rows = rows.data(), .compressContext = start.compressContext};
      status = transcript_.note(fltCompressBuffer(&request));
    }
    CompressEndRequest end{.compressContext = start.compressContext};
    // The end call stands first in the condition, so it is made even after a batch has failed and
    // the context does not stay open. The stream is loaded only if both the rows and the end
    // succeeded.
    if (transcript_.note(fltEndCompressBuffer(&end)) != STATUS_OK || status != STATUS_OK) return;
    expectLoadsBack(stream, picture_.bits >= 24 ? 24 : 8);  // this route codes 16-bit pixels as grey
  }

 private:
  // Gets the address of byRows' stream as userData, and adds each piece behind the ones before it.
  static int32_t ZOKAP_CALL append(BitmapRecord* /*bitmap*/, uint8_t* data, uint32_t length, void* userData) {
    Blob& stream = *static_cast<Blob*>(userData);
    stream.insert(stream.end(), data, data + length);
    return STATUS_OK;
  }

  void describeBitmap(BitmapRecord& bitmap) const {
    bitmap.viewPerspective = choices_.perspective;
    bitmap.xResolution = choices_.xResolution;
    bitmap.yResolution = choices_.yResolution;
  }

  void expectLoadsBack(const Blob& file, int bits) {
    transcript_.noteBytes(file);
    const Loaded loaded = loadFile(file);
    // An odd height may come back one row larger, such as 7 as 8.
    const bool mayGrow = loaded.info.format == FMT_KELM && picture_.height % 2 != 0;  // at half height
    // Leaves this function on failure, so that the checks below do not judge the picture of a
    // failed load.
    ASSERT_EQ(loaded.status, STATUS_COMPLETE);
    EXPECT_EQ(loaded.info.width, picture_.width);
    EXPECT_TRUE(loaded.info.height == picture_.height || (mayGrow && loaded.info.height == picture_.height + 1));
    EXPECT_EQ(loaded.info.bitsPerPixel, bits);
    transcript_.noteBytes(loaded.picture.pixels);
    // Exact pixels are asked for only if the loaded file says that it is lossless and the picture
    // was saved from the top left.
    if ((loaded.info.infoFlags & INFOF_LOSSLESS) != 0 && choices_.perspective == VP_TOP_LEFT) {
      EXPECT_EQ(difference(loaded.picture, picture_).max, 0);
    }
  }

  const SaveChoices& choices_;
  const Blob& data_;
  Transcript& transcript_;
  Picture picture_;
  Annotations annotations_;
  int32_t format_;
};

}  // namespace

void fuzzSave(Bytes input, Transcript& transcript) {
  // The temporary SaveTrial lives until the chosen route has returned.
  constexpr void (SaveTrial::*ROUTES[])() = {&SaveTrial::toFile, &SaveTrial::toBuffer, &SaveTrial::byRows};
  const auto [choices, data] = Input<SaveChoices>(input);
  (SaveTrial(choices, data, transcript).*pick(ROUTES, choices.route))();
}

}  // namespace zokap::test
