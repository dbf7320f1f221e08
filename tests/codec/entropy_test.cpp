// The entropy coders on their own, with coefficients that no picture would give.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "codec/drivers/outside_blocks.h"
#include "codec/entropy/progressive_decoder.h"
#include "codec/entropy/scan_encoder.h"
#include "codec/entropy/sequential_decoder.h"
#include "codec/markers/markers.h"
#include "support/files.h"

namespace zokap {
namespace {

using test::Blob;
using Coefficients = std::array<int16_t, BLOCK_SIZE>;  // In zigzag order.

constexpr ScanDescriptor greyScan(uint8_t ss, uint8_t se, uint8_t ah = 0, uint8_t al = 0) {
  return {{0}, 1, ss, se, ah, al};
}

// One line of blocks of one component.
struct Plane {
  explicit Plane(size_t count) : blocks(count), masks(count) {}

  // Stores the coefficients in zigzag order, with bit k of the mask set where coefficient k is
  // nonzero. This is the form that encode reads.
  explicit Plane(const std::vector<Coefficients>& values) : Plane(values.size()) {
    for (size_t i = 0; i < values.size(); ++i) {
      for (int k = 0; k < BLOCK_SIZE; ++k) {
        blocks[i].values[k] = values[i][k];
        masks[i] |= NonZeroMask{values[i][k] != 0} << k;
      }
    }
  }

  // Decoded blocks are in natural order, unlike those the constructor fills, so this brings them
  // back to zigzag order for comparison.
  std::vector<Coefficients> decodedValues() const {
    std::vector<Coefficients> values(blocks.size());
    for (size_t i = 0; i < values.size(); ++i) {
      for (int k = 0; k < BLOCK_SIZE; ++k) values[i][k] = blocks[i].values[zigzagOrder[k]];
    }
    return values;
  }

  int count() const { return static_cast<int>(blocks.size()); }
  // The line points into the vectors, so it is valid only while the plane exists and keeps its
  // size.
  UnitLine line() { return {{blocks.data(), masks.data(), 1, 0}, 0, count()}; }

  std::vector<CoefficientBlock> blocks;
  std::vector<NonZeroMask> masks;
};

// Lends its bytes a few at a time.
struct Source {
  Source(Blob data, size_t size) : bytes(std::move(data)), chunkSize(size) {
    input.readCallback = ReadCallback::to(*this);
  }

  // The position is ignored, as the bytes are only ever lent in sequence. Once all of them are
  // lent, the chunk is empty and the status still STATUS_CONTINUE, which is how the end of the
  // data shows.
  Status operator()(int32_t /*position*/, uint32_t wanted, Bytes& chunk) {
    chunk = Bytes(bytes).subspan(lent, std::min({chunkSize, size_t{wanted}, bytes.size() - lent}));
    lent += chunk.size();
    return STATUS_CONTINUE;
  }

