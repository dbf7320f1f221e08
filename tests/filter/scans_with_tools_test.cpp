// Sequential, progressive and lossless scans against independent programs, in both directions.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>

#include "codec/control/save_params.h"
#include "codec/drivers/scan.h"
#include "codec/markers/markers.h"
#include "filter/codec_runs.h"
#include "filter/jpeg_streams.h"

namespace zokap::test {
namespace {

// Runs a command that turns the file `in` into the file `out`. Unless it may warn, it must have nothing to complain of.
Blob through(const std::string& command, const Blob& input, const std::string& script = "", bool mayWarn = false) {
  const TempDir folder;
  writeFile(folder / "in", input);
  writeFile(folder / "script", blobOf(script));
  const TempDir::Outcome outcome = folder.run(command);
  EXPECT_EQ(outcome.status, 0) << command;
  if (!mayWarn) {
    EXPECT_EQ(outcome.err, "") << command;
  }
  return readFile(folder / "out");
}

// A piece with detail and with smooth parts, whose sides end in the first block of an MCU of any sampling.
const Blob& photograph() {
  static const Blob PIECE =
      through("pamcut 900 500 197 133 /usr/share/libjxl-testdata/jxl/flower/flower.pnm > out", {});
  return PIECE;
}

// Noise, then rows in which each sample is as far as can be from the last, or half the range away.
Picture extremes(int bits) {
  Picture picture = noisePicture(33, 12, bits);
  const int top = picture.maxSample();
  for (int x = 0; x < picture.samplesPerRow(); ++x) {
    const int levels[] = {x % 2 * top, top, 0, x % 2 * (top / 2 + 1), (x + 1) % 2 * top, top - x % 2 * (top / 2 + 1)};
    for (int y = 0; y < 6; ++y) picture.setSample(x, 6 + y, levels[y]);
  }
  return picture;
}

// No export asks for restart markers, so this goes to the codec itself.
Blob savedWithRestarts(const Picture& picture, int factor, int passes, int interval) {
  SaveParams params;
  EXPECT_EQ(cdcCheckSaveParams(FMT_JPEG_420, picture.bits, factor, false, params), STATUS_CONTINUE);
  Encoding encoding(picture, params);
  cdcSetPasses(*encoding.ctx, passes);
  encoding.ctx->restartInterval = interval;
  EXPECT_EQ(encoding.run(), STATUS_CONTINUE);
  EXPECT_FALSE(markerPlaces(encoding.file, MKR_RST7).empty());
  return encoding.file;
}

// What djpeg makes of a damaged file. It warns, and then exits with 2.
Picture djpegDespiteWarnings(const Blob& file) {
  const TempDir folder;
  writeFile(folder / "in", file);
  const int status = folder.run("djpeg -nosmooth in > out").status;
  EXPECT_TRUE(status == 0 || status == 2) << status;
  return fromPnm(readFile(folder / "out"));
}

// The rows of units, `height` pixels each, in which a sample is more than `levels` from the same sample in `sound`.
int rowsUnlike(const Picture& picture, const Picture& sound, int height, int levels = 3) {
  int rows = 0;
  for (int top = 0; top < picture.height; top += height) {
    bool unlike = false;
    for (int y = top; y < std::min(top + height, picture.height); ++y) {
      for (int x = 0; x < picture.samplesPerRow(); ++x)
        unlike |= std::abs(picture.sample(x, y) - sound.sample(x, y)) > levels;
    }
    rows += unlike;
  }
  return rows;
}

// Where the restart markers of one scan begin, in the order of the data.
std::vector<size_t> restartMarkers(const Blob& file, size_t scan) {
  const std::vector<size_t> scans = markerPlaces(file, MKR_SOS);
  const size_t end = scan + 1 < scans.size() ? scans[scan + 1] : file.size();
  std::vector<size_t> places;
  for (int code = MKR_RST0; code <= MKR_RST7; ++code) {
    for (const size_t place : markerPlaces(file, static_cast<uint8_t>(code))) {
      if (place > scans[scan] && place < end) places.push_back(place);
    }
  }
  std::ranges::sort(places);
  return places;
}

// The bodies of all segments of one kind, however the writer has spread its tables over them.
Blob bodiesOf(const Blob& file, uint8_t code) {
  Blob bodies;
  for (const size_t place : markerPlaces(file, code)) {
    const auto lengthField = file.begin() + place + 2;
    bodies.insert(bodies.end(), lengthField + 2, lengthField + (lengthField[0] << 8 | lengthField[1]));
  }
  return bodies;
}

// The tool codes the same coefficients again with its own copy of the Huffman tables of T.81 Annex K.
TEST(ScansWithTools, SequentialDataAndDefaultTablesAreTheStandardOnesToTheByte) {
  const auto scanOf = [](const Blob& file) { return Blob(file.begin() + markerPlaces(file, MKR_SOS)[0], file.end()); };
  for (const Picture& picture : {fromPnm(photograph()), noisePicture(200, 200, 24)}) {
    for (const int factor : {2, 15, 50, 120}) {
      const Blob file = savePicture(picture, FMT_JPEG_444, factor);
      EXPECT_TRUE(scanOf(through("jpegtran in > out", file)) == scanOf(file)) << factor;
    }
  }
  const Blob ours = savePicture(smoothPicture(8, 8, 24), FMT_JPEG_444, 50);
  const Blob theirs = through("cjpeg -quality 50 in > out", photograph());
  EXPECT_EQ(bodiesOf(ours, MKR_DQT), bodiesOf(theirs, MKR_DQT));

  // Theirs come as DC, AC, DC, AC, and ours as DC, DC, AC, AC.
  constexpr int DC_SIZE = 29, AC_SIZE = 179;
  Blob tables = bodiesOf(theirs, MKR_DHT);
  std::rotate(&tables[DC_SIZE], &tables[DC_SIZE + AC_SIZE], &tables[2 * DC_SIZE + AC_SIZE]);
  EXPECT_EQ(bodiesOf(ours, MKR_DHT), tables);
}

TEST(ScansWithTools, OurRestartMarkersChangeNoPixel) {
  const Picture picture = fromPnm(photograph());
  const Blob expected = through("djpeg in > out", savedWithRestarts(picture, 15, 0, 14));
  EXPECT_LE(difference(fromPnm(expected), picture).mean, 3);
  for (const int passes : {0, 2, 10}) {
    for (const int interval : {1, 5}) {
      EXPECT_TRUE(through("djpeg in > out", savedWithRestarts(picture, 15, passes, interval)) == expected) << passes;
    }
  }
  EXPECT_EQ(fromPnm(through("jpeg -c in out", savedWithRestarts(picture, QF_LOSSLESS, 0, 2 * picture.width))), picture);
  EXPECT_EQ(loadPicture(savedWithRestarts(picture, QF_LOSSLESS, 0, 50)), picture);
}

// What the tool makes of a damaged lossless file. It may warn, and its status then says nothing.
Picture jpegDespiteWarnings(const Blob& file) {
  const TempDir folder;
  writeFile(folder / "in", file);
  (void)folder.run("jpeg -c in out");
  return fromPnm(readFile(folder / "out"));
}

// The place of a byte that can be inserted before, which splits no pair of a stuffed 0xFF.
size_t between(const Blob& file, size_t from, size_t to) {
  size_t place = (from + to) / 2;
  while (file[place - 1] == 0xFF) ++place;
  return place;
}

Blob renumbered(Blob file, size_t marker, int ahead) {
  file[marker + 1] = static_cast<uint8_t>(MKR_RST0 + (file[marker + 1] - MKR_RST0 + ahead) % 8);
  return file;
}

// Damage to the marker halfway through a scan, or to the interval that it ends, costs no more rows of MCUs than
// djpeg loses, and never more than the two intervals around it. Bytes written twice may hold eight markers or more,
// which their numbers cannot tell apart: they cost at most a row more than in djpeg. Lossless files are weighed
// against the other tool, by rows of pixels.
TEST(ScansWithTools, DamagedRestartMarkersHarmOnlyTheIntervalsAroundThem) {
  Blob stray(40);
  std::iota(stray.begin(), stray.end(), 1);
  const struct {
    const char* name;
    std::function<Blob(const Blob& file, size_t start, size_t marker)> damage;
    bool local = true;
    bool lossless = true;  // applies to lossless files too
  } damages[] = {
      {"a lost marker", [](const Blob& file, size_t, size_t marker) { return erased(file, marker, marker + 2); }},
      {"a repeated marker",
       [](const Blob& file, size_t, size_t marker) {
         return inserted(file, marker, {0xFF, file[marker + 1]});
       }},
      {"an empty interval", [](const Blob& file, size_t start, size_t marker) { return erased(file, start, marker); }},
      {"a lost interval with its marker",
       [](const Blob& file, size_t start, size_t marker) { return erased(file, start, marker + 2); }},
      {"a comment behind a marker",
       [](const Blob& file, size_t, size_t marker) {
         return inserted(file, marker + 2, segment(MKR_COM, blobOf("odd")));
       }},
      {"tables behind a marker",
       [](const Blob& file, size_t, size_t marker) { return inserted(file, marker + 2, flatQuantTable(1, 3)); }},
      {"stray bytes before a marker",
       [&](const Blob& file, size_t, size_t marker) { return inserted(file, marker, stray); }},
      {"a marker with the due number inside an interval",
       [](const Blob& file, size_t start, size_t marker) {
         return inserted(file, (start + marker) / 2, {0xFF, file[marker + 1]});
       }},
      {"a marker one behind inside an interval",
       [](const Blob& file, size_t start, size_t marker) {
         return inserted(file, (start + marker) / 2, {0xFF, file[start - 1]});
       }},
      {"40 bytes around a marker written twice",
       [](const Blob& file, size_t, size_t marker) {
         return inserted(file, marker + 22, Blob(file.begin() + marker - 18, file.begin() + marker + 22));
       },
       false},
      // Lossless data has no 1-bits to pass over between its units: they are read as differences.
      {"1-bits that begin no code inside an interval",
       [](const Blob& file, size_t start, size_t marker) {
         return inserted(file, (start + marker) / 2, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00});
       },
       true, false},
      {"an interval repeated with its marker",
       [](const Blob& file, size_t start, size_t marker) {
         return inserted(file, marker + 2, Blob(file.begin() + start, file.begin() + marker + 2));
       }},
      {"a code of no segment inside an interval",
       [](const Blob& file, size_t start, size_t marker) {
         return inserted(file, between(file, start, marker), {0xFF, 0x7F});
       }},
      {"fill bytes before a code of no segment",
       [](const Blob& file, size_t start, size_t marker) {
         return inserted(file, between(file, start, marker), {0xFF, 0xFF, 0xFF, 0x05});
       }},
      {"a marker 3 ahead", [](const Blob& file, size_t, size_t marker) { return renumbered(file, marker, 3); }},
      {"a marker 5 ahead", [](const Blob& file, size_t, size_t marker) { return renumbered(file, marker, 5); }},
      {"the markers from this one on 4 ahead",
       [](const Blob& file, size_t, size_t marker) {
         Blob damaged = file;
         for (size_t place = marker; place + 1 < file.size(); ++place) {
           if (file[place] == 0xFF && isRestartMarker(file[place + 1])) damaged = renumbered(damaged, place, 4);
         }
         return damaged;
       }},
  };
  const struct {
    const char* coding;
    size_t scan;
    int rowHeight = 16;
    int mostRows = 2;  // that two intervals can reach
  } codings[] = {{"cjpeg -sample 2x2 -restart 1B", 0},
                 {"cjpeg -sample 2x2 -restart 1", 0},
                 {"cjpeg -grayscale -restart 1", 0, 8},
                 {"cjpeg -sample 2x2 -progressive -restart 1B", 0},
                 {"cjpeg -sample 2x2 -progressive -restart 1B", 1},
                 {"cjpeg -sample 2x2 -progressive -restart 1B", 6},
                 {"cjpeg -sample 2x2 -progressive -restart 1B", 9},
                 {"cjpeg -sample 2x2 -progressive -restart 3", 5, 16, 4},
                 {"cjpeg -sample 2x2 -progressive -restart 3", 9, 16, 4},
                 {"jpeg -p -c -h -z 197", 0, 1},
                 {"jpeg -p -c -h -z 591", 0, 1, 6}};
  for (const auto& [coding, scan, rowHeight, mostRows] : codings) {
    const bool lossless = rowHeight == 1;
    const Blob file = lossless ? through(coding + std::string(" in out"), photograph())
                               : through(coding + std::string(" in > out"), photograph());
    const auto theirDecoding = lossless ? jpegDespiteWarnings : djpegDespiteWarnings;
    const std::vector<size_t> markers = restartMarkers(file, scan);
    const size_t middle = markers.size() / 2;
    const Picture ours = loadPicture(file), theirs = theirDecoding(file);
    for (const auto& [name, damage, local, inLossless] : damages) {
      if (lossless && !inLossless) continue;
      SCOPED_TRACE(testing::Message() << coding << ", scan " << scan << ": " << name);
      const Blob damaged = damage(file, markers[middle - 1] + 2, markers[middle]);
      const int theirRows = rowsUnlike(theirDecoding(damaged), theirs, rowHeight);
      EXPECT_LE(rowsUnlike(loadPicture(damaged), ours, rowHeight),
                local ? std::min(theirRows, mostRows) : theirRows + 1)
          << "against " << theirRows;
    }
  }
}

// Pieces of a file that end with the data of each scan. The first one holds the headers, and each other one the tables
// of its scan.
std::vector<Blob> scanPieces(const Blob& file) {
  std::vector<size_t> ends;
  for (const uint8_t code : {MKR_DHT, MKR_SOS, MKR_EOI})
    std::ranges::copy(markerPlaces(file, code), back_inserter(ends));
  std::ranges::sort(ends);
  std::vector<Blob> pieces;
  size_t from = 0;
  for (const size_t scan : markerPlaces(file, MKR_SOS)) {
    const size_t end = *std::ranges::upper_bound(ends, scan);
    pieces.emplace_back(file.begin() + static_cast<ptrdiff_t>(from), file.begin() + static_cast<ptrdiff_t>(end));
    from = end;
  }
  return pieces;
}

// T.81 B.2.4.4: a scan has the restart interval in force at its header. A DRI segment among the data of a scan, where
// none belongs, changes nothing until the next one.
TEST(ScansWithTools, AScanKeepsTheRestartIntervalOfItsHeader) {
  const Blob source = through("cjpeg -sample 2x2 in > out", photograph());
  const Picture expected = loadPicture(source);
  for (const char* coding : {"-restart 1", "-restart 1B", "-progressive -restart 1B"}) {
    const Blob file = through(std::string("jpegtran ") + coding + " in > out", source);
    const size_t scan = markerPlaces(file, MKR_SOS).size() - 1;
    const size_t marker = restartMarkers(file, scan)[restartMarkers(file, scan).size() / 2];
    const size_t dri = markerPlaces(file, MKR_DRI)[0];
    for (const int interval : {file[dri + 4] << 8 | file[dri + 5], 2, 0}) {
      EXPECT_EQ(loadPicture(inserted(file, marker + 2, restartInterval(interval))), expected)
          << coding << ", scan " << scan << ", an interval of " << interval;
    }
  }

  // The scans of two files with other intervals, taken in turn, each behind a DRI segment of its own.
  const std::vector<Blob> everyBlock = scanPieces(through("jpegtran -progressive -restart 1B in > out", source));
  const std::vector<Blob> everyThree = scanPieces(through("jpegtran -progressive -restart 3B in > out", source));
  Blob alternating = everyBlock[0];
  for (size_t scan = 1; scan < everyBlock.size(); ++scan) {
    const bool odd = scan % 2 == 1;
    alternating = joined({alternating, restartInterval(odd ? 3 : 1), odd ? everyThree[scan] : everyBlock[scan]});
  }
  alternating = joined({alternating, marker(MKR_EOI)});
  EXPECT_EQ(fromPnm(through("djpeg in > out", alternating)), fromPnm(through("djpeg in > out", source)));
  EXPECT_EQ(loadPicture(alternating), expected);
}

// A grey picture of 25 x 20 blocks, coded progressively by hand: every AC coefficient is zero, and the DC values lie
// in 0..1016 without a pattern.
namespace progression {

constexpr int BLOCKS = 25 * 20;
constexpr int TOP_BIT = 13;  // The largest point transform (T.81 Table B.3).

int dcValue(int block) { return block * 389 % 1017; }

Blob start() {
  Blob eobSymbols;
  for (int n = 0; n <= 14; ++n) eobSymbols.push_back(static_cast<uint8_t>(n << 4));
  return joined({marker(MKR_SOI), flatQuantTable(1), huffmanTable(0x00, {1}, {0}),
                 huffmanTable(0x10, {0, 0, 0, 15}, eobSymbols), frameHeader(0xC2, 200, 160)});
}

// DC values below 2^13 are 0 in a first scan of the largest point transform, and each refining scan adds one bit.
Blob dcScan(int al) {
  std::string bits;
  for (int block = 0; block < BLOCKS; ++block) bits += al == TOP_BIT ? "0" : dcValue(block) >> al & 1 ? "1" : "0";
  return joined(
      {scanHeader({1}, 0, 0, static_cast<uint8_t>(al == TOP_BIT ? TOP_BIT : (al + 1) << 4 | al)), codedBits(bits)});
}

// Empty bands in every block: one run of EOBn (T.81 G.1.2.2), whose code is the four bits of n.
Blob emptyBands(uint8_t ss, uint8_t se, uint8_t approximation) {
  const int n = std::bit_width(unsigned{BLOCKS}) - 1;
  std::string bits;
  for (int bit = 3; bit >= 0; --bit) bits += (n >> bit & 1) != 0 ? "1" : "0";
  for (int bit = n - 1; bit >= 0; --bit) bits += (BLOCKS >> bit & 1) != 0 ? "1" : "0";
  return joined({scanHeader({1}, ss, se, approximation), codedBits(bits)});
}

// The DC values in as many scans as a valid progression allows.
Blob dcScans() {
  Blob scans;
  for (int al = TOP_BIT; al >= 0; --al) scans = joined({scans, dcScan(al)});
  return scans;
}

}  // namespace progression

// No valid progression puts a coefficient in more than 14 scans, and the scans beyond them are not read, so that what
// the scans walk is bounded by the picture, whatever the number of scans that the file declares.
TEST(ScansWithTools, ScansBeyondAValidProgressionAreNotRead) {
  using namespace progression;
  constexpr int MANY = 2000;
  Blob valid = joined({start(), dcScans(), emptyBands(1, 63, TOP_BIT)});
  for (int al = TOP_BIT - 1; al >= 0; --al)
    valid = joined({valid, emptyBands(1, 63, static_cast<uint8_t>((al + 1) << 4 | al))});
  // Later scans leave the AC coefficients short of their last bit, so that none of them is taken for the last.
  const Blob begun = joined({start(), dcScans(), emptyBands(1, 63, 0x02)});
  const auto repeated = [&](const std::function<Blob(int)>& scan) {
    Blob file = begun;
    for (int i = 0; i < MANY; ++i) file = joined({file, scan(i)});
    return file;
  };
  const struct {
    const char* name;
    Blob file;
    int scansRead;  // For the valid file, every one.
  } cases[] = {
      {"a valid progression of the most scans", valid, 2 * (TOP_BIT + 1)},
      {"one refining scan again and again", repeated([](int) { return emptyBands(1, 63, 0x21); }), 0},
      {"one first scan again and again", repeated([](int) { return emptyBands(1, 63, 0x02); }), 0},
      {"one coefficient at a time", repeated([](int i) {
         const auto k = static_cast<uint8_t>(1 + i % 63);
         return emptyBands(k, k, 0x21);
       }),
       0},
      {"the DC values refined again and again", repeated([](int) { return dcScan(0); }), 0},
  };
  for (const auto& [name, stream, scansRead] : cases) {
    SCOPED_TRACE(name);
    const Blob file = joined({stream, marker(MKR_EOI)});
    Decoding decoding(file);
    EXPECT_EQ(decoding.run(), STATUS_CONTINUE);
    const DecodingCost& cost = decoding.ctx->coder.cost;
    ASSERT_EQ(cost.stored, uint64_t{BLOCKS});
    EXPECT_LE(cost.walked, uint64_t{MOST_SCANS_OF_A_COEFFICIENT} * 64 * cost.stored);
    const Loaded loaded = loadFile(file, {});
    if (scansRead > 0) {
      EXPECT_EQ(cost.walked, uint64_t{BLOCKS} * scansRead);
      EXPECT_EQ(loaded.picture, fromPnm(through("djpeg -dct fast -nosmooth in > out", file)));
    } else {
      // The scans passed over would have changed nothing.
      const Loaded sound = loadFile(joined({begun, marker(MKR_EOI)}), {});
      EXPECT_EQ(loaded.status, sound.status);
      EXPECT_EQ(loaded.picture, sound.picture);
    }
  }
}

// Bits that begin no code are decoded on, and the load completes, losing no more rows than djpeg loses. In a
// progressive image the next scan bounds what they harm; in a sequential scan in one piece without restart markers,
// the codes fall into step again behind them.
TEST(ScansWithTools, ACorruptScanHarmsNoMoreThanInDjpeg) {
  const Blob noCode = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
  for (const char* coding : {"cjpeg -sample 2x2 -progressive in > out", "cjpeg -grayscale -progressive in > out",
                             "cjpeg -sample 2x2 -optimize in > out", "cjpeg -grayscale in > out"}) {
    const Blob file = through(coding, photograph());
    const Picture ours = loadPicture(file), theirs = djpegDespiteWarnings(file);
    std::vector<size_t> ends = markerPlaces(file, MKR_DHT);
    std::ranges::copy(markerPlaces(file, MKR_SOS), back_inserter(ends));
    ends.push_back(file.size() - 2);
    std::ranges::sort(ends);
    for (const size_t scan : markerPlaces(file, MKR_SOS)) {
      for (const int quarter : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << coding << ", the scan at " << scan << ", quarter " << quarter);
        size_t place = scan + (*std::ranges::upper_bound(ends, scan) - scan) * quarter / 4;
        while (file[place - 1] == 0xFF) ++place;
        const Blob damaged = inserted(file, place, noCode);
        const Loaded loaded = loadFile(damaged);
        EXPECT_EQ(loaded.status, STATUS_COMPLETE);
        const int height = loaded.picture.bits == 8 ? 8 : 16;
        EXPECT_LE(rowsUnlike(loaded.picture, ours, height),
                  rowsUnlike(djpegDespiteWarnings(damaged), theirs, height) + 1);
      }
    }
  }
}

