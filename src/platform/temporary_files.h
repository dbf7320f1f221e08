// Files with fresh names in the system's temporary directory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zokap::platform {

inline constexpr size_t TEMPORARY_NAME_SIZE = 260;

// Creates an empty file, open for reading and writing, and stores its path in TEMPORARY_NAME_SIZE bytes at `name`.
// The file's name begins with a prefix of up to three letters. Answers a handle for files.h, or -1.
int32_t createTemporaryFile(const char* prefix, char* name);

}  // namespace zokap::platform
