// The vocabulary of the colour engine: space numbers, conversion methods and the option blocks that a caller
// fills to create a converter. The layouts are part of the interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zokap {

enum ColorSpace : int32_t {
  CS_RGB = 0,
  CS_YUV = 1,  // BT.601 studio range, one sample of each component per pixel
  CS_CMYK = 2,
  CS_HSV = 3,
  CS_HLS = 4,
  CS_YIQ = 5,
  CS_CMY = 6,
  CS_LAB = 7,
  CS_XYZ = 8,  // three doubles per pixel
  CS_YUYV = 9,
  CS_YUV410_PLANAR = 10,
  CS_YCCK = 11,
  CS_BGR = 12,
  CS_YUV411 = 13,
  CS_UYVY = 14,
  CS_YCBCR = 15,  // JFIF coefficients, with the chroma as signed bytes
  CS_HSI = 128,
};

// Each is a value of ColorOptions::method and a bit of ColorOptions::allowedMethods.
enum ColorMethod : uint32_t {
  CLR_METHOD_FORMULA = 1,
  CLR_METHOD_BUILTIN_ICC = 2,     // profiles among the host's resources
  CLR_METHOD_ICC_FILES = 4,       // the caller's two profile files
  CLR_METHOD_RESOURCE_TABLE = 8,  // a grid table among the host's resources
  CLR_METHOD_TABLE_FILE = 16,     // the caller's grid table file
  CLR_METHOD_AUTO = 32,           // chosen from the two spaces at creation
};

// Any other number means D50.
enum Illuminant : int32_t {
  ILLUM_CHROMATICITY = 0,
  ILLUM_D50 = 50,
  ILLUM_D55 = 55,
  ILLUM_D65 = 65,
  ILLUM_D75 = 75,
  ILLUM_D93 = 93,
};

// The CIELab white of an ICC transform. The formulas do not look at it.
struct IccOptions {
  int32_t illuminant = ILLUM_D50;
  int32_t reserved = 0;
  double x = 0;  // x and y count with ILLUM_CHROMATICITY only
  double y = 0;
};

inline constexpr int32_t CLR_DEFAULT_AMOUNT = 175;

struct CmykOptions {
  uint32_t size = sizeof(CmykOptions);
  int32_t amount = CLR_DEFAULT_AMOUNT;  // strength of under-colour removal, in thousandths
  int32_t reserved = 0;
};

// A caller's own YUV layout, for conversion to RGB.
struct YuvOptions {
  uint32_t size = sizeof(YuvOptions);  // 40 in the 32-bit module; the 64-bit one's wider pointers make it 48
  int32_t reserved = 0;
  int32_t uHorizSampling = 1;  // pixels that share one sample
  int32_t uVertSampling = 1;
  int32_t vHorizSampling = 1;
  int32_t vVertSampling = 1;
  // Planar: one number, the order of the planes. Packed: the byte offsets within a group of all its Y samples, then
  // of its U and of its V samples. It stays the caller's and must outlive the converter.
  const int32_t* layoutTable = nullptr;
  int32_t groupPixels = 0;
  int32_t fullRange = 0;  // non-zero: the samples carry no offsets
  int32_t planar = 0;
};

// How CIELab is coded in bytes (T.42): L* = (L - lMin) * lMax / 255, a* = (a - aOffset) * aRange / 255, b* likewise.
// The defaults are those of T.42.
struct LabOptions {
  uint32_t size = sizeof(LabOptions);
  int32_t reserved = 0;
  int32_t lMin = 0;
  int32_t lMax = 100;
  int32_t aOffset = 128;
  int32_t aRange = 170;
  int32_t bOffset = 96;
  int32_t bRange = 200;
};

inline constexpr size_t CLR_PATH_SIZE = 260;
using ColorPath = char[CLR_PATH_SIZE];

// The sub-blocks are optional, and none is needed once the converter exists.
struct ColorOptions {
  uint32_t size = sizeof(ColorOptions);  // 812 in the 32-bit module; the 64-bit one's wider pointers make it 832
  uint32_t method = CLR_METHOD_FORMULA;
  const IccOptions* iccOptions = nullptr;
  ColorPath inProfilePath = {};
  ColorPath outProfilePath = {};
  ColorPath tablePath = {};
  const CmykOptions* cmykOptions = nullptr;
  const YuvOptions* yuvOptions = nullptr;
  const LabOptions* labOptions = nullptr;
  uint32_t allowedMethods = CLR_METHOD_FORMULA;  // every method named here is prepared, and can fail the creation
  uint32_t tableMethodCheck = 0;                 // must repeat CLR_METHOD_RESOURCE_TABLE when that is the method
};

static_assert(sizeof(IccOptions) == 24 && sizeof(CmykOptions) == 12 && sizeof(LabOptions) == 32);
static_assert(sizeof(void*) != 4 ||
              (sizeof(YuvOptions) == 40 && sizeof(ColorOptions) == 812 && offsetof(ColorOptions, cmykOptions) == 792));
static_assert(sizeof(void*) != 8 || (sizeof(YuvOptions) == 48 && sizeof(ColorOptions) == 832));

}  // namespace zokap
