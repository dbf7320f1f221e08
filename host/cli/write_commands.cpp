// The commands that write or change the image file.
#include <array>
#include <cstdio>
#include <optional>

#include "commands.h"
#include "file_kinds.h"
#include "formats.h"
#include "output_file.h"
#include "owned_bitmap.h"
#include "picture.h"
#include "transfer.h"
#include "values.h"

namespace host {
namespace {

struct Saving {
  PictureReader& picture;
  Transfer transfer;
};

// The picture's rows already have the form that the module wants, so there is nothing to prepare or release.
int32_t ZOKAP_CALL prepare(BitmapRecord* bitmap, BitmapRecord** prepared, int32_t /*bitsPerPixel*/, uint32_t* /*flags*/,
                           int32_t /*zero*/, int32_t /*one*/, uintptr_t hostValue1, uintptr_t /*hostValue2*/,
                           void** state) {
  *prepared = bitmap;
  *state = reinterpret_cast<void*>(hostValue1);
  return STATUS_OK;
}

int32_t ZOKAP_CALL release(BitmapRecord* /*bitmap*/, BitmapRecord** /*prepared*/, uint32_t* /*flags*/, int32_t /*zero*/,
                           void** /*state*/) {
  return STATUS_OK;
}

// A JPEG thumbnail's rows would be asked for here too, but this host saves thumbnails uncompressed.
int32_t ZOKAP_CALL giveRow(BitmapRecord* /*bitmap*/, BitmapRecord* /*prepared*/, uint8_t* buffer, int32_t row,
                           int32_t /*rowCount*/, uint32_t /*flags*/, uintptr_t /*hostValue1*/, uintptr_t /*hostValue2*/,
                           void* state) {
  Saving& saving = *static_cast<Saving*>(state);
  return saving.transfer.step(row + 1, [&] { saving.picture.readRow(row, buffer); });
}

// A small picture as a bitmap in the host's own memory.
class Thumbnail {
 public:
  explicit Thumbnail(const std::string& path) : picture_(path), bitmap_(picture_.shape().bitmap()) {
    constexpr int32_t MAX_SIDE = 255;
    if (bitmap_.width > MAX_SIDE || bitmap_.height > MAX_SIDE) throw statusFailure(path, ERR_STAMP_TOO_LARGE);
    pixels_.resize(bitmap_.dataSize = bitmap_.bytesPerLine * bitmap_.height);
    bitmap_.data = pixels_.data();
    bitmap_.flags = BMF_ALLOCATED | BMF_MEMORY | BMF_CALLER_MEMORY;
    for (int32_t y = 0; y < bitmap_.height; ++y) picture_.readRow(y, bitmap_.row(y));
    if (bitmap_.bitsPerPixel == 8) bitmap_.palette = createPalette(greyRamp());
  }

  BitmapRecord* bitmap() { return &bitmap_; }

 private:
  static std::array<ZokapPaletteEntry, 256> greyRamp() {
    std::array<ZokapPaletteEntry, 256> ramp{};
    uint8_t level = 0;
    for (ZokapPaletteEntry& entry : ramp) entry.red = entry.green = entry.blue = level++;
    return ramp;
  }

