#include "platform/process_exit.h"

namespace zokap::platform {

// Windows ends the other threads before the process detach and tells DllMain why it comes, so nothing watches here.
void watchForProcessExit() {}

bool processIsEnding() { return false; }

}  // namespace zokap::platform
