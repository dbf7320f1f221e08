// Linked into the shared library alone, so that loading and unloading it call DllMain as Windows does.
#include "platform/module_entry.h"

namespace zokap::platform {
namespace {

char instance;  // its address stands for the module

[[gnu::constructor]] void onLoad() { DllMain(&instance, PROCESS_ATTACH, nullptr); }

[[gnu::destructor]] void onUnload() { DllMain(&instance, PROCESS_DETACH, nullptr); }

}  // namespace
}  // namespace zokap::platform
