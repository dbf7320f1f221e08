#include "codec/entropy/scan_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "codec/entropy/mask_ops.h"

namespace zokap {
namespace {

constexpr int LAST_INDEX = BLOCK_SIZE - 1;

// The natural index of each zigzag index, and of those past the block the last one. An end of block is then stored
// like any coefficient, as a zero where there is one already, and needs no branch of its own.
constexpr auto STORAGE_ORDER = [] {
  std::array<uint8_t, BLOCK_SIZE + HuffmanLookup::PAST_THE_BLOCK> order{};
  order.fill(LAST_INDEX);
  std::ranges::copy(zigzagOrder, order.begin());
  return order;
}();

int16_t decodeDc(BitCursor& bits, ScanDecoding::Component& component) {
  return component.predictor += bits.decode(*component.dc).value;
}

void hufDecodeBlock(BitCursor& bits, ScanDecoding::Component& component, CoefficientBlock& block) {
  block.values[0] = decodeDc(bits, component);
  const HuffmanLookup& ac = *component.ac;
  for (size_t k = 0; k < LAST_INDEX;) {
    const Token token = bits.decode(ac);
    k += token.advance;
    block.values[STORAGE_ORDER[k]] = token.value;
  }
}

// Answers how many of the following blocks are empty in this band. A run that overshoots the band ends it.
int hufDecodeFirst(BitCursor& bits, const HuffmanLookup& ac, ScanDescriptor header, CoefficientBlock& block,
                   NonZeroMask& nonZero) {
  NonZeroMask found = 0;
  int eobRun = 0;
  for (size_t k = std::max<size_t>(header.ss, 1) - 1; k < header.se;) {
    const Token token = bits.decode(ac);
    k += token.advance;
    if (k > header.se) {
      eobRun = token.advance == HuffmanLookup::PAST_THE_BLOCK ? token.value - 1 : 0;
      break;
    }
    block.values[zigzagOrder[k]] = static_cast<int16_t>(token.value << header.al);
    found |= NonZeroMask{token.value != 0} << k;
  }
  nonZero |= found;
  return eobRun;
}

// The part of a block's band that a refinement scan has yet to pass, and the correction bits read so far.
struct Refinement {
  NonZeroMask zeros;
  NonZeroMask known;
  uint64_t corrections = 0;

