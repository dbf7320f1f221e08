// The whole state of one coding or decoding, as one small struct for each stage. A worker fills in
// what it asks for, the header readers what they find, and coder control the rest.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "codec/area.h"
#include "codec/blocks/block_format.h"
#include "codec/callback.h"
#include "codec/context_flags.h"
#include "codec/display.h"
#include "codec/drivers/coder.h"
#include "codec/drivers/scan.h"
#include "codec/framing/tiff_target.h"
#include "codec/layouts.h"
#include "codec/stream/input.h"
#include "codec/stream/output.h"
#include "codec/tables/table_set.h"
#include "runtime/owners.h"
#include "runtime/resolution.h"

namespace zokap {

enum FileKind : int32_t { KIND_KELM = 0, KIND_JPEG = 1, KIND_TIFF_JPEG = 2, KIND_TIFF_KELM = 4 };

constexpr bool isProprietary(FileKind kind) { return kind == KIND_KELM || kind == KIND_TIFF_KELM; }
constexpr bool isTiffHeaded(FileKind kind) { return kind == KIND_TIFF_JPEG || kind == KIND_TIFF_KELM; }

inline constexpr int32_t NO_FRAME_LIMIT = INT32_MAX;
inline constexpr int32_t MAX_IMAGE_SIDE = 65535;  // Every header holds sizes in 16 bits.

constexpr bool isImageSize(int32_t width, int32_t height) {
  return width > 0 && height > 0 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE;
}

struct ImageGeometry {
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;              // Coded rows.
  int32_t fieldHeight = 0;              // Displayed rows: more when only one field or every other row is coded.
  int32_t frameWidth = NO_FRAME_LIMIT;  // One coded frame: the image, or a TIFF strip or tile.
  int32_t frameHeight = NO_FRAME_LIMIT;
  int32_t viewPerspective = 0;
  bool halfHeight = false;

  Area area() const { return {0, 0, imageWidth, imageHeight}; }
};

enum DensityUnit : int32_t {
  DENSITY_ASPECT = 0,
  DENSITY_PER_INCH = 1,
  DENSITY_PER_CM = 2,
  DENSITY_UNKNOWN = 3,
};

struct Density {
  int32_t densityUnit = DENSITY_ASPECT;
  int32_t xDensity = 0;
  int32_t yDensity = 0;

  // Whether the densities are a resolution, and not merely an aspect ratio.
  bool absolute() const { return densityUnit == DENSITY_PER_INCH || densityUnit == DENSITY_PER_CM; }
  int32_t xDotsPerInch() const { return dotsPerInch(xDensity); }
  int32_t yDotsPerInch() const { return dotsPerInch(yDensity); }

  int32_t dotsPerInch(int32_t density) const {
    return densityUnit == DENSITY_PER_CM ? perCmToPerInch(density) : density;
  }
};

// The identifier of a component that no SOF has named. A scan then counts components from 1.
inline constexpr uint8_t UNNAMED_COMPONENT = 255;

// The frame header (T.81 B.2.2), with the table selectors of the scans read so far.
struct FrameHeader {
  bool declared = false;  // An SOF or a proprietary header has been read.
  int precision = 8;      // The file's own, however the samples are delivered.
  Sampling sampling;      // No components until a header gives them.
  std::array<uint8_t, MAX_COMPONENTS> componentId{};
  std::array<uint8_t, MAX_COMPONENTS> quantSelector{};
  std::array<uint8_t, MAX_COMPONENTS> dcSelector{};
  std::array<uint8_t, MAX_COMPONENTS> acSelector{};
};

// What the headers say about the meaning of the samples, besides the flags.
struct ColorFacts {
  LabEncoding lab;
  uint8_t adobeTransform = 0;
  bool whiteIsZero = false;  // Grey levels are stored inverted.
};

// How host rows and coded data correspond.
struct CodingFormat {
  Layout saveLayout = LAYOUT_GREY;
  PixelFormat pixelFormat = PIXFMT_GREY8;  // Saves only, like the next.
  ChannelBits channelBits;                 // Picks the pixel format of a lossy save.
  std::optional<PixelCode> hostPixelCode;  // Loads only; none takes the file's natural one.
  DctMethod dctMethod = DCT_INT;
  int32_t quality = 25;

