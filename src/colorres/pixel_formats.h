// Readers and writers for every pixel format. A reader gives the colour of column x and a writer stores one there,
// so a conversion is one reader and one writer in a loop. Each is picked once per row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitmap/bit_range.h"
#include "bitmap/nearest.h"
#include "bitmap/pixels.h"
#include "colorres/colors.h"
#include "runtime/bytes.h"

namespace zokap {

// The depth code of 8-bit grey without a palette. Every other code is the bits of a pixel.
inline constexpr uint32_t DEPTH_GRAY8 = 0;

constexpr uint32_t bitsOfDepth(uint32_t depth) { return depth == DEPTH_GRAY8 ? 8 : depth; }
constexpr bool isPaletteDepth(uint32_t depth) { return depth >= 1 && depth <= MAX_PALETTE_BITS; }

// Whether the bits from `lowBit` to `highBit`, negative ends standing for the sample's, are some bits of a sample.
constexpr bool isWindowInside(int32_t bits, int32_t lowBit, int32_t highBit) {
  return highBit < bits && lowBit <= (highBit < 0 ? bits - 1 : highBit);
}

// ---------------------------------------------------------------------------------------------------------- Samples

template <int Bits>
struct Samples {
  static uint32_t get(const uint8_t* row, uint32_t x) { return getSample<Bits>(row, x); }
  static void set(uint8_t* row, uint32_t x, uint32_t value) { setSample<Bits>(row, x, value); }
};

// The seven depths below a byte share one type, which keeps the number of compiled loops small.
struct PackedSamples {
  uint32_t (*get)(const uint8_t* row, uint32_t x);
  void (*set)(uint8_t* row, uint32_t x, uint32_t value);
};

template <int... Bits>
inline constexpr PackedSamples PACKED_SAMPLES[] = {{getSample<Bits>, setSample<Bits>}...};

// These call `action` with the samples of a depth code from 0 to 8, of 12 or 16, and of any of them.
template <class Action>
void withIndexSamples(uint32_t depth, Action action) {
  if (bitsOfDepth(depth) == 8) return action(Samples<8>{});
  action(PACKED_SAMPLES<1, 2, 3, 4, 5, 6, 7>[depth - 1]);
}

template <class Action>
void withDeepSamples(uint32_t depth, Action action) {
  if (depth == 12) return action(Samples<12>{});
  action(Samples<16>{});
}

template <class Action>
void withSamples(uint32_t depth, Action action) {
  if (depth <= MAX_PALETTE_BITS) return withIndexSamples(depth, action);
  withDeepSamples(depth, action);
}

// ------------------------------------------------------------------------------------------ Pixels that hold colours

// Three or four channels of 8 or 16 bits.
template <class Channel, size_t Channels>
class DirectPixels {
 public:
  explicit DirectPixels(uint32_t order) : red_(order == ORDER_BGR ? 2 : 0), blue_(2 - red_) {}

  Color<Channel> read(const uint8_t* row, uint32_t x) const {
    const auto channel = [&](size_t place) { return load<Channel>(row + offsetOf(x, place)); };
    return {channel(red_), channel(GREEN), channel(blue_), Channels > FOURTH ? channel(FOURTH) : Channel{}};
  }

  template <class From>
  void write(uint8_t* row, uint32_t x, Color<From> from) const {
    const Color<Channel> color = colorAs<Channel>(from);
    store<Channel>(row + offsetOf(x, red_), color.red);
    store<Channel>(row + offsetOf(x, GREEN), color.green);
    store<Channel>(row + offsetOf(x, blue_), color.blue);
    if constexpr (Channels > FOURTH) store<Channel>(row + offsetOf(x, FOURTH), color.fourth);
  }

 private:
  static constexpr size_t GREEN = 1;
  static constexpr size_t FOURTH = 3;

  static size_t offsetOf(uint32_t x, size_t place) { return (x * Channels + place) * sizeof(Channel); }

  size_t red_;
  size_t blue_;
};

// Five bits a channel in a 16-bit word, whose top bit is a fourth component.
class Pixels555 {
 public:
  explicit Pixels555(uint32_t order) : red_(order == ORDER_BGR ? HIGH_FIELD : 0), blue_(HIGH_FIELD - red_) {}

