#include "platform/fork.h"

namespace zokap::platform {

// Windows copies no process, so nothing needs to be held.
bool holdAcrossFork(LockRank /*rank*/, LockAction /*takeAll*/, LockAction /*releaseAll*/) { return true; }

bool afterForkInChild(LockAction /*handler*/) { return true; }

}  // namespace zokap::platform
