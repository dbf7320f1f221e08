// Giving a TIFF structure one more page: appended, inserted or in place of another. The page is always written at the
// end of the file and joins the chain only when it is complete, so a save that stops half-way costs no other page.
#pragma once

#include <cstdint>

#include "metadata/tiff/tiff_file.h"
#include "runtime/io.h"

namespace zokap {

// The page goes after the last one, whatever the PageInfo says.
inline constexpr uint32_t TIFOPEN_APPEND = 0x4;

// Opens or creates the file for a new page, and leaves it in `owner`, positioned where the directory begins.
// Page 0 or 1 without flags starts the file afresh, and so does a file that is absent, empty or no TIFF at all; any
// other file that cannot be used is left untouched. The replace and insert flags are cleared when the page is appended.
Status tifOpenForWrite(const char* fileName, File& owner, TiffFile& file, PageInfo& page, uint32_t openFlags);

// A new file gets the byte order that a save's `saveFlags2` asks for. An existing one keeps its own.
void tifChooseByteOrder(TiffFile& file, uint32_t saveFlags2);

// Puts the finished page into the chain, and then brings the page numbers up to date. A new file needs neither.
Status tifLinkPage(const TiffFile& file);

}  // namespace zokap