// A run that damage makes too long for its band puts its value past the band, where djpeg puts it too, and the scan
// that refines the coefficient reads a correction bit for it. Each block gains a coefficient in that scan, and the
// first one ends with the correction bit of the misplaced value.
TEST(ScansWithTools, AValuePastItsBandIsRefinedAsInDjpeg) {
  constexpr int BLOCKS = 4 * 8;
  // The codes: EOB0 00, a 1 behind no zeros 01, a 1 behind five zeros 10, EOB1 110.
  const Blob start = joined({marker(MKR_SOI), flatQuantTable(80), huffmanTable(0x00, {1}, {0}),
                             huffmanTable(0x10, {0, 3, 1}, {0x00, 0x01, 0x51, 0x10}), frameHeader(0xC2, 32, 64)});
  const auto scan = [](uint8_t ss, uint8_t se, uint8_t approximation, const std::string& first,
                       const std::string& others) {
    std::string bits = first;
    for (int block = 1; block < BLOCKS; ++block) bits += others;
    return joined({scanHeader({1}, ss, se, approximation), codedBits(bits)});
  };
  const Blob file = joined({start, scan(0, 0, 0x00, "0", "0"), scan(1, 5, 0x01, "10 1", "00"),
                            scan(6, 63, 0x01, "00", "00"), scan(1, 63, 0x10, "01 1 00 1", "01 1 00"), marker(MKR_EOI)});
  const Loaded loaded = loadFile(file);
  EXPECT_EQ(loaded.status, STATUS_COMPLETE);
  EXPECT_EQ(rowsUnlike(loaded.picture, djpegDespiteWarnings(file), 8), 0);
}

