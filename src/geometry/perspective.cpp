#include "geometry/perspective.h"

#include <utility>

#include "bitmap/copy.h"
#include "bitmap/hooks.h"
#include "bitmap/record.h"
#include "geometry/flip.h"
#include "geometry/perspective_codes.h"
#include "geometry/rotate.h"
#include "geometry/trigonometry.h"

namespace zokap {
namespace {

struct Change {
  uint32_t code;
  bool flip = false;
  int32_t degrees = 0;
};

// The turn is meant for the stored rows, which are the displayed ones only in VP_TOP_LEFT.
Status turnStoredRows(BitmapRecord* bitmap, int32_t degrees) {
  bitmap->viewPerspective = VP_TOP_LEFT;
  return geoRotate(bitmap, degrees * ONE_DEGREE, ROT_RESIZE, 0);
}

Status changeCopy(DraftBitmap& copy, BitmapRecord* source, uint32_t owned, Change change) {
  TRY_OK(bmpCreateLike(copy.get(), source, source->width, source->height, source->bitsPerPixel, owned));
  TRY_OK(bmpCopyRows(copy.get(), source));
  if (change.flip) TRY_OK(geoFlip(copy.get()));
  TRY_OK(turnStoredRows(copy.get(), change.degrees));
  copy->viewPerspective = change.code;
  return STATUS_OK;
}

// A flip, or with `mirror` a half turn, that is taken back when the host's hook refuses it.
Status exchangeUnlessRefused(BitmapRecord* bitmap, bool mirror) {
  const BitmapLock lock(bitmap);
  TRY_OK(geoExchangeRowsOrUndo(bitmap, mirror));
  const Status answer = mirror
                            ? thrCallHook(thrHookTable.geoHookRotate, bitmap, bitmap->width, bitmap->height, HALF_TURN)
                            : thrCallHook(thrHookTable.geoHookFlip, bitmap);
  if (answer != STATUS_OK) ignore(geoExchangeRows(bitmap, mirror));
  return answer;
}

// Each step happens whole or not at all, so only a flip before a failed turn has to be taken back.
Status changeInPlace(BitmapRecord* bitmap, Change change) {
  if (!bmpIsAllocated(bitmap)) return ERR_NO_BITMAP;
  if (change.flip) TRY_OK(exchangeUnlessRefused(bitmap, false));
  const uint32_t oldCode = std::exchange(bitmap->viewPerspective, VP_TOP_LEFT);
  const bool halfTurn = change.degrees * ONE_DEGREE == HALF_TURN;
  const Status result = halfTurn ? exchangeUnlessRefused(bitmap, true) : turnStoredRows(bitmap, change.degrees);
  bitmap->viewPerspective = result == STATUS_OK ? change.code : oldCode;
  if (result != STATUS_OK && change.flip) ignore(geoFlip(bitmap));
  return result;
}

}  // namespace

Status vpChangeEx(BitmapRecord* target, BitmapRecord* source, uint32_t code, uint32_t owned) {
  if (!source) return ERR_BAD_ARGUMENT;
  Change change{code};
  if (source->viewPerspective != code) {
    TRY_OK(vpCombine(source->viewPerspective, code, &change.flip, &change.degrees));
  } else if (!target) {
    return STATUS_OK;
  }

  const QuietProgress quiet;
  if (target) {
    DraftBitmap copy(owned);
    TRY_OK(changeCopy(copy, source, owned, change));
    copy.moveTo(target);
    return STATUS_OK;
  }

  // Mirroring runs and rebuilding strips take memory, so those could not be taken back: a copy takes the risk.
  const bool risky = bmpHasFlag(source, BMF_STRIP) || (bmpHasFlag(source, BMF_PACKED) && change.degrees != 0);
  if (!risky) return changeInPlace(source, change);
  DraftBitmap copy(OWN_STORAGE);
  TRY_OK(changeCopy(copy, source, OWN_STORAGE, change));
  copy.replace(source);
  return STATUS_OK;
}

Status vpChange(BitmapRecord* target, BitmapRecord* source, uint32_t code) {
  if (!bmpIsAllocated(source)) return ERR_BAD_ARGUMENT;
  return vpChangeEx(target == source ? nullptr : target, source, code, OWN_ALL);
}

}  // namespace zokap
