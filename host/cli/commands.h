// The sample host's commands. Each is a thin step from its arguments to one of the module's exports, and throws a
// Failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct Arguments {
  std::string file;     // the image file
  std::string picture;  // the PGM or PPM file read or written
  int32_t page = 1;

  std::string format;
  int32_t quality = 0;
  int32_t passes = 0;
  bool insert = false;
  bool replace = false;
  bool motorola = false;
  std::string tile;
  std::string stamp;
  std::vector<std::string> comments;

  int32_t commentId = 0;
  uint16_t tag = 0;
  std::string tagType;
  std::vector<std::string> tagValues;
};

void info(const Arguments& arguments);
void load(const Arguments& arguments);
void stamp(const Arguments& arguments);
void comment(const Arguments& arguments);
void tag(const Arguments& arguments);
void extensions(const Arguments& arguments);

void save(const Arguments& arguments);
void setComment(const Arguments& arguments);
void setTag(const Arguments& arguments);
void deletePage(const Arguments& arguments);

}  // namespace host