  Blob bytes;
  size_t chunkSize;
  size_t lent = 0;
  InputStream input;
};

struct CodedScan {
  ScanDescriptor header;
  HuffmanTable dc, ac;
  Blob bytes;
};

// Counts, builds optimal tables and writes, as a progressive save does.
CodedScan encode(Plane& plane, ScanDescriptor header, InstructionSet instructions = fastestInstructionSet()) {
  CodedScan coded{header};
  std::array<uint8_t, 100> room{};
  // The first `count` bytes of the room are the finished ones. They are copied out before the same
  // room is handed back for refilling.
  auto collect = [&](int32_t /*position*/, uint32_t count, MutableBytes& buffer) {
    coded.bytes.insert(coded.bytes.end(), room.begin(), room.begin() + count);
    buffer = room;
    return STATUS_CONTINUE;
  };
  OutputStream output{.writeCallback = WriteCallback::to(collect)};

  HuffmanStats dcStats{}, acStats{};
  HuffmanCodeTable dcCodes{}, acCodes{};
  const auto scan = std::make_unique<ScanEncoding>();
  scan->header = header;
  scan->instructions = instructions;
  scan->writer.entStartWriter(output);
  // The first round starts with empty codes and gathers statistics. The tables built at its end
  // supply the codes that the second round writes with, and the scan sees them because it holds
  // pointers to the code tables.
  for (const bool counting : {true, false}) {
    scan->counting = counting;
    scan->components[0] = {{&dcCodes, &dcStats}, {&acCodes, &acStats}};
    hufEncodeUnits(*scan, plane.line(), {0, plane.count()});
    // A run of empty blocks can stay open across blocks, so it has to be closed before the table
    // is built, or its symbol would be missing from the statistics and from the output.
    hufFlushEobRun(*scan);
    EXPECT_EQ(hufBuildOptimalTable(dcStats, coded.dc), STATUS_CONTINUE);
    EXPECT_EQ(hufBuildOptimalTable(acStats, coded.ac), STATUS_CONTINUE);
    dcCodes.hufMakeCodes(coded.dc, Alphabet::Difference);
    acCodes.hufMakeCodes(coded.ac, Alphabet::ProgressiveAc);
  }
  // The bit writer is emptied before the stream beneath it, so that its last bits are among the
  // bytes that bufFlush passes on.
  EXPECT_EQ(scan->writer.entFlushWriter(), STATUS_CONTINUE);
  EXPECT_EQ(bufFlush(output), STATUS_CONTINUE);
  return coded;
}

// Decodes run by run and copies each out, because the blocks lie in memory of the decoder and not
// in the plane. Only coefficients are copied, so the masks of the plane stay as they were. The
// function returns void since ASSERT_EQ needs that.
void decodeSequential(ScanDecoding& scan, Plane& plane) {
  constexpr Sampling GREY{1, {{{1, 1}}}};
  const auto decoder = std::make_unique<SequentialDecoder>();
  ASSERT_EQ(decoder->buildLookups(scan), STATUS_CONTINUE);
  decoder->arrange(scan, GREY);
  for (int first = 0; first < plane.count(); first += GREY.mcusPerRun()) {
    const int count = std::min(GREY.mcusPerRun(), plane.count() - first);
    decoder->beginRun(count);
    // decode returns the unit to go on with, which may come before the end of the run, hence the
    // loop.
    for (int unit = 0; unit < count;) unit = decoder->decode(scan, {unit, count});
    std::copy_n(decoder->run(count).components[0].blocks, count, &plane.blocks[first]);
  }
}

enum class Process { Sequential, Progressive };

// The plane is kept by the caller because a progressive scan adds to what earlier scans left
// there, while a sequential one replaces the blocks. The decoding loops watch only the unit they
// have reached, and errors are read from the reader at the end.
Status decode(const CodedScan& coded, Plane& plane, Process process, InstructionSet instructions, size_t chunkSize) {
  const bool sequential = process == Process::Sequential;
  Source source(coded.bytes, chunkSize);
  const auto dc = std::make_unique<HuffmanLookup>();
  const auto ac = std::make_unique<HuffmanLookup>();
  dc->hufBuildLookup(coded.dc, Alphabet::Difference);
  ac->hufBuildLookup(coded.ac, sequential ? Alphabet::SequentialAc : Alphabet::ProgressiveAc);

  const auto scan = std::make_unique<ScanDecoding>();
  scan->header = coded.header;
  scan->instructions = instructions;
  scan->components[0] = {dc.get(), ac.get()};
  scan->reader.entStartReader(source.input);
  if (sequential) {
    decodeSequential(*scan, plane);
  } else {
    for (int unit = 0; unit < plane.count();) unit = hufDecodeProgressive(*scan, plane.line(), {unit, plane.count()});
  }
  return scan->reader.status();
}

// Stretches of blocks from empty to full and from faint to the limits of 12-bit data. Those in which every magnitude
// is above 3 give refinement scans long runs that consist of correction bits only.
std::vector<Coefficients> awkwardBlocks() {
  // The fixed seed gives the same 6 * 4 * 40 = 960 blocks on each call, so a failure can be
  // repeated.
  std::mt19937 random(7);
  std::vector<Coefficients> blocks;
  for (const unsigned density : {64, 0, 1, 4, 32, 63}) {
    for (const auto& [least, bits] : {std::pair{1, 1}, {1, 3}, {1, 13}, {4, 13}}) {
      for (int i = 0; i < 40; ++i) {
        for (int16_t& value : blocks.emplace_back()) {
          // The inner draw picks the size of the range before the outer one picks a value in it,
          // so small magnitudes stay frequent. With least 1 and 13 bits the range grows from 1..2
          // up to 1..8192.
          const int magnitude = least + static_cast<int>(random() % (2U << random() % bits));
          // Out of 64 positions about `density` are filled. 64 fills every one and 0 leaves the
          // block empty, so the 160 blocks of density 0 form a long run without coefficients.
          if (random() % 64 < density) value = static_cast<int16_t>(random() % 2 ? magnitude : -magnitude);
        }
      }
    }
  }
  return blocks;
}

std::vector<InstructionSet> instructionSets() {
  if (!cpuHasAvx2()) return {InstructionSet::Sse2};
  return {InstructionSet::Sse2, InstructionSet::Avx2Bmi};
}

TEST(Entropy, EveryScriptGivesTheCoefficientsBackWithEitherInstructionSet) {
  const std::vector<Coefficients> values = awkwardBlocks();
  Plane source(values);
  for (const InstructionSet instructions : instructionSets()) {
    // The chunk sizes make the reader refill at many different points, down to after every byte,
    // while 9999 serves as the large chunk for comparison.
    for (const auto& [passes, chunkSize] : {std::pair{1, 1}, {1, 9999}, {2, 301}, {4, 1}, {6, 17}, {10, 9999}}) {
      SCOPED_TRACE(testing::Message() << passes << " passes in chunks of " << chunkSize);
      const Process process = passes == 1 ? Process::Sequential : Process::Progressive;
      // One plane serves all scans of the script, as each pass builds on the coefficients of those
      // before.
      Plane decoded(values.size());
      for (const ScanDescriptor& header : cdcScanScript(false, passes)) {
        const CodedScan coded = encode(source, header, instructions);
        // The coded bytes must not depend on the instruction set, so each result is held against
        // the one made with SSE2.
        EXPECT_EQ(coded.bytes, encode(source, header, InstructionSet::Sse2).bytes);
        EXPECT_EQ(decode(coded, decoded, process, instructions, chunkSize), STATUS_CONTINUE);
      }
      EXPECT_TRUE(decoded.decodedValues() == values);
    }
  }
}

TEST(Entropy, EndOfBandRunsAreCodedAsTheStandardSays) {
  // EOB3 with 010 for ten blocks, the coefficient and its bit, and padding. The codes are 0 and 10.
  std::vector<Coefficients> values(11);
  // The ten empty blocks before this one make 8 + 2, so the run has category 3 and the remainder 2
  // in three bits. The value -1 has size 1, and its one bit is 0 because it is negative.
  values[10][1] = -1;
  Plane shortRun(values);
  const CodedScan first = encode(shortRun, greyScan(1, 1));
  EXPECT_EQ(Blob(first.ac.symbols.begin(), first.ac.symbols.begin() + 2), (Blob{0x01, 0x30}));
  EXPECT_EQ(first.bytes, Blob{0b10'010'0'0'1});

  // EOB14 with fourteen 1-bits, which needs stuffing, and EOB0 for the one block more.
  Plane longRun(32768);
  const CodedScan second = encode(longRun, greyScan(1, 63));
  EXPECT_EQ(Blob(second.ac.symbols.begin(), second.ac.symbols.begin() + 2), (Blob{0x00, 0xE0}));
  EXPECT_EQ(second.bytes, (Blob{0b10'111111, 0xFF, 0x00, 0b0'1111111}));
}

TEST(Entropy, ImpossibleSymbolsAreCorruption) {
  // The only code is a single 0 bit, which stands for a coefficient of size 2 with no zeros before
  // it. A 1 bit therefore begins no code.
  const HuffmanTable onlySize2{.counts = {1}, .symbols = {0x02}, .defined = true};
  const auto outcome = [&](ScanDescriptor header, const Blob& bytes) {
    Plane plane(1);
    return decode({header, {}, onlySize2, bytes}, plane, Process::Progressive, fastestInstructionSet(), 9999);
  };
  EXPECT_EQ(outcome(greyScan(1, 2), {0x00}), STATUS_CONTINUE);
  EXPECT_EQ(outcome(greyScan(1, 2, 1, 0), {0x00}), ERR_HUFFMAN) << "a refinement of two bits";
  // After one coefficient from the bits 0 and 00, five 1-bits follow. With another byte behind
  // them they cannot be padding, whereas in the next case they end the data.
  EXPECT_EQ(outcome(greyScan(1, 2), {0x1F, 0x00}), ERR_HUFFMAN) << "no code";
  EXPECT_EQ(outcome(greyScan(1, 2), {0x1F}), STATUS_CONTINUE) << "padding, so the data has only run out";
}

TEST(BitReader, SkipsFillBytesAndStopsAtTheMarker) {
  for (const size_t chunkSize : {1, 2, 3, 100}) {
    // A stuffed zero after 0xFF is dropped, also when further 0xFF bytes come before it, so the
    // data is 12 FF FF 34. The small chunks split these sequences between two reads.
    Source source({0x12, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x34, 0xFF, 0xFF, 0xFF, 0xD3, 0x56}, chunkSize);
    const auto reader = std::make_unique<BitReader>();
    reader->entStartReader(source.input);
    EXPECT_EQ(reader->bitsValid(), 32);
    EXPECT_EQ(BitCursor(*reader).read(32), 0x12FFFF34U);
    // Past the marker the reader supplies zero bits and lets its count of valid bits fall below
    // zero, which is how an overrun can be told from data.
    EXPECT_EQ(BitCursor(*reader).read(9), 0U);
    EXPECT_LT(reader->bitsValid(), 0);

    int marker = 0;
    EXPECT_EQ(reader->passMarker(marker), STATUS_CONTINUE);
    EXPECT_EQ(marker, MKR_RST0 + 3);
    // The marker code D3 is the byte at index 10, so the stream stands just behind it and the 0x56
    // is unread.
    EXPECT_EQ(bufTell(source.input), 11);
  }
}

// The masks of blocks right of the picture, against a plain array of them, in scans of random bands that add bits in
// and (as damaged data does) beyond their band. A walk that goes from one block with the band's bits to the next
// steps over no more entries than those blocks hold bits of the band.
TEST(OutsideBlocks, WalksOfAnyBandSeeTheMasksKeptAndStepOnlyOverTheirBits) {
  constexpr int LINES = 3;
  constexpr int COLUMNS = 200;
  std::mt19937 random(5);
  OutsideBlocks blocks;
  ASSERT_TRUE(blocks.allocate(LINES));
  std::vector<std::vector<NonZeroMask>> model(LINES, std::vector<NonZeroMask>(COLUMNS));
  for (int scan = 0; scan < 300; ++scan) {
    const int ss = 1 + static_cast<int>(random() % 63);
    const int se = ss + static_cast<int>(random() % (64 - ss));
    // Bits ss to se are set. For 2..4 the two halves are 0x1F and all bits from 2 up, which leaves
    // 0x1C.
    const NonZeroMask band = (~NonZeroMask{0} >> (63 - se)) & (~NonZeroMask{0} << ss);
    for (int line = 0; line < LINES; ++line) {
      SCOPED_TRACE(testing::Message() << "scan " << scan << " of " << ss << ".." << se << ", line " << line);
      const std::vector<NonZeroMask>& masks = model[line];
      OutsideBlocks::Cursor cursor(blocks, line, ss, se);
      // Even scans only look and odd ones add bits, so each change is checked by later scans with
      // other bands.
      if (scan % 2 == 0) {
        // Hops from block to block of the band.
        uint64_t bits = 0;
        int from = 0;
        for (int column = cursor.nextWith(from); column != INT_MAX; from = column + 1, column = cursor.nextWith(from)) {
          ASSERT_LT(column, COLUMNS);
          // Blocks that the cursor skipped must have nothing in the band, or it would have missed
          // one.
          for (int passed = from; passed < column; ++passed) ASSERT_EQ(masks[passed] & band, 0U) << "at " << passed;
          ASSERT_NE(masks[column] & band, 0U);
          ASSERT_EQ(cursor.maskAt(column), masks[column] & band);
          bits += std::popcount(masks[column] & band);
        }
        for (int passed = from; passed < COLUMNS; ++passed) ASSERT_EQ(masks[passed] & band, 0U) << "at " << passed;
        // The cost of the walk is bounded by the band's bits, so entries outside the band must not
        // be stepped over one at a time.
        EXPECT_LE(cursor.passedOver(), bits);
        continue;
      }
      // Block by block, now and then making coefficients nonzero.
      for (int column = static_cast<int>(random() % 8); column < COLUMNS;
           column += 1 + static_cast<int>(random() % 8)) {
        ASSERT_EQ(cursor.maskAt(column), masks[column] & band) << "at " << column;
        if (random() % 3 != 0) continue;
        NonZeroMask added = band & (NonZeroMask{1} << (ss + random() % (se - ss + 1)));
        // This bit normally lies beyond the band, where maskAt does not show it, and appears only
        // to a later scan whose band covers it. The limit of 63 keeps the shift inside the 64-bit
        // mask; with se at 63 the bit falls within the band.
        if (random() % 4 == 0) added |= NonZeroMask{1} << std::min<int>(se + 1 + random() % 16, 63);
        ASSERT_TRUE(cursor.add(column, added));
        model[line][column] |= added;
      }
    }
  }
}

}  // namespace
}  // namespace zokap
