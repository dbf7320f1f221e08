// What the host can tell of an image file from its first bytes, without the module: enough to refuse a command that
// would harm or misread the file, and to say why the module refused one.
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

// Of a JPEG file whose headers declare a coding that the module does not read (T.81 arithmetic or hierarchical
// coding, a precision or a table beyond its limits, one lossless scan per component and the like): what that coding
// is, in a few words. Empty for any other file, and where the headers end before the first scan.
std::string refusedCoding(const std::string& path);

}  // namespace host
