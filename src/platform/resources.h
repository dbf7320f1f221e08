// Read-only data that the host's executable carries, named by a type and a number.
// On Windows these are its resources. Elsewhere they are its ELF notes, with the type as the note's owner.
#pragma once

#include <cstdint>
#include <span>

namespace zokap::platform {

// Empty when there is no such resource. The bytes last as long as the process.
std::span<const uint8_t> findHostResource(const char* type, uint16_t id);

}  // namespace zokap::platform
