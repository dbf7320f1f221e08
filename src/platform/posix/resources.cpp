#include "platform/resources.h"

#include <link.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zokap::platform {
namespace {

using Bytes = std::span<const uint8_t>;

// The first object that the loader lists is the executable.
dl_phdr_info executable() {
  dl_phdr_info first{};
  dl_iterate_phdr(
      [](dl_phdr_info* object, size_t /*size*/, void* result) {
        *static_cast<dl_phdr_info*>(result) = {object->dlpi_addr, object->dlpi_name, object->dlpi_phdr,
                                               object->dlpi_phnum};
        return 1;
      },
      &first);
  return first;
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
  const dl_phdr_info host = executable();
  for (const auto& segment : std::span(host.dlpi_phdr, host.dlpi_phnum)) {
    if (segment.p_type != PT_NOTE) continue;
    const Bytes notes(reinterpret_cast<const uint8_t*>(host.dlpi_addr + segment.p_vaddr), segment.p_memsz);
    const Bytes found = findNote(notes, std::max<size_t>(segment.p_align, alignof(ElfW(Nhdr))), type, id);
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace zokap::platform
