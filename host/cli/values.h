// Comments and TIFF tags, between the words of the command line and the module's records.
#pragma once

#include <zokap/filter.h>

#include <span>
#include <string>
#include <vector>

namespace host {

// A CommentTable, with the texts that it points at.
class Comments {
 public:
  // From words of the form ID=TEXT. A text that will be an ASCII tag gets the zero that TIFF asks for; the description
  // is such a tag only in a file that `hasTags`, and otherwise a COM segment.
  Comments(const std::vector<std::string>& words, bool hasTags);
  Comments(const Comments&) = delete;
  Comments& operator=(const Comments&) = delete;

  const CommentTable* table() const { return &table_; }

 private:
  std::string texts_[CMT_COUNT];
  CommentTable table_{};
};

struct TagValue {
  uint16_t type = 0;
  uint32_t count = 0;
  std::vector<uint8_t> bytes;
};

// `type` is a TIFF type's name or number. Rationals are written N/D; the words of an ASCII value are joined by spaces.
TagValue parseTagValue(const std::string& type, const std::vector<std::string>& words);
std::string formatTagValue(const TagValue& value);

std::string tagTypeName(uint16_t type);
// 0 for a type that TIFF 6.0 does not have.
size_t tagTypeSize(uint16_t type);

}  // namespace host
