#include "codec/entropy/scan_encoder.h"

#include <bit>
#include <cstdlib>
#include <utility>

#include "codec/entropy/mask_ops.h"

namespace zokap {
namespace {

constexpr int MAX_EOB_RUN = 0x7FFF;

constexpr uint32_t lowBits(uint32_t value, unsigned count) { return value & ((1U << count) - 1); }

// The two ends that the coders below can be given.
struct SymbolWriter : BitPacker {
  static constexpr bool WRITES = true;

  using BitPacker::BitPacker;

  void putSymbol(SymbolTable table, uint8_t symbol, uint32_t extraBits = 0) {
    const HuffmanCodeTable::Code& code = table.codes->codes[symbol];
    entPutBits(code.bits | extraBits, code.length);
  }
};

struct SymbolCounter {
  static constexpr bool WRITES = false;

  explicit SymbolCounter(BitWriter& /*unused*/) {}

  void entEnsureRoom() {}
  void entPutBits(uint64_t /*value*/, unsigned /*count*/) {}
  void putSymbol(SymbolTable table, uint8_t symbol, uint32_t /*extraBits*/ = 0) { ++(*table.stats)[symbol]; }
};

template <class Sink, class Ops>
class BlockCoder {
 public:
  explicit BlockCoder(ScanEncoding& scan) : sink_(scan.writer), scan_(scan), header_(scan.header) {}

  void entEnsureRoom() { sink_.entEnsureRoom(); }

  // Differences count modulo 2^16, and the one of category 16 has no extra bits (T.81 H.1.2.2).
  void putDifference(ScanEncoding::Component& component, int value) {
    const int difference = static_cast<int16_t>(value - std::exchange(component.predictor, value));
    const unsigned category = std::bit_width<unsigned>(std::abs(difference));
    sink_.putSymbol(component.dc, category, lowBits(difference + (difference >> 31), category % 16));
  }

  void hufEncodeBlock(ScanEncoding::Component& component, const CoefficientBlock& block, NonZeroMask nonZero) {
    const SymbolTable ac = component.ac;
    putDifference(component, block.values[0]);
    const int last = putCoefficients(ac, block, nonZero & ~NonZeroMask{1}, 0, 0);
    if (last < BLOCK_SIZE - 1) sink_.putSymbol(ac, END_OF_BAND);
  }

  void hufEncodeDcFirst(ScanEncoding::Component& component, const CoefficientBlock& block) {
    putDifference(component, block.values[0] >> header_.al);
  }

  void hufEncodeDcRefine(const CoefficientBlock& block) { sink_.entPutBits(block.values[0] >> header_.al & 1, 1); }

  void hufEncodeAcFirst(SymbolTable ac, const CoefficientBlock& block, NonZeroMask nonZero) {
    NonZeroMask coded = nonZero & acBand(header_);
    if (coded != 0 && header_.al > 0) coded &= Ops::magnitudeAbove(block, (1 << header_.al) - 1);
    if (coded != 0) {
      hufEmitEobRun(ac);
      if (putCoefficients(ac, block, coded, header_.ss - 1, header_.al) == header_.se) return;
    }
    if (++scan_.eobRun == MAX_EOB_RUN) hufEmitEobRun(ac);
  }

  // T.81 G.1.2.3. Runs count only the coefficients that stay zero. Each of those that earlier scans have made known
  // has a correction bit, which follows the next symbol.
  void hufEncodeAcRefine(SymbolTable ac, const CoefficientBlock& block, NonZeroMask nonZero) {
    const NonZeroMask band = acBand(header_);
    if ((nonZero & band) != 0) {
      const NonZeroMask known = Ops::magnitudeAbove(block, (2 << header_.al) - 1) & band;
      const NonZeroMask ones = Ops::magnitudeBit(block, header_.al) & band;
      Refinement rest{.zeros = band & ~known & ~ones, .known = known, .corrections = Ops::gatherBits(ones, known)};
      if (const NonZeroMask fresh = ones & ~known; fresh != 0) {
        hufFlushEobRun(ac);
        putFreshCoefficients(ac, block, fresh, rest);
        if ((rest.zeros | rest.known) == 0) return;
      }
      scan_.corrections.total += std::popcount(rest.known);
      rest.passTo(0, [this](uint64_t bits, unsigned count) { holdBack(bits, count); });
    }
    if (++scan_.eobRun == MAX_EOB_RUN || scan_.corrections.total >= CorrectionBits::LIMIT) hufFlushEobRun(ac);
  }

  // The pending run with its correction bits.
  void hufFlushEobRun(SymbolTable ac) {
    hufEmitEobRun(ac);
    CorrectionBits& pending = scan_.corrections;
    pending.total = 0;
    if constexpr (Sink::WRITES) {
      for (int i = 0; i < pending.olderCount; ++i) sink_.entPutBits(pending.older[i].bits, pending.older[i].count);
      sink_.entPutBits(pending.newest.bits, pending.newest.count);
      pending.olderCount = 0;
      pending.newest = {};
    }
  }

 private:
  // The part of a block's band that a refinement scan has yet to pass.
  struct Refinement {
    NonZeroMask zeros;
    NonZeroMask known;
    uint64_t corrections;  // The next one at the top.

    // Moves on to just behind the given bit, or with 0 to the end, and puts out the corrections on the way, at most
    // 32 at a time.
    template <class Put>
    void passTo(NonZeroMask stop, Put put) {
      const NonZeroMask passed = stop ^ (stop - 1);
      unsigned count = std::popcount(known & passed);
      zeros &= ~passed;
      known &= ~passed;
      if (count > 32) [[unlikely]] {
        put(take(32), 32);
        count -= 32;
      }
      put(take(count), count);
    }

