// Strip modules are looked for beside the program, so what happens without good ones shows only in a copy of the
// program that stands in a folder of its own.
#include <filesystem>

#include "bitmap/strip/store.h"
#include "bitmap/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

namespace fs = std::filesystem;

constexpr char THIS_PROGRAM[] = "/proc/self/exe";
constexpr char COPY_NAME[] = "lone_copy";

void expectRefusal(int bits, Status code) {
  const ResourceWatch watch;
  TestBitmap bitmap;
  ASSERT_EQ(bmpInit(bitmap, 8, 8, bits), STATUS_OK);
  EXPECT_EQ(stripOpen(bitmap), code);
  EXPECT_EQ(bmpAllocate(bitmap, MEM_STRIP), ERR_NO_MEMORY);
}

void runLoneCopy() {
  const TempDir folder;
  fs::copy_file(THIS_PROGRAM, folder / COPY_NAME);
  const TempDir::Outcome outcome = folder.run(std::string("./") + COPY_NAME + " --gtest_filter='StripModules.*'");
  EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  EXPECT_TRUE(fs::exists(folder / "libzofax13s.so")) << "the copy did not run this test";
}

TEST(StripModules, ThatAreAbsentOrLackAnExportAreRefused) {
  const fs::path program = fs::read_symlink(THIS_PROGRAM);
  if (program.filename() != COPY_NAME) return runLoneCopy();

  expectRefusal(24, ERR_CODEC_MODULE);
  expectRefusal(1, ERR_CODEC_MODULE);
  for (const char* name : {"libzokap13s.so", "libzofax13s.so"})
    fs::copy_file(HALF_MODULE, program.parent_path() / name);
  expectRefusal(24, ERR_CODEC_MODULE);
  expectRefusal(1, ERR_FAX_MODULE);
}

}  // namespace
}  // namespace zokap::test