// Where the data ends, the last strip shows what djpeg shows: grey, and nothing of the strip before.
TEST(ScansWithTools, ACutFileEndsAsItDoesInDjpeg) {
  const auto firstRows = [](const Picture& picture, int rows) {
    Picture top(picture.width, rows, picture.bits);
    std::copy_n(picture.pixels.begin(), top.pixels.size(), top.pixels.begin());
    return top;
  };
  for (const char* coding : {"cjpeg -sample 2x2 in > out", "cjpeg -sample 2x2 -restart 1 in > out"}) {
    const Blob file = through(coding, photograph());
    for (const double part : {0.3, 0.61, 0.9}) {
      SCOPED_TRACE(testing::Message() << coding << ", cut at " << part);
      const Blob cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(part * static_cast<double>(file.size())));
      const Loaded loaded = loadFile(cut);
      ASSERT_GT(loaded.status, 0);
      const int rows = loaded.deliveries.back().firstRow + loaded.deliveries.back().rowCount;
      EXPECT_LT(rows, loaded.picture.height);
      EXPECT_EQ(rowsUnlike(firstRows(loaded.picture, rows), firstRows(djpegDespiteWarnings(cut), rows), 1, 6), 0);
    }
  }
}

TEST(ScansWithTools, EveryScriptDecodesElsewhereAsOurSequentialFileDoes) {
  const Picture color = fromPnm(photograph());
  const Picture grey = fromPnm(through("ppmtopgm in > out", photograph()));
  const struct {
    const Picture& picture;
    int format, factor;
  } cases[] = {
      {color, FMT_JPEG_420, 15}, {color, FMT_JPEG_444, 2}, {color, FMT_JPEG_422, 255}, {grey, FMT_JPEG_444, 5}};
  for (const auto& [picture, format, factor] : cases) {
    const Blob expected = through("djpeg in > out", savePicture(picture, format, factor));
    for (int passes = 1; passes <= 10; ++passes) {
      EXPECT_TRUE(through("djpeg in > out", savePicture(picture, format, factor, passes)) == expected)
          << "format " << format << " in " << passes;
    }
  }
}