  // Settled when the coding starts. `blocks.pixelCode` also holds for lossless data.
  BlockFormat blocks;
  int32_t unitWidth = 0;
  int32_t unitHeight = 0;
};

inline constexpr uint64_t WHOLE_IMAGE = UINT64_MAX;

// The walk over the image. A strip is what one call handles, and a tile what one frame codes.
struct StripGeometry {
  // A worker asks for both sides of a strip, or for as much as fits into some bytes, or else gets the lowest strip that
  // spans the image. The start of the coding enters the sides that it has chosen.
  int32_t stripWidth = 0;
  int32_t stripHeight = 0;
  uint64_t stripBufferBytes = 0;

  int32_t tileWidth = 0;   // Pixels coded across one frame, which may pass the image's edge.
  int32_t tileHeight = 0;  // Both are whole coding units.
  int32_t tilesAcross = 1;
  int32_t tileCount = 1;

  Area cursor;             // The next strip.
  int32_t chunkWidth = 0;  // Pixels that a driver is to code in one call: `tileWidth`, unless strips are narrower.
};

// The part of the image that a decoding delivers.
struct Region {
  Area area{0, 0, MAX_IMAGE_SIDE, MAX_IMAGE_SIDE};
  HeapArray<uint8_t> detourRows;  // One row of units.
};

// Where the strips or tiles of TIFF-headed data lie in the file.
struct StripTable {
  HeapArray<uint32_t> stripOffsets;
  HeapArray<uint32_t> stripByteCounts;
  uint32_t stripCount = 0;
};

// What decoding a stream depends on besides its bytes: the tables and the headers as its data begins.
struct StreamSetting {
  TableSet tables;
  FrameHeader frame;
  ScanDescriptor scan;
  uint32_t restartInterval = 0;
};

static_assert(std::is_trivially_copyable_v<StreamSetting> && alignof(StreamSetting) <= HEAP_ALIGNMENT);

// What the segments between a TIFF tile's offset and its data do, so that other tiles at that offset can take it
// without reading them again. Of the tables, those that the segments define, as their last definition left them; of the
// frame and scan headers, those whose effect can still be seen once the data begins, in their order.
struct ScanHeaders {
  static constexpr int MOST_HEADERS = 3;
  static constexpr size_t MOST_BODY = 18;  // Of an SOF of four components, longer than any SOS.
  struct Header {
    uint8_t code = 0;
    uint8_t size = 0;
    std::array<uint8_t, MOST_BODY> body{};
  };

  TableSet tables;  // Only the records, each marked `defined` when a segment defines it.
  bool setsInterval = false;
  uint32_t restartInterval = 0;
  std::array<Header, MOST_HEADERS> headers{};
  int headerCount = 0;
  int32_t dataStart = 0;  // Where the input stands when the data begins, and where the tile's data ends.
  int32_t dataLimit = 0;
  bool complete = false;  // The segments were read up to the data.
};

static_assert(std::is_trivially_copyable_v<ScanHeaders> && alignof(ScanHeaders) <= HEAP_ALIGNMENT);

// The rows of a TIFF tile that later tiles at its offset may take, in one block with the settings that the tile was
// decoded in and left behind.
struct KeptRows {
  ScanHeaders* headers = nullptr;     // What the segments before the data did, once a tile of the group read them.
  StreamSetting* settings = nullptr;  // As the tile's data began, and after the tile.
  uint8_t* pixels = nullptr;          // The tile's part inside the image, row by row from its corner.
  size_t bytes = 0;                   // Of the whole block.
  int32_t width = 0;
  int32_t height = 0;
  int32_t lastUse = 0;    // The last tile at the offset.
  int64_t reached = 0;    // How far the tiles at the offset have read segments.
  bool complete = false;  // Every row is stored, and the setting after them.
  bool changes = false;   // The tile's data changed its setting.
};

// The tiles of a TIFF page that start at one offset form a group, found when the page starts. Every tile of a group
// reads the same bytes. The first of them to read the segments before the data keeps what they did, so that the
// others take it without reading them again. A decoded tile gives the rows that all of them would give if their data
// began in a setting that decodes alike. It keeps them while a later tile of its group is to come, so that the later
// one need not decode the same bytes again. Each group holds the segments' effect and the rows of one tile, in blocks
// that it lets go after the group's last tile, and all groups together hold no more of either than a fixed budget: past
// it, segments are read and tiles decoded again, within what the page may read (`chargeParsed`).
class SharedTiles {
 public:
  static constexpr int32_t NO_GROUP = -1;
  static constexpr size_t BUDGET = 32 << 20;         // Bytes of rows held at once,
  static constexpr size_t HEADERS_BUDGET = 8 << 20;  // and of segments' effects, so that rows never crowd them out.
  static constexpr size_t SETTINGS_BYTES = 2 * sizeof(StreamSetting);
  // Segments before the data are read once for each offset, and the data is decoded again only in another setting.
  // Segments amid the data, where T.81 has none, are read again with it; but however the tiles are ordered, a page
  // reads segments no more than this many times the bytes that they take in its file.
  static constexpr uint64_t PARSES_OF_A_BYTE = 2;

