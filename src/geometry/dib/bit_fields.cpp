/*
 * Rewrites pixels word by word through one lookup table per channel. The masks are compared with
 * the known layouts first, so that the tables are built just for pixels that need them.
 */
#include "geometry/dib/bit_fields.h"

#include <array>

#include "bitmap/bit_range.h"

namespace zokap {
namespace {

constexpr DibMasks MASKS_555{0x7C00, 0x3E0, 0x1F};
constexpr DibMasks MASKS_BGR{0xFF0000, 0xFF00, 0xFF};
constexpr DibMasks MASKS_RGB{0xFF, 0xFF00, 0xFF0000};

// Takes the top `ChannelBits` of a wider field, and scales a narrower one up to them.
template <int ChannelBits>
class Channel {
 public:
  // Fills the table with every value of the field spread over the full range: for 8 channel bits,
  // a 3-bit field has the maximum 7, so its value 5 becomes 5 * 255 / 7 = 182.
  explicit Channel(uint32_t mask) : field_(bmpBitRangeMask(32, ChannelBits, dibLowestBit(mask), dibHighestBit(mask))) {
    for (uint32_t value = 0; value <= field_.mask; ++value) {
      levels_[value] = static_cast<uint8_t>(value * MAXIMUM / field_.mask);
    }
  }

  uint32_t of(uint32_t pixel) const { return levels_[field_.valueOf(pixel)]; }

 private:
  static constexpr uint32_t MAXIMUM = (1U << ChannelBits) - 1;

  BitWindow field_;
  std::array<uint8_t, MAXIMUM + 1> levels_{};
};

template <class Word, int ChannelBits>
void rewrite(const DibMasks& masks, MutableBytes pixels) {
  const Channel<ChannelBits> red(masks.red);
  const Channel<ChannelBits> green(masks.green);
  const Channel<ChannelBits> blue(masks.blue);
  for (size_t i = 0; i < pixels.size(); i += sizeof(Word)) {
    const uint32_t pixel = load<Word>(&pixels[i]);
    // Red lands highest and blue lowest, which gives MASKS_555 for 5 bits and MASKS_BGR for 8.
    const uint32_t fixed = red.of(pixel) << 2 * ChannelBits | green.of(pixel) << ChannelBits | blue.of(pixel);
    store<Word>(&pixels[i], static_cast<Word>(fixed));
  }
}

// The common 5-6-5 needs no routine of its own: its green just loses the lowest bit.
constexpr auto dibRow16Masks = rewrite<uint16_t, 5>;
constexpr auto dibRow32Masks = rewrite<uint32_t, 8>;

}  // namespace

bool dibHasRgbOrder(const DibHeader& header) { return header.bits == 32 && header.masks == MASKS_RGB; }

void dibFixBitfields(const DibHeader& header, MutableBytes pixels) {
  if (header.bits == 16) {
    // Pixels in MASKS_RGB order stay as they are below, and the caller learns of that order from
    // dibHasRgbOrder.
    if (header.masks != MASKS_555) dibRow16Masks(header.masks, pixels);
  } else if (header.masks != MASKS_BGR && header.masks != MASKS_RGB) {
    dibRow32Masks(header.masks, pixels);
  }
}

}  // namespace zokap