TEST(ScansWithTools, TwelveBitScriptsDecodeElsewhereAsOurSequentialFileDoes) {
  const Picture picture = extremes(12);
  const Picture expected = fromPnm(through("jpeg in out", savePicture(picture, FMT_JPEG_444, 2)));
  EXPECT_LE(difference(expected, picture).max, 64);
  for (const int passes : {1, 2, 4, 10}) {
    EXPECT_EQ(fromPnm(through("jpeg in out", savePicture(picture, FMT_JPEG_444, 2, passes))), expected) << passes;
  }
  EXPECT_EQ(loadPicture(through("jpeg -q 95 -h -v in out", toPnm(picture))),
            loadPicture(through("jpeg -q 95 -h in out", toPnm(picture))));
}

TEST(ScansWithTools, RearrangedScansLoadAsTheirSequentialSource) {
  const char* const scripts[] = {
      "0; 1; 2;",
      "1; 0 2;",
      "0 2: 0 0 0 3; 1: 0 0 0 0; 2: 1 63 0 0; 0 2: 0 0 3 2; 0: 63 63 0 0; 0: 1 62 0 0; 0: 0 0 2 1; 2: 0 0 2 1;"
      "1: 2 63 0 0; 1: 1 1 0 0; 0 2: 0 0 1 0;",
      "0 1 2: 0 0 0 0; 0: 1 63 0 4; 0: 1 63 4 3; 0: 1 9 3 2; 0: 10 63 3 2; 0: 1 63 2 1; 0: 1 1 1 0; 0: 2 63 1 0;"
      "1: 1 63 0 9; 2: 1 63 0 0; 1: 1 63 9 8; 1: 1 63 8 7; 1: 1 63 7 6; 1: 1 63 6 5; 1: 1 63 5 4; 1: 1 63 4 3;"
      "1: 1 63 3 2; 1: 1 63 2 1; 1: 1 63 1 0;",
  };
  for (const std::string coding :
       {"-sample 2x2", "-sample 1x1 -quality 100", "-sample 4x1,2x1,1x1", "-sample 1x4,1x1,1x2"}) {
    const Blob source = through("cjpeg " + coding + " in > out", photograph());
    const Picture expected = loadPicture(source);
    for (const std::string restarts : {"", "-restart 1", "-restart 1B", "-restart 7B"}) {
      SCOPED_TRACE(coding + " " + restarts);
      EXPECT_EQ(loadPicture(through("jpegtran -progressive " + restarts + " in > out", source), {.passes = -2}),
                expected);
      for (const char* script : scripts) {
        EXPECT_EQ(loadPicture(through("jpegtran -scans script " + restarts + " in > out", source, script)), expected)
            << script;
      }
    }
  }
}

