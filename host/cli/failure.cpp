/*
 * Turns status codes and system errors into Failures that name the file and say what went wrong.
 * The shorter statusFailure takes its reason from the table and passes it to the longer one, which
 * adds the code's name; a command that knows a better reason can call the longer one directly.
 * systemFailure draws on errno instead of the table, and warn only prints, so that the command can
 * go on.
 */
#include "failure.h"

#include <zokap/filter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace host {
namespace {

// Both strings are literals, so the pointers stay valid for the whole run and nothing has to be
// freed.
struct Meaning {
  int32_t status;
  const char* name;
  const char* text;
};

// Takes the name from the argument as it is spelled, before any macro in it is expanded, so
// MEANS(ERR_READ, ...) stores the text ERR_READ next to the number. A renamed code therefore
// changes its name in the messages as well.
#define MEANS(status, text) \
  { status, #status, text }

// Every code that the commands can meet.
constexpr Meaning MEANINGS[] = {
    MEANS(ERR_NO_MEMORY, "there is not enough memory for this image"),
    MEANS(ERR_NO_BITMAP, "a bitmap has no pixels"),
    MEANS(ERR_CONVERTER_MEMORY, "there is not enough memory to convert the colours"),
    MEANS(ERR_SEEK, "a position in the file cannot be reached; it must be a regular file under 2 GB"),
    MEANS(ERR_WRITE, "writing failed; check the free space on the disk"),
    MEANS(ERR_READ, "the file is empty, cut short or unreadable"),
    MEANS(ERR_NO_FILE_NAME, "no file was named"),
    MEANS(ERR_INVALID_FILE, "damaged, or not a file that this command takes; give a JPEG, KELM or JPEG-in-TIFF file"),
    MEANS(ERR_FILE_OPEN, "the file cannot be opened; check its name and permissions"),
    MEANS(ERR_INVALID_VALUE, "a size or layout is unusable"),
    MEANS(ERR_UNSUPPORTED_SAMPLING, "the thumbnail's sampling is not supported"),
    MEANS(ERR_BAD_ARGUMENT, "an id, a type or a value is out of range; see --help"),
    MEANS(ERR_FILE_CREATE, "the file cannot be created; check that its folder exists and may be written to"),
    MEANS(ERR_UNSUPPORTED, "the data has a form that is not supported"),
    MEANS(ERR_BAD_QUALITY,
          "the format or depth does not take this quality; use 2 to 255, or 0 for lossless JPEG, "
          "which 16 bits require"),
    MEANS(ERR_BAD_BITS_PER_PIXEL, "the format does not take this depth; try a jpeg format"),
    MEANS(ERR_BUFFER_SHORT,
          "the file ends too soon: it is cut short or no image at all; check it, or get a complete copy"),
    MEANS(ERR_BAD_QUANT_SCALE, "the quality is out of range"),
    MEANS(ERR_BAD_FORMAT, "the format cannot be written"),
    MEANS(ERR_UNSUPPORTED_LAYOUT, "the pixel layout is not supported"),
    MEANS(ERR_BAD_DIMENSIONS, "width and height must lie between 1 and 65535"),
    MEANS(ERR_BAD_STRIP, "the strips or tiles do not suit the coding; use multiples of 16, and no passes"),
    MEANS(ERR_STRIP_BUFFER_SMALL, "a strip does not fit its buffer"),
    MEANS(ERR_BAD_SAMPLING, "the sampling factors are not supported"),
    MEANS(ERR_BAD_QUANT_TABLE, "a quantisation table is missing or damaged"),
    MEANS(ERR_BAD_DC_TABLE, "a DC Huffman table is missing or damaged"),
    MEANS(ERR_BAD_AC_TABLE, "an AC Huffman table is missing or damaged"),
    MEANS(ERR_TOO_MANY_DC_TABLES, "more than four DC Huffman tables are in use"),
    MEANS(ERR_TOO_MANY_AC_TABLES, "more than four AC Huffman tables are in use"),
    MEANS(ERR_UNSUPPORTED_PIXEL_FORMAT, "these pixels cannot be coded in this format"),
    MEANS(ERR_HUFFMAN, "the image data is damaged or missing; get another copy"),
    MEANS(ERR_NO_STAMP, "the file has no thumbnail"),
    MEANS(ERR_BAD_COMMENT, "the stored comment is malformed"),
    MEANS(ERR_STAMP_TOO_LARGE, "the thumbnail does not fit; use one of about 140 x 140 pixels or less"),
    MEANS(ERR_UNSUPPORTED_STAMP, "the thumbnail is of a kind that is not supported"),
    MEANS(ERR_PAGE_NOT_FOUND, "there is no such page; `zokap info` counts them"),
    MEANS(ERR_ONLY_PAGE, "the only page cannot be deleted; remove the file instead"),
    MEANS(ERR_NOT_FOUND, "the file does not hold this tag or its directory"),
    MEANS(ERR_UNSUPPORTED_CONVERSION, "the colours cannot be converted"),
    MEANS(ERR_PROFILE_OPEN, "a colour profile is missing from the program"),
    MEANS(ERR_PROFILE_MISMATCH, "a colour profile is for another colour space"),
    MEANS(ERR_BAD_EXTENSION, "a FlashPix segment is malformed"),
};

}  // namespace

Failure statusFailure(const std::string& file, int32_t status) {
  // Compares the status field alone and gives the first match. Without a match the result is the
  // end of the table, which must not be dereferenced.
  const auto* meaning = std::ranges::find(MEANINGS, status, &Meaning::status);
  // A code without an entry still yields a usable message, as the longer overload then gives the
  // number: for -9999, "the module answered -9999; zokap/filter.h explains it".
  if (meaning == std::end(MEANINGS)) return statusFailure(file, status, "zokap/filter.h explains it");
  return statusFailure(file, status, meaning->text);
}

// Looks the code up again, because it needs the name while the caller's reason replaces the
// standard text. ERR_READ with the reason "page 2 is cut short" becomes "ERR_READ: page 2 is cut
// short".
Failure statusFailure(const std::string& file, int32_t status, const std::string& reason) {
  const auto* meaning = std::ranges::find(MEANINGS, status, &Meaning::status);
  if (meaning == std::end(MEANINGS)) return {file, "the module answered " + std::to_string(status) + "; " + reason};
  return {file, std::string(meaning->name) + ": " + reason};
}

// Has to be called straight after the system call that failed, since another library call in
// between may overwrite errno. The text of strerror is copied into the message at once, because a
// later call may reuse its buffer.
Failure systemFailure(const std::string& file, const std::string& action) {
  return {file, action + " (" + std::strerror(errno) + ")"};
}

// Writes to the error stream, which keeps warnings apart from a command's normal output. The
// message is passed as an argument and not as the format, so a percent sign in a file name is
// printed as it is.
void warn(const std::string& file, const std::string& message) {
  std::fprintf(stderr, "zokap: %s: warning: %s\n", file.c_str(), message.c_str());
}

}  // namespace host
