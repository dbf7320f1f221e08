#include "platform/modules.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/ledger.h"

namespace zokap::platform {
namespace {

// Wide, since a directory's name may have letters that the system's code page lacks.
using Path = wchar_t[4 * MAX_PATH];

// Fills in this module's own path, and answers where its file name begins; or null.
wchar_t* ownFileName(Path& path) {
  static const wchar_t insideThisModule = 0;
  constexpr DWORD BY_ADDRESS = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(BY_ADDRESS, &insideThisModule, &self)) return nullptr;
  const DWORD length = GetModuleFileNameW(self, path, std::size(path));
  const size_t slash = std::wstring_view(path, length).rfind(L'\\');
  return length < std::size(path) && slash != std::wstring_view::npos ? path + slash + 1 : nullptr;
}

}  // namespace

Module loadSiblingModule(const char* name) {
  constexpr wchar_t SUFFIX[] = L".DLL";
  const std::string_view stem = name;
  Path path;
  wchar_t* fileName = ownFileName(path);
  if (!fileName || stem.size() + std::size(SUFFIX) > static_cast<size_t>(std::end(path) - fileName)) return nullptr;
  std::ranges::copy(SUFFIX, std::ranges::copy(stem, fileName).out);

  Module module = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module) noteAcquired();
  return module;
}

void unloadModule(Module module) {
  if (FreeLibrary(static_cast<HMODULE>(module))) noteReleased();
}

ExportAddress findExport(Module module, const char* name) {
  return reinterpret_cast<ExportAddress>(GetProcAddress(static_cast<HMODULE>(module), name));
}

}  // namespace zokap::platform