TEST(ScansWithTools, LosslessIsExactInBothDirections) {
  for (const int bits : {8, 12, 16, 24}) {
    SCOPED_TRACE(testing::Message() << bits << " bits");
    const Picture picture = extremes(bits);
    EXPECT_EQ(fromPnm(through("jpeg -c in out", savePicture(picture, FMT_JPEG_444, QF_LOSSLESS))), picture);
    EXPECT_EQ(loadPicture(through("jpeg -p -c -h in out", toPnm(picture))), picture);
    EXPECT_EQ(loadPicture(through("jpeg -p -c -h -z 66 in out", toPnm(picture))), picture);
  }
  // Its own tables list symbols that no difference can have.
  EXPECT_EQ(loadFile(through("jpeg -p -c in out", toPnm(extremes(8)))).status, ERR_INVALID_FILE);
}

// The tool writes only one predictor, so it vouches for the streams that the other tests make by hand.
TEST(ScansWithTools, OurReadingOfThePredictorsIsShared) {
  const Picture picture = extremes(16);
  for (int predictor = 1; predictor <= 7; ++predictor) {
    const Blob file = losslessStream(picture, {.predictor = predictor, .restartInterval = 5 * picture.width});
    EXPECT_EQ(fromPnm(through("jpeg in out", file)), picture) << predictor;
    EXPECT_EQ(loadPicture(file), picture) << predictor;
  }
}

