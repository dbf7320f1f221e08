// The built module itself, loaded at run time as a host loads it.
#include <gtest/gtest.h>

#include "cli/loader.h"

namespace {

// Every call passes null first; the two buffer functions get plausible values for their numbers,
// so that the missing pointers are what is refused.
TEST(Module, EveryExportRefusesANullRequest) {
  const int32_t answers[] = {
      EXPORT(fltInfo)(nullptr),
      EXPORT(fltLoad)(nullptr),
      EXPORT(fltSave)(nullptr),
      EXPORT(fltGetStamp)(nullptr),
      EXPORT(fltComment)(nullptr),
      EXPORT(fltGetTag)(nullptr),
      EXPORT(fltGetExtension)(nullptr),
      EXPORT(fltSetComment)(nullptr),
      EXPORT(fltSetTag)(nullptr),
      EXPORT(fltDeletePage)(nullptr),
      EXPORT(fltStartCompressBuffer)(nullptr),
      EXPORT(fltCompressBuffer)(nullptr),
      EXPORT(fltEndCompressBuffer)(nullptr),
      EXPORT(fltLoadBuffer)(nullptr, 100, nullptr, FMT_DETECT, 8, 8, 24, nullptr, 0),
      EXPORT(fltSaveBuffer)(nullptr, nullptr, nullptr, nullptr, 15, 0, FMT_KELM, nullptr, 0),
  };
  // The loop variable must be a reference, since its address yields the index: "export 13" is
  // fltLoadBuffer.
  for (const int32_t& answer : answers) EXPECT_EQ(answer, ERR_BAD_ARGUMENT) << "export " << &answer - answers;
}

}  // namespace
