/*
 * Tells an image file's kind from its first four bytes, and walks the headers of a JPEG file to
 * name a coding that the module does not read. The walk goes segment by segment: Huffman tables
 * and the first frame header are judged as they come, and the first refusal ends it. What the
 * frame declared is kept until the scan header, where the last check needs it. An empty answer
 * means only that no refusal was found; a file that is no JPEG, or whose headers are cut short,
 * gets it too.
 */
#include "file_kinds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <vector>

namespace host {
namespace {

constexpr size_t MAX_DHT_BODY = 497;  // the module's room for the tables of one segment
constexpr int MAX_DC_SYMBOLS = 17;    // the sizes of a difference, 0 to 16 bits (T.81 H.1.2.2)

// The segments of a JPEG file up to its first scan (T.81 B.1.1.2). A failed read leaves `marker` at 0.
class Segments {
 public:
  explicit Segments(const std::string& path) : file_(path, std::ios::binary) {}

  // Consumes the two bytes it tests, so it has to run once, before the first next().
  bool startsAsJpeg() { return byte() == 0xFF && byte() == 0xD8; }

  // The next segment's marker and body. Standalone markers and fill bytes are passed over.
  bool next() {
    for (;;) {
      int code = byte();
      if (code != 0xFF) return false;
      while (code == 0xFF) code = byte();
      // Any number of 0xFF fill bytes may precede the code. The end of the file arrives here as
      // -1.
      if (code < 0) return false;
      // These markers have no length field; reading one would take the next marker for a length.
      if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue;
      marker = code;
      if (marker == 0xD9) return false;
      const int high = byte();
      const int low = byte();
      // The length counts its own two bytes, so less than 2 would make the size below negative. 00
      // 11 is 17 and leaves a body of 15. Testing `low` is enough: once `high` has met the end of
      // the file, `low` meets it too.
      if (low < 0 || (high << 8 | low) < 2) return false;
      body.resize((high << 8 | low) - 2);
      return static_cast<bool>(file_.read(reinterpret_cast<char*>(body.data()), std::ssize(body)));
    }
  }

  int marker = 0;
  std::vector<uint8_t> body;

 private:
  // -1 at the end of the file, which keeps it apart from a real 0xFF byte.
  int byte() {
    const auto value = file_.get();
    return value == std::char_traits<char>::eof() ? -1 : static_cast<int>(value);
  }

