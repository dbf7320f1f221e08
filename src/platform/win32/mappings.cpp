#include "platform/mappings.h"

#include <windows.h>

#include "platform/ledger.h"

namespace zokap::platform {

Mapping createMapping(size_t bytes) {
  if (!admitAllocation(bytes)) return {};
  HANDLE handle = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, bytes, nullptr);
  if (!handle) return {};
  void* view = MapViewOfFile(handle, FILE_MAP_WRITE, 0, 0, 0);
  if (!view) {
    CloseHandle(handle);
    return {};
  }
  noteAcquired();
  return {reinterpret_cast<uintptr_t>(handle), static_cast<uint8_t*>(view)};
}

void releaseMapping(Mapping mapping) {
  if (!mapping.view) return;
  UnmapViewOfFile(mapping.view);
  CloseHandle(reinterpret_cast<HANDLE>(mapping.handle));
  noteReleased();
}

}  // namespace zokap::platform
