// All that the sample host asks of the operating system: loading the module, and the resources that the two exchange.
#pragma once

#include <zokap/filter.h>

#include <span>
#include <string>

namespace host {

// The module is loaded on first use, from beside the program or from where the installation put it.
void* findExport(const char* name);

// An export by its own name and type: EXPORT(fltLoad)(&request).
#define EXPORT(name) reinterpret_cast<decltype(&::name)>(::host::findExport(#name))

// A handle as the module's default I/O callbacks use it; -1 on failure.
int32_t openForReading(const std::string& path);
void closeHandle(int32_t handle);

void* createPalette(std::span<const ZokapPaletteEntry> entries);
void readPalette(void* palette, std::span<ZokapPaletteEntry> entries);
void freeGlobalBlock(void* block);
// Releases whatever the record holds: the palette, the byte table, and pixels that are not the caller's own.
void releaseBitmap(BitmapRecord& bitmap);

bool errorsGoToTerminal();
void makeOutputBinary();

}  // namespace host
