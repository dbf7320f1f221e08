// fltInfo, then fltLoad, of any file.
#include <gtest/gtest.h>

#include "bitmap/palette.h"
#include "filter/support.h"
#include "targets.h"

namespace zokap::test {
namespace {

// Must differ from the statuses that the library gives of its own accord, since fuzzLoad takes its
// return as proof that receiveRows refused.
constexpr int32_t REFUSAL = -1000;
constexpr int64_t PIXEL_BUDGET = 1 << 20;  // then the host has seen enough

// Reached through userData and kept across the deliveries of one load. Deliveries count from 1, so
// a refusedDelivery of 0 or less never matches and only the pixel budget can end the load early.
struct Receiver {
  Transcript& transcript;
  int refusedDelivery;
  int deliveries = 0;
  int64_t pixels = 0;
  bool refused = false;
};

int32_t ZOKAP_CALL receiveRows(ImageInfoRecord* info, BitmapRecord* bitmap, uint8_t* rows, uint32_t flags,
                               int32_t firstRow, int32_t rowCount, void* userData) {
  Receiver& receiver = *static_cast<Receiver*>(userData);
  // The loader has to stop at the first refusal; one more delivery fails the test.
  EXPECT_FALSE(receiver.refused);
  EXPECT_TRUE(firstRow >= 0 && rowCount >= 0 && firstRow + rowCount <= info->height)
      << rowCount << " rows at " << firstRow << " of " << info->height;
  receiver.transcript.note(static_cast<int32_t>(flags));
  receiver.transcript.note(firstRow);
  receiver.transcript.noteBytes(rows, size_t{bitmap->bytesPerLine} * rowCount);
  receiver.pixels += int64_t{rowCount} * info->width;
  // The count stands on the left of the ||, so it goes up on each call. Rows 1024 pixels wide use
  // up the budget exactly after 1024 rows, and the next row brings the refusal.
  receiver.refused = ++receiver.deliveries == receiver.refusedDelivery || receiver.pixels > PIXEL_BUDGET;
  return receiver.refused ? REFUSAL : STATUS_OK;
}

// A host may load a file that fltInfo refused, or that has changed since.
constexpr ImageInfoRecord STALE_INFO{.width = 64, .height = INT32_MAX - 1, .bitsPerPixel = 24};

}  // namespace

void fuzzLoad(Bytes input, Transcript& transcript) {
  const auto [choices, data] = Input<LoadChoices>(input);
  MemoryFiles files;
  files["file"] = data;
  const Loaded described = describe(files, "file", choices.page.options());
  transcript.noteBytes(&described.info, sizeof(described.info));
  ImageInfoRecord info = transcript.note(described.status) == STATUS_OK ? described.info : STALE_INFO;

  // Made with no rows, as the pixels go to the callback, and given its height afterwards. The
  // height of STALE_INFO would be far too large to allocate.
  BitmapRecord bitmap = Picture(info.width, 0, info.bitsPerPixel).record();
  bitmap.height = info.height;
  bitmap.bytesPerLine += choices.extraRowBytes;
  Receiver receiver{transcript, choices.refusedDelivery};
  LoadRequest request{.fileName = "file",
                      .bitmap = &bitmap,
                      .rowCallback = receiveRows,
                      .userData = &receiver,
                      .options = choices.page.options(),
                      .readBufferSize = choices.readBufferSize,
                      .info = &info,
                      .hostRecord = files.record()};
  const int32_t status = transcript.note(fltLoad(&request));
  palDelete(bitmap.palette);
  // Holds both ways: a refusal must come back from fltLoad unchanged, and this code must not turn
  // up without one.
  EXPECT_EQ(status == REFUSAL, receiver.refused) << status;
  EXPECT_NE(status, STATUS_CONTINUE);
  EXPECT_EQ(files.openHandles(), 0U);
}

}  // namespace zokap::test