  std::ifstream file_;
};

// What the first frame header declares. Without one, `lossless` stays false, and so the check at
// the scan passes.
struct Frame {
  bool declared = false;
  bool lossless = false;
  int components = 0;
};

// Needs a body already checked to hold three bytes for each component after the first six. The
// factors are the second of the three: 0x22, 0x11, 0x11 give "2x2,1x1,1x1".
std::string samplingText(const std::vector<uint8_t>& sof, int components) {
  std::string text;
  for (int i = 0; i < components; ++i) {
    const uint8_t factors = sof[6 + 3 * i + 1];
    if (i > 0) text += ',';
    text += std::to_string(factors >> 4);
    text += 'x';
    text += std::to_string(factors & 15);
  }
  return text;
}

// T.81 B.2.2. The whole-ratio rule of the factors is the module's to judge; the rule here is the one that the
// README names: the component with the most blocks has both the largest horizontal and the largest vertical factor.
std::string refusedFrame(const std::vector<uint8_t>& sof, Frame& frame) {
  if (sof.size() < 6) return "";
  const int precision = sof[0];
  const int height = sof[1] << 8 | sof[2];
  frame.components = sof[5];
  // Three components need 15 bytes. A shorter body is not refused here, but it must not be indexed
  // below.
  if (sof.size() < 6 + 3 * static_cast<size_t>(frame.components)) return "";
  if (frame.lossless) {
    if (precision != 8 && precision != 12 && precision != 16) {
      return "lossless JPEG of " + std::to_string(precision) + " bits; it is read at 8, 12 and 16 bits";
    }
    if (frame.components > 1 && precision > 8) {
      return "lossless colour of " + std::to_string(precision) + " bits; it is read at 8 bits";
    }
  } else if (precision != 8 && precision != 12) {
    return std::to_string(precision) + "-bit samples in DCT coding; it is read at 8 and 12 bits";
  }
  if (height == 0) return "a height given by a DNL marker after the scan";
  if (frame.lossless || frame.components < 2) return "";

  int widest = 0;
  int tallest = 0;
  for (int i = 0; i < frame.components; ++i) {
    widest = std::max(widest, sof[7 + 3 * i] >> 4);
    tallest = std::max(tallest, sof[7 + 3 * i] & 15);
  }
  // One component must match both maxima at once. 0x21 with 0x12 gives a widest of 2 and a tallest
  // of 2, but neither is 0x22, so the frame is refused.
  for (int i = 0; i < frame.components; ++i) {
    if (sof[7 + 3 * i] == (widest << 4 | tallest)) return "";
  }
  return "sampling " + samplingText(sof, frame.components) + ", in which no component has both the largest factors";
}

// T.81 B.2.4.2.
std::string refusedTables(const std::vector<uint8_t>& dht) {
  if (dht.size() > MAX_DHT_BODY) {
    return "one DHT segment of " + std::to_string(dht.size()) + " bytes; at most " + std::to_string(MAX_DHT_BODY) +
           " are read";
  }
  // One segment may hold several tables, each a byte of class and id, 16 counts of codes by
  // length, then as many symbols as the counts add up to.
  for (size_t at = 0; at + 17 <= dht.size();) {
    const int count = std::accumulate(dht.begin() + at + 1, dht.begin() + at + 17, 0);
    if ((dht[at] >> 4) == 0 && count > MAX_DC_SYMBOLS) {
      return "a DC Huffman table of " + std::to_string(count) + " symbols; at most 17 are read";
    }
    // Moves on by at least 17, so the loop ends even when all counts are 0. A count that points
    // past the body ends it as well.
    at += 17 + count;
  }
  return "";
}

}  // namespace

FileKind fileKind(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return FileKind::Missing;
  std::array<char, 4> start{};
  const auto size = file.read(start.data(), start.size()).gcount();
  // Only as long as what was read, so a file of two or three bytes is compared without the zeros
  // that fill the array.
  const std::string_view bytes(start.data(), size);
  if (size == 0) return FileKind::Empty;
  // The length is given because the signatures contain a zero byte, at which a view made from the
  // bare literal would end.
  if (bytes == std::string_view("II*\0", 4) || bytes == std::string_view("MM\0*", 4)) return FileKind::Tiff;
  if (bytes.starts_with("\xFF\xD8")) return FileKind::Jpeg;
  if (bytes == "KELM" || bytes == "Kelm") return FileKind::Kelm;
  return FileKind::Other;
}

std::string describeKind(FileKind kind) {
  switch (kind) {
    case FileKind::Missing:
      return "a file that cannot be read";
    case FileKind::Empty:
      return "an empty file";
    case FileKind::Tiff:
      return "a TIFF file";
    case FileKind::Jpeg:
      return "a JPEG file";
    case FileKind::Kelm:
      return "a KELM file";
    case FileKind::Other:
      break;
  }
  return "a file of another kind";
}

std::string refusedCoding(const std::string& path) {
  Segments segments(path);
  if (!segments.startsAsJpeg()) return "";
  Frame frame;
  while (segments.next()) {
    const int marker = segments.marker;
    if ((marker >= 0xC5 && marker <= 0xC7) || marker == 0xDE || marker == 0xDF) return "hierarchical JPEG";
    // The ranges leave out 0xC4, which lies among the frame markers but announces Huffman tables.
    if ((marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCC && marker <= 0xCF)) return "arithmetic coding";
    std::string refusal;
    if (marker == 0xC4) refusal = refusedTables(segments.body);
    if (marker >= 0xC0 && marker <= 0xC3 && !frame.declared) {
      frame.declared = true;
      frame.lossless = marker == 0xC3;
      refusal = refusedFrame(segments.body, frame);
    }
    if (!refusal.empty()) return refusal;
    // Coded data follows the scan header, so the walk by segments has to stop here. The first byte
    // of the body is the number of components in this scan: 1 in a lossless frame of 3 is refused.
    if (marker == 0xDA) {
      const bool oneComponentAtATime = frame.lossless && !segments.body.empty() && segments.body[0] < frame.components;
      return oneComponentAtATime ? "lossless JPEG with a scan for each component" : "";
    }
  }
  return "";
}

}  // namespace host