// T.81 lets a lossless restart interval end only with a row. The tool also ends them inside rows, where its prediction
// goes on across the marker, and reads them so. Its files, ours and those made by hand come back exact in both.
TEST(ScansWithTools, LosslessIntervalsThatEndInsideARowAreReadAsTheyWereWritten) {
  // It warns of each marker inside a row.
  const auto reference = [](const std::string& command, const Blob& input) {
    return through(command, input, "", true);
  };
  for (const int bits : {8, 16, 24}) {
    const Picture picture = noisePicture(403, 24, bits);
    for (const int interval : {1, 7, 1000}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, restarts every " << interval << " pixels");
      std::vector<std::pair<std::string, Blob>> files{
          {"the tool's", reference("jpeg -p -c -h -z " + std::to_string(interval) + " in out", toPnm(picture))},
          {"ours", savedWithRestarts(picture, QF_LOSSLESS, 0, interval)}};
      for (const int predictor : {2, 4, 7}) {
        files.emplace_back("predictor " + std::to_string(predictor),
                           losslessStream(picture, {.predictor = predictor, .restartInterval = interval}));
      }
      for (const auto& [name, file] : files) {
        EXPECT_EQ(fromPnm(reference("jpeg -c in out", file)), picture) << name;
        EXPECT_EQ(loadPicture(file), picture) << name;
      }
    }
  }
}

