#include "platform/process_exit.h"

#include <cxxabi.h>
#include <unistd.h>

#include <atomic>

// The module's own handle, as the C++ ABI knows it: the compiler registers the module's static destructors with it.
extern "C" [[gnu::visibility("hidden")]] void* __dso_handle;  // NOLINT(bugprone-reserved-identifier)

namespace zokap::platform {
namespace {

std::atomic<bool> watching = false;
std::atomic<bool> watchingFromAThread = false;
std::atomic<bool> ending = false;

void markEnding(void* /*unused*/) { ending = true; }

void watch() { abi::__cxa_atexit(markEnding, nullptr, &__dso_handle); }

}  // namespace

// exit() calls the functions registered with atexit in the reverse order of their registration. In glibc the loader's
// finaliser, which runs the libraries' destructors and so the module's process detach, is one of them, registered as
// the program starts, before its own constructors and main; musl calls every such function before any destructor. So
// markEnding, registered when the first thread record is made, runs before the module's destructor at exit. Registered
// from the module's constructor it would run too late in a program that links the module, whose constructor runs
// before the finaliser is registered; so would it when another library's constructor makes the first record. Those
// constructors run on the process's first thread, and a host starts its other threads from main, so the first record
// of another thread registers markEnding once more. A thread that first comes into the module while the process is
// already exiting is not covered, nor are threads started by constructors; the module's entry frees nothing while a
// thread is inside the module, which covers the threads that matter most.
//
// It is registered with __cxa_atexit and the module's handle, as the compiler registers a static destructor, so that it
// never outlives the module: dlclose runs it through __cxa_finalize, after the module's destructors, which have by then
// freed everything. Without memory for the registration, the process detach at exit frees everything, as an unloading
// does.
void watchForProcessExit() {
  if (!watching.exchange(true)) watch();
  if (!watchingFromAThread && gettid() != getpid() && !watchingFromAThread.exchange(true)) watch();
}

bool processIsEnding() { return ending; }

}  // namespace zokap::platform
