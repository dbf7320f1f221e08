// The tags that describe a page being saved: its picture, its coding, and the caller's comments and tags.
#pragma once

#include <array>
#include <cstdint>

#include "codec/context.h"
#include "codec/framing/tiff_layout.h"

namespace zokap {

class PageDescription {
 public:
  // `separateTables`: also list the tables the way the older JPEG scheme wants them.
  PageDescription(const CodecContext& ctx, bool separateTables) : ctx_(ctx), separateTables_(separateTables) {}

  // Lays the page out for a directory at `offset`.
  Status layOut(uint32_t offset);
  DirectoryLayout& layout() { return layout_; }

  bool isJpeg() const { return ctx_.kindOfFile == KIND_TIFF_JPEG; }
  bool hasSeveralStrips() const { return ctx_.stripTable.stripCount > 1; }
  uint16_t offsetsTag() const { return isStripForm() ? TAG_STRIP_OFFSETS : TAG_TILE_OFFSETS; }
  uint16_t countsTag() const { return isStripForm() ? TAG_STRIP_BYTE_COUNTS : TAG_TILE_BYTE_COUNTS; }

 private:
  using TableOffsets = std::array<uint32_t, MAX_COMPONENTS>;

  void describe();
  void addPicture();
  void addYcc();
  void addResolution();
  void addComments();
  void addSeparateTables();
  void addTableList(uint16_t tag, TableOffsets& offsets);
  void addHuffmanTables(uint16_t tag, const TableRefs<HuffmanTable>& tables, TableOffsets& offsets);
  void addStrips();
  void addCallerTags();
  void addJpegTags();

  uint32_t components() const { return static_cast<uint32_t>(ctx_.frame.sampling.componentCount); }
  bool isYcc() const { return isJpeg() && components() > 1 && !ctx_.has(CCF_LOSSLESS); }
  // A single strip is written as one tile.
  bool isStripForm() const { return hasSeveralStrips() && ctx_.strips.tilesAcross == 1; }

  const CodecContext& ctx_;
  bool separateTables_;
  DirectoryLayout layout_;

  // The values that the layout points at and the context does not hold in this form.
  std::array<uint16_t, MAX_COMPONENTS> bitsPerSample_{};
  Rational xResolution_{};
  Rational yResolution_{};
  std::array<std::array<uint8_t, 64>, MAX_COMPONENTS> quantTables_{};
  TableOffsets quantOffsets_{};
  TableOffsets dcOffsets_{};
  TableOffsets acOffsets_{};
};

}  // namespace zokap
