// The formats by the names that the command line gives them.
#pragma once

#include <zokap/filter.h>

#include <map>
#include <string>

namespace host {

struct Format {
  int32_t code;
  bool progressive;  // it can be written in passes: the module ignores `passes` for the others
};

inline const std::map<std::string, Format> FORMATS = {
    {"jpeg-444", {FMT_JPEG_444, true}},
    {"jpeg-422", {FMT_JPEG_422, true}},
    {"jpeg-420", {FMT_JPEG_420, true}},
    {"exif-jpeg-422", {FMT_EXIF_JPEG_422, false}},
    {"exif-jpeg-420", {FMT_EXIF_JPEG_420, false}},
    {"lab-jpeg-444", {FMT_LAB_JPEG_444, true}},
    {"lab-jpeg-422", {FMT_LAB_JPEG_422, true}},
    {"lab-jpeg-420", {FMT_LAB_JPEG_420, true}},
    {"tiff-jpeg-444", {FMT_TIFF_JPEG_444, false}},
    {"tiff-jpeg-422", {FMT_TIFF_JPEG_422, false}},
    {"tiff-jpeg-420", {FMT_TIFF_JPEG_420, false}},
    {"tiff-kelm", {FMT_TIFF_KELM, true}},
    {"kelm", {FMT_KELM, true}},
    {"kelm-alt", {FMT_KELM_ALT, true}},
    {"kelm-no-header", {FMT_KELM_NO_HEADER, false}},
};

inline std::string formatName(int32_t format) {
  for (const auto& [name, entry] : FORMATS) {
    if (entry.code == format) return name;
  }
  return std::to_string(format);
}

}  // namespace host
