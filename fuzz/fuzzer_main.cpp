// libFuzzer's way into the target that ZOKAP_FUZZ_TARGET names. A failed expectation counts as a crash.
#include <gtest/gtest.h>

#include <cstdlib>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zokap::test::checkInput(ZOKAP_FUZZ_TARGET, {data, size});
  if (testing::Test::HasFailure()) std::abort();
  return 0;
}
