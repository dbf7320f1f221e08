// The stamp, a comment, a tag and the FlashPix extension of any file.
#include <gtest/gtest.h>

#include "annotations.h"
#include "bitmap/record.h"
#include "filter/support.h"
#include "metadata/flashpix.h"
#include "targets.h"

namespace zokap::test {
namespace {

constexpr const char* NAME = "file";

void readStamp(const LoadOptions& options, Transcript& transcript) {
  DraftBitmap stamp;
  StampRequest request{.fileName = NAME, .stampBitmap = stamp.get(), .options = options};
  if (transcript.note(fltGetStamp(&request)) == STATUS_OK) {
    transcript.noteBitmap(*stamp.get());
  } else {
    // A call that fails must not leave pixels behind in the caller's bitmap.
    EXPECT_FALSE(bmpIsAllocated(stamp.get()));
  }
}

// Asks twice, first without a buffer and then with one whose size comes from the input and so need
// not fit the comment. The request is a copy, so the caller's stays as it was. The whole buffer is
// noted, including what lies behind the comment.
void readComment(CommentRequest request, size_t bufferSize, Transcript& transcript) {
  transcript.note(fltComment(&request));
  Blob buffer(bufferSize);
  request.buffer = buffer.data();
  request.bufferSize = bufferSize;
  transcript.note(fltComment(&request));
  transcript.noteBytes(buffer);
}

// The buffer has just the size that the first answer calls for.
void readTag(TagRequest request, Transcript& transcript) {
  constexpr uint32_t MOST_VALUES = 1 << 17;
  uint16_t type = 0;
  uint32_t count = 0;
  request.typeOut = &type;
  request.countOut = &count;
  // The count comes from the file, so it is bounded before it sizes a buffer: 131072 values of 8
  // bytes make 1 MiB at most.
  if (transcript.note(fltGetTag(&request)) != STATUS_OK || count > MOST_VALUES) return;
  Blob values(count * tiffTypeBytes(type));
  request.valueBuffer = values.data();
  transcript.note(fltGetTag(&request));
  transcript.noteBytes(values);
}

void readExtension(const LoadOptions& options, Transcript& transcript) {
  constexpr size_t CLASS_ID_BYTES = 16;
  ExtensionRequest request{.fileName = NAME, .options = &options};
  transcript.note(fltGetExtension(&request));
  // The list decides, not the status: if there is one, it is read and freed even when the call
  // reported an error.
  if (!request.contentsList) return;
  for (const FpxEntry& entry : std::span(+request.contentsList->entries, request.contentsList->entryCount)) {
    if (const auto* name = static_cast<const char16_t*>(entry.name)) {
      // Counts bytes without the final zero, so a name of two characters gives 4.
      transcript.noteBytes(name, std::u16string_view(name).size() * sizeof(char16_t));
    }
    if (entry.data) transcript.noteBytes(entry.data, entry.size);
    if (entry.classId) transcript.noteBytes(entry.classId, CLASS_ID_BYTES);
  }
  fpxFreeContents(request.contentsList);
}

}  // namespace

void fuzzMetadata(Bytes input, Transcript& transcript) {
  const auto [choices, data] = Input<MetadataChoices>(input);
  MemoryFiles files;
  files[NAME] = data;
  const LoadOptions options = choices.page.options();
  // Has to come before the four reads: their requests carry no host record, so they reach the
  // files only through the callbacks that this call leaves behind.
  const int32_t toldFormat = describe(files, NAME, options).info.format;  // leaves the callbacks in force
  // Zero keeps the format that the file itself shows; another choice may name one that contradicts
  // it.
  const int32_t format = choices.format != 0 ? pick(FORMATS, choices.format) : toldFormat;

  readStamp(options, transcript);
  readComment({.fileName = NAME, .commentIndex = choices.comment, .options = options, .format = format},
              choices.bufferSize, transcript);
  readTag({.fileName = NAME, .tagId = choices.tag, .options = options, .format = format}, transcript);
  readExtension(options, transcript);
  EXPECT_EQ(files.openHandles(), 0U);
}

}  // namespace zokap::test
