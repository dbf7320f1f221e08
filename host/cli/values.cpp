/*
 * Converts command-line words into the bytes of TIFF tags and comment tables, and tag bytes back
 * into text. A table indexed by TIFF type number pairs each type's name and element size with one
 * function that appends a word and one that shows an element. Numbers are copied in the host's own
 * byte order. ASCII values bypass those functions in both directions, and words that do not parse
 * end in a Failure.
 */
#include "values.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <iterator>

#include "failure.h"

namespace host {
namespace {

constexpr uint16_t TIFF_ASCII = 2;

// The whole word must be a number that fits: for a byte, "12x", "300", "-1" and the empty word all
// throw.
template <class Number>
Number parseNumber(std::string_view word) {
  Number number{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  if (error != std::errc{} || end != word.data() + word.size()) {
    throw Failure("'" + std::string(word) + "'", "not a number in the range of its type");
  }
  return number;
}

template <class Number>
void appendNumber(std::string_view word, std::vector<uint8_t>& bytes) {
  const auto number = parseNumber<Number>(word);
  bytes.resize(bytes.size() + sizeof number);
  std::memcpy(&bytes[bytes.size() - sizeof number], &number, sizeof number);
}

// "1/3" appends 1 and 3; a plain "72" appends 72 and 1.
template <class Number>
void appendRational(std::string_view word, std::vector<uint8_t>& bytes) {
  const size_t slash = word.find('/');
  appendNumber<Number>(word.substr(0, slash), bytes);
  appendNumber<Number>(slash == std::string_view::npos ? "1" : word.substr(slash + 1), bytes);
}

template <class Number>
std::string showNumber(const uint8_t* bytes) {
  Number number;
  std::memcpy(&number, bytes, sizeof number);
  char text[32];
  // to_chars writes no final zero, so the returned pointer marks the end of the text.
  return {text, std::to_chars(text, std::end(text), number).ptr};
}

template <class Number>
std::string showRational(const uint8_t* bytes) {
  return showNumber<Number>(bytes) + "/" + showNumber<Number>(bytes + sizeof(Number));
}

struct TagType {
  const char* name;
  size_t size;
  void (*append)(std::string_view word, std::vector<uint8_t>& bytes);
  std::string (*show)(const uint8_t* bytes);
};

template <class Number>
constexpr TagType plain(const char* name) {
  return {name, sizeof(Number), appendNumber<Number>, showNumber<Number>};
}

template <class Number>
constexpr TagType rational(const char* name) {
  return {name, 2 * sizeof(Number), appendRational<Number>, showRational<Number>};
}

// TIFF 6.0 section 2, from type 1.
constexpr TagType TAG_TYPES[] = {
    plain<uint8_t>("byte"),         plain<uint8_t>("ascii"),        plain<uint16_t>("short"),
    plain<uint32_t>("long"),        rational<uint32_t>("rational"), plain<int8_t>("sbyte"),
    plain<uint8_t>("undefined"),    plain<int16_t>("sshort"),       plain<int32_t>("slong"),
    rational<int32_t>("srational"), plain<float>("float"),          plain<double>("double"),
};

// Type 1 is entry 0 and type 12 is entry 11; the null beyond them is what ends the loop in
// parseType.
const TagType* findType(uint16_t type) {
  return type >= 1 && type <= std::size(TAG_TYPES) ? &TAG_TYPES[type - 1] : nullptr;
}

uint16_t parseType(std::string word) {
  std::ranges::transform(word, word.begin(), [](unsigned char letter) { return std::tolower(letter); });
  for (uint16_t type = 1; findType(type); ++type) {
    if (word == findType(type)->name || word == std::to_string(type)) return type;
  }
  throw Failure("'" + word + "'", "not a TIFF type; give 1 to 12, or a name such as ascii, short, long or rational");
}

bool isAsciiTag(int id) {
  // Must stay in ascending order for binary_search.
  constexpr int EXIF_AND_GPS_TEXTS[] = {22, 23, 38, 39, 40, 42, 44, 49, 50,  51,
                                        53, 55, 57, 59, 60, 62, 64, 66, 161, 164};
  return id <= CMT_SOFTWARE || std::ranges::binary_search(EXIF_AND_GPS_TEXTS, id);
}

}  // namespace

Comments::Comments(const std::vector<std::string>& words, bool hasTags) {
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    // Stays -1 when no number is read or it overflows, so "=TEXT" is refused by id < 0 even though
    // end then points at the equals sign.
    int id = -1;
    const char* end = std::from_chars(word.data(), word.data() + word.size(), id).ptr;
    if (equals == std::string::npos || end != &word[equals] || id < 0 || id >= CMT_COUNT) {
      throw Failure("'" + word + "'", "a comment is written ID=TEXT, with an id from 0 to 226");
    }
    std::string& text = texts_[id] = word.substr(equals + 1);
    // The zero is added before data() is taken, since growing the text may move it; the length
    // includes it. A repeated id replaces the earlier text.
    if (isAsciiTag(id) && (hasTags || id != CMT_DESCRIPTION)) text += '\0';
    table_.text[id] = text.data();
    table_.length[id] = static_cast<uint32_t>(text.size());
  }
}

TagValue parseTagValue(const std::string& type, const std::vector<std::string>& words) {
  TagValue value{.type = parseType(type)};
  for (const std::string& word : words) {
    if (value.type == TIFF_ASCII) {
      value.bytes.insert(value.bytes.end(), word.begin(), word.end());
      // Compares addresses, so a repeated word is not mistaken for the last. The words "a" and "b"
      // give a, space, b, zero: count 4.
      value.bytes.push_back(&word == &words.back() ? '\0' : ' ');
    } else {
      findType(value.type)->append(word, value.bytes);
    }
  }
  value.count = static_cast<uint32_t>(value.bytes.size() / tagTypeSize(value.type));
  return value;
}

std::string formatTagValue(const TagValue& value) {
  if (value.type == TIFF_ASCII) return {value.bytes.begin(), std::ranges::find(value.bytes, 0)};
  const TagType* type = findType(value.type);
  std::string text;
  // An unknown type gives an empty text. The bytes must be a whole number of elements, or show
  // would read past the end.
  for (size_t at = 0; type && at < value.bytes.size(); at += type->size) {
    if (at > 0) text += ' ';
    text += type->show(&value.bytes[at]);
  }
  return text;
}

std::string tagTypeName(uint16_t type) { return findType(type) ? findType(type)->name : std::to_string(type); }

size_t tagTypeSize(uint16_t type) { return findType(type) ? findType(type)->size : 0; }

}  // namespace host
