#include "platform/resources.h"

#include <link.h>
#include <sys/auxv.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zokap::platform {
namespace {

using Bytes = std::span<const uint8_t>;

struct ProgramHeaders {
  ElfW(Addr) loadAddress = 0;
  std::span<const ElfW(Phdr)> segments;
};

// The executable's program headers, as the kernel handed them to the process. Asking the loader instead would take its
// lock, which a child of fork() may find held by a thread that is not there. The segment that holds the table tells
// where the executable was put; one without it is never moved.
ProgramHeaders executable() {
  const auto* table = reinterpret_cast<const ElfW(Phdr)*>(getauxval(AT_PHDR));  // NOLINT(performance-no-int-to-ptr)
  const std::span segments(table, table ? getauxval(AT_PHNUM) : 0);
  const auto self = std::ranges::find(segments, PT_PHDR, &ElfW(Phdr)::p_type);
  const ElfW(Addr) loadAddress = self != segments.end() ? reinterpret_cast<ElfW(Addr)>(table) - self->p_vaddr : 0;
  return {loadAddress, segments};
}

// A note is a header, the owner's name and the data; the data and the next note start at multiples of `alignment`.
Bytes findNote(Bytes notes, size_t alignment, std::string_view owner, uint16_t id) {
  const auto aligned = [alignment](size_t size) { return (size + alignment - 1) / alignment * alignment; };
  ElfW(Nhdr) header;
  while (notes.size() >= sizeof header) {
    std::memcpy(&header, notes.data(), sizeof header);
    const size_t dataStart = aligned(sizeof header + header.n_namesz);
    const size_t end = dataStart + header.n_descsz;
    if (end > notes.size()) break;
    const auto* name = reinterpret_cast<const char*>(notes.data() + sizeof header);
    if (header.n_type == id && std::string_view(name, strnlen(name, header.n_namesz)) == owner) {
      return notes.subspan(dataStart, header.n_descsz);
    }
    notes = notes.subspan(std::min(aligned(end), notes.size()));
  }
  return {};
}

}  // namespace

std::span<const uint8_t> findHostResource(const char* type, uint16_t id) {
  const ProgramHeaders host = executable();
  for (const auto& segment : host.segments) {
    if (segment.p_type != PT_NOTE) continue;
    const Bytes notes(reinterpret_cast<const uint8_t*>(host.loadAddress + segment.p_vaddr), segment.p_memsz);
    const Bytes found = findNote(notes, std::max<size_t>(segment.p_align, alignof(ElfW(Nhdr))), type, id);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace zokap::platform
