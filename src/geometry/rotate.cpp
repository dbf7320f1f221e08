#include "geometry/rotate.h"

#include <algorithm>
#include <cmath>

#include "bitmap/hooks.h"
#include "bitmap/palette.h"
#include "bitmap/record.h"
#include "bitmap/rows.h"
#include "bitmap/sizes.h"
#include "bitmap/storage.h"
#include "bitmap/transpose.h"
#include "colorres/fill_row.h"
#include "geometry/pixel_access.h"
#include "geometry/rotate_row.h"
#include "geometry/turn.h"
#include "runtime/owners.h"

namespace zokap {
namespace {

struct Size {
  int32_t width, height;
};

// Below, an angle is the counter-clockwise one by which the stored rows turn.

Status sizeToHold(const BitmapRecord* source, int32_t angle, Size& size) {
  const int32_t right = source->width - 1;
  const int32_t bottom = source->height - 1;
  Point corners[] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom}};
  for (Point& corner : corners) geoRotatePoint(&corner, divideUp(source->width, 2), divideUp(source->height, 2), angle);

  const auto extent = [&](int64_t Point::*axis) {
    const auto [least, most] = std::ranges::minmax(corners, {}, axis);
    return CheckedSize(most.*axis - least.*axis + 1);
  };
  const CheckedSize width = extent(&Point::x);
  const CheckedSize height = extent(&Point::y);
  if (!width.fits<int32_t>() || !height.fits<int32_t>()) return ERR_NO_MEMORY;
  size = {width.value<int32_t>(), height.value<int32_t>()};
  return bmpCheckSize(size.width, size.height, source->bitsPerPixel) == STATUS_OK ? STATUS_OK : ERR_NO_MEMORY;
}

// Pixels over inches along a target axis, which the source's width and height span in the given proportions.
Status mixResolution(const BitmapRecord* source, int32_t ofWidth, int32_t ofHeight, int32_t& resolution) {
  const double across = std::abs(static_cast<double>(ofWidth)) * source->width;
  const double down = std::abs(static_cast<double>(ofHeight)) * source->height;
  const double inches = across / source->xResolution + down / source->yResolution;
  if (inches == 0) return ERR_NO_MEMORY;
  const double rounded = std::trunc((across + down) / inches + 0.5);
  if (rounded < INT32_MIN || rounded > INT32_MAX) return ERR_NO_MEMORY;
  resolution = static_cast<int32_t>(rounded);
  return STATUS_OK;
}

Status rotateResolutions(BitmapRecord* target, const BitmapRecord* source, int32_t angle) {
  if (source->xResolution == 0 || source->yResolution == 0) return STATUS_OK;
  TRY_OK(mixResolution(source, geoCos(angle), geoSin(angle), target->xResolution));
  return mixResolution(source, geoSin(angle), geoCos(angle), target->yResolution);
}

// Makes the source plain, since the walk crosses its rows at every step, and a target with the storage it had.
Status createTarget(BitmapRecord* target, BitmapRecord* source, Size size) {
  const uint32_t compression = source->flags & COMPRESSION_FLAGS;
  ignore(bmpSetStorage(source, STORAGE_PLAIN));  // compressed storage can be read too, only slowly
  BitmapRecord model = *source;
  bmpSetFlags(&model, COMPRESSION_FLAGS, compression);
  return bmpCreateLike(target, &model, size.width, size.height, source->bitsPerPixel, OWN_STORAGE);
}

Interpolation chooseInterpolation(const BitmapRecord* source, uint32_t flags) {
  const bool holdsIndexes = (source->colorOrder == ORDER_GRAY && source->grayTable) ||
                            (source->bitsPerPixel == MAX_PALETTE_BITS && bmpIsGray(source) != GRAY_RISING);
  if (holdsIndexes) return Interpolation::Nearest;
  if (flags & ROT_CUBIC) return Interpolation::Cubic;
  return (flags & ROT_LINEAR) ? Interpolation::Linear : Interpolation::Nearest;
}

Coordinate offCenter(int32_t length, int64_t fixedOffset) {
  return {length / 2 + fixedOffset / FIXED_ONE, static_cast<int32_t>(fixedOffset % FIXED_ONE)};
}

// The walk of the target's first row, such that the two centres meet.
SourceWalk startWalk(BitmapRecord* source, Size target, int32_t angle, Interpolation interpolation) {
  const int32_t cosine = geoCos(angle);
  const int32_t sine = geoSin(angle);
  const int64_t left = -(target.width / 2);
  const int64_t top = -(target.height / 2);
  const Coordinate x = offCenter(source->width, left * cosine - top * sine);
  const Coordinate y = offCenter(source->height, left * sine + top * cosine);
  return {source, x, y, cosine, sine, interpolation, {}};
}

Status buildRows(BitmapRecord* target, SourceWalk walk, Progress progress) {
  const auto row = HeapArray<uint8_t>::zeroed(target->bytesPerLine);
  if (!row) return ERR_NO_MEMORY;
  const BitmapLock lock(walk.source);
  TRY_OK(progress.begin());
  for (uint32_t y = 0; y < bmpHeight(target); ++y) {
    TRY_OK(geoRotateRow(row.data(), bmpWidth(target), walk));
    TRY_OK(bmpWriteRow(target, row.data(), y));
    walk.x.advance(-walk.sine);
    walk.y.advance(walk.cosine);
    TRY_OK(progress.advance());
  }
  return STATUS_OK;
}

Status reportNoWork(uint32_t start, uint32_t end) {
  Progress progress(1, start, end);
  TRY_OK(progress.begin());
  return progress.advance();
}

}  // namespace

Status geoRotateEx(BitmapRecord* bitmap, int32_t angle, uint32_t flags, uint32_t fillColor, uint32_t progressStart,
                   uint32_t progressEnd) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  const int32_t clockwise = geoReduceAngle(angle);
  if (clockwise == 0) return reportNoWork(progressStart, progressEnd);
  if (clockwise == HALF_TURN) return geoTurn180(bitmap, progressStart, progressEnd);
  if (clockwise % QUARTER_TURN == 0 && ((flags & ROT_RESIZE) || bitmap->width == bitmap->height)) {
    return geoTurn90(bitmap, clockwise == QUARTER_TURN, progressStart, progressEnd);
  }

  const int32_t storedAngle = geoIsMirrored(bitmap->viewPerspective) ? clockwise : FULL_TURN - clockwise;
  Size size{bitmap->width, bitmap->height};
  if (flags & ROT_RESIZE) TRY_OK(sizeToHold(bitmap, storedAngle, size));
  DraftBitmap target(OWN_STORAGE);
  TRY_OK(createTarget(target.get(), bitmap, size));
  TRY_OK(rotateResolutions(target.get(), bitmap, storedAngle));

  SourceWalk walk = startWalk(bitmap, size, storedAngle, chooseInterpolation(bitmap, flags));
  TRY_OK(cmatchFillRow(target.get(), fillColor, walk.fill, 1));
  TRY_OK(buildRows(target.get(), walk, Progress(bmpHeight(target.get()), progressStart, progressEnd)));
  TRY_OK(thrCallHook(thrHookTable.geoHookRotate, target.get(), bitmap->width, bitmap->height, angle));
  target.replace(bitmap);
  return STATUS_OK;
}

}  // namespace zokap
