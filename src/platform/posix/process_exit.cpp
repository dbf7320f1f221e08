#include "platform/process_exit.h"

#include <cxxabi.h>

#include <atomic>

// The module's own handle, as the C++ ABI knows it: the compiler registers the module's static destructors with it.
extern "C" [[gnu::visibility("hidden")]] void* __dso_handle;  // NOLINT(bugprone-reserved-identifier)

namespace zokap::platform {
namespace {

std::atomic<bool> watching = false;
std::atomic<bool> ending = false;

void markEnding(void* /*unused*/) { ending = true; }

}  // namespace

// exit() calls the functions registered with atexit in the reverse order of their registration. In glibc the loader's
// finaliser, which runs the libraries' destructors and so the module's process detach, is one of them, registered as
// the program starts, before its own constructors and main; musl calls every such function before any destructor. So
// markEnding, registered when the first thread record is made, runs before the module's destructor at exit. Registered
// from the module's constructor it would run too late in a program that links the module, whose constructor runs
// before the finaliser is registered. A thread that first comes into the module while the process is already exiting
// is not covered.
//
// It is registered with __cxa_atexit and the module's handle, as the compiler registers a static destructor, so that it
// never outlives the module: dlclose runs it through __cxa_finalize, after the module's destructors, which have by then
// freed everything. Without memory for the registration, the process detach at exit frees everything, as an unloading
// does.
void watchForProcessExit() {
  if (!watching.exchange(true)) abi::__cxa_atexit(markEnding, nullptr, &__dso_handle);
}

bool processIsEnding() { return ending; }

}  // namespace zokap::platform
