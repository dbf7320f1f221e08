// The vocabulary of TIFF 6.0: field types with their sizes, the tag numbers this module knows, and the values of the
// enumerated tags.
#pragma once

#include <cstdint>

namespace zokap {

enum TiffType : uint16_t {
  TIFF_BYTE = 1,
  TIFF_ASCII = 2,
  TIFF_SHORT = 3,
  TIFF_LONG = 4,
  TIFF_RATIONAL = 5,
  TIFF_SBYTE = 6,
  TIFF_UNDEFINED = 7,
  TIFF_SSHORT = 8,
  TIFF_SLONG = 9,
  TIFF_SRATIONAL = 10,
  TIFF_FLOAT = 11,
  TIFF_DOUBLE = 12,
};

// Bytes of one value; 0 for a type that TIFF 6.0 does not define.
constexpr uint32_t tifTypeSize(uint16_t type) {
  constexpr uint8_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  return type <= TIFF_DOUBLE ? sizes[type] : 0;
}

// Bytes of the numbers a value is made of: a rational is two 32-bit numbers.
constexpr uint32_t tifNumberSize(uint16_t type) {
  return type == TIFF_RATIONAL || type == TIFF_SRATIONAL ? sizeof(uint32_t) : tifTypeSize(type);
}

// Bytes of `count` values, wide enough never to wrap.
constexpr uint64_t tifValueSize(uint16_t type, uint32_t count) { return uint64_t{tifTypeSize(type)} * count; }

enum TiffTag : uint16_t {
  TAG_NEW_SUBFILE_TYPE = 254,
  TAG_IMAGE_WIDTH = 256,
  TAG_IMAGE_LENGTH = 257,
  TAG_BITS_PER_SAMPLE = 258,
  TAG_COMPRESSION = 259,
  TAG_PHOTOMETRIC = 262,
  TAG_FILL_ORDER = 266,
  TAG_DOCUMENT_NAME = 269,
  TAG_IMAGE_DESCRIPTION = 270,
  TAG_MAKE = 271,
  TAG_MODEL = 272,
  TAG_STRIP_OFFSETS = 273,
  TAG_ORIENTATION = 274,
  TAG_SAMPLES_PER_PIXEL = 277,
  TAG_ROWS_PER_STRIP = 278,
  TAG_STRIP_BYTE_COUNTS = 279,
  TAG_X_RESOLUTION = 282,
  TAG_Y_RESOLUTION = 283,
  TAG_PLANAR_CONFIGURATION = 284,
  TAG_PAGE_NAME = 285,
  TAG_T4_OPTIONS = 292,
  TAG_T6_OPTIONS = 293,
  TAG_RESOLUTION_UNIT = 296,
  TAG_PAGE_NUMBER = 297,
  TAG_SOFTWARE = 305,
  TAG_DATE_TIME = 306,
  TAG_ARTIST = 315,
  TAG_HOST_COMPUTER = 316,
  TAG_PREDICTOR = 317,
  TAG_COLOR_MAP = 320,
  TAG_TILE_WIDTH = 322,
  TAG_TILE_LENGTH = 323,
  TAG_TILE_OFFSETS = 324,
  TAG_TILE_BYTE_COUNTS = 325,
  TAG_SUB_IFDS = 330,
  TAG_EXTRA_SAMPLES = 338,
  TAG_JPEG_TABLES = 347,
  TAG_JPEG_PROC = 512,
  TAG_JPEG_INTERCHANGE_FORMAT = 513,
  TAG_JPEG_INTERCHANGE_LENGTH = 514,
  TAG_JPEG_RESTART_INTERVAL = 515,
  TAG_JPEG_LOSSLESS_PREDICTORS = 517,
  TAG_JPEG_POINT_TRANSFORMS = 518,
  TAG_JPEG_Q_TABLES = 519,
  TAG_JPEG_DC_TABLES = 520,
  TAG_JPEG_AC_TABLES = 521,
  TAG_LEGACY_LAYOUT = 528,  // private: marks files whose values are laid out the way early writers did
  TAG_YCBCR_COEFFICIENTS = 529,
  TAG_YCBCR_SUBSAMPLING = 530,
  TAG_YCBCR_POSITIONING = 531,
  TAG_REFERENCE_BLACK_WHITE = 532,
  TAG_COPYRIGHT = 33432,
  TAG_IPTC = 33723,
  TAG_EXIF_IFD = 34665,
  TAG_GPS_IFD = 34853,
  TAG_INTEROPERABILITY_IFD = 40965,
};

enum TiffCompression : uint16_t {
  COMPRESSION_NONE = 1,
  COMPRESSION_OLD_JPEG = 6,
  COMPRESSION_JPEG = 7,
  COMPRESSION_RGB_JPEG = 32865,  // private: a JPEG stream that starts somewhere before the first strip
  COMPRESSION_KELM_ALT = 33000,
  COMPRESSION_KELM = 34709,
};

enum TiffPhotometric : uint16_t {
  PHOTOMETRIC_WHITE_IS_ZERO = 0,
  PHOTOMETRIC_BLACK_IS_ZERO = 1,
  PHOTOMETRIC_RGB = 2,
  PHOTOMETRIC_CMYK = 5,
  PHOTOMETRIC_YCBCR = 6,
  PHOTOMETRIC_CIELAB = 8,
  PHOTOMETRIC_ITULAB = 10,
};

enum TiffOrientation : uint16_t { ORIENTATION_TOP_LEFT = 1 };
enum TiffPlanarConfiguration : uint16_t { PLANAR_CHUNKY = 1, PLANAR_SEPARATE = 2 };
enum TiffResolutionUnit : uint16_t { RESOLUTION_NONE = 1, RESOLUTION_INCH = 2, RESOLUTION_CENTIMETER = 3 };
enum TiffYccPositioning : uint16_t { POSITIONING_CENTERED = 1, POSITIONING_COSITED = 2 };
enum TiffJpegProcess : uint16_t { JPEG_PROC_BASELINE = 1, JPEG_PROC_LOSSLESS = 14 };

}  // namespace zokap