  SharedTiles() = default;
  SharedTiles(HeapArray<int32_t> groupOf, HeapArray<KeptRows> groups)
      : groupOf_(std::move(groupOf)), groups_(std::move(groups)) {}
  SharedTiles(SharedTiles&& other) noexcept { swap(other); }
  SharedTiles& operator=(SharedTiles&& other) noexcept {
    SharedTiles(std::move(other)).swap(*this);
    return *this;
  }
  SharedTiles(const SharedTiles&) = delete;
  SharedTiles& operator=(const SharedTiles&) = delete;
  ~SharedTiles() {
    for (KeptRows& rows : groups_) {
      memFree(rows.headers);
      memFree(rows.settings);
    }
  }

  // Makes the tile the one at hand.
  void enter(int32_t tile) {
    tile_ = tile;
    group_ = static_cast<size_t>(tile) < groupOf_.size() ? groupOf_[tile] : NO_GROUP;
  }
  // Whether another tile starts where the one at hand does, and whether one of them is still to come.
  bool inGroup() const { return group_ != NO_GROUP; }
  bool laterInGroup() const { return inGroup() && tile_ < groups_[group_].lastUse; }
  // The rows that the group of the tile at hand keeps.
  KeptRows& kept() const { return groups_[group_]; }

  // Gives them a block for the settings and `rowBytes`, zeroed when it is new. False without the memory, or past the
  // budget.
  bool hold(CheckedSize rowBytes) {
    KeptRows& rows = kept();
    const CheckedSize bytes = rowBytes + SETTINGS_BYTES;
    if (bytes.atMost(rows.bytes)) return true;
    release();
    if (!bytes.fits() || bytes.value() > BUDGET - held_) return false;
    rows.settings = static_cast<StreamSetting*>(memCalloc(bytes.value(), 1));
    if (rows.settings == nullptr) return false;
    rows.pixels = reinterpret_cast<uint8_t*>(rows.settings + 2);
    rows.bytes = bytes.value();
    held_ += rows.bytes;
    mostHeld_ = std::max(mostHeld_, held_);
    return true;
  }

  void release() {
    KeptRows& rows = kept();
    memFree(rows.settings);
    held_ -= rows.bytes;
    rows = {.headers = rows.headers, .lastUse = rows.lastUse, .reached = rows.reached};
  }

  // A zeroed block for the effect of the segments before the data, or null without the memory or past its budget.
  ScanHeaders* holdHeaders() {
    KeptRows& rows = kept();
    if (rows.headers == nullptr && headersHeld_ < HEADERS_BUDGET) {
      rows.headers = static_cast<ScanHeaders*>(memCalloc(1, sizeof(ScanHeaders)));
      if (rows.headers != nullptr) headersHeld_ += sizeof(ScanHeaders);
    }
    return rows.headers;
  }

  void releaseHeaders() {
    KeptRows& rows = kept();
    if (rows.headers != nullptr) headersHeld_ -= sizeof(ScanHeaders);
    memFree(rows.headers);
    rows.headers = nullptr;
  }

  size_t mostHeld() const { return mostHeld_; }

  // Counts the bytes of a segment that ends at `end`, read for the tile at hand. Those that no tile at its offset has
  // read before let the page read PARSES_OF_A_BYTE times as many; false when it has read more than that.
  bool chargeParsed(int64_t end, uint64_t bytes) {
    uint64_t fresh = bytes;
    if (inGroup()) {
      int64_t& reached = groups_[group_].reached;
      fresh = static_cast<uint64_t>(std::clamp<int64_t>(end - reached, 0, static_cast<int64_t>(bytes)));
      reached = std::max(reached, end);
    }
    allowance_ += PARSES_OF_A_BYTE * fresh;
    if (bytes > allowance_) return false;
    allowance_ -= bytes;
    return true;
  }