// ---- A campaign of random damage, to be run by hand: --gtest_also_run_disabled_tests --gtest_filter=*Campaign*
//
// Each damage lands in the entropy-coded data of one scan of a file that the tools made. The rows of MCUs that it costs
// us are weighed against those that it costs the tool, each against its own decode of the sound file. The test prints
// the distribution of the difference and every case that costs us more than a row beyond the tool's. DAMAGES_PER_KIND
// sets how many damages of each kind each file gets (8), and DAMAGES_KEPT_IN names a folder for those cases and their
// sound files.
namespace campaign {

using Random = std::mt19937;

int below(Random& random, size_t n) { return static_cast<int>(random() % std::max<size_t>(n, 1)); }

// Where the entropy-coded data of a scan lies, and its restart markers.
struct ScanData {
  size_t begin = 0, end = 0;
  std::vector<size_t> markers;
};

ScanData scanData(const Blob& file, size_t scan) {
  const size_t header = markerPlaces(file, MKR_SOS)[scan];
  ScanData data{header + 2 + (file[header + 2] << 8 | file[header + 3]), file.size() - 2, restartMarkers(file, scan)};
  for (size_t at = data.begin; at + 1 < file.size(); ++at) {
    if (file[at] == 0xFF && file[at + 1] >= MKR_SOF0 && !isRestartMarker(file[at + 1]) && file[at + 1] != 0xFF) {
      data.end = at;
      break;
    }
  }
  return data;
}

// A place inside the data that splits no pair of a stuffed 0xFF.
size_t placeIn(const Blob& file, const ScanData& data, Random& random) {
  size_t at = data.begin + below(random, data.end - data.begin);
  while (at > data.begin && file[at - 1] == 0xFF) ++at;
  return std::min(at, data.end);
}

using Damage = std::function<Blob(const Blob& file, const ScanData& data, Random& random)>;

// Begins with a restart marker's interval: from the byte behind the marker before it, or from the scan's start.
size_t intervalStart(const ScanData& data, size_t index) {
  return index == 0 ? data.begin : data.markers[index - 1] + 2;
}

const std::vector<std::pair<const char*, Damage>>& damages() {
  static const std::vector<std::pair<const char*, Damage>> DAMAGES{
      {"a bit flipped",
       [](const Blob& file, const ScanData& data, Random& random) {
         Blob damaged = file;
         damaged[placeIn(file, data, random)] ^= static_cast<uint8_t>(1 << below(random, 8));
         return damaged;
       }},
      {"a byte inserted",
       [](const Blob& file, const ScanData& data, Random& random) {
         return inserted(file, placeIn(file, data, random), {static_cast<uint8_t>(random())});
       }},
      {"a byte deleted",
       [](const Blob& file, const ScanData& data, Random& random) {
         const size_t at = placeIn(file, data, random);
         return erased(file, at, at + 1);
       }},
      {"a stuffing byte lost",
       [](const Blob& file, const ScanData& data, Random& random) {
         std::vector<size_t> pairs;
         for (size_t at = data.begin; at + 1 < data.end; ++at) {
           if (file[at] == 0xFF && file[at + 1] == 0) pairs.push_back(at + 1);
         }
         if (pairs.empty()) return file;
         const size_t at = pairs[below(random, pairs.size())];
         return erased(file, at, at + 1);
       }},
      {"fill bytes before a code of no segment",
       [](const Blob& file, const ScanData& data, Random& random) {
         Blob bytes(1 + below(random, 4), 0xFF);
         bytes.push_back(static_cast<uint8_t>(0x02 + below(random, 0xBE)));
         return inserted(file, placeIn(file, data, random), bytes);
       }},
      {"a marker renumbered",
       [](const Blob& file, const ScanData& data, Random& random) {
         if (data.markers.empty()) return file;
         return renumbered(file, data.markers[below(random, data.markers.size())], 1 + below(random, 7));
       }},
      {"markers renumbered from one on",
       [](const Blob& file, const ScanData& data, Random& random) {
         Blob damaged = file;
         const int by = 1 + below(random, 7);
         for (size_t i = below(random, data.markers.size()); i < data.markers.size(); ++i)
           damaged = renumbered(damaged, data.markers[i], by);
         return damaged;
       }},
      {"two markers swapped",
       [](const Blob& file, const ScanData& data, Random& random) {
         if (data.markers.size() < 2) return file;
         const size_t i = below(random, data.markers.size() - 1);
         Blob damaged = file;
         std::swap(damaged[data.markers[i] + 1], damaged[data.markers[i + 1] + 1]);
         return damaged;
       }},
      {"a marker repeated",
       [](const Blob& file, const ScanData& data, Random& random) {
         if (data.markers.empty()) return file;
         const size_t marker = data.markers[below(random, data.markers.size())];
         return inserted(file, marker, {0xFF, file[marker + 1]});
       }},
      {"a marker lost",
       [](const Blob& file, const ScanData& data, Random& random) {
         if (data.markers.empty()) return file;
         const size_t marker = data.markers[below(random, data.markers.size())];
         return erased(file, marker, marker + 2);
       }},
      {"an interval lost with its marker",
       [](const Blob& file, const ScanData& data, Random& random) {
         if (data.markers.empty()) return file;
         const size_t i = below(random, data.markers.size());
         return erased(file, intervalStart(data, i), data.markers[i] + 2);
       }},
      {"an interval repeated with its marker",
       [](const Blob& file, const ScanData& data, Random& random) {
         if (data.markers.empty()) return file;
         const size_t i = below(random, data.markers.size());
         const size_t end = data.markers[i] + 2;
         return inserted(file, end, Blob(file.begin() + intervalStart(data, i), file.begin() + end));
       }},
      {"bytes around a marker written twice",
       [](const Blob& file, const ScanData& data, Random& random) {
         if (data.markers.empty()) return file;
         const size_t marker = data.markers[below(random, data.markers.size())];
         const size_t from = std::max(data.begin, marker - below(random, 48));
         const size_t to = std::min(data.end, marker + 2 + below(random, 48));
         return inserted(file, to, Blob(file.begin() + from, file.begin() + to));
       }},
  };
  return DAMAGES;
}

struct Base {
  std::string coding;  // cjpeg's options, or jpeg's for a lossless file
  int rowHeight;       // of an MCU
  bool lossless = false;
};

const Blob& picture() {
  static const Blob PIECE =
      through("pamcut 640 480 320 256 /usr/share/libjxl-testdata/jxl/flower/flower.pnm > out", {});
  return PIECE;
}

std::vector<Base> bases() {
  std::vector<Base> all;
  const std::pair<const char*, int> samplings[] = {
      {"-sample 2x2", 16}, {"-sample 2x1", 8}, {"-sample 4x1", 8}, {"-sample 1x1", 8}, {"-grayscale", 8}};
  for (const auto& [sampling, height] : samplings) {
    for (const char* process : {"", " -progressive"}) {
      for (const char* restarts : {" -restart 1B", " -restart 3B", " -restart 1", " -restart 3"})
        all.push_back({std::string(sampling) + process + restarts, height});
    }
  }
  for (const char* interval : {"320", "960", "7"}) all.push_back({std::string("-p -c -h -z ") + interval, 1, true});
  return all;
}

// What the tool makes of a damaged file, or nothing when it gives up.
std::optional<Picture> theirs(const Base& base, const Blob& file) {
  const TempDir folder;
  writeFile(folder / "in", file);
  const int status = folder.run(base.lossless ? "jpeg -c in out" : "djpeg -nosmooth in > out").status;
  const Blob out = readFile(folder / "out");
  if (out.empty() || (status != 0 && status != 2 && !base.lossless)) return std::nullopt;
  return fromPnm(out);
}

}  // namespace campaign

