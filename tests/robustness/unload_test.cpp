// The built module comes and goes as it does in a host, and each time gives back all that it took: its thread slot and
// every byte of heap, in the build that ships. Once its data is unmapped, nothing points at what it leaked any more.
#include <gtest/gtest.h>

#include "platform/modules.h"
#include "platform/threads.h"
#include "robustness/samples.h"
#include "support/heap.h"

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
// only when it really unloads the module. Every other life calls nothing, as a host that only looks at a module's
// exports. The system's loader and C library keep a little for themselves in the first lives, so the heap is counted
// from the middle on. Blocks that the allocator keeps in its per-thread caches count as in use, and their number varies
// a little, so growth is allowed up to less than the smallest block for each life: a leak of anything in every life
// shows. A sanitizer's allocator counts nothing, and its leak check sees the rest.
TEST(Module, LeavesNothingBehindInAHundredLives) {
  constexpr size_t LIVES = 100;
  const std::vector<Sample>& all = samples();
  describe(ycckSample().file);  // the copy of the module in this program takes its slot first
  const platform::ThreadSlot freeSlot = firstFreeSlot();
  size_t heapAtHalf = 0;
  for (size_t life = 0; life < LIVES; ++life) {
    if (life == LIVES / 2) heapAtHalf = heapInUse();
    const platform::Module module = platform::loadSiblingModule("ZOKAP13S");
    ASSERT_TRUE(module);
    if (life % 2 == 0) {
      loadThrough(module, life % 50 == 0 ? ycckSample() : all[life / 2 % all.size()]);
      ASSERT_NE(firstFreeSlot(), freeSlot);
    }
    platform::unloadModule(module);
    ASSERT_EQ(firstFreeSlot(), freeSlot) << "life " << life;
  }
  constexpr ptrdiff_t SMALLEST_BLOCK = 4 * sizeof(void*);
  const auto grown = static_cast<ptrdiff_t>(heapInUse() - heapAtHalf);
  EXPECT_LT(grown, SMALLEST_BLOCK * ptrdiff_t{LIVES / 2}) << "bytes of heap that " << LIVES / 2 << " lives left behind";
}

}  // namespace
}  // namespace zokap::test
