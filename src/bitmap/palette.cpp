#include "bitmap/palette.h"

#include <algorithm>
#include <bit>
#include <span>
#include <utility>

#include "bitmap/bit_range.h"
#include "bitmap/pixels.h"
#include "bitmap/record.h"
#include "platform/screen.h"

namespace zokap {
namespace {

using Entries = std::array<platform::PaletteEntry, MAX_PALETTE_ENTRIES>;

// The low `bits` bits of a field, spread evenly over 0 to 255.
constexpr uint32_t channelLevel(uint32_t field, uint32_t bits) {
  const uint32_t top = (1U << bits) - 1;
  return ((field & top) * WHITE_LEVEL + top / 2) / top;
}

constexpr PaletteQuads colorCube(uint32_t redBits, uint32_t greenBits, uint32_t blueBits) {
  PaletteQuads quads{};
  for (uint32_t i = 0; i < 1U << (redBits + greenBits + blueBits); ++i) {
    quads[i] = makeQuad(channelLevel(i >> (greenBits + blueBits), redBits), channelLevel(i >> blueBits, greenBits),
                        channelLevel(i, blueBits));
  }
  return quads;
}

// The corners of the colour cube at half and at full strength, with light grey for the second black.
constexpr PaletteQuads sixteenColors() {
  PaletteQuads quads{};
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t level = i < 8 ? 128 : WHITE_LEVEL;
    quads[i] = makeQuad((i & 1) * level, (i >> 1 & 1) * level, (i >> 2 & 1) * level);
  }
  quads[8] = makeQuad(192, 192, 192);
  return quads;
}

constexpr std::array<PaletteQuads, MAX_PALETTE_BITS> FIXED_PALETTES{
    palGrayRamp(1),     palGrayRamp(3),     colorCube(1, 1, 1), sixteenColors(),
    colorCube(2, 2, 1), colorCube(2, 2, 2), colorCube(2, 3, 2), colorCube(3, 3, 2)};

Entries toEntries(const RGBQUAD* quads, uint32_t count) {
  Entries entries{};
  std::transform(quads, quads + count, entries.begin(), [](RGBQUAD quad) {
    return platform::PaletteEntry{quad.rgbRed, quad.rgbGreen, quad.rgbBlue, quad.rgbReserved};
  });
  return entries;
}

bool isGray(RGBQUAD quad) { return quad.rgbRed == quad.rgbGreen && quad.rgbRed == quad.rgbBlue; }

bool grayTableIsGray(const BitmapRecord* bitmap) {
  const std::span<const RGBQUAD> table = bmpGrayTable(bitmap);
  const BitWindow window = bmpBitRangeMask(bitmap->bitsPerPixel, bitmap->bitsPerPixel, bitmap->lowBit, bitmap->highBit);
  const auto reachable = static_cast<size_t>(std::min<uint64_t>(table.size(), uint64_t{window.mask} + 1));
  return std::ranges::all_of(table.first(reachable), isGray);
}

}  // namespace

PaletteHandle palCreate(const RGBQUAD* quads, uint32_t count) {
  if (count > MAX_PALETTE_ENTRIES) return nullptr;
  return platform::createPalette({toEntries(quads, count).data(), count});
}

PaletteHandle palDuplicate(PaletteHandle palette) {
  PaletteQuads quads;
  const uint32_t count = palGetQuads(palette, 0, palGetCount(palette), quads.data());
  return count == 0 ? nullptr : palCreate(quads.data(), count);
}

PaletteHandle palCreateGray(uint32_t bits) {
  if (bits > MAX_PALETTE_BITS) return nullptr;
  if (bits == 0) bits = MAX_PALETTE_BITS;
  return palCreate(palGrayRamp((1U << bits) - 1).data(), 1U << bits);
}

PaletteHandle palCreateFixed(uint32_t bits) {
  if (bits > MAX_PALETTE_BITS) return nullptr;
  if (bits == 0) bits = 1;
  return palCreate(palGetFixed(bits), 1U << bits);
}

PaletteHandle palCopySystem() {
  const platform::Screen screen = platform::describeScreen();
  if (!screen.hasPalette) return nullptr;
  Entries entries{};
  const uint32_t count = std::min(screen.paletteSize, MAX_PALETTE_ENTRIES);
  platform::getSystemPaletteEntries(0, {entries.data(), count});
  return platform::createPalette({entries.data(), count});
}

void palDelete(PaletteHandle palette) { platform::deletePalette(palette); }

