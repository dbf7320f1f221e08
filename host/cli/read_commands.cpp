// The commands that only read the image file.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "commands.h"
#include "file_kinds.h"
#include "formats.h"
#include "input_file.h"
#include "output_file.h"
#include "owned_bitmap.h"
#include "picture.h"
#include "transfer.h"
#include "values.h"

namespace host {
namespace {

constexpr uint32_t READ_BUFFER_SIZE = 32768;
// An entry with this size is listed as a storage; for other entries the size is a byte count.
constexpr uint32_t FPX_STORAGE = 0xFFFFFFFF;

LoadOptions optionsOf(const Arguments& arguments) { return {.pageNumber = arguments.page}; }

// A refusal of a coding that the headers show is not a damaged file, and says so.
int32_t checkRead(const std::string& file, int32_t status) {
  // Zero and positive results pass through unchanged, so the headers are examined again only after
  // a failure.
  if (status >= 0) return status;
  const std::string coding = refusedCoding(file);
  if (!coding.empty()) throw statusFailure(file, status, "not supported: " + coding);
  throw statusFailure(file, status);
}

// Every reading command starts here, since only fltInfo says why a file is no image.
ImageInfoRecord describe(const Arguments& arguments) {
  const PageCountRequest pageCount{.flags = PAGECOUNTF_WANTED};
  ImageInfoRecord record{};
  InfoRequest request{.info = &record, .options = optionsOf(arguments), .pageCountRequest = &pageCount};
  const auto fltInfo = EXPORT(fltInfo);
  request.fileHandle = openForReading(arguments.file);
  if (request.fileHandle < 0) throw statusFailure(arguments.file, ERR_FILE_OPEN);
  const int32_t status = fltInfo(&request);
  // Closed before the status is checked, because checkRead throws on a failure and the handle
  // would stay open.
  closeHandle(request.fileHandle);
  checkRead(arguments.file, status);
  return record;
}

// Beyond the last page the module gives the last one, which would otherwise pass unnoticed.
ImageInfoRecord describePage(const Arguments& arguments) {
  const ImageInfoRecord record = describe(arguments);
  // Page 5 of a file whose last page is 3 comes back with pageNumber 3, and 5 > 3 warns. A
  // pageNumber of 0 counts as 1, so asking for page 1 stays silent.
  if (arguments.page > std::max(record.pageNumber, 1)) {
    warn(arguments.file, "there is no page " + std::to_string(arguments.page) + "; this is the last one");
  }
  return record;
}

// Sequential KELM data simply runs to the end of its file.
bool marksItsEnd(const ImageInfoRecord& record) {
  // Tells load whether running out of input means missing data: for sequential KELM it does not,
  // for progressive KELM and the other formats it does.
  return (record.format != FMT_KELM && record.format != FMT_TIFF_KELM) || (record.infoFlags & INFOF_PROGRESSIVE) != 0;
}

// What load and its callback takeRows share, handed through the module as userData. endRow is one
// past the highest row written so far, counted in the module's order and not in the picture's.
struct Loading {
  PictureWriter picture;
  Transfer transfer;
  bool bottomUp;
  int32_t endRow = 0;
  bool lastPass = false;

