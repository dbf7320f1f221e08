/*
 * Turns blocks or lossless samples into Huffman symbols with extra bits, which either go into the
 * bit stream or are merely counted. The functions at the end go through withCoder, which picks a
 * sink and an instruction set and builds a BlockCoder for that one call. DC predictors, the
 * end-of-band run and held-back correction bits outlast the call in ScanEncoding. A scan of an AC
 * band can thus leave a run pending, which hufFlushEobRun must code before the scan or restart
 * interval ends.
 */
#include "codec/entropy/scan_encoder.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "codec/entropy/band.h"
#include "codec/entropy/coded_value.h"
#include "codec/entropy/mask_ops.h"

namespace zokap {
namespace {

// Class 14 with its 14 extra bits reaches 2^14 + 2^14 - 1 = 32767 blocks. Class 15 is not
// available, since that symbol is SIXTEEN_ZEROS.
constexpr int MAX_EOB_RUN = 0x7FFF;
constexpr int ZEROS_PER_SYMBOL = MAX_ZERO_RUN + 1;  // Those of SIXTEEN_ZEROS.

// Where the symbols go: into the stream, or into the statistics of a counting run.
struct SymbolWriter : BitPacker {
  static constexpr bool WRITES = true;

  using BitPacker::BitPacker;

  void putSymbol(SymbolTable table, size_t symbol, uint32_t extraBits = 0) {
    // One put writes the code and its extra bits, so the table entry must leave the low bits clear
    // and include them in its length.
    const HuffmanCodeTable::Code& code = table.codes->codes[symbol];
    entPutBits(code.bits | extraBits, code.length);
  }
};

// Takes the same calls as SymbolWriter. Raw bits belong to no symbol and are dropped, but every
// decision in BlockCoder must fall the same way in both runs, or the statistics would not match
// the symbols written later.
struct SymbolCounter {
  static constexpr bool WRITES = false;

  explicit SymbolCounter(BitWriter& /*unused*/) {}

  void entEnsureRoom() {}
  void entPutBits(uint64_t /*value*/, unsigned /*count*/) {}
  void putSymbol(SymbolTable table, size_t symbol, uint32_t /*extraBits*/ = 0) { ++(*table.stats)[symbol]; }
};

template <class Sink, class Ops>
class BlockCoder {
 public:
  explicit BlockCoder(ScanEncoding& scan)
      : sink_(scan.writer), scan_(scan), header_(scan.header), band_(acBand(header_)) {}

  void entEnsureRoom() { sink_.entEnsureRoom(); }

  // A DC coefficient or a lossless sample. Differences count modulo 2^16.
  void putPredicted(ScanEncoding::Component& component, int value) {
    // The cast wraps the difference: 65535 behind a predictor of 2 gives 65533, which is coded as
    // -3. The exchange leaves the value as the next predictor.
    const CodedValue difference = workOutCode(static_cast<int16_t>(value - std::exchange(component.predictor, value)));
    sink_.putSymbol(component.dc, difference.size, difference.extraBits);
  }

  void hufEncodeBlock(ScanEncoding::Component& component, const CoefficientBlock& block, NonZeroMask nonZero) {
    const SymbolTable ac = component.ac;
    putPredicted(component, block.values[0]);
    const size_t last = putCoefficients(ac, block, nonZero & AC_COEFFICIENTS, 0, 0);
    // A block whose last coefficient is at index 63 is complete without this symbol.
    if (last < BLOCK_SIZE - 1) sink_.putSymbol(ac, END_OF_BAND);
  }

  void hufEncodeDcFirst(ScanEncoding::Component& component, const CoefficientBlock& block) {
    putPredicted(component, block.values[0] >> header_.al);
  }

  // A plain bit without a symbol, so a counting run has nothing to count here. The shift comes
  // before the mask and works on the two's complement: -3 with al = 0 gives 1.
  void hufEncodeDcRefine(const CoefficientBlock& block) { sink_.entPutBits(block.values[0] >> header_.al & 1, 1); }

  void hufEncodeAcFirst(SymbolTable ac, const CoefficientBlock& block, NonZeroMask nonZero) {
    NonZeroMask coded = nonZero & band_;
    // Coefficients that the point transform turns into zero must not be coded. With al = 2 the
    // limit is 3, so a magnitude of 3 is dropped and 4 stays.
    if (coded != 0 && header_.al > 0) coded &= Ops::magnitudeAbove(block, (1 << header_.al) - 1);
    if (coded != 0) {
      // The earlier blocks of the run must be coded ahead of this block's first symbol.
      hufEmitEobRun(ac);
      if (putCoefficients(ac, block, coded, header_.ss - 1, header_.al) == header_.se) return;
    }
    if (++scan_.eobRun == MAX_EOB_RUN) hufEmitEobRun(ac);
  }

