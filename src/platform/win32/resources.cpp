#include "platform/resources.h"

#include <windows.h>

namespace zokap::platform {

std::span<const uint8_t> findHostResource(const char* type, uint16_t id) {
  const HMODULE executable = GetModuleHandleA(nullptr);
  const HRSRC entry = FindResourceA(executable, MAKEINTRESOURCEA(id), type);
  const HGLOBAL loaded = entry ? LoadResource(executable, entry) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return {static_cast<const uint8_t*>(bytes), SizeofResource(executable, entry)};
}

}  // namespace zokap::platform
