// A bitmap list for tests that is destroyed with its scope.
#pragma once

#include "bitmap/bitmap_list.h"
#include "bitmap/copy.h"
#include "bitmap/support.h"

namespace zokap::test {

class TestList {
 public:
  // No list yet: an operation is to make one through out().
  TestList() = default;

  // One item for each image.
  TestList(const std::vector<Pixels>& images, int bits) {
    EXPECT_EQ(bmlCreate(&list_), STATUS_OK);
    for (const Pixels& image : images) append({image, bits});
  }
  TestList(const TestList&) = delete;
  TestList& operator=(const TestList&) = delete;
  ~TestList() { ignore(bmlDestroy(list_)); }

  operator BitmapList() const { return list_; }
  BitmapList* out() { return &list_; }

  void append(TestBitmap bitmap) {
    EXPECT_EQ(bmlInsert(list_, BML_END, bitmap), STATUS_OK);
    *bitmap.get() = {};
  }

  TestBitmap copyOf(uint32_t index) const {
    BitmapRecord item{};
    TestBitmap copy;
    EXPECT_EQ(bmlGetItem(list_, index, &item), STATUS_OK);
    EXPECT_EQ(bmpCopy(copy, &item), STATUS_OK);
    return copy;
  }

  std::vector<Pixels> images() const {
    uint32_t count = 0;
    EXPECT_EQ(bmlGetCount(list_, &count), STATUS_OK);
    std::vector<Pixels> all;
    for (uint32_t i = 0; i < count; ++i) all.push_back(copyOf(i).pixels());
    return all;
  }

 private:
  BitmapList list_ = 0;
};

}  // namespace zokap::test
