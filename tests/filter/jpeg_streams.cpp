/*
 * Builds JPEG streams as byte vectors, with no state between calls. Header data passes through
 * segment, which adds the marker and the length, while entropy-coded data is first written as a
 * text of 0 and 1 and then packed by codedBits. losslessStream and singleCoefficientScans join
 * such pieces into whole streams. The Huffman tables they write and the codes they emit must
 * agree, so neither can be changed alone. The remaining helpers find places in a finished stream
 * and return altered copies of it.
 */
#include "filter/jpeg_streams.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <numeric>

#include "codec/markers/markers.h"
#include "runtime/checked.h"

namespace zokap::test {
namespace {

// Big-endian, as JPEG stores its numbers; bits above the low 16 are dropped.
Blob word(int value) { return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}; }

// Takes the low `digits` bits, highest first. Zero digits give an empty text, and a negative value
// gives its two's complement bits.
std::string binary(int value, int digits) {
  std::string text;
  while (digits-- > 0) text += value >> digits & 1 ? '1' : '0';
  return text;
}

// With five bits for each category.
std::string codedDifference(int16_t difference) {
  const int category = std::bit_width<unsigned>(std::abs(difference));
  return binary(category, 5) + binary(difference < 0 ? difference - 1 : difference, category % 16);
}

// The differences of one pixel. A row that begins the scan or a restart interval is predicted from the left.
std::string codedPixel(const Picture& picture, int x, int y, bool firstRow, const LosslessCoding& coding) {
  const int components = picture.bits == 24 ? 3 : 1;
  // The division comes before the shift: 8 bits with a point transform of 3 give 128 >> 3 = 16.
  const int initial = (picture.maxSample() + 1) / 2 >> coding.pointTransform;
  std::string bits;
  // Components are taken from last to first, which turns the picture's sample order into the R, G,
  // B of the stream.
  for (int c = components - 1; c >= 0; --c) {
    const auto at = [&](int left, int up) {
      // Neighbours outside the picture read as 0, but these zeros never reach a difference: in a
      // first row only the left neighbour counts, and at x = 0 the prediction is replaced below.
      return left > x || up > y ? 0 : picture.sample((x - left) * components + c, y - up) >> coding.pointTransform;
    };
    const int a = at(1, 0), b = at(0, 1), d = at(1, 1);
    const int predictions[] = {a, b, d, a + b - d, a + ((b - d) >> 1), b + ((a - d) >> 1), (a + b) / 2};
    // The predictor must be 1 to 7, as it indexes this table directly.
    int prediction = predictions[firstRow ? 0 : coding.predictor - 1];
    if (x == 0) prediction = firstRow || coding.rowsStartAfresh ? initial : b;
    // Differences wrap modulo 65536, so a sample of 0 predicted as 65535 is coded as 1 and not as
    // -65535.
    bits += codedDifference(static_cast<int16_t>(at(0, 0) - prediction));
  }
  return bits;
}

}  // namespace

Blob joined(std::initializer_list<Blob> pieces) {
  Blob whole;
  for (const Blob& piece : pieces) whole.insert(whole.end(), piece.begin(), piece.end());
  return whole;
}

// The length counts its own two bytes but not the marker, so a body can have at most 65533 bytes.
Blob segment(uint8_t code, const Blob& body) { return joined({marker(code), word(body.size() + 2), body}); }

Blob frameHeader(uint8_t code, int width, int height, const Blob& factors, uint8_t precision) {
  Blob body = joined({{precision}, word(height), word(width), {static_cast<uint8_t>(factors.size())}});
  uint8_t number = 0;
  for (const uint8_t factor : factors) body.insert(body.end(), {++number, factor, 0});
  return segment(code, body);
}

Blob scanHeader(const Blob& components, uint8_t ss, uint8_t se, uint8_t approximation) {
  Blob body{static_cast<uint8_t>(components.size())};
  for (const uint8_t component : components) body.insert(body.end(), {component, 0});
  return segment(MKR_SOS, joined({body, {ss, se, approximation}}));
}

Blob flatQuantTable(uint8_t value, uint8_t number) { return segment(MKR_DQT, joined({{number}, Blob(64, value)})); }

Blob huffmanTable(uint8_t classAndNumber, Blob counts, const Blob& symbols) {
  // Callers give counts only up to the longest code they use: {1} means one code of one bit. The
  // table needs all 16 counts, so the rest become 0. The number of symbols must equal the sum of
  // the counts.
  counts.resize(16);
  return segment(MKR_DHT, joined({{classAndNumber}, counts, symbols}));
}

Blob restartInterval(int units) { return segment(MKR_DRI, word(units)); }

Blob codedBits(const std::string& text) {
  std::string bits = text;
  std::erase(bits, ' ');
  // The negation is unsigned, so the remainder is what the last byte lacks: 13 bits get 3 ones,
  // and 16 get none.
  bits.append(-bits.size() % 8, '1');
  Blob data;
  for (size_t i = 0; i < bits.size(); i += 8) {
    data.push_back(std::stoi(bits.substr(i, 8), nullptr, 2));
    // A zero behind each 0xFF keeps coded data from being taken for a marker.
    if (data.back() == 0xFF) data.push_back(0);
  }
  return data;
}

