/*
 * Turns YUV video frames into 24-bit BGR rows, driven by one table of formats. dibFindYuvFormat
 * picks the entry, dibYuvAccepts and dibYuvBytes hold a header against it, and dibDecodeYuv then
 * walks the payload without a bound of its own. Both decoders read source rows that follow each
 * other without padding, just as dibYuvBytes counts them.
 */
#include "geometry/dib/yuv.h"

#include <algorithm>
#include <array>

#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "runtime/levels.h"

namespace zokap {
namespace {

using enum YuvFormat::Arrangement;
using enum YuvFormat::Range;

// Each step must divide WIDTH_MULTIPLE, and that of a packed format must not exceed LARGEST_GROUP,
// or placesOf would write past its array. Planar orders begin with Y, because luma is read from
// the start of the payload.
constexpr YuvFormat FORMATS[] = {
    {fourCc("YVU9"), 9, PLANAR, "YVU", 4, STUDIO},         {fourCc("IF09"), 9, PLANAR, "YVU", 4, STUDIO},
    {fourCc("I420"), 12, PLANAR, "YUV", 2, STUDIO},        {fourCc("IYUV"), 12, PLANAR, "YUV", 2, STUDIO},
    {fourCc("YV12"), 12, PLANAR, "YVU", 2, FULL},          {fourCc("YUY2"), 16, PACKED, "YUYV", 2, FULL},
    {fourCc("UYVY"), 16, PACKED, "UYVY", 2, STUDIO},       {fourCc("cyuv"), 16, PACKED, "UYVY", 2, STUDIO},
    {fourCc("Y42T"), 16, PACKED, "UYVY", 2, STUDIO},       {fourCc("YVYU"), 16, PACKED, "YVYU", 2, STUDIO},
    {fourCc("Y211"), 8, PACKED, "YUYV", 4, FULL},          {fourCc("Y41P"), 12, PACKED, "UYVYUYVYYYYY", 8, FULL},
    {fourCc("Y41T"), 12, PACKED, "UYVYUYVYYYYY", 8, FULL},
};

constexpr int32_t WIDTH_MULTIPLE = 16;
constexpr uint32_t LARGEST_GROUP = 8;
constexpr int CHROMA_ZERO = 128;
constexpr int STUDIO_BLACK = 16;

// ITU-R BT.601, with the factors in thousandths. Answers the place of the next pixel.
uint8_t* dibYuvToBgr(uint8_t* pixel, YuvFormat::Range range, int y, int u, int v) {
  // A chroma byte of 128 means no colour: it becomes 0, and greys depend on luma alone.
  u -= CHROMA_ZERO;
  v -= CHROMA_ZERO;
  if (range == STUDIO) {
    // Studio luma is stretched: 16 gives 0, and 235 gives 219 * 1164 / 1000 = 254. Strong chroma,
    // or luma outside that range, can leave 0 to 255, hence the clamping.
    const int luma = (y - STUDIO_BLACK) * 1164;
    *pixel++ = clampToByte((luma + 2018 * u) / 1000);
    *pixel++ = clampToByte((luma - 391 * u - 813 * v) / 1000);
    *pixel++ = clampToByte((luma + 1596 * v) / 1000);
  } else {
    *pixel++ = clampToByte(y + (1772 * u + 500) / 1000);
    *pixel++ = clampToByte(y + (-714 * v - 344 * u + 500) / 1000);
    *pixel++ = clampToByte(y + (1402 * v + 500) / 1000);
  }
  return pixel;
}

// Rows beyond the last whole square share the last chroma row, of which there is always one.
uint32_t chromaRows(const YuvFormat& format, uint32_t height) { return std::max(height / format.step, 1U); }

void decodePlanar(BitmapRecord* bitmap, const YuvFormat& format, const uint8_t* luma) {
  const size_t width = bmpWidth(bitmap);
  const size_t chromaWidth = width / format.step;
  const uint32_t rows = chromaRows(format, bmpHeight(bitmap));
  const uint8_t* chroma = luma + width * bmpHeight(bitmap);
  const auto chromaRow = [&](char component, uint32_t y) {
    // Y is plane 0 of the order, so subtracting 1 counts the chroma planes: in "YVU", V is 0 and U
    // is 1.
    const size_t plane = format.order.find(component) - 1;
    // With 18 rows and a step of 4 there are 4 chroma rows; rows 16 and 17 would ask for index 4
    // and are held to 3.
    return chroma + (plane * rows + std::min(y / format.step, rows - 1)) * chromaWidth;
  };
  for (uint32_t y = 0; y < bmpHeight(bitmap); ++y) {
    const uint8_t* u = chromaRow('U', y);
    const uint8_t* v = chromaRow('V', y);
    uint8_t* pixel = bmpRowAddress(bitmap, y);
    for (size_t x = 0; x < chromaWidth; ++x) {
      // Luma runs on from row to row. The chroma columns times the step cover a row exactly only
      // because the width is a multiple of 16.
      for (uint32_t i = 0; i < format.step; ++i) pixel = dibYuvToBgr(pixel, format.range, *luma++, u[x], v[x]);
    }
  }
}

// For each pixel of a group, the byte with its sample of a component. The samples are spread evenly over the pixels.
std::array<size_t, LARGEST_GROUP> placesOf(char component, const YuvFormat& format) {
  std::array<size_t, LARGEST_GROUP> places{};
  // For "YUYV" with a step of 4, each Y serves 2 pixels, so its places are 0, 0, 2, 2, while U
  // stays at 1 and V at 3.
  const size_t pixelsPerSample = format.step / static_cast<size_t>(std::ranges::count(format.order, component));
  places[0] = format.order.find(component);
  for (size_t i = 1; i < format.step; ++i) {
    places[i] = i % pixelsPerSample == 0 ? format.order.find(component, places[i - 1] + 1) : places[i - 1];
  }
  return places;
}

void decodePacked(BitmapRecord* bitmap, const YuvFormat& format, const uint8_t* group) {
  const auto y = placesOf('Y', format);
  const auto u = placesOf('U', format);
  const auto v = placesOf('V', format);
  for (uint32_t row = 0; row < bmpHeight(bitmap); ++row) {
    uint8_t* pixel = bmpRowAddress(bitmap, row);
    for (uint32_t x = 0; x < bmpWidth(bitmap); x += format.step, group += format.order.size()) {
      for (uint32_t i = 0; i < format.step; ++i) {
        pixel = dibYuvToBgr(pixel, format.range, group[y[i]], group[u[i]], group[v[i]]);
      }
    }
  }
}

}  // namespace

const YuvFormat* dibFindYuvFormat(uint32_t compression) {
  const YuvFormat* found = std::ranges::find(FORMATS, compression, &YuvFormat::code);
  return found != std::end(FORMATS) ? found : nullptr;
}

bool dibYuvAccepts(const YuvFormat& format, const DibHeader& header) {
  // The header may state the format's own depth or 24, that of the decoded rows. The width rule
  // leaves no partial group or square at the end of a row.
  return (header.bits == format.bits || header.bits == 24) && header.width % WIDTH_MULTIPLE == 0;
}

CheckedSize dibYuvBytes(const YuvFormat& format, const DibHeader& header) {
  const CheckedSize groups = CheckedSize(header.width) / format.step;
  if (format.arrangement == PACKED) return groups * format.order.size() * header.height;
  const CheckedSize chromaPlane = groups * chromaRows(format, static_cast<uint32_t>(header.height));
  // A 16 by 16 YVU9 frame has 256 bytes of luma and two chroma planes of 4 by 4, together 288
  // bytes or 9 bits for each pixel.
  return CheckedSize(header.width) * header.height + chromaPlane * 2;
}

void dibDecodeYuv(BitmapRecord* bitmap, const YuvFormat& format, const uint8_t* payload) {
  (format.arrangement == PLANAR ? decodePlanar : decodePacked)(bitmap, format, payload);
}

}  // namespace zokap
