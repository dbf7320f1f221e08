// Whether the process is ending, which the module's entry needs to tell from the module being unloaded. Windows says so
// itself, in DllMain's reserved argument; on POSIX systems posix/module_entry.cpp asks here.
#pragma once

namespace zokap::platform {

// Called whenever the module makes something that a thread goes on using: from then on, processIsEnding() turns true
// as soon as the process begins to exit. Calling it again costs little.
void watchForProcessExit();
bool processIsEnding();

}  // namespace zokap::platform
