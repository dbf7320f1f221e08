#include "metadata/comment_tables.h"

#include <algorithm>

namespace zokap {
namespace {

// Comment id, tag, type, count.
constexpr ExifTagRow EXIF_ROWS[] = {
    {21, 36864, TIFF_UNDEFINED, 4},           // ExifVersion
    {22, 36867, TIFF_ASCII, 20},              // DateTimeOriginal
    {23, 36868, TIFF_ASCII, 20},              // DateTimeDigitized
    {24, 37377, TIFF_SRATIONAL, 1},           // ShutterSpeedValue
    {25, 37378, TIFF_RATIONAL, 1},            // ApertureValue
    {26, 37379, TIFF_SRATIONAL, 1},           // BrightnessValue
    {27, 37380, TIFF_SRATIONAL, 1},           // ExposureBiasValue
    {28, 37381, TIFF_RATIONAL, 1},            // MaxApertureValue
    {29, 37382, TIFF_RATIONAL, 1},            // SubjectDistance
    {30, 37383, TIFF_SHORT, 1},               // MeteringMode
    {31, 37384, TIFF_SHORT, 1},               // LightSource
    {32, 37385, TIFF_SHORT, 1},               // Flash
    {33, 37386, TIFF_RATIONAL, 1},            // FocalLength
    {34, 33434, TIFF_RATIONAL, 1},            // ExposureTime
    {35, 33437, TIFF_RATIONAL, 1},            // FNumber
    {36, 37500, TIFF_UNDEFINED, ANY_COUNT},   // MakerNote
    {37, 37510, TIFF_UNDEFINED, ANY_COUNT},   // UserComment
    {38, 37520, TIFF_ASCII, ANY_COUNT},       // SubSecTime
    {39, 37521, TIFF_ASCII, ANY_COUNT},       // SubSecTimeOriginal
    {40, 37522, TIFF_ASCII, ANY_COUNT},       // SubSecTimeDigitized
    {158, 40960, TIFF_UNDEFINED, 4},          // FlashpixVersion
    {159, 40961, TIFF_SHORT, 1},              // ColorSpace
    {160, 34850, TIFF_SHORT, 1},              // ExposureProgram
    {161, 34852, TIFF_ASCII, ANY_COUNT},      // SpectralSensitivity
    {162, 34855, TIFF_SHORT, ANY_COUNT},      // ISOSpeedRatings
    {163, 34856, TIFF_UNDEFINED, ANY_COUNT},  // OECF
    {164, 40964, TIFF_ASCII, 13},             // RelatedSoundFile
    {165, 41483, TIFF_RATIONAL, 1},           // FlashEnergy
    {166, 41484, TIFF_UNDEFINED, ANY_COUNT},  // SpatialFrequencyResponse
    {167, 41486, TIFF_RATIONAL, 1},           // FocalPlaneXResolution
    {168, 41487, TIFF_RATIONAL, 1},           // FocalPlaneYResolution
    {169, 41492, TIFF_SHORT, 2},              // SubjectLocation
    {170, 41493, TIFF_RATIONAL, 1},           // ExposureIndex
    {171, 41495, TIFF_SHORT, 1},              // SensingMethod
    {172, 41728, TIFF_UNDEFINED, 1},          // FileSource
    {173, 41729, TIFF_UNDEFINED, 1},          // SceneType
    {174, 41730, TIFF_UNDEFINED, ANY_COUNT},  // CFAPattern
};

constexpr ExifTagRow GPS_ROWS[] = {
    {41, 0, TIFF_BYTE, 4},            // GPSVersionID
    {42, 1, TIFF_ASCII, 2},           // GPSLatitudeRef
    {43, 2, TIFF_RATIONAL, 3},        // GPSLatitude
    {44, 3, TIFF_ASCII, 2},           // GPSLongitudeRef
    {45, 4, TIFF_RATIONAL, 3},        // GPSLongitude
    {46, 5, TIFF_BYTE, 1},            // GPSAltitudeRef
    {47, 6, TIFF_RATIONAL, 1},        // GPSAltitude
    {48, 7, TIFF_RATIONAL, 3},        // GPSTimeStamp
    {49, 8, TIFF_ASCII, ANY_COUNT},   // GPSSatellites
    {50, 9, TIFF_ASCII, 2},           // GPSStatus
    {51, 10, TIFF_ASCII, 2},          // GPSMeasureMode
    {52, 11, TIFF_RATIONAL, 1},       // GPSDOP
    {53, 12, TIFF_ASCII, 2},          // GPSSpeedRef
    {54, 13, TIFF_RATIONAL, 1},       // GPSSpeed
    {55, 14, TIFF_ASCII, 2},          // GPSTrackRef
    {56, 15, TIFF_RATIONAL, 1},       // GPSTrack
    {57, 16, TIFF_ASCII, 2},          // GPSImgDirectionRef
    {58, 17, TIFF_RATIONAL, 1},       // GPSImgDirection
    {59, 18, TIFF_ASCII, ANY_COUNT},  // GPSMapDatum
    {60, 19, TIFF_ASCII, 2},          // GPSDestLatitudeRef
    {61, 20, TIFF_RATIONAL, 3},       // GPSDestLatitude
    {62, 21, TIFF_ASCII, 2},          // GPSDestLongitudeRef
    {63, 22, TIFF_RATIONAL, 3},       // GPSDestLongitude
    {64, 23, TIFF_ASCII, 2},          // GPSDestBearingRef
    {65, 24, TIFF_RATIONAL, 1},       // GPSDestBearing
    {66, 25, TIFF_ASCII, 2},          // GPSDestDistanceRef
    {67, 26, TIFF_RATIONAL, 1},       // GPSDestDistance
};

constexpr bool REPEATABLE = true;

// Comment id, dataset number, shortest and longest value.
constexpr IptcDataset IPTC_ROWS[] = {
    {181, 0, 2, 2},                  // Record Version
    {182, 3, 3, 67},                 // Object Type Reference
    {183, 4, 4, 68, REPEATABLE},     // Object Attribute Reference
    {184, 5, 1, 64},                 // Object Name
    {185, 7, 1, 64},                 // Edit Status
    {186, 8, 2, 2},                  // Editorial Update
    {187, 10, 1, 1},                 // Urgency
    {188, 12, 13, 236, REPEATABLE},  // Subject Reference
    {189, 15, 1, 3},                 // Category
    {190, 20, 1, 32, REPEATABLE},    // Supplemental Category
    {191, 22, 1, 32},                // Fixture Identifier
    {192, 25, 1, 64, REPEATABLE},    // Keywords
    {193, 26, 3, 3, REPEATABLE},     // Content Location Code
    {194, 27, 1, 64, REPEATABLE},    // Content Location Name
    {195, 30, 8, 8},                 // Release Date
    {196, 35, 11, 11},               // Release Time
    {197, 37, 8, 8},                 // Expiration Date
    {198, 38, 11, 11},               // Expiration Time
    {199, 40, 1, 256},               // Special Instructions
    {200, 42, 2, 2},                 // Action Advised
    {201, 45, 1, 10, REPEATABLE},    // Reference Service
    {202, 47, 8, 8, REPEATABLE},     // Reference Date
    {203, 50, 8, 8, REPEATABLE},     // Reference Number
    {204, 55, 8, 8},                 // Date Created
    {205, 60, 11, 11},               // Time Created
    {206, 62, 8, 8},                 // Digital Creation Date
    {207, 63, 11, 11},               // Digital Creation Time
    {208, 65, 1, 32},                // Originating Program
    {209, 70, 1, 10},                // Program Version
    {210, 75, 1, 1},                 // Object Cycle
    {211, 80, 1, 32, REPEATABLE},    // By-line
    {212, 85, 1, 32, REPEATABLE},    // By-line Title
    {213, 90, 1, 32},                // City
    {214, 92, 1, 32},                // Sub-location
    {215, 95, 1, 32},                // Province/State
    {216, 100, 3, 3},                // Country/Primary Location Code
    {217, 101, 1, 64},               // Country/Primary Location Name
    {218, 103, 1, 32},               // Original Transmission Reference
    {219, 105, 1, 256},              // Headline
    {220, 110, 1, 32},               // Credit
    {221, 115, 1, 32},               // Source
    {222, 116, 1, 128},              // Copyright Notice
    {223, 118, 1, 128, REPEATABLE},  // Contact
    {224, 120, 1, 2000},             // Caption/Abstract
    {225, 122, 1, 32, REPEATABLE},   // Writer/Editor
    {226, 135, 2, 3},                // Language Identifier
};

template <class Row>
const Row* findById(std::span<const Row> rows, int32_t commentId) {
  const auto found = std::ranges::find(rows, commentId, &Row::commentId);
  return found == rows.end() ? nullptr : &*found;
}

}  // namespace

std::span<const ExifTagRow> exifTagRows() { return EXIF_ROWS; }
std::span<const ExifTagRow> gpsTagRows() { return GPS_ROWS; }
std::span<const IptcDataset> iptcDatasets() { return IPTC_ROWS; }

const ExifTagRow* findExifTagRow(int32_t commentId) { return findById(exifTagRows(), commentId); }
const ExifTagRow* findGpsTagRow(int32_t commentId) { return findById(gpsTagRows(), commentId); }
const IptcDataset* findIptcDataset(int32_t commentId) { return findById(iptcDatasets(), commentId); }

}  // namespace zokap