  // A fresh coefficient is one whose first 1-bit this scan codes.
  void hufEncodeAcRefine(SymbolTable ac, const CoefficientBlock& block, NonZeroMask nonZero) {
    if ((nonZero & band_) != 0) {
      // Known coefficients were already nonzero before this scan. With al = 1 the limit is 3: a
      // magnitude of 4 or more is known, 2 and 3 are fresh, and 1 still counts as zero.
      const NonZeroMask known = Ops::magnitudeAbove(block, (2 << header_.al) - 1) & band_;
      const NonZeroMask ones = Ops::magnitudeBit(block, header_.al) & band_;
      BandRest rest{.zeros = band_ & ~known & ~ones, .known = known};
      corrections_ = Ops::gatherBits(ones, known);
      if (const NonZeroMask fresh = ones & ~known; fresh != 0) {
        // Earlier blocks and their correction bits go first. A block without fresh coefficients
        // skips this and simply joins the run.
        hufFlushEobRun(ac);
        putFreshCoefficients(ac, block, fresh, rest);
        // Neither zeros nor known coefficients are left behind the last fresh one, so the block
        // needs no end of band.
        if ((rest.zeros | rest.known) == 0) return;
      }
      holdBackCorrections(rest.passTo(BandRest::END));
    }
    // The limit is tested after a block has added its bits, at most 63, so the total can pass it
    // by 62. CorrectionBits::older is sized with a whole block to spare for this.
    if (++scan_.eobRun == MAX_EOB_RUN || scan_.correctionBits.total >= CorrectionBits::LIMIT) hufFlushEobRun(ac);
  }

  // The pending run with its correction bits.
  void hufFlushEobRun(SymbolTable ac) {
    hufEmitEobRun(ac);
    CorrectionBits& pending = scan_.correctionBits;
    // Reset in a counting run too, or its next runs would be cut at other blocks than in the
    // writing run.
    pending.total = 0;
    if constexpr (Sink::WRITES) {
      for (int i = 0; i < pending.olderCount; ++i) sink_.entPutBits(pending.older[i].bits, pending.older[i].count);
      sink_.entPutBits(pending.newest.bits, pending.newest.count);
      pending.olderCount = 0;
      pending.newest = {};
    }
  }

 private:
  // Codes the chosen coefficients without their lowest bits, and answers the index of the last one.
  size_t putCoefficients(SymbolTable ac, const CoefficientBlock& block, NonZeroMask chosen, size_t last,
                         int droppedBits) {
    for (; chosen != 0; chosen &= chosen - 1) {
      const size_t k = static_cast<unsigned>(std::countr_zero(chosen));
      // The distance from the previous index, which is one more than the zeros between. From 0 to
      // 20 it is 20: one SIXTEEN_ZEROS leaves 4, so the coefficient's symbol has a run of 3.
      size_t step = k - std::exchange(last, k);
      if (step > ZEROS_PER_SYMBOL) [[unlikely]] {
        for (; step > ZEROS_PER_SYMBOL; step -= ZEROS_PER_SYMBOL) sink_.putSymbol(ac, SIXTEEN_ZEROS);
      }
      const CodedValue value = codeOfAcCoefficient(block.values[k], droppedBits);
      sink_.putSymbol(ac, acSymbol(step - 1, value.size), value.extraBits);
    }
    return last;
  }

  void putFreshCoefficients(SymbolTable ac, const CoefficientBlock& block, NonZeroMask fresh, BandRest& rest) {
    for (; fresh != 0; fresh &= fresh - 1) {
      const NonZeroMask stop = fresh & -fresh;
      // Only coefficients that are still zero count towards the run. Known ones are passed over
      // and get correction bits instead.
      int run = std::popcount(rest.zeros & (stop - 1));
      for (; run > MAX_ZERO_RUN; run -= ZEROS_PER_SYMBOL) {
        sink_.putSymbol(ac, SIXTEEN_ZEROS);
        // Correction bits follow the symbol that passes their coefficients, here those up to the
        // sixteenth zero. A run of 20 gives one such symbol and then a run of 4.
        putCorrections(rest.passTo(Ops::selectBit(rest.zeros, MAX_ZERO_RUN)));
      }
      // The new magnitude is always 1 at this bit, so the extra bit only holds the sign: 1 for
      // positive.
      sink_.putSymbol(ac, acSymbol(run, 1), block.values[std::countr_zero(fresh)] >= 0 ? 1 : 0);
      putCorrections(rest.passTo(stop));
    }
  }

  void hufEmitEobRun(SymbolTable ac) {
    const unsigned run = std::exchange(scan_.eobRun, 0);
    if (run == 0) return;
    // A run of 5 has a bit width of 3, hence class 2, and its low two bits, 01, follow as extra
    // bits: 4 + 1. A run of 0 has no class and must return before this.
    const int runClass = std::bit_width(run) - 1;
    sink_.putSymbol(ac, acSymbol(runClass, 0), lowBits(run, runClass));
  }

