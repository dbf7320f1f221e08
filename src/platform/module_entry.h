// What the system's loader calls when a module comes and goes. On POSIX systems posix/module_entry.cpp does the
// calling.
#pragma once

#include <zokap/filter.h>

namespace zokap::platform {

enum AttachReason : uint32_t { PROCESS_DETACH = 0, PROCESS_ATTACH = 1, THREAD_ATTACH = 2, THREAD_DETACH = 3 };

}  // namespace zokap::platform

extern "C" ZOKAP_EXPORT int32_t ZOKAP_CALL DllMain(void* instance, uint32_t reason, void* reserved);