  bool keeping = false;  // The tile at hand is decoded, and its rows are stored.
  bool reusing = false;  // The tile at hand is put out from the stored rows.

 private:
  void swap(SharedTiles& other) {
    std::swap(groupOf_, other.groupOf_);
    std::swap(groups_, other.groups_);
    std::swap(held_, other.held_);
    std::swap(mostHeld_, other.mostHeld_);
    std::swap(headersHeld_, other.headersHeld_);
    std::swap(allowance_, other.allowance_);
    std::swap(tile_, other.tile_);
    std::swap(group_, other.group_);
    std::swap(keeping, other.keeping);
    std::swap(reusing, other.reusing);
  }

  HeapArray<int32_t> groupOf_;  // By tile: NO_GROUP when no other tile starts at its offset.
  HeapArray<KeptRows> groups_;
  size_t held_ = 0;
  size_t mostHeld_ = 0;
  size_t headersHeld_ = 0;
  uint64_t allowance_ = 0;  // Bytes of segments that the page may still read.
  int32_t tile_ = 0;        // The tile at hand, and its group.
  int32_t group_ = NO_GROUP;
};

// Video frames in memory: the AVI1 segment and the proprietary field header.
struct FieldData {
  uint32_t fieldSize1 = 0;  // With the padding.
  uint32_t fieldSize2 = 0;  // Without.
  uint32_t fieldFlags = 0;
  int32_t avi1SizePos = -1;                     // Where the AVI1 body was written.
  const KelmBufferHeader* rawHeader = nullptr;  // Describes data without a header of its own.
  uint32_t rawSize = 0;                         // The bytes that the caller has of such data.
};

struct PageData {
  int32_t pageNumber = 1;
  uint32_t ifdOffset = 0;  // 0 walks to the page by its number.
};

// Sees each header segment. Any answer but STATUS_CONTINUE ends the reading and is its result.
using MarkerCallback = Callback<int /*marker*/, Bytes /*body*/>;

struct MarkerReaderState {
  MarkerCallback markerCallback;
  HeapArray<uint8_t> segmentBuffer;
  uint32_t searchLimit = 4000;  // Bytes that a search for a marker passes before it gives up.
  size_t rereadBytes = 0;       // Those that comments of a wrong length have sent the reader back over.
  bool jfifSeen = false;
};

// Supplies the raw stamp for MKR_APP0 and the Exif body for MKR_APP1; an empty block is none.
struct SegmentBlock {
  HeapArray<uint8_t> bytes;
  size_t size = 0;

  Bytes span() const { return bytes.span().first(size); }
};
using SegmentProvider = Callback<int /*marker*/, SegmentBlock&>;

struct MarkerWriterState {
  SegmentProvider segmentProvider;
  const CommentTable* commentTable = nullptr;
  // The numbers under which the last DQT and DHT carried the tables.
  std::array<uint8_t, MAX_COMPONENTS> quantTableNumber{};
  std::array<uint8_t, MAX_COMPONENTS> dcTableNumber{};
  std::array<uint8_t, MAX_COMPONENTS> acTableNumber{};
};

enum class CodingState : uint8_t { Idle, Compressing, Decompressing, OutputPass };

struct CodecContext {
  FileKind kindOfFile = KIND_JPEG;
  uint32_t flags = 0;
  CodingState codingState = CodingState::Idle;
  uint32_t restartInterval = 0;

  ImageGeometry image;
  Density density;
  FrameHeader frame;
  ScanDescriptor scan;
  ColorFacts color;
  CodingFormat format;
  StripGeometry strips;
  StripTable stripTable;
  SharedTiles sharedTiles;
  Region region;
  Display display;
  FieldData fields;
  PageData page;
  TiffTarget tiff;

  InputStream input;
  OutputStream output;
  MarkerReaderState reader;
  MarkerWriterState writer;
  TableSet tables;
  Coder coder;

  // Whether any of the given flags is set.
  bool has(uint32_t anyOf) const { return (flags & anyOf) != 0; }
};

using ContextPtr = HeapPtr<CodecContext>;

// A fresh context with the defaults above, or null without memory. It releases all that it holds.
inline ContextPtr ctxAlloc() { return heapNew<CodecContext>(); }

}  // namespace zokap