  Color8 read(const uint8_t* row, uint32_t x) const {
    const uint32_t word = getSample<16>(row, x);
    const auto channel = [&](uint32_t shift) { return widenField(word >> shift & FIELD_MASK); };
    return {channel(red_), channel(GREEN), channel(blue_), static_cast<uint8_t>((word >> FOURTH) * WHITE_LEVEL)};
  }

  void write(uint8_t* row, uint32_t x, Color8 color) const {
    const uint32_t fields =
        narrowToField(color.red) << red_ | narrowToField(color.green) << GREEN | narrowToField(color.blue) << blue_;
    setSample<16>(row, x, fields | uint32_t{color.fourth} >> 7 << FOURTH);
  }

  // The fourth sample of 64-bit pixels is not carried over.
  void write(uint8_t* row, uint32_t x, Color16 color) const {
    color.fourth = 0;
    write(row, x, colorAs<uint8_t>(color));
  }

 private:
  static constexpr uint32_t GREEN = 5;
  static constexpr uint32_t HIGH_FIELD = 10;
  static constexpr uint32_t FOURTH = 15;

  uint32_t red_;
  uint32_t blue_;
};

// Calls `action` with the reader and writer of colour pixels of 16 bits or more.
template <class Action>
void withColorPixels(uint32_t depth, uint32_t order, Action action) {
  switch (depth) {
    case 16:
      return action(Pixels555(order));
    case 24:
      return action(DirectPixels<uint8_t, 3>(order));
    case 32:
      return action(DirectPixels<uint8_t, 4>(order));
    case 48:
      return action(DirectPixels<uint16_t, 3>(order));
    default:
      return action(DirectPixels<uint16_t, 4>(order));
  }
}

// ------------------------------------------------------------------------------------------ Pixels that hold samples

// Samples that stand for entries of a table: a palette, a grey table or a ramp.
template <class Access>
struct TableReader {
  Access samples;
  BitWindow window;
  const RGBQUAD* table;

  RGBQUAD entry(const uint8_t* row, uint32_t x) const { return table[window.valueOf(samples.get(row, x))]; }
  Color8 read(const uint8_t* row, uint32_t x) const { return colorOf(entry(row, x)); }
};

// Deep grey samples, stretched to all 16 bits.
template <class Access>
struct WideGrayReader {
  Access samples;
  BitWindow window;

  Color16 read(const uint8_t* row, uint32_t x) const {
    const auto level = static_cast<uint16_t>(window.valueOf(samples.get(row, x)) * UINT16_MAX / window.mask);
    return {level, level, level, 0};
  }
};

template <class Access>
struct NearestIndexWriter {
  Access samples;
  const RGBQUAD* palette;
  uint32_t colorCount;

  template <class From>
  void write(uint8_t* row, uint32_t x, Color<From> from) const {
    const Color8 color = colorAs<uint8_t>(from);
    samples.set(row, x, static_cast<uint32_t>(cmatchNearest(palette, colorCount, color.red, color.green, color.blue)));
  }
};

struct Gray8Writer {
  template <class From>
  void write(uint8_t* row, uint32_t x, Color<From> from) const {
    const Color8 color = colorAs<uint8_t>(from);
    row[x] = static_cast<uint8_t>(grayLevel(color.red, color.green, color.blue));
  }
};

// Grey levels, scaled to fill a window of a 12- or 16-bit sample.
template <class Access>
struct DeepGrayWriter {
  Access samples;
  BitWindow window;

  void write(uint8_t* row, uint32_t x, Color8 color) const {
    const uint32_t level = grayLevel(color.red, color.green, color.blue);
    const uint32_t value = window.count <= 8 ? level >> (8 - window.count) : level * window.mask / WHITE_LEVEL;
    samples.set(row, x, value << window.shift);
  }

  void write(uint8_t* row, uint32_t x, Color16 color) const {
    samples.set(row, x, grayLevel(color.red, color.green, color.blue) >> (16 - window.count) << window.shift);
  }
};

// ----------------------------------------------------------------------------------------------------------- Sources

// How the pixels of a row become colours.
struct PixelSource {
  uint32_t depth;
  uint32_t order;
  const RGBQUAD* table;  // null when the pixels hold colours
  BitWindow window;      // the bits of a sample that index the table
};

template <class Action>
void withReader(const PixelSource& source, Action action) {
  if (!source.table) return withColorPixels(source.depth, source.order, action);
  withSamples(source.depth, [&]<class Access>(Access samples) {
    action(TableReader<Access>{samples, source.window, source.table});
  });
}

}  // namespace zokap
