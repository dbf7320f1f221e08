// How much of the C library's heap the whole process holds, to see what a module leaves behind when it is unloaded.
#pragma once

#include <cstddef>

namespace zokap::test {

// Bytes in blocks that are allocated and not yet freed, by any thread or module of the process.
size_t heapInUse();

}  // namespace zokap::test
