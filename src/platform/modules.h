// Filter modules loaded at run time. They are only taken from the directory of the module that asks, never along a
// search path, where anyone could plant one.
#pragma once

namespace zokap::platform {

using Module = void*;
using ExportAddress = void (*)();

// `name` is in capitals and stands for NAME.DLL or libname.so. Null on failure.
Module loadSiblingModule(const char* name);
void unloadModule(Module module);

// Null when the module has no such export.
ExportAddress findExport(Module module, const char* name);

}  // namespace zokap::platform
