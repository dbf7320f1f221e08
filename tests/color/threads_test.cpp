#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "color/icc_context.h"
#include "color/support.h"

namespace zokap::test {
namespace {

TEST(Threads, CreateShareAndFreeConvertersEachWithItsOwnWhite) {
  const IccOptions whites[] = {{ILLUM_D50}, {ILLUM_D55}, {ILLUM_D65}, {ILLUM_D93}};
  const Blob src = randomBytes(1200, 1);
  const auto toLab = [&](const IccOptions& white) {
    ColorOptions options = optionsFor(CLR_METHOD_BUILTIN_ICC);
    options.iccOptions = &white;
    return convert(CS_RGB, CS_LAB, src, options);
  };
  const ConverterPtr shared = create(CS_YCCK, CS_BGR, optionsFor(CLR_METHOD_BUILTIN_ICC));
  const Blob sharedResult = convert(CS_YCCK, CS_BGR, src, optionsFor(CLR_METHOD_BUILTIN_ICC));
  std::vector<Blob> labResults;
  for (const IccOptions& white : whites) labResults.push_back(toLab(white));

  std::vector<std::jthread> threads;
  for (size_t thread = 0; thread < 8; ++thread) {
    threads.emplace_back([&, which = thread % std::size(whites)] {
      EXPECT_EQ(toLab(whites[which]), labResults[which]);
      std::vector<ConverterPtr> own(100);
      Blob dst(sharedResult.size());
      for (size_t round = 0; round < 500; ++round) {
        own[round % own.size()] = create(CS_RGB, CS_HSV);
        EXPECT_EQ(clrCheckHandle(own[round / 7 % own.size()].get()), STATUS_OK);
        EXPECT_EQ(clrConvert(shared.get(), src.data(), dst.data(), 300, 1, 0, 0), STATUS_OK);
        EXPECT_EQ(dst, sharedResult);
      }
    });
  }
}

// Little CMS takes locks of its own, which a child of fork() must find free. So a fork waits for a call that is inside
// the library to leave it: the child sees what the call did to the last.
TEST(Fork, WaitsForTheCallsInsideLittleCmsToLeave) {
  std::atomic<bool> left = false;
  std::latch inside(1);
  std::latch forked(1);
  std::jthread caller([&] {
    {
      const IccCall call;
      inside.count_down();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // long past the fork, were it not held back
      left = true;
    }
    forked.wait();  // so that the child finds no thread that ended unjoined, which the thread sanitizer reports
  });
  inside.wait();
  const pid_t child = fork();
  if (child == 0) _exit(left ? 0 : 1);
  forked.count_down();
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace zokap::test
