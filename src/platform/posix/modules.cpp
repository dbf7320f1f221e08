#include "platform/modules.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/ledger.h"

namespace zokap::platform {
namespace {

using Path = char[PATH_MAX];

bool programDirectory(Path& directory) {
  if (readlink("/proc/self/exe", directory, sizeof directory - 1) <= 0) return false;
  char* slash = std::strrchr(directory, '/');
  if (slash) *slash = '\0';
  return slash != nullptr;
}

// The loader noted a library's absolute directory when it loaded it, so a later chdir does no harm.
// Code that is linked into a program has a nameless entry in its list, without a directory.
bool ownDirectory(Path& directory) {
  static const char insideThisModule = 0;
  Dl_info symbol{};
  void* entry = nullptr;
  if (!dladdr1(&insideThisModule, &symbol, &entry, RTLD_DL_LINKMAP)) return false;
  if (*static_cast<const link_map*>(entry)->l_name == '\0') return programDirectory(directory);
  return dlinfo(entry, RTLD_DI_ORIGIN, directory) == 0;
}

}  // namespace

Module loadSiblingModule(const char* name) {
  Path directory{};
  Path path{};
  if (!ownDirectory(directory)) return nullptr;
  const int length = std::snprintf(path, sizeof path, "%s/lib%s.so", directory, name);
  if (length < 0 || length >= PATH_MAX) return nullptr;
  for (char* letter = std::strrchr(path, '/'); *letter; ++letter) {
    if (*letter >= 'A' && *letter <= 'Z') *letter += 'a' - 'A';  // whatever the host's locale
  }

  Module module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module) noteAcquired();
  return module;
}

void unloadModule(Module module) {
  if (dlclose(module) == 0) noteReleased();
}

ExportAddress findExport(Module module, const char* name) {
  return reinterpret_cast<ExportAddress>(dlsym(module, name));
}

}  // namespace zokap::platform
