// The operating system's files, by 32-bit handle and position. Every failure is -1 or false.
#pragma once

#include <cstdint>

namespace zokap::platform {

enum class Access { Read, Write, ReadWrite };
enum class Sharing { None, Read, ReadWrite };  // what others may do meanwhile; POSIX systems do not enforce it
enum class Creation { OpenExisting, TruncateExisting, CreateAlways };
enum class Origin { Start, Current, End };

struct OpenMode {
  Access access = Access::Read;
  Sharing sharing = Sharing::Read;
  Creation creation = Creation::OpenExisting;
  // Attributes of a file that is created. Only Windows knows the last two.
  bool readOnly = false;
  bool hidden = false;
  bool system = false;
};

int32_t openFile(const char* name, const OpenMode& mode);
int32_t readFile(int32_t file, void* buffer, uint32_t count);
int32_t writeFile(int32_t file, const void* buffer, uint32_t count);
// Answers the new position; one that 31 bits cannot hold is a failure.
int32_t seekFile(int32_t file, int32_t offset, Origin origin);
// Ends the file at the current position.
bool truncateFile(int32_t file);
bool closeFile(int32_t file);
bool deleteFile(const char* name);

}  // namespace zokap::platform