  void write(const ImageInfoRecord& record, int32_t row, const uint8_t* pixels) {
    // With 100 rows stored bottom up, the module's row 0 becomes picture row 99.
    picture.writeRow(bottomUp ? record.height - 1 - row : row, pixels);
    // A later pass may deliver rows again from the top, so endRow must not fall back.
    endRow = std::max(endRow, row + 1);
  }
};

// Runs inside the module, so nothing may be thrown from here: step keeps the exception and returns
// 0, and load gets it back from finish.
int32_t ZOKAP_CALL takeRows(ImageInfoRecord* record, BitmapRecord* bitmap, uint8_t* rows, uint32_t flags,
                            int32_t firstRow, int32_t rowCount, void* userData) {
  Loading& loading = *static_cast<Loading*>(userData);
  // Overwritten on each call, so after the load it tells whether the last rows delivered belonged
  // to the last pass.
  loading.lastPass = (flags & ROWCB_LAST_PASS) != 0;
  return loading.transfer.step(firstRow + rowCount, [&] {
    // The last block can reach below the picture: with height 100, firstRow 96 and rowCount 8,
    // only 4 rows are written.
    for (int32_t i = 0; i < std::min(rowCount, record->height - firstRow); ++i) {
      loading.write(*record, firstRow + i, rows + static_cast<size_t>(i) * bitmap->bytesPerLine);
    }
  });
}

void writePaletteStamp(const OwnedBitmap& bitmap, const OutputFile& output, const std::string& shownPath) {
  // Starts out all black, which passes the grey test below, so entries left unset do not turn a
  // grey thumbnail into colour.
  std::array<ZokapPaletteEntry, 256> colors{};
  readPalette(bitmap.palette, colors);
  const bool grey =
      std::ranges::all_of(colors, [](auto color) { return color.red == color.green && color.red == color.blue; });
  PictureWriter picture(output.path(), shownPath, {bitmap.width, bitmap.height, grey ? 8 : 24}, ORDER_RGB);
  for (int32_t y = 0; y < bitmap.height; ++y) {
    std::vector<uint8_t> pixels;
    // An index is one byte and the table has 256 entries, so no pixel value can fall outside it.
    for (const uint8_t index : std::span(bitmap.row(y), bitmap.width)) {
      pixels.push_back(colors[index].red);
      // Red, green, blue is the order announced to the writer as ORDER_RGB; a grey picture needs
      // just the one sample.
      if (!grey) pixels.insert(pixels.end(), {colors[index].green, colors[index].blue});
    }
    picture.writeRow(y, pixels.data());
  }
  picture.close();
}

void writeColorStamp(const OwnedBitmap& bitmap, const OutputFile& output, const std::string& shownPath) {
  PictureWriter picture(output.path(), shownPath, {bitmap.width, bitmap.height, 24},
                        static_cast<int32_t>(bitmap.colorOrder));
  for (int32_t y = 0; y < bitmap.height; ++y) {
    // The picture is written top row first, so a bottom-up thumbnail of 60 rows starts with its
    // row 59.
    picture.writeRow(y, bitmap.row(bitmap.viewPerspective == VP_BOTTOM_LEFT ? bitmap.height - 1 - y : y));
  }
  picture.close();
}

// Releases the three blocks of each entry before the list, since the pointers to them are stored
// in the list. The unary plus hands span a plain pointer value and not the member itself.
void freeContents(FpxContents* contents) {
  for (const FpxEntry& entry : std::span(+contents->entries, contents->entryCount)) {
    for (void* block : {entry.name, entry.data, entry.classId}) freeGlobalBlock(block);
  }
  freeGlobalBlock(contents);
}

// Names are little-endian UTF-16, and often begin with a control character.
std::string printableName(const FpxEntry& entry) {
  std::string name;
  // The name ends at a unit whose two bytes are both zero; a single zero byte is just half of an
  // ordinary letter.
  for (const auto* at = static_cast<const uint8_t*>(entry.name); at[0] != 0 || at[1] != 0; at += 2) {
    const unsigned unit = at[0] | at[1] << 8;
    char text[8];
    std::snprintf(text, sizeof text, unit >= ' ' && unit <= '~' ? "%c" : "\\u%04x", unit);
    name += text;
  }
  return name;
}

}  // namespace

void info(const Arguments& arguments) {
  const ImageInfoRecord record = describePage(arguments);
  std::printf("format: %s\ncoding: %s\n", formatName(record.format).c_str(), record.formatName);
  std::printf("width: %d\nheight: %d\nbits: %d\n", record.width, record.height, record.bitsPerPixel);
  std::printf("pages: %d\n", std::max(record.pageCount, 1));
  if (record.xResolution > 0) {
    std::printf("resolution: %d x %d dpi\n", record.xResolution, record.yResolution);
  } else {
    std::printf("resolution: unknown\n");
  }
  // The headers describe such a file well enough, but its picture is refused.
  const std::string coding = refusedCoding(arguments.file);
  if (!coding.empty()) warn(arguments.file, "not supported: " + coding + "; the picture cannot be loaded");
}

// Writes the rows as the module delivers them, fills up what did not arrive with black, and warns
// afterwards. A failure throws before output.keep(), whereas data that merely ends early still
// leaves a picture.
void load(const Arguments& arguments) {
  ImageInfoRecord record = describePage(arguments);
  const PictureShape shape{record.width, record.height, record.bitsPerPixel};
  OutputFile output(arguments.picture, OutputFile::Mode::Replace);
  OwnedBitmap bitmap(shape.bitmap());
  InputFile input;
  bool complete = false;
  {
    // The inner block ends the Loading before the output is kept and the warning printed; its
    // Transfer wipes the progress line on the way out.
    Loading loading{{output.path(), arguments.picture, shape, record.colorOrder},
                    {arguments.file, record.height},
                    record.viewPerspective == VP_BOTTOM_LEFT};
    LoadRequest request{.fileName = arguments.file.c_str(),
                        .bitmap = &bitmap,
                        .rowCallback = takeRows,
                        .userData = &loading,
                        .options = optionsOf(arguments),
                        .readBufferSize = READ_BUFFER_SIZE,
                        .info = &record,
                        .hostRecord = input.record()};
    // An exception kept by takeRows is thrown first, ahead of any judgement on the module's
    // status.
    loading.transfer.finish(EXPORT(fltLoad)(&request), checkRead);
    // Must be worked out before the black rows are written, because write advances endRow to the
    // full height. If 80 of 100 rows came, complete is false here and the loop below adds the
    // other 20.
    complete = loading.lastPass && loading.endRow == record.height && !(input.ranOut() && marksItsEnd(record));
    const std::vector<uint8_t> black(bitmap.bytesPerLine);
    while (loading.endRow < record.height) loading.write(record, loading.endRow, black.data());
    loading.picture.close();
  }
  output.keep();
  if (!complete) warn(arguments.file, "the data ends early, so part of the picture is missing; get a complete copy");
}

void stamp(const Arguments& arguments) {
  // Called for its errors and its page warning; the record itself is not needed.
  describePage(arguments);
  OwnedBitmap bitmap;
  StampRequest request{.fileName = arguments.file.c_str(), .stampBitmap = &bitmap, .options = optionsOf(arguments)};
  const int32_t status = EXPORT(fltGetStamp)(&request);
  // Tested ahead of checkRead, so that a missing thumbnail is reported as an absence and not as a
  // failure to read.
  if (status == ERR_NO_STAMP) throw Absence(arguments.file, "no thumbnail");
  checkRead(arguments.file, status);
  OutputFile output(arguments.picture, OutputFile::Mode::Replace);
  (bitmap.bitsPerPixel == 8 ? writePaletteStamp : writeColorStamp)(bitmap, output, arguments.picture);
  output.keep();
}

// Asks twice: the first call, without a buffer, returns the length, and the second fills a buffer
// of that size. An empty comment counts as absent.
void comment(const Arguments& arguments) {
  CommentRequest request{.fileName = arguments.file.c_str(),
                         .commentIndex = arguments.commentId,
                         .options = optionsOf(arguments),
                         .format = describe(arguments).format};
  // An Exif or GPS id on a page without that directory is as absent as any other.
  const int32_t length = EXPORT(fltComment)(&request);
  if (length == 0 || length == ERR_NOT_FOUND) {
    throw Absence(arguments.file, "no comment " + std::to_string(request.commentIndex));
  }
  std::vector<uint8_t> value(check(arguments.file, length));
  request.buffer = value.data();
  request.bufferSize = static_cast<uint32_t>(value.size());
  check(arguments.file, EXPORT(fltComment)(&request));
  makeOutputBinary();
  // The bytes go out exactly as stored, with no line end added.
  std::fwrite(value.data(), 1, value.size(), stdout);
}

// The first call fetches type and count, from which the buffer is sized: three shorts need 6
// bytes.
void tag(const Arguments& arguments) {
  TagValue value;
  TagRequest request{.fileName = arguments.file.c_str(),
                     .tagId = arguments.tag,
                     .typeOut = &value.type,
                     .countOut = &value.count,
                     .options = optionsOf(arguments),
                     .format = describe(arguments).format};
  const int32_t status = EXPORT(fltGetTag)(&request);
  if (status == ERR_NOT_FOUND) throw Absence(arguments.file, "no tag " + std::to_string(request.tagId));
  check(arguments.file, status);
  value.bytes.resize(value.count * tagTypeSize(value.type));
  request.valueBuffer = value.bytes.data();
  // A type that tagTypeSize does not know has size 0, so bytes stays empty, this call is skipped,
  // and the type's number is printed with an empty value.
  if (!value.bytes.empty()) check(arguments.file, EXPORT(fltGetTag)(&request));
  std::printf("type: %s\ncount: %u\nvalue: %s\n", tagTypeName(value.type).c_str(), value.count,
              formatTagValue(value).c_str());
}

void extensions(const Arguments& arguments) {
  // A named variable, because the request holds its address during the call.
  const LoadOptions options = optionsOf(arguments);
  ExtensionRequest request{.fileName = arguments.file.c_str(), .options = &options};
  const int32_t status = EXPORT(fltGetExtension)(&request);
  // Takes ownership before the status is checked, so a list that comes with a failure is freed
  // too. A null list never reaches freeContents.
  const std::unique_ptr<FpxContents, decltype(&freeContents)> contents(+request.contentsList, freeContents);
  check(arguments.file, status);
  if (!contents || contents->entryCount == 0) throw Absence(arguments.file, "no FlashPix data");
  for (const FpxEntry& entry : std::span(+contents->entries, contents->entryCount)) {
    const std::string kind =
        entry.size == FPX_STORAGE ? "storage" : "stream of " + std::to_string(entry.size) + " bytes";
    std::printf("%s: %s\n", printableName(entry).c_str(), kind.c_str());
  }
}

}  // namespace host
