// The comment table and the tag list that an input chooses, with their values taken from its data.
#pragma once

#include <vector>

#include "filter/tiff_changes.h"
#include "inputs.h"

namespace zokap::test {

// TIFF 6.0, section 2. 0 for a type that it does not define.
inline size_t tiffTypeBytes(uint16_t type) {
  constexpr uint8_t BYTES[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < std::size(BYTES) ? BYTES[type] : 0;
}

// `data` over and over, or zeros when it is empty.
inline Blob repeated(const Blob& data, size_t count) {
  Blob bytes(count);
  for (size_t at = 0; at < count && !data.empty(); at += data.size()) {
    std::copy_n(data.begin(), std::min(data.size(), count - at), bytes.begin() + at);
  }
  return bytes;
}

class Annotations {
 public:
  Annotations(const AnnotationChoices& choices, const Blob& data) {
    for (const auto [id, length] : choices.comments) {
      if (length == 0) continue;
      comments_.text[id % CMT_COUNT] = values_.emplace_back(repeated(data, length)).data();
      comments_.length[id % CMT_COUNT] = length;
    }
    for (const auto [id, type, count] : choices.tags) {
      if (count == 0) continue;
      tags_.push_back({id, type, count, values_.emplace_back(repeated(data, count * tiffTypeBytes(type))).data()});
    }
  }

  const CommentTable* comments() const { return &comments_; }
  const TagNode* tags() { return listOf(tags_); }

 private:
  std::vector<Blob> values_;  // one block each, so that reading past a value is noticed
  CommentTable comments_{};
  std::vector<TagNode> tags_;
};

}  // namespace zokap::test
