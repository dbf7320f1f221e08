// This program stands for a host that lacks most resources, and has a line of text for the others.

#include "color/support.h"
#include "platform/resources.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

TEST(PoorHost, ResourcesAreFoundByTypeAndNumber) {
  const auto found = platform::findHostResource("ET", 111);
  EXPECT_EQ(Blob(found.begin(), found.end()), blobOf("neither profile nor table"));
  EXPECT_TRUE(platform::findHostResource("ICM", 111).empty());
  EXPECT_TRUE(platform::findHostResource("ET", 112).empty());
}

TEST(PoorHost, AMissingOrBrokenResourceIsAnError) {
  const ResourceWatch leaks;
  for (const uint32_t method : {CLR_METHOD_BUILTIN_ICC, CLR_METHOD_RESOURCE_TABLE}) {
    EXPECT_EQ(creationStatus(CS_CMYK, CS_BGR, optionsFor(method)), ERR_PROFILE_OPEN);
    EXPECT_EQ(creationStatus(CS_LAB, CS_BGR, optionsFor(method)), ERR_PROFILE_OPEN);
  }
}

}  // namespace
}  // namespace zokap::test