  PictureReader picture_;
  std::vector<uint8_t> pixels_;
  OwnedBitmap bitmap_;
};

bool placesPage(const Arguments& arguments) { return arguments.page > 1 || arguments.insert || arguments.replace; }

bool isKelm(const std::string& format) { return format.find("kelm") != std::string::npos; }

// The module codes the other formats, and lossless JPEG, in one pass whatever the request says.
void checkPasses(const Arguments& arguments) {
  if (arguments.passes == 0) return;
  if (!FORMATS.at(arguments.format).progressive) {
    throw Failure("--passes", arguments.format + " is written in one pass only; leave the option out");
  }
  if (arguments.quality == 0 && !isKelm(arguments.format)) {
    throw Failure("--passes", "lossless JPEG is written in one pass only; leave the option out");
  }
}

// The module adds a page to a TIFF file in place, but starts any other file anew, and what it held would be lost.
void checkPageCanBeAdded(const std::string& file) {
  const FileKind kind = fileKind(file);
  if (kind == FileKind::Missing || kind == FileKind::Empty || kind == FileKind::Tiff) return;
  throw Failure(file, "this is " + describeKind(kind) +
                          ", not a TIFF file, so no page can be added to it; name a TIFF file or a new one, or leave "
                          "out --page, --insert and --replace to replace it");
}

// The module changes only TIFF files, and would call any other file invalid.
void requireTiff(const std::string& file, const std::string& command) {
  const FileKind kind = fileKind(file);
  if (kind == FileKind::Missing || kind == FileKind::Tiff) return;
  throw Failure(file, command + " changes TIFF files only, and this is " + describeKind(kind));
}

// What to give in place of a quality that the format or the depth does not take.
std::string qualityAdvice(const std::string& format, int32_t bitsPerPixel) {
  if (bitsPerPixel == 16) return "16-bit pictures are saved only as lossless JPEG: --quality 0 with a jpeg format";
  if (isKelm(format)) return "KELM takes 2 to 255, or one of the presets -1 to -9; it has no lossless form";
  if (format.starts_with("exif-")) return "use 2 to 255; an Exif file has no lossless form";
  return "use 2 to 255, or 0 for lossless JPEG";
}

void applyTiffOptions(const Arguments& arguments, SaveRequest& request) {
  request.pageInfo.page = arguments.page;
  if (arguments.insert) request.saveFlags2 |= PAGEF_INSERT;
  if (arguments.replace) request.saveFlags2 |= PAGEF_REPLACE;
  if (arguments.motorola) request.saveFlags2 |= SAVEF2_MOTOROLA;
  if (arguments.tile.empty()) return;

  int width = 0;
  int height = 0;
  char more = 0;
  if (std::sscanf(arguments.tile.c_str(), "%5dx%5d%c", &width, &height, &more) != 2 || width < 0 || height < 0) {
    throw Failure("--tile " + arguments.tile, "a tile size is written WxH, for example 256x256");
  }
  request.saveFlags2 |= SAVEF2_TILES;
  request.tileWidth = width;
  request.tileHeight = height;
}

}  // namespace

void save(const Arguments& arguments) {
  const bool tiff = arguments.format.starts_with("tiff-");
  if (!tiff && (placesPage(arguments) || arguments.motorola || !arguments.tile.empty())) {
    throw Failure(arguments.file, "only the tiff- formats have pages, tiles and a byte order; choose one of those");
  }
  checkPasses(arguments);
  if (tiff && placesPage(arguments)) checkPageCanBeAdded(arguments.file);
  PictureReader picture(arguments.picture);
  BitmapRecord bitmap = picture.shape().bitmap();
  const Comments comments(arguments.comments, tiff || arguments.format.starts_with("exif-"));
  std::optional<Thumbnail> thumbnail;
  if (!arguments.stamp.empty()) thumbnail.emplace(arguments.stamp);
  OutputFile output(arguments.file, placesPage(arguments) ? OutputFile::Mode::Amend : OutputFile::Mode::Replace);
  const std::string path = output.path();
  Saving saving{picture, {arguments.file, bitmap.height}};

  SaveRequest request{};
  request.fileName = path.c_str();
  request.bitmap = &bitmap;
  request.bitsPerPixel = bitmap.bitsPerPixel;
  request.format = FORMATS.at(arguments.format).code;
  request.qualityFactor = arguments.quality;
  request.passes = arguments.passes;
  request.hostValue1 = reinterpret_cast<uintptr_t>(&saving);
  request.prepareCallback = prepare;
  request.releaseCallback = release;
  request.getRowCallback = giveRow;
  request.commentTable = arguments.comments.empty() ? nullptr : comments.table();
  request.stamp = thumbnail ? thumbnail->bitmap() : nullptr;
  if (tiff) applyTiffOptions(arguments, request);
  const int32_t status = EXPORT(fltSave)(&request);
  // The quality is checked before any callback.
  if (status == ERR_BAD_QUALITY) {
    throw statusFailure(arguments.file, status, qualityAdvice(arguments.format, bitmap.bitsPerPixel));
  }
  saving.transfer.finish(status);
  output.keep();
}

void setComment(const Arguments& arguments) {
  requireTiff(arguments.file, "set-comment");
  const Comments comments(arguments.comments, true);
  for (int id = CMT_SOFTWARE + 1; id < CMT_COUNT; ++id) {
    if (comments.table()->text[id]) throw Failure(arguments.file, "only comments 0 to 9 can be changed in place");
  }
  SetCommentRequest request{
      .fileName = arguments.file.c_str(), .commentTable = comments.table(), .page = arguments.page};
  check(arguments.file, EXPORT(fltSetComment)(&request));
}

void setTag(const Arguments& arguments) {
  requireTiff(arguments.file, "set-tag");
  TagValue value = parseTagValue(arguments.tagType, arguments.tagValues);
  const TagNode node{.tag = arguments.tag, .type = value.type, .count = value.count, .data = value.bytes.data()};
  SetTagRequest request{.fileName = arguments.file.c_str(), .page = arguments.page, .tagList = &node};
  check(arguments.file, EXPORT(fltSetTag)(&request));
}

void deletePage(const Arguments& arguments) {
  requireTiff(arguments.file, "delete-page");
  DeletePageRequest request{.fileName = arguments.file.c_str(), .page = arguments.page};
  check(arguments.file, EXPORT(fltDeletePage)(&request));
}

}  // namespace host
