// Taking JPEG streams apart and putting them together again, for tests that damage or inspect headers.
#pragma once

#include <algorithm>
#include <vector>

#include "codec/markers/markers.h"
#include "filter/jpeg_streams.h"

namespace zokap::test {

inline Blob operator+(Blob a, const Blob& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Blob slice(const Blob& bytes, size_t start, size_t count = SIZE_MAX) {
  return {bytes.begin() + start, bytes.begin() + start + std::min(count, bytes.size() - start)};
}

// A well-formed stream as its segments from behind SOI to the first SOS, and all that follows.
struct JpegParts {
  struct Segment {
    int code;
    Blob body;
    Blob junk = {};  // written behind the segment
  };

  explicit JpegParts(const Blob& file) {
    size_t at = 2;
    while (segments.empty() || segments.back().code != MKR_SOS) {
      const size_t length = file.at(at + 2) << 8 | file.at(at + 3);
      segments.push_back({file[at + 1], slice(file, at + 4, length - 2)});
      at += 2 + length;
    }
    data = slice(file, at);
  }

  auto find(int code) { return std::ranges::find(segments, code, &Segment::code); }
  Blob& operator[](int code) { return find(code)->body; }
  void remove(int code) { segments.erase(find(code)); }
  void prepend(int code, const Blob& body, const Blob& junk = {}) {
    segments.insert(segments.begin(), {code, body, junk});
  }

  std::vector<int> codes() const {
    std::vector<int> result;
    for (const Segment& segment : segments) result.push_back(segment.code);
    return result;
  }

  Blob file() const {
    Blob bytes = start;
    for (const auto& [code, body, junk] : segments) bytes = std::move(bytes) + segment(code, body) + junk;
    return bytes + data;
  }

  Blob start{0xFF, MKR_SOI};
  std::vector<Segment> segments;
  Blob data;
};

}  // namespace zokap::test