Blob emptyBands(int blocks) {
  std::string runs;
  for (int left = blocks; left > 0; left -= 32767) {
    // An EOB14 run is 16384 plus its 14 low bits, so 32767 is the longest: a 0 followed by
    // fourteen ones.
    const int run = std::min(left, 32767);
    runs += "0";  // EOB14, then the run's low 14 bits.
    for (int bit = 13; bit >= 0; --bit) runs += (run >> bit & 1) != 0 ? "1" : "0";
  }
  return codedBits(runs);
}

Blob singleCoefficientScans(int width, int height, const std::string& dcBits, int scans) {
  constexpr int LOWEST_BIT = 13;  // The point transform of a coefficient's first scan.
  // The same data serves every AC scan, because each one codes nothing but empty bands over the
  // same blocks.
  const Blob data = emptyBands(divideUp(width, 8) * divideUp(height, 8));
  Blob stream = joined({marker(0xD8), flatQuantTable(1), huffmanTable(0x00, {1}, {0}), huffmanTable(0x10, {1}, {0xE0}),
                        frameHeader(0xC2, width, height), scanHeader({1}, 0, 0, 0x00), codedBits(dcBits)});
  for (int scan = 0; scan < scans; ++scan) {
    // Fourteen scans go to each coefficient. Scan 0 has k = 1 and approximation 0x0D, scan 1 has
    // 0xDC, and scan 13 ends with 0x10; scan 14 starts k = 2 at 0x0D again. After 63 coefficients,
    // or 882 scans, k returns to 1.
    const auto k = static_cast<uint8_t>(1 + scan / (LOWEST_BIT + 1) % 63);
    const int pass = scan % (LOWEST_BIT + 1);
    const int al = LOWEST_BIT - pass;
    const auto approximation = static_cast<uint8_t>((pass == 0 ? 0 : al + 1) << 4 | al);
    stream = joined({stream, scanHeader({1}, k, k, approximation), data});
  }
  return joined({stream, marker(0xD9)});
}

std::vector<size_t> markerPlaces(const Blob& stream, uint8_t code) {
  std::vector<size_t> places;
  // The search begins behind SOI, which has no length field to skip by.
  for (size_t i = 2; i + 1 < stream.size(); ++i) {
    const uint8_t next = stream[i + 1];
    if (stream[i] != 0xFF || next == 0 || next == 0xFF) continue;
    if (next == code) places.push_back(i);
    // Skipping the body keeps bytes inside a segment from passing for markers. For a length L the
    // next marker is at i + 2 + L; the loop's own increment supplies the last step. EOI and
    // restart markers have no length.
    if (next != MKR_EOI && !isRestartMarker(next)) i += 1 + (stream[i + 2] << 8 | stream[i + 3]);
  }
  return places;
}

Blob inserted(Blob stream, size_t at, const Blob& bytes) {
  stream.insert(stream.begin() + static_cast<ptrdiff_t>(at), bytes.begin(), bytes.end());
  return stream;
}

Blob erased(Blob stream, size_t from, size_t to) {
  stream.erase(stream.begin() + static_cast<ptrdiff_t>(from), stream.begin() + static_cast<ptrdiff_t>(to));
  return stream;
}

Blob losslessStream(const Picture& picture, const LosslessCoding& coding) {
  const bool color = picture.bits == 24;
  // Seventeen codes of five bits, assigned in order, make the code of each category equal to its
  // number. codedDifference relies on this when it writes the category in plain binary.
  Blob categories(17);
  std::iota(categories.begin(), categories.end(), 0);
  Blob stream =
      joined({marker(MKR_SOI), huffmanTable(0, {0, 0, 0, 0, 17}, categories), restartInterval(coding.restartInterval),
              frameHeader(MKR_SOF3, picture.width, picture.height, Blob(color ? 3 : 1, 0x11), color ? 8 : picture.bits),
              scanHeader(color ? Blob{1, 2, 3} : Blob{1}, coding.predictor, 0, coding.pointTransform)});

  // A row is a first row where an interval begins with it. A marker inside a row changes no prediction.
  const int pixels = picture.width * picture.height;
  // Without restarts the whole picture is one interval, so only row 0 is a first row.
  const int interval = coding.restartInterval > 0 ? coding.restartInterval : pixels;
  for (int first = 0; first < pixels; first += interval) {
    std::string bits;
    for (int i = first; i < std::min(first + interval, pixels); ++i) {
      const int x = i % picture.width, y = i / picture.width;
      // With a width of 7 and an interval of 21, rows 0, 3, 6 and 9 are first rows. With an
      // interval of 10, row 7 begins at pixel 49, inside an interval, and is predicted as usual.
      bits += codedPixel(picture, x, y, y * picture.width % interval == 0, coding);
    }
    const bool last = first + interval >= pixels;
    // Each interval is padded to a byte of its own before its marker. Restart numbers run from 0
    // to 7 and begin again, and the last interval ends in EOI instead.
    stream = joined({stream, codedBits(bits), marker(last ? MKR_EOI : MKR_RST0 + first / interval % 8)});
  }
  return stream;
}

}  // namespace zokap::test