  // Moves on to just behind the given bit, or with 0 to the end. Each known coefficient on the way has a correction.
  void passTo(NonZeroMask stop, BitCursor& bits) {
    const NonZeroMask passed = stop ^ (stop - 1);
    unsigned count = std::popcount(known & passed);
    if (count > BitCursor::MAX_TAKE) [[unlikely]] {
      corrections = corrections << BitCursor::MAX_TAKE | bits.take(BitCursor::MAX_TAKE);
      count -= BitCursor::MAX_TAKE;
    }
    corrections = corrections << count | bits.take(count);
    zeros &= ~passed;
    known &= ~passed;
  }
};

// T.81 G.1.2.3. The runs count only coefficients that are still zero, so the masks tell at once where a run ends and
// how many correction bits come with it. Takes the run of empty bands that includes this block, and answers the rest.
template <class Ops>
int hufDecodeRefine(BitCursor& bits, const HuffmanLookup& ac, ScanDescriptor header, CoefficientBlock& block,
                    NonZeroMask& nonZero, int eobRun) {
  const NonZeroMask band = acBand(header);
  const NonZeroMask known = nonZero & band;
  const NonZeroMask last = NonZeroMask{1} << header.se;
  Refinement rest{.zeros = band & ~known, .known = known};
  NonZeroMask found = 0;
  for (bool more = eobRun == 0; more;) {
    const Token token = bits.decode(ac);
    if (token.advance == HuffmanLookup::PAST_THE_BLOCK) {
      eobRun = token.value;
      break;
    }
    if (std::abs(token.value) > 1) [[unlikely]] {
      bits.reportCorruption();
      break;
    }
    const NonZeroMask stop = Ops::selectBit(rest.zeros, token.advance - 1);
    if (stop == 0) break;
    rest.passTo(stop, bits);
    block.values[zigzagOrder[std::countr_zero(stop)]] = static_cast<int16_t>(token.value << header.al);
    found |= stop & -NonZeroMask(token.value & 1);
    more = stop != last;
  }
  nonZero |= found;
  if (known != 0) {
    rest.passTo(0, bits);
    Ops::correct(block, known, rest.corrections, header.al);
  }
  return std::max(eobRun - 1, 0);
}

// Inside a run of empty bands the units need no data.
template <class DecodeBlock>
int decodeUnits(ScanDecoding& scan, const UnitLine& line, UnitRange units, DecodeBlock decodeBlock) {
  return runWith(scan.instructions, [&scan, blocks = line.blocks(), units, decodeBlock](auto ops) {
    BitCursor bits(scan.reader);
    int unit = units.first;
    do {
      for (const UnitBlock& place : blocks) {
        bits.keepAhead();
        decodeBlock(ops, bits, scan.components[place.position], place, unit);
      }
    } while (++unit < units.end && (!bits.nearlyDry() || scan.eobRun > 0));
    return unit;
  });
}

int decodeFirstScan(ScanDecoding& scan, const UnitLine& line, UnitRange units) {
  return decodeUnits(scan, line, units,
                     [header = scan.header, &eobRun = scan.eobRun](auto /*ops*/, BitCursor& bits, auto& component,
                                                                   const UnitBlock& place, int unit) {
                       CoefficientBlock& block = place.block(unit);
                       if (header.ss == 0)
                         block.values[0] = static_cast<int16_t>(decodeDc(bits, component) << header.al);
                       if (eobRun > 0) {
                         --eobRun;
                       } else if (header.se > 0) {
                         eobRun = hufDecodeFirst(bits, *component.ac, header, block, place.mask(unit));
                       }
                     });
}

int decodeRefinementScan(ScanDecoding& scan, const UnitLine& line, UnitRange units) {
  return decodeUnits(scan, line, units,
                     [header = scan.header, &eobRun = scan.eobRun]<class Ops>(Ops, BitCursor& bits, auto& component,
                                                                              const UnitBlock& place, int unit) {
                       CoefficientBlock& block = place.block(unit);
                       if (header.ss == 0) block.values[0] |= static_cast<int16_t>(bits.take(1) << header.al);
                       if (header.se > 0) {
                         eobRun = hufDecodeRefine<Ops>(bits, *component.ac, header, block, place.mask(unit), eobRun);
                       }
                     });
}

}  // namespace

int hufDecodeSequential(ScanDecoding& scan, const UnitLine& line, UnitRange units) {
  return decodeUnits(scan, line, units,
                     [](auto /*ops*/, BitCursor& bits, auto& component, const UnitBlock& place, int unit) {
                       hufDecodeBlock(bits, component, place.block(unit));
                     });
}

int hufDecodeProgressive(ScanDecoding& scan, const UnitLine& line, UnitRange units) {
  return scan.header.refines() ? decodeRefinementScan(scan, line, units) : decodeFirstScan(scan, line, units);
}

int hufDecodeLosslessRun(ScanDecoding& scan, uint16_t* row, UnitRange pixels) {
  return runWith(scan.instructions, [&scan, row, pixels](auto /*ops*/) {
    const std::span components(scan.components.data(), scan.header.componentCount);
    BitCursor bits(scan.reader);
    uint16_t* difference = row + pixels.first * components.size();
    int pixel = pixels.first;
    do {
      bits.keepAhead();
      for (const ScanDecoding::Component& component : components) *difference++ = bits.decode(*component.dc).value;
    } while (++pixel < pixels.end && !bits.nearlyDry());
    return pixel;
  });
}

}  // namespace zokap
