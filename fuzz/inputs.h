// What a fuzz input is: a record of choices, which stands for the caller's arguments, followed by the data. All zeros
// make an ordinary call. The records have the same layout on every target, and the regression inputs depend on it.
#pragma once

#include <zokap/filter.h>

#include <algorithm>
#include <cstring>

#include "runtime/bytes.h"
#include "support/files.h"

namespace zokap::test {

template <class Choices>
struct Input {
  explicit Input(Bytes bytes) {
    const size_t head = std::min(bytes.size(), sizeof(Choices));
    std::copy_n(bytes.data(), head, reinterpret_cast<uint8_t*>(&choices));
    data.assign(bytes.begin() + head, bytes.end());
  }

  Choices choices{};
  Blob data;  // a block of its own, so that the sanitizer guards both ends
};

template <class Choices>
Blob inputOf(const Choices& choices, const Blob& data) {
  static_assert(std::has_unique_object_representations_v<Choices>);
  Blob bytes(sizeof(Choices) + data.size());
  std::memcpy(bytes.data(), &choices, sizeof(Choices));
  std::ranges::copy(data, bytes.begin() + sizeof(Choices));
  return bytes;
}

// A choice among a few values is an index, so that every mutation of it means something.
template <class Value, size_t Count>
constexpr Value pick(const Value (&values)[Count], size_t index) {
  return values[index % Count];
}

template <size_t Count>
constexpr uint8_t indexOf(const int32_t (&values)[Count], int32_t value) {
  return static_cast<uint8_t>(std::ranges::find(values, value) - values);
}

inline constexpr int32_t DEPTHS[] = {24, 8, 12, 16, 32, 4};
inline constexpr int32_t FORMATS[] = {
    FMT_DETECT,         FMT_JPEG_444,        FMT_JPEG_422,           FMT_JPEG_420,      FMT_KELM,
    FMT_KELM_ALT,       FMT_TIFF_JPEG_444,   FMT_TIFF_JPEG_422,      FMT_TIFF_JPEG_420, FMT_TIFF_KELM,
    FMT_EXIF_JPEG_422,  FMT_EXIF_JPEG_420,   FMT_LAB_JPEG_444,       FMT_LAB_JPEG_422,  FMT_LAB_JPEG_420,
    FMT_KELM_NO_HEADER, FMT_KELM_HEADERLESS, FMT_KELM_ALT_HEADERLESS};

struct PageChoices {
  uint16_t flags;  // LOADF_ bits
  uint16_t ifdOffset;
  int8_t page;
  int8_t passes;

  LoadOptions options() const { return {.flags = flags, .passes = passes, .pageNumber = page, .ifdOffset = ifdOffset}; }
};

struct LoadChoices {
  PageChoices page;
  uint16_t readBufferSize;
  uint8_t extraRowBytes;
  uint8_t refusedDelivery;  // counted from 1; 0: none
};

struct CostChoices {
  int32_t passes;  // as LoadOptions has them
};

struct BufferLoadChoices {
  uint32_t flags;
  uint8_t format;
  uint8_t depth;
  uint8_t width;
  int8_t height;
  KelmBufferHeader header;
};

struct MetadataChoices {
  PageChoices page;
  uint16_t tag;
  uint8_t comment;
  uint8_t bufferSize;
  uint16_t format;  // 0: the one that fltInfo tells
};

// The comments and tags to write. Those of no length are left out.
struct AnnotationChoices {
  struct Comment {
    uint16_t id;
    uint16_t length;
  } comments[3];
  struct Tag {
    uint16_t id;
    uint8_t type;
    uint8_t count;
  } tags[2];
};

struct TiffChangeChoices {
  enum Operation : uint8_t { NONE, DELETE_PAGE, SET_TAGS, SET_COMMENTS, ADD_PAGE, OPERATIONS };
  struct Step {
    uint8_t operation;
    int8_t page;
    uint16_t ifdOffset;
    uint32_t flags;
  } steps[3];
  AnnotationChoices annotations;
};

// The data gives the pixels and the values of comments and tags.
struct SaveChoices {
  enum Route : uint8_t { TO_FILE, TO_BUFFER, BY_ROWS };
  enum Shape : uint8_t { WIDEST = 0xA1, TALLEST = 0xA2 };  // any other: small

  uint8_t route;
  uint8_t format;
  uint8_t depth;
  uint8_t perspective;
  uint8_t width;
  uint8_t height;
  uint8_t shape;
  int8_t passes;
  int16_t quality;
  uint16_t outputSize;  // 0: ample
  uint32_t flags;
  uint32_t flags2;
  int32_t xResolution;
  int32_t yResolution;
  int16_t tileWidth;
  int16_t tileHeight;
  uint8_t stampWidth;  // 0: no stamp
  uint8_t stampHeight;
  uint8_t stampDepth;
  uint8_t yuy2;
  AnnotationChoices annotations;
};

struct DibChoices {
  uint8_t shared;
};

struct ColorTableChoices {
  uint32_t spaces;
  uint32_t padding;  // zeros behind the data, since a table is larger than any input
};

}  // namespace zokap::test
