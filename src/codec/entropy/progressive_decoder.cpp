#include "codec/entropy/progressive_decoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "codec/entropy/band.h"
#include "codec/entropy/mask_ops.h"

namespace zokap {
namespace {

template <class Ops>
class ProgressiveDecoder {
 public:
  explicit ProgressiveDecoder(ScanDecoding& scan)
      : scan_(scan), bits_(scan.reader), header_(scan.header), band_(acBand(header_)), eobRun_(scan.eobRun) {}

  // Inside a run of empty bands the units need no data.
  template <bool Refines>
  int decodeUnits(std::span<const UnitBlock> places, UnitRange units) {
    int unit = units.first;
    do {
      for (const UnitBlock& place : places) {
        bits_.keepAhead();
        ScanDecoding::Component& component = scan_.components[place.position];
        if constexpr (Refines) {
          hufDecodeRefine(component, place.block(unit), place.mask(unit));
        } else {
          hufDecodeFirst(component, place.block(unit), place.mask(unit));
        }
      }
      ++unit;
      if (places.size() == 1 && header_.ss > 0) unit = skipIdleBlocks<Refines>(places[0], {unit, units.end});
    } while (unit < units.end && (!bits_.nearlyDry() || eobRun_ > 0));
    scan_.eobRun = eobRun_;
    return unit;
  }

  // Right of the picture only the masks matter. A run of empty bands passes at once over the blocks that it asks
  // nothing of: all of them in a first scan, and in a refining one those without nonzero coefficients in the band.
  template <bool Refines>
  int decodeOutside(OutsideLine& line, UnitRange units) {
    int unit = units.first;
    while (unit < units.end) {
      if (eobRun_ > 0) {
        const int upTo = Refines ? std::min(line.cursor.nextWith(unit), units.end) : units.end;
        const int passed = std::min(eobRun_, upTo - unit);
        eobRun_ -= passed;
        unit += passed;
        if (unit == units.end) break;
      }
      bits_.keepAhead();
      const NonZeroMask known = line.cursor.maskAt(unit);
      NonZeroMask mask = known;
      ScanDecoding::Component& component = scan_.components[0];
      if constexpr (Refines) {
        hufDecodeRefine(component, line.scratch, mask);
      } else {
        hufDecodeFirst(component, line.scratch, mask);
      }
      if (mask != known && !line.cursor.add(unit, mask & ~known)) line.outOfMemory = true;
      ++line.visited;
      ++unit;
      if (bits_.nearlyDry() && eobRun_ == 0) break;
    }
    scan_.eobRun = eobRun_;
    return unit;
  }

 private:
  // Hurries through those blocks of a run of empty bands that have no correction bits either; in a first scan, that
  // is all of them.
  template <bool Refines>
  int skipIdleBlocks(const UnitBlock& place, UnitRange units) {
    int unit = units.first;
    if constexpr (!Refines) {
      const int passed = std::min(eobRun_, units.end - unit);
      eobRun_ -= passed;
      return unit + passed;
    }
    for (; eobRun_ > 0 && unit < units.end; --eobRun_, ++unit) {
      if ((place.mask(unit) & band_) != 0) break;
    }
    return unit;
  }

  void hufDecodeFirst(ScanDecoding::Component& component, CoefficientBlock& block, NonZeroMask& nonZero) {
    if (header_.ss == 0) {
      component.predictor += bits_.decode(*component.dc).value;
      block.values[0] = scaled(component.predictor);
    }
    if (eobRun_ > 0) {
      --eobRun_;
    } else if (band_ != 0) {
      nonZero |= readCoefficients(*component.ac, block);
    }
  }

