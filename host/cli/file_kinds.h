// What the host can tell of an image file from its first bytes, without the module: enough to refuse a command that
// would harm or misread the file.
#pragma once

#include <string>

namespace host {

enum class FileKind {
  Missing,  // absent, or not readable
  Empty,
  Tiff,
  Jpeg,
  Kelm,
  Other,
};

FileKind fileKind(const std::string& path);

// "a JPEG file" and the like, to end a sentence.
std::string describeKind(FileKind kind);

}  // namespace host