uint32_t palGetCount(PaletteHandle palette) { return platform::paletteSize(palette); }

uint32_t palGetQuads(PaletteHandle palette, uint32_t first, uint32_t count, RGBQUAD* quads) {
  if (count > MAX_PALETTE_ENTRIES) return 0;
  Entries entries;
  const uint32_t got = platform::getPaletteEntries(palette, first, {entries.data(), count});
  std::transform(entries.begin(), entries.begin() + got, quads, [](platform::PaletteEntry entry) {
    return RGBQUAD{entry.blue, entry.green, entry.red, entry.flags};
  });
  return got;
}

uint32_t palSetQuads(PaletteHandle palette, uint32_t first, uint32_t count, const RGBQUAD* quads) {
  if (count > MAX_PALETTE_ENTRIES) return 0;
  return platform::setPaletteEntries(palette, first, {toEntries(quads, count).data(), count});
}

bool palEqualsQuads(PaletteHandle palette, const RGBQUAD* quads, uint32_t count) {
  PaletteQuads own;
  return palGetQuads(palette, 0, count, own.data()) == count &&
         std::equal(quads, quads + count, own.begin(), sameColor);
}

const RGBQUAD* palGetFixed(uint32_t bits) {
  return bits >= 1 && bits <= MAX_PALETTE_BITS ? FIXED_PALETTES[bits - 1].data() : nullptr;
}

Status palCopyFixed(RGBQUAD* quads, uint32_t bits) {
  if (bits > MAX_PALETTE_BITS) return ERR_BAD_ARGUMENT;
  if (bits == 0) {
    std::ranges::copy(palGrayRamp(WHITE_LEVEL), quads);
  } else {
    std::copy_n(palGetFixed(bits), 1U << bits, quads);
  }
  return STATUS_OK;
}

GrayClass palClassifyGray(const RGBQUAD* quads, uint32_t count) {
  if (count == 0 || !std::all_of(quads, quads + count, isGray)) return GRAY_NONE;
  const bool rising = quads[0].rgbRed == 0;
  const uint32_t step = count > 1 ? WHITE_LEVEL / (count - 1) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (quads[i].rgbRed != (rising ? i * step : WHITE_LEVEL - i * step)) return GRAY_UNORDERED;
  }
  return rising ? GRAY_RISING : GRAY_FALLING;
}

bool bmpSetFixedPalette(BitmapRecord* bitmap) {
  const uint32_t count = bitmap->colorCount;
  if (count < 2 || count > MAX_PALETTE_ENTRIES || !std::has_single_bit(count)) return false;
  bitmap->palette = palCreateFixed(static_cast<uint32_t>(std::countr_zero(count)));
  return bitmap->palette != nullptr;
}

GrayClass bmpIsGray(const BitmapRecord* bitmap) {
  if (bitmap->colorOrder == ORDER_GRAY) return grayTableIsGray(bitmap) ? GRAY_RISING : GRAY_NONE;
  PaletteQuads quads;
  if (bmpGetPaletteQuads(bitmap, 0, bitmap->colorCount, quads.data()) != STATUS_OK) return GRAY_NONE;
  return palClassifyGray(quads.data(), bitmap->colorCount);
}

Status bmpGetPaletteQuads(const BitmapRecord* bitmap, uint32_t first, uint32_t count, RGBQUAD* quads) {
  if (!bitmap) return ERR_NO_BITMAP;
  if (count == 0 || bitmap->bitsPerPixel > MAX_PALETTE_BITS) return ERR_BAD_ARGUMENT;
  return palGetQuads(bitmap->palette, first, count, quads) == count ? STATUS_OK : ERR_BAD_ARGUMENT;
}

Status bmpSetPaletteQuads(BitmapRecord* bitmap, int32_t first, uint32_t count, const RGBQUAD* quads) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  if (bitmap->bitsPerPixel > MAX_PALETTE_BITS || bitmap->colorCount > MAX_PALETTE_ENTRIES) return ERR_BAD_ARGUMENT;
  if (first < 0 || int64_t{first} + count > bitmap->colorCount) return ERR_BAD_ARGUMENT;

  PaletteQuads all{};
  palGetQuads(bitmap->palette, 0, bitmap->colorCount, all.data());
  std::copy_n(quads, count, all.begin() + first);
  const PaletteHandle changed = palCreate(all.data(), bitmap->colorCount);
  if (!changed) return ERR_NO_MEMORY;
  palDelete(std::exchange(bitmap->palette, changed));
  return STATUS_OK;
}

}  // namespace zokap