  // Answers which of them are not zero. A run that overshoots the band ends it. Only damaged data has one; its value
  // goes where the run puts it, or to the last coefficient beyond the block, as in a sequential block. A scan that
  // refines that coefficient then reads a correction bit for it, as a decoder that follows T.81 G.1.2 step by step
  // does, and keeps in step with the data as it was damaged.
  NonZeroMask readCoefficients(const HuffmanLookup& ac, CoefficientBlock& block) {
    NonZeroMask found = 0;
    for (size_t k = std::max<size_t>(header_.ss, 1) - 1; k < header_.se;) {
      const Token token = bits_.decode(ac);
      k += token.advance;
      if (k > header_.se) {
        eobRun_ = token.endsBand() ? token.value - 1 : 0;
        if (!token.endsBand() && token.value != 0) {
          const size_t last = std::min<size_t>(k, BLOCK_SIZE - 1);
          block.values[zigzagOrder[last]] = scaled(token.value);
          found |= NonZeroMask{1} << last;
        }
        break;
      }
      block.values[zigzagOrder[k]] = scaled(token.value);
      found |= NonZeroMask{token.value != 0} << k;
    }
    return found;
  }

  void hufDecodeRefine(ScanDecoding::Component& component, CoefficientBlock& block, NonZeroMask& nonZero) {
    if (header_.ss == 0) block.values[0] |= scaled(bits_.read(1));
    if (band_ == 0) return;

    const NonZeroMask known = nonZero & band_;
    BandRest rest{.zeros = band_ & ~known, .known = known};
    corrections_ = 0;
    if (eobRun_ == 0) nonZero |= readFreshCoefficients(*component.ac, block, rest);
    if (eobRun_ > 0) --eobRun_;
    if (known != 0) {
      readCorrections(rest.passTo(BandRest::END));
      Ops::correct(block, known, corrections_, header_.al);
    }
  }

  // The masks tell at once where a run ends and how many correction bits come with it.
  NonZeroMask readFreshCoefficients(const HuffmanLookup& ac, CoefficientBlock& block, BandRest& rest) {
    const NonZeroMask last = NonZeroMask{1} << header_.se;
    NonZeroMask found = 0;
    for (NonZeroMask stop = 0; stop != last;) {
      const Token token = bits_.decode(ac);
      if (token.endsBand()) {
        eobRun_ = token.value;
        break;
      }
      if (std::abs(token.value) > 1) [[unlikely]] {
        bits_.reportImpossibleSymbol();
        break;
      }
      stop = Ops::selectBit(rest.zeros, token.advance - 1);
      if (stop == 0) break;
      readCorrections(rest.passTo(stop));
      block.values[zigzagOrder[std::countr_zero(stop)]] = scaled(token.value);
      found |= token.value != 0 ? stop : 0;
    }
    return found;
  }

  void readCorrections(unsigned count) {
    if (count > BitCursor::MAX_READ) [[unlikely]] {
      corrections_ = corrections_ << BitCursor::MAX_READ | bits_.read(BitCursor::MAX_READ);
      count -= BitCursor::MAX_READ;
    }
    corrections_ = corrections_ << count | bits_.readAny(count);
  }

  int16_t scaled(int value) const { return static_cast<int16_t>(value << header_.al); }

  ScanDecoding& scan_;
  BitCursor bits_;
  const ScanDescriptor header_;
  const NonZeroMask band_;
  int eobRun_;
  uint64_t corrections_ = 0;  // Those of the current block so far.
};

template <bool Refines>
int decodeUnits(ScanDecoding& scan, const UnitLine& line, UnitRange units) {
  return runWith(scan.instructions, [&]<class Ops>(Ops) {
    return ProgressiveDecoder<Ops>(scan).template decodeUnits<Refines>(line.blocks(), units);
  });
}

template <bool Refines>
int decodeOutside(ScanDecoding& scan, OutsideLine& line, UnitRange units) {
  return runWith(scan.instructions, [&]<class Ops>(Ops) {
    return ProgressiveDecoder<Ops>(scan).template decodeOutside<Refines>(line, units);
  });
}

}  // namespace

int hufDecodeOutside(ScanDecoding& scan, OutsideLine& line, UnitRange units) {
  return scan.header.refines() ? decodeOutside<true>(scan, line, units) : decodeOutside<false>(scan, line, units);
}

int hufDecodeProgressive(ScanDecoding& scan, const UnitLine& line, UnitRange units) {
  return scan.header.refines() ? decodeUnits<true>(scan, line, units) : decodeUnits<false>(scan, line, units);
}

}  // namespace zokap
