// The marker codes of T.81 Table B.1, and the identifiers of the segments that the codec knows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/byte_reader.h"

namespace zokap {

enum Marker : int {
  MKR_TEM = 0x01,
  MKR_SOF0 = 0xC0,
  MKR_SOF1 = 0xC1,
  MKR_SOF2 = 0xC2,
  MKR_SOF3 = 0xC3,
  MKR_DHT = 0xC4,
  MKR_RST0 = 0xD0,
  MKR_RST7 = 0xD7,
  MKR_SOI = 0xD8,
  MKR_EOI = 0xD9,
  MKR_SOS = 0xDA,
  MKR_DQT = 0xDB,
  MKR_DNL = 0xDC,
  MKR_DRI = 0xDD,
  MKR_APP0 = 0xE0,
  MKR_APP1 = 0xE1,
  MKR_APP2 = 0xE2,
  MKR_APP6 = 0xE6,
  MKR_APP13 = 0xED,
  MKR_APP14 = 0xEE,
  MKR_APP15 = 0xEF,
  MKR_JPG0 = 0xF0,
  MKR_JPG13 = 0xFD,
  MKR_COM = 0xFE,
  MKR_PREFIX = 0xFF,    // Begins every marker, and as a code is a fill byte.
  MKR_RAW_STAMP = 256,  // Not in any stream: shows a callback the proprietary header's stamp.
};

inline constexpr int MARKER_SIZE = 2;

constexpr bool isRestartMarker(int code) { return code >= MKR_RST0 && code <= MKR_RST7; }
// T.81 Table B.1 reserves the codes between TEM and SOF0.
constexpr bool isReservedMarker(int code) { return code > MKR_TEM && code < MKR_SOF0; }
constexpr bool isAppMarker(int code) { return code >= MKR_APP0 && code <= MKR_APP15; }
constexpr bool isFrameMarker(int code) { return code >= MKR_SOF0 && code <= MKR_SOF3; }

// T.81 B.1.1.3: these markers stand alone, without a length.
constexpr bool hasSegment(int code) {
  return code != MKR_SOI && code != MKR_EOI && code != MKR_TEM && !isRestartMarker(code);
}

// The length field has 16 bits and counts itself.
inline constexpr size_t MAX_SEGMENT_BODY = 65533;

inline constexpr std::string_view JFIF_ID{"JFIF\0", 5};
inline constexpr std::string_view JFXX_ID{"JFXX\0", 5};
inline constexpr std::string_view AVI1_ID{"AVI1"};
inline constexpr std::string_view EXIF_ID{"Exif\0\0", 6};
inline constexpr std::string_view G3FAX_ID{"G3FAX"};
inline constexpr std::string_view PHOTOSHOP_ID{"Photoshop 3.0\0", 14};

// The image resources behind that identifier each begin with a signature and their number.
inline constexpr std::string_view PHOTOSHOP_RESOURCE_SIGNATURE{"8BIM"};
enum PhotoshopResource : uint16_t { PHOTOSHOP_IPTC = 1028, PHOTOSHOP_GLOBAL_ANGLE = 1037 };

// The comments with which this module signs its files. The older one marks bottom-up rows.
inline constexpr std::string_view OLD_SIGNATURE{"KELM Pictronomics Inc. V1.00\0", 29};
inline constexpr std::string_view SIGNATURE{"KELM Pictronomics Inc. V1.01\0", 29};

enum JfxxCode : uint8_t { JFXX_JPEG = 0x10, JFXX_PALETTE = 0x11, JFXX_RGB = 0x13 };

// Offsets of the two field sizes in an AVI1 body.
inline constexpr size_t AVI1_PADDED_SIZE = 6;
inline constexpr size_t AVI1_PLAIN_SIZE = 10;

enum G3faxRecord : uint8_t { G3FAX_VERSION = 0, G3FAX_GAMUT = 1, G3FAX_ILLUMINANT = 2 };

// The illuminant names of T.42, in the order of `LabEncoding`'s codes: D50, D65, D75, SA, SC, F2, F7, F11.
inline constexpr std::array<uint32_t, 8> ILLUMINANT_NAMES{0x443530, 0x443635, 0x443735, 0x5341,
                                                          0x5343,   0x4632,   0x4637,   0x463131};

inline bool isWangComment(Bytes body) { return body.size() == 6 && ByteReader(body).startsWith("WANG"); }

inline bool isSignature(Bytes body, std::string_view signature) {
  return body.size() == signature.size() && ByteReader(body).startsWith(signature);
}

// Whether a COM body speaks to the codec and so is not the image's comment.
inline bool isSpecialComment(Bytes body) {
  return isWangComment(body) || isSignature(body, OLD_SIGNATURE) || isSignature(body, SIGNATURE);
}

}  // namespace zokap
