// The formats by the names that the command line gives them.
#pragma once

#include <zokap/filter.h>

#include <map>
#include <string>

namespace host {

inline const std::map<std::string, int32_t> FORMATS = {
    {"jpeg-444", FMT_JPEG_444},
    {"jpeg-422", FMT_JPEG_422},
    {"jpeg-420", FMT_JPEG_420},
    {"exif-jpeg-422", FMT_EXIF_JPEG_422},
    {"exif-jpeg-420", FMT_EXIF_JPEG_420},
    {"lab-jpeg-444", FMT_LAB_JPEG_444},
    {"lab-jpeg-422", FMT_LAB_JPEG_422},
    {"lab-jpeg-420", FMT_LAB_JPEG_420},
    {"tiff-jpeg-444", FMT_TIFF_JPEG_444},
    {"tiff-jpeg-422", FMT_TIFF_JPEG_422},
    {"tiff-jpeg-420", FMT_TIFF_JPEG_420},
    {"tiff-kelm", FMT_TIFF_KELM},
    {"kelm", FMT_KELM},
    {"kelm-alt", FMT_KELM_ALT},
    {"kelm-no-header", FMT_KELM_NO_HEADER},
};

inline std::string formatName(int32_t format) {
  for (const auto& [name, code] : FORMATS) {
    if (code == format) return name;
  }
  return std::to_string(format);
}

}  // namespace host