TEST(ScansWithTools, DISABLED_CampaignOfRandomDamageAgainstTheTools) {
  using namespace campaign;
  const int perKind = std::getenv("DAMAGES_PER_KIND") ? std::atoi(std::getenv("DAMAGES_PER_KIND")) : 8;
  std::map<int, int> distribution;
  std::map<std::string, std::map<int, int>> byKind;
  int failed = 0, earlyEnds = 0, theyFailed = 0, unchanged = 0, kept = 0;
  Random random(26);
  for (const Base& base : bases()) {
    const Blob file = base.lossless ? through("jpeg " + base.coding + " in out", picture(), "", true)
                                    : through("cjpeg " + base.coding + " in > out", picture());
    const Picture ours = loadPicture(file);
    const std::optional<Picture> clean = theirs(base, file);
    ASSERT_TRUE(clean);
    const size_t scans = markerPlaces(file, MKR_SOS).size();
    for (const auto& [kind, damage] : damages()) {
      for (int n = 0; n < perKind; ++n) {
        const size_t scan = below(random, scans);
        const Blob damaged = damage(file, scanData(file, scan), random);
        if (damaged == file) {
          ++unchanged;
          continue;
        }
        const std::optional<Picture> their = theirs(base, damaged);
        if (!their || their->width != clean->width || their->height != clean->height) {
          ++theyFailed;
          continue;
        }
        const Loaded loaded = loadFile(damaged);
        const int theirRows = rowsUnlike(*their, *clean, base.rowHeight);
        // A load that ends early still delivers its rows, and one that fails loses them all.
        const int ourRows = loaded.status > 0 && loaded.picture.width == ours.width
                                ? rowsUnlike(loaded.picture, ours, base.rowHeight)
                                : (ours.height + base.rowHeight - 1) / base.rowHeight;
        failed += loaded.status <= 0;
        earlyEnds += loaded.status == STATUS_OK;
        ++distribution[ourRows - theirRows];
        ++byKind[kind][ourRows - theirRows];
        if (ourRows > theirRows + 1) {
          std::cout << base.coding << " | scan " << scan << " | " << kind << " #" << n << ": ours " << ourRows
                    << ", theirs " << theirRows << ", status " << loaded.status << "\n";
          if (const char* folder = std::getenv("DAMAGES_KEPT_IN")) {
            writeFile(std::string(folder) + "/" + std::to_string(kept) + ".jpg", damaged);
            writeFile(std::string(folder) + "/" + std::to_string(kept++) + ".sound.jpg", file);
          }
        }
      }
    }
  }
  const auto print = [](const std::map<int, int>& counts) {
    for (const auto& [difference, count] : counts) std::cout << " " << difference << ":" << count;
    std::cout << "\n";
  };
  std::cout << "ours - theirs:";
  print(distribution);
  for (const auto& [kind, counts] : byKind) {
    std::cout << kind << ":";
    print(counts);
  }
  std::cout << "failed loads " << failed << ", loads that ended early " << earlyEnds << ", files the tool gave up on "
            << theyFailed << ", damages that changed nothing " << unchanged << "\n";
}

}  // namespace
}  // namespace zokap::test