    uint64_t take(unsigned count) { return std::exchange(corrections, corrections << count) >> 1 >> (63 - count); }
  };

  // Codes the chosen coefficients without their lowest bits, and answers the index of the last one.
  int putCoefficients(SymbolTable ac, const CoefficientBlock& block, NonZeroMask chosen, int last, int droppedBits) {
    for (; chosen != 0; chosen &= chosen - 1) {
      const int k = std::countr_zero(chosen);
      int run = k - std::exchange(last, k) - 1;
      for (; run > MAX_ZERO_RUN; run -= MAX_ZERO_RUN + 1) [[unlikely]] {
          sink_.putSymbol(ac, SIXTEEN_ZEROS);
        }
      const int value = block.values[k];
      const unsigned magnitude = std::abs(value) >> droppedBits;
      const int size = std::bit_width(magnitude);
      sink_.putSymbol(ac, acSymbol(run, size), lowBits(magnitude ^ (value >> 31), size));
    }
    return last;
  }

  void putFreshCoefficients(SymbolTable ac, const CoefficientBlock& block, NonZeroMask fresh, Refinement& rest) {
    const auto write = [this](uint64_t bits, unsigned count) { sink_.entPutBits(bits, count); };
    for (; fresh != 0; fresh &= fresh - 1) {
      const NonZeroMask stop = fresh & -fresh;
      int run = std::popcount(rest.zeros & (stop - 1));
      for (; run > MAX_ZERO_RUN; run -= MAX_ZERO_RUN + 1) [[unlikely]] {
          sink_.putSymbol(ac, SIXTEEN_ZEROS);
          rest.passTo(Ops::selectBit(rest.zeros, MAX_ZERO_RUN), write);
        }
      sink_.putSymbol(ac, acSymbol(run, 1), block.values[std::countr_zero(fresh)] > 0 ? 1 : 0);
      rest.passTo(stop, write);
    }
  }

  void hufEmitEobRun(SymbolTable ac) {
    const unsigned run = std::exchange(scan_.eobRun, 0);
    if (run == 0) return;
    const int runClass = std::bit_width(run) - 1;
    sink_.putSymbol(ac, acSymbol(runClass, 0), lowBits(run, runClass));
  }

  void holdBack(uint64_t bits, unsigned count) {
    if constexpr (Sink::WRITES) {
      CorrectionBits& pending = scan_.corrections;
      if (pending.newest.count + count > BitPacker::MAX_PUT) {
        pending.older[pending.olderCount++] = std::exchange(pending.newest, {});
      }
      pending.newest = {pending.newest.bits << count | bits, pending.newest.count + count};
    }
  }

  Sink sink_;
  ScanEncoding& scan_;
  const ScanDescriptor header_;
};

// Runs `work` on a coder for the kind of run and the instruction set in force.
template <class Work>
void withCoder(ScanEncoding& scan, Work work) {
  const auto runInto = [&]<class Sink>(std::type_identity<Sink>) {
    runWith(scan.instructions, [&scan, work]<class Ops>(Ops) {
      BlockCoder<Sink, Ops> coder(scan);
      work(coder);
    });
  };
  scan.counting ? runInto(std::type_identity<SymbolCounter>{}) : runInto(std::type_identity<SymbolWriter>{});
}

}  // namespace

void hufEncodeUnits(ScanEncoding& scan, const UnitLine& line, UnitRange units) {
  const auto forEachBlock = [&](auto encodeBlock) {
    withCoder(scan, [&scan, blocks = line.blocks(), units, encodeBlock](auto& coder) {
      for (int unit = units.first; unit < units.end; ++unit) {
        for (const UnitBlock& place : blocks) {
          coder.entEnsureRoom();
          encodeBlock(coder, scan.components[place.position], place.block(unit), place.mask(unit));
        }
      }
    });
  };

  const ScanDescriptor& header = scan.header;
  if (header.ss == 0 && header.se > 0) {
    forEachBlock([](auto& coder, auto& of, auto& block, auto mask) { coder.hufEncodeBlock(of, block, mask); });
  } else if (header.ss == 0 && !header.refines()) {
    forEachBlock([](auto& coder, auto& of, auto& block, auto) { coder.hufEncodeDcFirst(of, block); });
  } else if (header.ss == 0) {
    forEachBlock([](auto& coder, auto&, auto& block, auto) { coder.hufEncodeDcRefine(block); });
  } else if (!header.refines()) {
    forEachBlock([](auto& coder, auto& of, auto& block, auto mask) { coder.hufEncodeAcFirst(of.ac, block, mask); });
  } else {
    forEachBlock([](auto& coder, auto& of, auto& block, auto mask) { coder.hufEncodeAcRefine(of.ac, block, mask); });
  }
}

void hufFlushEobRun(ScanEncoding& scan) {
  withCoder(scan, [ac = scan.components[0].ac](auto& coder) {
    coder.entEnsureRoom();
    coder.hufFlushEobRun(ac);
  });
}

void hufEncodeLosslessRun(ScanEncoding& scan, const uint16_t* row, UnitRange pixels) {
  withCoder(scan, [&scan, row, pixels](auto& coder) {
    const std::span components(scan.components.data(), scan.header.componentCount);
    const uint16_t* sample = row + pixels.first * components.size();
    for (int pixel = pixels.first; pixel < pixels.end; ++pixel) {
      coder.entEnsureRoom();
      for (ScanEncoding::Component& component : components) coder.putDifference(component, *sample++);
    }
  });
}

}  // namespace zokap
