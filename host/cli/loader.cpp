/*
 * Loads the module, looks up its exports, and creates, reads and releases the palettes, memory
 * blocks and file handles that pass between host and module. The logic common to all systems comes
 * first and calls helpers that are only declared there; each platform branch then defines them in
 * its own way. What one function creates must go back through its counterpart in the same branch,
 * since the two branches allocate differently.
 */
#include "loader.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "failure.h"

namespace host {
namespace {

void* openLibrary(const std::filesystem::path& path);
void* findSymbol(void* library, const char* name);
std::filesystem::path programPath();
void deletePalette(void* palette);
void releaseMapping(uintptr_t handle, void* view);

// The program's own folder is tried first, so a module there wins over an installed one. The
// working directory plays no part.
void* loadModule() {
  const std::filesystem::path folder = programPath().parent_path();
  for (const auto& place : {folder, folder / ZOKAP_INSTALLED_MODULE_FOLDER}) {
    if (exists(place / ZOKAP_MODULE_FILE)) return openLibrary(place / ZOKAP_MODULE_FILE);
  }
  throw Failure(ZOKAP_MODULE_FILE, "the module is missing; it belongs in " + folder.string());
}

}  // namespace

void* findExport(const char* name) {
  // Loaded once and then shared by all later calls. If loading throws, the variable stays unset
  // and the next call tries again.
  static void* const library = loadModule();
  void* address = findSymbol(library, name);
  if (!address) throw Failure(ZOKAP_MODULE_FILE, std::string("the module lacks ") + name);
  return address;
}

void releaseBitmap(BitmapRecord& bitmap) {
  if (bitmap.palette) deletePalette(bitmap.palette);
  freeGlobalBlock(bitmap.byteTable);
  if ((bitmap.flags & BMF_ALLOCATED) && !(bitmap.flags & BMF_CALLER_MEMORY)) {
    // `data` lies `viewOffset` bytes into the mapped view, but unmapping needs the start of the
    // view.
    releaseMapping(bitmap.storageHandle, static_cast<uint8_t*>(bitmap.data) - bitmap.viewOffset);
  }
  // Clears the pointers and flags, so that a second release of the same record finds nothing to
  // free.
  bitmap = {};
}

#ifdef _WIN32

namespace {

void* openLibrary(const std::filesystem::path& path) {
  HMODULE library = LoadLibraryW(path.c_str());
  if (!library) throw Failure(path.string(), "cannot be loaded: Windows error " + std::to_string(GetLastError()));
  return library;
}

void* findSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::filesystem::path programPath() {
  // Room for the longest path that Windows allows; the string is then cut to the length actually
  // returned.
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), path.size()));
  return path;
}

void deletePalette(void* palette) { DeleteObject(palette); }

void releaseMapping(uintptr_t handle, void* view) {
  UnmapViewOfFile(view);
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace

// A failed open gives INVALID_HANDLE_VALUE, which becomes -1 here. Windows handles carry only 32
// significant bits, so the narrowing loses nothing and closeHandle can widen the number again.
int32_t openForReading(const std::string& path) {
  return HandleToLong(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

void closeHandle(int32_t handle) { CloseHandle(LongToHandle(handle)); }

void* createPalette(std::span<const ZokapPaletteEntry> entries) {
  // LOGPALETTE already contains one entry, so the block is one entry larger than needed.
  // CreatePalette makes an object of its own, and the block may go when the function returns.
  std::vector<uint8_t> block(sizeof(LOGPALETTE) + entries.size_bytes());
  auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(entries.size());
  std::memcpy(logical->palPalEntry, entries.data(), entries.size_bytes());
  return CreatePalette(logical);
}

void readPalette(void* palette, std::span<ZokapPaletteEntry> entries) {
  GetPaletteEntries(static_cast<HPALETTE>(palette), 0, entries.size(), reinterpret_cast<PALETTEENTRY*>(entries.data()));
}

void freeGlobalBlock(void* block) {
  if (!block) return;
  // Callers hold the address of the locked block, while unlocking and freeing take its handle.
  HGLOBAL handle = GlobalHandle(block);
  GlobalUnlock(handle);
  GlobalFree(handle);
}

bool errorsGoToTerminal() { return _isatty(_fileno(stderr)); }

// In text mode the C runtime would write each 0x0A byte as 0x0D 0x0A and so damage binary output.
void makeOutputBinary() { _setmode(_fileno(stdout), _O_BINARY); }

#else

namespace {

void* openLibrary(const std::filesystem::path& path) {
  // RTLD_NOW resolves the module's functions at once, so an unresolved one is reported here and
  // not in the middle of a command.
  void* library = dlopen(path.c_str(), RTLD_NOW);
  if (!library) throw Failure("the module cannot be loaded", dlerror());
  return library;
}

void* findSymbol(void* library, const char* name) { return dlsym(library, name); }

// The kernel's link to the running program, which does not depend on how the program was called.
// It throws where /proc is not mounted.
std::filesystem::path programPath() { return std::filesystem::read_symlink("/proc/self/exe"); }

void deletePalette(void* palette) { std::free(palette); }

// In this branch the record's storage handle is the length of the mapping, not a handle to close.
void releaseMapping(uintptr_t handle, void* view) { munmap(view, handle); }

}  // namespace

int32_t openForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

void closeHandle(int32_t handle) { close(handle); }

// One malloc block with the count in front and the entries right behind it, which is why
// deletePalette needs a single free. Null when memory runs out.
void* createPalette(std::span<const ZokapPaletteEntry> entries) {
  auto* palette = static_cast<ZokapPalette*>(std::malloc(sizeof(ZokapPalette) + entries.size_bytes()));
  if (!palette) return nullptr;
  palette->count = static_cast<uint32_t>(entries.size());
  std::memcpy(palette + 1, entries.data(), entries.size_bytes());
  return palette;
}

void readPalette(void* palette, std::span<ZokapPaletteEntry> entries) {
  const auto* head = static_cast<const ZokapPalette*>(palette);
  // Copies the smaller of the two counts: 256 entries asked of a palette of 16 get 16, and the
  // rest keep their values.
  std::memcpy(entries.data(), head + 1, std::min<size_t>(entries.size(), head->count) * sizeof entries[0]);
}

void freeGlobalBlock(void* block) { std::free(block); }

bool errorsGoToTerminal() { return isatty(STDERR_FILENO) != 0; }

void makeOutputBinary() {}

#endif

}  // namespace host
