// A comment table that owns its texts.
#pragma once

#include <zokap/filter.h>

#include <map>
#include <string>

namespace zokap::test {

using CommentTexts = std::map<int, std::string>;

// Fills a CommentTable with pointers into texts that it keeps itself, so the table can be used
// only while this object lives.
class Comments {
 public:
  explicit Comments(CommentTexts texts) : texts_(std::move(texts)) {
    for (const auto& [id, text] : texts_) {
      table_.text[id] = text.data();
      table_.length[id] = static_cast<uint32_t>(text.size());
    }
  }
  // The table of a copy would point into the texts of the original.
  Comments(const Comments&) = delete;
  Comments& operator=(const Comments&) = delete;

  const CommentTable* table() const { return &table_; }

 private:
  CommentTexts texts_;
  CommentTable table_{};
};

}  // namespace zokap::test
