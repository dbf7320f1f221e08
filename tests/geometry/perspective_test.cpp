/*
 * Checks that a bitmap's rows and its perspective code change together, so that the image on
 * screen stays the same. The model `displayed` works out that image from the stored pixels and the
 * code, and the tests compare it before and after a call. Other cases turn the image through its
 * code, or make a change fail by a bad code, a refusing hook or a lack of memory.
 */
#include "geometry/perspective.h"

#include "geometry/perspective_codes.h"
#include "models.h"

namespace zokap::test {
namespace {

TEST(Perspective, EveryChangeShowsTheSameImageAndMapsItsPositions) {
  for (const auto& [bits, storage] : ACCESS_PATHS) {
    for (const uint32_t from : PERSPECTIVES) {
      for (const uint32_t to : PERSPECTIVES) {
        SCOPED_TRACE(testing::Message() << storage << " from " << from << " to " << to);
        TestBitmap bitmap(randomPixels(7, 5, bits), bits, storage);
        bitmap->viewPerspective = from;
        const Pixels shown = displayed(bitmap);
        // Spans both changes below, to a copy and in place; neither may report progress.
        const ProgressLog log;
        TestBitmap copy;
        ASSERT_EQ(vpChange(copy, bitmap, to), STATUS_OK);
        EXPECT_EQ(displayed(copy), shown);

        int32_t x = 2, y = 1;
        // Right and bottom are exclusive, so this is the single pixel (2, 1). Even a mirroring
        // code must give back an ordered rectangle with its top left at the mapped point.
        RECT rect{2, 1, 3, 2};
        ASSERT_EQ(vpMapPoint(bitmap, to, &x, &y), STATUS_OK);
        ASSERT_EQ(vpMapRect(bitmap, to, &rect), STATUS_OK);
        EXPECT_EQ(copy.pixel(x, y), bitmap.pixel(2, 1));
        EXPECT_EQ(std::tuple(rect.left, rect.top, rect.right, rect.bottom), std::tuple(x, y, x + 1, y + 1));
        ASSERT_EQ(vpUnmapPoint(bitmap, to, &x, &y), STATUS_OK);
        ASSERT_EQ(vpUnmapRect(bitmap, to, &rect), STATUS_OK);
        EXPECT_EQ(std::tuple(x, y, rect.right, rect.bottom), std::tuple(2, 1, 3, 2));

        // The mappings above start from the bitmap's current code, so the change in place has to
        // come after them.
        ASSERT_EQ(vpChange(nullptr, bitmap, to), STATUS_OK);
        EXPECT_EQ(bitmap->viewPerspective, to);
        EXPECT_EQ(bitmap.pixels(), copy.pixels());
        EXPECT_TRUE(log.values.empty());
      }
    }
  }
}

TEST(Perspective, CodesAloneTurnAndMirrorTheDisplayedImage) {
  for (const uint32_t code : PERSPECTIVES) {
    TestBitmap bitmap(randomPixels(3, 2, 24), 24);
    bitmap->viewPerspective = code;
    const Pixels shown = displayed(bitmap);
    ASSERT_EQ(vpFlip(bitmap), STATUS_OK);
    EXPECT_EQ(displayed(bitmap), flipped(shown));
    ASSERT_EQ(vpReverse(bitmap), STATUS_OK);
    EXPECT_EQ(displayed(bitmap), turned(shown, 2));
    // The half turn reached so far, less a quarter, leaves one clockwise quarter. The refused 45
    // degrees must not disturb that.
    ASSERT_EQ(vpTurn(bitmap, -90), STATUS_OK);
    EXPECT_EQ(vpTurn(bitmap, 45), ERR_BAD_ARGUMENT);
    EXPECT_EQ(displayed(bitmap), turned(shown, 1));
  }
}

TEST(Perspective, AnInvalidCodeOrARefusingHookChangesNothing) {
  const Pixels pixels = randomPixels(3, 5, 8);
  TestBitmap bitmap(pixels, 8);
  TestBitmap copy;
  EXPECT_EQ(vpChange(copy, bitmap, 6), ERR_BAD_ARGUMENT);
  EXPECT_FALSE(bmpIsAllocated(copy));

  const HookScope hooks;
  thrHookTable.geoHookRotate = [](BitmapRecord*, int32_t, int32_t, int32_t) ZOKAP_CALL { return REFUSAL; };
  for (const uint32_t code : {VP_TOP_RIGHT, VP_FLIP_TURN_90}) {
    EXPECT_EQ(vpChange(nullptr, bitmap, code), REFUSAL);
    EXPECT_EQ(bitmap->viewPerspective, VP_TOP_LEFT);
    EXPECT_EQ(bitmap.pixels(), pixels);
  }
}

TEST(Perspective, AFailedAllocationChangesNothing) {
  for (const auto& path : ACCESS_PATHS) {
    for (const uint32_t code : {VP_TOP_RIGHT, VP_BOTTOM_LEFT, VP_FLIP_TURN_90}) {
      for (const bool inPlace : {true, false}) {
        failEveryAllocation([&](ResourceWatch& watch, long n) {
          const Pixels pixels = randomPixels(9, 5, path.first);
          TestBitmap bitmap(pixels, path.first, path.second);
          TestBitmap copy;
          const Status result = watch.failing(n, [&] { return vpChange(inPlace ? bitmap : copy, bitmap, code); });
          // Code 0 shows the rows as stored, so the image equals `pixels` whether the change was
          // completed or never begun.
          EXPECT_EQ(bitmap->viewPerspective, result == STATUS_OK && inPlace ? code : 0);
          EXPECT_EQ(displayed(bitmap), pixels) << path.second;
          EXPECT_EQ(bmpIsAllocated(copy), result == STATUS_OK && !inPlace);
        });
      }
    }
  }
}

}  // namespace
}  // namespace zokap::test
