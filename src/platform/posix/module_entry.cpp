// Linked into the shared library alone, so that loading and unloading it call DllMain as Windows does.
#include "platform/module_entry.h"

#include "platform/process_exit.h"

namespace zokap::platform {
namespace {

char instance;  // its address stands for the module

[[gnu::constructor]] void onLoad() { DllMain(&instance, PROCESS_ATTACH, nullptr); }

// The destructor runs when the module is unloaded and when the process exits. Windows tells the two apart with a
// reserved argument that is not null at exit, and so does this.
[[gnu::destructor]] void onUnload() { DllMain(&instance, PROCESS_DETACH, processIsEnding() ? &instance : nullptr); }

}  // namespace
}  // namespace zokap::platform
