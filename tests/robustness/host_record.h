// What the test hosts share: the record that they hand over, with their own I/O callbacks and a new thread record's
// defaults for the rest; plain callbacks over the system's files; the module loaded by name; and a load of a whole file
// through it.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <zokap/filter.h>

#include <cstdio>
#include <cstdlib>

constexpr ThreadIoRecord hostRecordOf(IoOpenFn open, IoReadFn read, IoWriteFn write, IoSeekFn seek, IoCloseFn close) {
  return {.openFn = open,
          .readFn = read,
          .writeFn = write,
          .seekFn = seek,
          .closeFn = close,
          .ditherMethod = 7,
          .xResolution = 150,
          .yResolution = 150};
}

inline int32_t ZOKAP_CALL plainOpen(const char* name, int32_t /*oflag*/, int32_t /*pmode*/, void* /*userData*/) {
  return open(name, O_RDONLY | O_CLOEXEC);
}

inline int32_t ZOKAP_CALL plainRead(int32_t handle, void* buffer, uint32_t count, void* /*userData*/) {
  return static_cast<int32_t>(read(handle, buffer, count));
}

// The hosts only read.
inline int32_t ZOKAP_CALL refusedWrite(int32_t /*handle*/, const void* /*buffer*/, uint32_t /*count*/,
                                       void* /*userData*/) {
  return -1;
}

inline int32_t ZOKAP_CALL plainSeek(int32_t handle, int32_t offset, int32_t origin, void* /*userData*/) {
  return static_cast<int32_t>(lseek(handle, offset, origin));
}

inline int32_t ZOKAP_CALL plainClose(int32_t handle, void* /*userData*/) { return close(handle); }

// Describes the file, then loads it into a bitmap that `rows` is handed a strip at a time. Answers the status of the
// first call that failed, or of the load.
inline int32_t loadThrough(decltype(&::fltInfo) info, decltype(&::fltLoad) load, const char* name, RowCallback rows,
                           uint32_t readBufferSize, const ThreadIoRecord& record) {
  ImageInfoRecord described{};
  const int file = open(name, O_RDONLY | O_CLOEXEC);
  InfoRequest infoRequest{.fileHandle = file, .info = &described, .hostRecord = &record};
  const int32_t status = info(&infoRequest);
  close(file);
  if (status != STATUS_OK) return status;
  BitmapRecord bitmap{.width = described.width,
                      .height = described.height,
                      .bitsPerPixel = described.bitsPerPixel,
                      .bytesPerLine = static_cast<uint32_t>((described.width * described.bitsPerPixel + 31) / 32 * 4)};
  LoadRequest request{.fileName = name,
                      .bitmap = &bitmap,
                      .rowCallback = rows,
                      .readBufferSize = readBufferSize,
                      .info = &described,
                      .hostRecord = &record};
  return load(&request);
}

// The module, loaded by name, and the two exports that the hosts call. A host that cannot load it ends.
struct LoadedModule {
  void* handle = nullptr;
  decltype(&::fltInfo) info = nullptr;
  decltype(&::fltLoad) load = nullptr;
};

inline LoadedModule openModuleOrEnd(const char* path) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::printf("cannot load the module: %s\n", dlerror());
    std::exit(1);
  }
  return {handle, reinterpret_cast<decltype(&::fltInfo)>(dlsym(handle, "fltInfo")),
          reinterpret_cast<decltype(&::fltLoad)>(dlsym(handle, "fltLoad"))};
}
