#include "geometry/perspective_codes.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "geometry/trigonometry.h"

namespace zokap {
namespace {

constexpr int32_t RIGHT_ANGLE = 90;
constexpr int32_t FULL_CIRCLE = 360;

struct Perspective {
  uint32_t code;
  bool flip;
  int32_t degrees;
  uint32_t turned, reversed, flipped;  // the codes that show the image so
};

constexpr Perspective PERSPECTIVES[] = {
    {VP_TOP_LEFT, false, 0, VP_TURN_90, VP_TOP_RIGHT, VP_BOTTOM_LEFT},
    {VP_TOP_RIGHT, true, 180, VP_FLIP_TURN_270, VP_TOP_LEFT, VP_BOTTOM_RIGHT},
    {VP_BOTTOM_LEFT, true, 0, VP_FLIP_TURN_90, VP_BOTTOM_RIGHT, VP_TOP_LEFT},
    {VP_BOTTOM_RIGHT, false, 180, VP_TURN_270, VP_BOTTOM_LEFT, VP_TOP_RIGHT},
    {VP_TURN_90, false, 90, VP_BOTTOM_RIGHT, VP_FLIP_TURN_90, VP_FLIP_TURN_270},
    {VP_FLIP_TURN_90, true, 90, VP_TOP_RIGHT, VP_TURN_90, VP_TURN_270},
    {VP_FLIP_TURN_270, true, 270, VP_BOTTOM_LEFT, VP_TURN_270, VP_TURN_90},
    {VP_TURN_270, false, 270, VP_TOP_LEFT, VP_FLIP_TURN_270, VP_FLIP_TURN_90},
};

const Perspective* find(uint32_t code) {
  const Perspective* found = std::ranges::find(PERSPECTIVES, code, &Perspective::code);
  return found != std::end(PERSPECTIVES) ? found : nullptr;
}

Status changeCode(BitmapRecord* bitmap, uint32_t Perspective::*next) {
  if (!bitmap) return ERR_NO_BITMAP;
  if (const Perspective* perspective = find(bitmap->viewPerspective)) bitmap->viewPerspective = perspective->*next;
  return STATUS_OK;
}

// A rectangle in its frame. Positions may lie anywhere, so the arithmetic is wide.
struct FramedRect {
  int64_t width, height;
  int64_t left, top, right, bottom;

  FramedRect mapped(uint32_t from, uint32_t to) const {
    bool flip = false;
    int32_t degrees = 0;
    if (vpCombine(from, to, &flip, &degrees) != STATUS_OK) return *this;
    FramedRect result = flip ? flipped() : *this;
    for (; degrees > 0; degrees -= RIGHT_ANGLE) result = result.turned();
    return result;
  }

  FramedRect flipped() const { return {width, height, left, height - bottom, right, height - top}; }
  FramedRect turned() const { return {height, width, height - bottom, left, height - top, right}; }
};

// The width and height that a bitmap has when it is stored in another perspective.
std::pair<int32_t, int32_t> sizeIn(uint32_t code, const BitmapRecord* bitmap) {
  if (vpIsTurned(code) == vpIsTurned(bitmap->viewPerspective)) return {bitmap->width, bitmap->height};
  return {bitmap->height, bitmap->width};
}

}  // namespace

bool vpIsValid(uint32_t code) { return find(code) != nullptr; }

bool vpIsTurned(uint32_t code) {
  const Perspective* perspective = find(code);
  return perspective && perspective->degrees % (2 * RIGHT_ANGLE) != 0;
}

Status vpCombine(uint32_t from, uint32_t to, bool* flip, int32_t* degrees) {
  const Perspective* a = find(from);
  const Perspective* b = find(to);
  if (!a || !b) return ERR_BAD_ARGUMENT;
  *flip = a->flip != b->flip;
  *degrees = geoReduceAngle(b->flip ? b->degrees - a->degrees : a->degrees - b->degrees, FULL_CIRCLE);
  return STATUS_OK;
}

Status vpMapPointRaw(uint32_t from, int32_t width, int32_t height, uint32_t to, int32_t* x, int32_t* y) {
  const FramedRect pixel = FramedRect{width, height, *x, *y, int64_t{*x} + 1, int64_t{*y} + 1}.mapped(from, to);
  *x = static_cast<int32_t>(pixel.left);
  *y = static_cast<int32_t>(pixel.top);
  return STATUS_OK;
}

Status vpMapRectRaw(uint32_t from, int32_t width, int32_t height, uint32_t to, RECT* rect) {
  const FramedRect wide = FramedRect{width, height, rect->left, rect->top, rect->right, rect->bottom}.mapped(from, to);
  *rect = {static_cast<int32_t>(wide.left), static_cast<int32_t>(wide.top), static_cast<int32_t>(wide.right),
           static_cast<int32_t>(wide.bottom)};
  return STATUS_OK;
}

Status vpMapPoint(const BitmapRecord* bitmap, uint32_t to, int32_t* x, int32_t* y) {
  if (!bitmap) return ERR_BAD_ARGUMENT;
  return vpMapPointRaw(bitmap->viewPerspective, bitmap->width, bitmap->height, to, x, y);
}

Status vpMapRect(const BitmapRecord* bitmap, uint32_t to, RECT* rect) {
  if (!bitmap) return ERR_BAD_ARGUMENT;
  return vpMapRectRaw(bitmap->viewPerspective, bitmap->width, bitmap->height, to, rect);
}

Status vpUnmapPoint(const BitmapRecord* bitmap, uint32_t from, int32_t* x, int32_t* y) {
  if (!bitmap) return ERR_BAD_ARGUMENT;
  const auto [width, height] = sizeIn(from, bitmap);
  return vpMapPointRaw(from, width, height, bitmap->viewPerspective, x, y);
}

Status vpUnmapRect(const BitmapRecord* bitmap, uint32_t from, RECT* rect) {
  if (!bitmap) return ERR_BAD_ARGUMENT;
  const auto [width, height] = sizeIn(from, bitmap);
  return vpMapRectRaw(from, width, height, bitmap->viewPerspective, rect);
}

int32_t vpTurnCode(uint32_t code) {
  const Perspective* perspective = find(code);
  if (!perspective) return ERR_BAD_ARGUMENT;
  return static_cast<int32_t>(perspective->turned);
}

Status vpTurn(BitmapRecord* bitmap, int32_t degrees) {
  if (!bitmap) return ERR_NO_BITMAP;
  if (degrees % RIGHT_ANGLE != 0) return ERR_BAD_ARGUMENT;
  for (int32_t rest = geoReduceAngle(degrees, FULL_CIRCLE); rest > 0; rest -= RIGHT_ANGLE) {
    const int32_t turned = vpTurnCode(bitmap->viewPerspective);
    if (turned < 0) return Status{turned};
    bitmap->viewPerspective = static_cast<uint32_t>(turned);
  }
  return STATUS_OK;
}

Status vpReverse(BitmapRecord* bitmap) { return changeCode(bitmap, &Perspective::reversed); }

Status vpFlip(BitmapRecord* bitmap) { return changeCode(bitmap, &Perspective::flipped); }

}  // namespace zokap
