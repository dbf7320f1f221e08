// The built module comes and goes as it does in a host. What it leaves on the heap is for the `sanitize` preset to
// find: once its data is unmapped, nothing points there any more.
#include <gtest/gtest.h>

#include "platform/modules.h"
#include "platform/threads.h"
#include "robustness/samples.h"

namespace zokap::test {
namespace {

#define EXPORT_OF(module, name) reinterpret_cast<decltype(&::name)>(platform::findExport(module, #name))

// Both systems hand out the lowest slot that is free.
platform::ThreadSlot firstFreeSlot() {
  const platform::ThreadSlot slot = platform::createThreadSlot(nullptr);
  platform::deleteThreadSlot(slot);
  return slot;
}

void loadThrough(platform::Module module, const Sample& sample) {
  MemoryFiles files;
  files["file"] = sample.file;
  Loaded loaded = describe(files, "file");
  BitmapRecord bitmap = Picture(SAMPLE_WIDTH, SAMPLE_HEIGHT, 24).record();
  const RowCallback accept = [](ImageInfoRecord*, BitmapRecord*, uint8_t*, uint32_t, int32_t, int32_t, void*)
                                 ZOKAP_CALL -> int32_t { return STATUS_OK; };
  LoadRequest request{
      .fileName = "file", .bitmap = &bitmap, .rowCallback = accept, .info = &loaded.info, .hostRecord = files.record()};
  EXPECT_EQ(EXPORT_OF(module, fltLoad)(&request), STATUS_COMPLETE) << sample.name;
}

// The module takes a thread slot with its first thread record. Only DllMain gives it back, and the system calls that
// only when it really unloads the module.
TEST(Module, LeavesNothingBehindInAHundredLives) {
  const std::vector<Sample>& all = samples();
  describe(ycckSample().file);  // the copy of the module in this program takes its slot first
  const platform::ThreadSlot freeSlot = firstFreeSlot();
  for (size_t life = 0; life < 100; ++life) {
    const platform::Module module = platform::loadSiblingModule("ZOKAP13S");
    ASSERT_TRUE(module);
    loadThrough(module, life % 50 == 0 ? ycckSample() : all[life % all.size()]);
    ASSERT_NE(firstFreeSlot(), freeSlot);
    platform::unloadModule(module);
    ASSERT_EQ(firstFreeSlot(), freeSlot) << "life " << life;
  }
}

}  // namespace
}  // namespace zokap::test
