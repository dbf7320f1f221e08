#include "file_kinds.h"

#include <array>
#include <fstream>

namespace host {
FileKind fileKind(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return FileKind::Missing;
  std::array<char, 4> start{};
  const auto size = file.read(start.data(), start.size()).gcount();
  const std::string_view bytes(start.data(), size);
  if (size == 0) return FileKind::Empty;
  if (bytes == std::string_view("II*\0", 4) || bytes == std::string_view("MM\0*", 4)) return FileKind::Tiff;
  if (bytes.starts_with("\xFF\xD8")) return FileKind::Jpeg;
  if (bytes == "KELM" || bytes == "Kelm") return FileKind::Kelm;
  return FileKind::Other;
}

std::string describeKind(FileKind kind) {
  switch (kind) {
    case FileKind::Missing:
      return "a file that cannot be read";
    case FileKind::Empty:
      return "an empty file";
    case FileKind::Tiff:
      return "a TIFF file";
    case FileKind::Jpeg:
      return "a JPEG file";
    case FileKind::Kelm:
      return "a KELM file";
    case FileKind::Other:
      break;
  }
  return "a file of another kind";
}

}  // namespace host
