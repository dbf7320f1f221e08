// Reads entropy-coded data. The reader copies the stretch up to the next marker into a window, piece by piece and
// without its stuffing, and lets zeros follow the end. A cursor can therefore run through a whole block without a look
// at stuffing, markers or the end of an input chunk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "codec/stream/input.h"
#include "codec/tables/derived_tables.h"
#include "runtime/bytes.h"
#include "runtime/status.h"

namespace zokap {

class BitReader {
 public:
  // More bytes than any one block takes.
  static constexpr int LOOKAHEAD = 288;
  // What ends the data when the input does.
  static constexpr int NO_MARKER = 0;

  // Begins a stretch of data at the input's position.
  void entStartReader(InputStream& input);

  // The bits left before the marker, negative once zeros have been read in their place. The count is exact below
  // LOOKAHEAD bytes; until then the marker may not have been seen.
  int bitsValid();

  // Whether the marker is in sight and the bits before it are all 1-bits, as those that fill up the last byte
  // (T.81 F.1.2.3) are.
  bool onlyOnesLeft();

  // Drops what is left of the current byte.
  void alignToByte() { position_ = (position_ + 7) / 8 * 8; }

  // The marker that ends the stretch, once that is less than LOOKAHEAD bytes away.
  int marker() const { return marker_; }

  // Reads on as far as the window holds, and answers whether the marker is then in sight. That costs a copy of the
  // bits before it, so it is for the places where the data has gone wrong.
  bool lookForMarker();

  // Drops the rest of the stretch, so that the marker is in sight and no bits are left before it.
  void dropToMarker();

  // Drops the rest of the stretch and leaves the input behind the marker's code.
  Status passMarker(int& code);

  // The code of a failed read once a cursor has missed its bytes, else ERR_HUFFMAN once it has met bits that make no
  // sense.
  Status status() const {
    if (readStatus_ != STATUS_CONTINUE && (corrupt_ || position_ > 8 * size_)) return readStatus_;
    return corrupt_ ? ERR_HUFFMAN : STATUS_CONTINUE;
  }

  // The same, except that bits which begin no code are decoded on as the lookups read them, and forgotten. A symbol
  // that the scan cannot have still counts.
  Status decodeOnStatus() {
    const Status read = status();
    if (read != ERR_HUFFMAN || impossibleSymbol_) return read;
    corrupt_ = false;
    return STATUS_CONTINUE;
  }

 private:
  friend class BitCursor;

  static constexpr int CAPACITY = 4096;
  // A cursor loads up to two words beyond its position.
  static constexpr int OVERREACH = 2 * sizeof(uint64_t);

  int topUp(int position);
  void entRefillInput(int wanted = LOOKAHEAD + OVERREACH);
  void unstuff(Bytes chunk);
  void close();
  const HuffmanLookup::Entry& longCode(const HuffmanLookup& lookup, uint64_t bits, int position);

  InputStream* input_ = nullptr;
  int position_ = 0;                      // In bits.
  int size_ = 0;                          // In bytes.
  const uint8_t* topUpAt_ = nullptr;      // A cursor beyond it may not get through another block.
  const uint8_t* carefulFrom_ = nullptr;  // The same, or the end of the data if that comes first.
  bool closed_ = false;                   // The window holds the end of the stretch.
  bool afterPrefix_ = false;              // The last byte taken from the input was 0xFF.
  bool corrupt_ = false;
  bool impossibleSymbol_ = false;
  int marker_ = NO_MARKER;
  size_t markerBytes_ = 0;  // Those of the marker that the input has yet to pass.
  Status readStatus_ = STATUS_CONTINUE;
  HuffmanLookup::Entry longEntry_{};
  std::array<uint8_t, CAPACITY + LOOKAHEAD + 2 * OVERREACH> window_;
};

// A symbol and its extra bits, decoded.
struct Token {
  int advance;
  int16_t value;

  bool endsBand() const { return advance == HuffmanLookup::PAST_THE_BLOCK; }
};

// Borrows the reader's position for the length of a loop, so that it can live in registers.
class BitCursor {
 public:
  static constexpr int MAX_READ = 32;

  explicit BitCursor(BitReader& reader) : reader_(reader) { seek(reader.position_); }
  ~BitCursor() { reader_.position_ = position(); }
  BitCursor(const BitCursor&) = delete;
  BitCursor& operator=(const BitCursor&) = delete;

  // Must be called at least once for each block.
  void keepAhead() {
    if (bytePos_ > reader_.topUpAt_) [[unlikely]] {
      seek(reader_.topUp(position()));
    }
  }

  // Whether less than a byte is left before the marker.
  bool nearlyDry() const { return position() > 8 * (reader_.size_ - 1); }

  // The cheapest of the tests: until it holds, neither of the two above has anything to do or say.
  bool nearsWindowEnd() const { return bytePos_ >= reader_.carefulFrom_; }

  // At least 24 of the coming bits, the first at the top. A lookup can start on them while more are being loaded.
  uint64_t glance() const { return bitAccumulator_; }

  // Reads 1 to MAX_READ bits.
  uint64_t read(unsigned count) {
    entFillBits();
    const uint64_t taken = bitAccumulator_ >> (-count % 64);
    skip(count);
    return taken;
  }

  // The same for a count that may be 0.
  uint64_t readAny(unsigned count) {
    entFillBits();
    const uint64_t taken = bitAccumulator_ >> 1 >> (63 - count);
    skip(count);
    return taken;
  }

  Token decode(const HuffmanLookup& lookup) {
    const HuffmanLookup::Entry* entry = &lookup.shortCode(glance());
    if (entry->length == 0) [[unlikely]] {
      entry = &reader_.longCode(lookup, glance(), position());
    }
    return {entry->advance, static_cast<int16_t>(read(entry->length) + entry->bias)};
  }

  // A refining symbol for a coefficient of more than one bit, which T.81 G.1.2.3 leaves without a meaning.
  void reportImpossibleSymbol() { reader_.corrupt_ = reader_.impossibleSymbol_ = true; }

 private:
  int position() const { return static_cast<int>(8 * (bytePos_ - reader_.window_.data()) - count_); }

  void seek(int position) {
    bytePos_ = reader_.window_.data() + position / 8;
    bitAccumulator_ = 0;
    count_ = 0;
    entFillBits();
    skip(position % 8);
  }

  // Brings the count to 56 or more. The bits loaded beyond the count are loaded again next time, into the same places,
  // which spares a mask and a branch.
  void entFillBits() {
    bitAccumulator_ |= load<uint64_t>(bytePos_, ByteOrder::Big) >> count_;
    bytePos_ += (63 - count_) / 8;
    count_ |= 56;
  }

  void skip(unsigned count) {
    bitAccumulator_ <<= count;
    count_ -= count;
  }

  BitReader& reader_;
  const uint8_t* bytePos_ = nullptr;
  uint64_t bitAccumulator_ = 0;  // The next bit is the highest.
  unsigned count_ = 0;
};

}  // namespace zokap