  // Hands the block's next correction bits to `put`, in pieces that one write can take.
  template <class Put>
  void takeCorrections(unsigned count, Put put) {
    const auto putPiece = [&](unsigned size) {
      // Takes the top `size` bits. The shift is split in two because a size of 0 would otherwise
      // shift by 64, which is undefined.
      put(std::exchange(corrections_, corrections_ << size) >> 1 >> (63 - size), size);
    };
    // A block has at most 63 correction bits, so two pieces are enough: 40 are split into 32 and
    // 8.
    if (count > CorrectionBits::MAX_ADDED) [[unlikely]] {
      putPiece(CorrectionBits::MAX_ADDED);
      count -= CorrectionBits::MAX_ADDED;
    }
    putPiece(count);
  }

  void putCorrections(unsigned count) {
    takeCorrections(count, [this](uint64_t bits, unsigned size) { sink_.entPutBits(bits, size); });
  }

  void holdBackCorrections(unsigned count) {
    CorrectionBits& pending = scan_.correctionBits;
    // Both kinds of run keep the total, since it decides where the end-of-band run is cut.
    pending.total += count;
    if constexpr (Sink::WRITES) takeCorrections(count, [&](uint64_t bits, unsigned size) { pending.add(bits, size); });
  }

  Sink sink_;
  ScanEncoding& scan_;
  const ScanDescriptor header_;
  const NonZeroMask band_;
  uint64_t corrections_ = 0;  // Those that the current block has left, the next at the top.
};

// Runs `work` on a coder for the kind of run and the instruction set in force.
template <class Work>
void withCoder(ScanEncoding& scan, Work work) {
  // The sink's type travels as an empty argument, so that both kinds of run share this body.
  const auto runInto = [&]<class Sink>(std::type_identity<Sink>) {
    runWith(scan.instructions, [&scan, work]<class Ops>(Ops) {
      BlockCoder<Sink, Ops> coder(scan);
      work(coder);
    });
  };
  scan.counting ? runInto(std::type_identity<SymbolCounter>{}) : runInto(std::type_identity<SymbolWriter>{});
}

template <int Components>
void encodeLosslessRun(ScanEncoding& scan, const uint16_t* row, UnitRange pixels) {
  withCoder(scan, [&scan, row, pixels](auto& coder) {
    std::array<ScanEncoding::Component, Components> components;
    // The predictors advance in a local copy, so the scan's own stay as they were and the caller
    // has to set them for the next run. Statistics are reached through pointers and do keep their
    // counts.
    std::copy_n(scan.components.begin(), Components, components.begin());
    for (const uint16_t* sample = row + pixels.first * Components; sample < row + pixels.end * Components;) {
      coder.entEnsureRoom();
      for (ScanEncoding::Component& component : components) coder.putPredicted(component, *sample++);
    }
  });
}

}  // namespace

void hufEncodeUnits(ScanEncoding& scan, const UnitLine& line, UnitRange units) {
  const auto forEachBlock = [&](auto encodeBlock) {
    withCoder(scan, [&scan, blocks = line.blocks(), units, encodeBlock](auto& coder) {
      for (int unit = units.first; unit < units.end; ++unit) {
        for (const UnitBlock& place : blocks) {
          coder.entEnsureRoom();
          // The mask is read even for DC scans, which ignore it, so the line must have masks in
          // every case.
          encodeBlock(coder, scan.components[place.position], place.block(unit), place.mask(unit));
        }
      }
    });
  };

  const ScanDescriptor& header = scan.header;
  // The order of the tests matters: a band from 0 that goes further is sequential, and the next
  // two branches can then take ss = 0 to mean DC only.
  if (header.ss == 0 && header.se > 0) {
    forEachBlock([](auto& coder, auto& owner, auto& block, auto mask) { coder.hufEncodeBlock(owner, block, mask); });
  } else if (header.ss == 0 && !header.refines()) {
    forEachBlock([](auto& coder, auto& owner, auto& block, auto) { coder.hufEncodeDcFirst(owner, block); });
  } else if (header.ss == 0) {
    forEachBlock([](auto& coder, auto&, auto& block, auto) { coder.hufEncodeDcRefine(block); });
  } else if (!header.refines()) {
    forEachBlock(
        [](auto& coder, auto& owner, auto& block, auto mask) { coder.hufEncodeAcFirst(owner.ac, block, mask); });
  } else {
    forEachBlock(
        [](auto& coder, auto& owner, auto& block, auto mask) { coder.hufEncodeAcRefine(owner.ac, block, mask); });
  }
}

void hufFlushEobRun(ScanEncoding& scan) {
  // A pending run only arises in a scan of an AC band, which has a single component, so the first
  // one's table is the right one.
  withCoder(scan, [ac = scan.components[0].ac](auto& coder) {
    coder.entEnsureRoom();
    coder.hufFlushEobRun(ac);
  });
}

void hufEncodeLosslessRun(ScanEncoding& scan, const uint16_t* row, UnitRange pixels) {
  // Any count other than 1 is read as three interleaved samples per pixel, so the scan must have
  // one component or three.
  const auto encodeRun = scan.header.componentCount == 1 ? encodeLosslessRun<1> : encodeLosslessRun<3>;
  encodeRun(scan, row, pixels);
}

}  // namespace zokap
