#include "metadata/exif/exif_writer.h"

#include <algorithm>
#include <array>

#include "bitmap/record.h"
#include "metadata/comment_tables.h"
#include "metadata/exif/ifd_writer.h"
#include "metadata/exif/thumbnail_ycc.h"
#include "metadata/tiff/page_add.h"

namespace zokap {
namespace {

// The tags of an Exif or GPS directory, gathered before any is written.
class TagList {
 public:
  void add(const TagNode& node) { nodes_[size_++] = node; }
  bool empty() const { return size_ == 0; }
  bool has(uint16_t tag) const { return std::ranges::count(std::span(nodes_).first(size_), tag, &TagNode::tag) != 0; }

  // Adds each comment that has the size its tag calls for, unless the tag is there already.
  void addComments(const CommentTable* table, std::span<const ExifTagRow> rows) {
    for (const ExifTagRow& row : rows) {
      const Bytes text = commentText(table, row.commentId);
      const auto count = static_cast<uint32_t>(text.size() / tifTypeSize(row.type));
      const bool suits = row.count == ANY_COUNT ? count != 0 : text.size() == tifValueSize(row.type, row.count);
      if (suits && !has(row.tag)) add(tifNode(row.tag, row.type, count, text.data()));
    }
  }

  Status write(TiffFile& file) {
    const std::span nodes = std::span(nodes_).first(size_);
    std::ranges::sort(nodes, {}, &TagNode::tag);
    IfdWriter ifd(file, size_);
    for (const TagNode& node : nodes) ifd.add(node);
    return ifd.finish();
  }

 private:
  static constexpr size_t CAPACITY = 48;  // the Exif directory has at most 41 tags

  std::array<TagNode, CAPACITY> nodes_{};
  size_t size_ = 0;
};

Status exifWriteIfd(TiffFile& file, const CommentTable* table, int32_t width, int32_t height) {
  static constexpr uint8_t Y_CB_CR[] = {1, 2, 3, 0};
  static constexpr uint16_t SRGB = 1;
  static constexpr uint16_t PER_INCH = RESOLUTION_INCH;

  TagList tags;
  tags.add(tifNode(TAG_EXIF_VERSION, TIFF_UNDEFINED, 4, "0210"));
  tags.add(tifNode(TAG_COMPONENTS_CONFIGURATION, TIFF_UNDEFINED, sizeof Y_CB_CR, Y_CB_CR));
  tags.add(tifNode(TAG_FLASHPIX_VERSION, TIFF_UNDEFINED, 4, "0100"));
  tags.add(tifNode(TAG_COLOR_SPACE, TIFF_SHORT, 1, &SRGB));
  tags.add(tifNode(TAG_PIXEL_X_DIMENSION, TIFF_LONG, 1, &width));
  tags.add(tifNode(TAG_PIXEL_Y_DIMENSION, TIFF_LONG, 1, &height));
  tags.addComments(table, exifTagRows());
  if (tags.has(TAG_FOCAL_PLANE_X_RESOLUTION) || tags.has(TAG_FOCAL_PLANE_Y_RESOLUTION)) {
    tags.add(tifNode(TAG_FOCAL_PLANE_RESOLUTION_UNIT, TIFF_SHORT, 1, &PER_INCH));
  }
  return tags.write(file);
}

// Without a GPS comment there is neither a directory nor a pointer to one.
Status exifWriteGpsIfd(TiffFile& file, const CommentTable* table, IfdWriter& parent) {
  TagList tags;
  tags.addComments(table, gpsTagRows());
  if (tags.empty()) return STATUS_OK;
  parent.addLong(TAG_GPS_IFD, parent.position());
  return tags.write(file);
}

bool isWrittenTag(const TagNode& node) { return tifIsUserTag(node) && tifIsInForce(node); }

size_t countImageEntries(const SaveRequest& request) {
  constexpr size_t OWN_ENTRIES = 7;  // three on the resolution, two on YCbCr, and the pointers to both directories
  size_t count = OWN_ENTRIES;
  for (size_t id = 0; id < std::size(TIFF_COMMENT_TAGS); ++id) count += !commentText(request.commentTable, id).empty();
  for (const TagNode* node = request.tagList; node; node = node->next) count += isWrittenTag(*node);
  return count;
}

void addTexts(IfdWriter& ifd, const CommentTable* table, std::initializer_list<size_t> ids) {
  for (const size_t id : ids) {
    if (const auto node = commentNode(table, id)) ifd.add(*node);
  }
}

// The values lie in the order of their tags, and those of the caller's tags last.
Status exifWriteImageIfd(TiffFile& file, const SaveRequest& request) {
  const CommentTable* comments = request.commentTable;
  IfdWriter ifd(file, countImageEntries(request));
  addTexts(ifd, comments, {CMT_DOCUMENT_NAME, CMT_DESCRIPTION, CMT_MAKE, CMT_MODEL});
  ifd.addResolution(*request.bitmap);
  addTexts(ifd, comments, {CMT_PAGE_NAME, CMT_SOFTWARE, CMT_DATETIME, CMT_ARTIST, CMT_HOST_COMPUTER});
  ifd.addYccRanges();
  addTexts(ifd, comments, {CMT_COPYRIGHT});
  ifd.addLong(TAG_EXIF_IFD, ifd.position());
  TRY_OK(exifWriteIfd(file, comments, request.bitmap->width, request.bitmap->height));
  TRY_OK(exifWriteGpsIfd(file, comments, ifd));
  for (const TagNode* node = request.tagList; node; node = node->next) {
    if (isWrittenTag(*node)) ifd.addCallerTag(*node);
  }
  return ifd.finish();
}

// The host's page settings are about its own file and have no say in this structure.
Status openBody(const char* name, File& stream, TiffFile& file, uint32_t openFlags) {
  PageInfo neutral{};
  return tifOpenForWrite(name, stream, file, neutral, openFlags);
}

Status writeImagePart(const SaveRequest& request, const char* name) {
  File stream;
  TiffFile file;
  TRY_OK(openBody(name, stream, file, 0));
  tifChooseByteOrder(file, request.saveFlags2);
  return exifWriteImageIfd(file, request);
}

Status appendThumbnailPart(SaveRequest& request, const char* name, SaveWorker saveJpeg) {
  if (!bmpIsAllocated(request.stamp) || request.stamp->bitsPerPixel != THUMBNAIL_BITS) return ERR_BAD_ARGUMENT;
  request.commentTable = nullptr;
  request.tagList = nullptr;
  request.saveFlags2 &= ~uint32_t{PAGEF_REPLACE | PAGEF_INSERT};

  File stream;
  TiffFile file;
  TRY_OK(openBody(name, stream, file, TIFOPEN_APPEND));
  TRY_OK(thumbWrite(file, request, saveJpeg));
  return tifLinkPage(file);
}

}  // namespace

Status exifWriteApp1Payload(SaveRequest& request, const char* name, SaveWorker saveJpeg) {
  TRY_OK(writeImagePart(request, name));
  return request.stamp ? appendThumbnailPart(request, name, saveJpeg) : STATUS_OK;
}

}  // namespace zokap
