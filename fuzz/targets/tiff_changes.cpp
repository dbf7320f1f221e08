// Pages deleted and added, and tags and comments set, in a TIFF file that may be damaged.
#include <gtest/gtest.h>

#include "annotations.h"
#include "filter/support.h"
#include "targets.h"

namespace zokap::test {
namespace {

// Small enough that a series of added pages can fill the disk and make a step fail.
constexpr size_t DISK_SIZE = 1 << 20;

// The new page is always the same kind of 8 x 8 picture; where it goes is up to the flags, page
// and offset of the step.
int32_t addPage(MemoryFiles& files, const PageRef& page, Annotations& annotations) {
  Save save(Picture(8, 8, 8), FMT_TIFF_JPEG_444, 50);
  save.request.pageInfo = {.flags = page.flags, .page = page.page, .ifdOffset = page.ifdOffset};
  save.request.commentTable = annotations.comments();
  save.request.tagList = annotations.tags();
  return save.run(files, page.file);
}

int32_t change(MemoryFiles& files, const TiffChangeChoices::Step& step, Annotations& annotations) {
  const PageRef page{files.record(), "file", step.page, step.flags, step.ifdOffset};
  // The remainder turns whatever number the input holds into a known operation.
  switch (step.operation % TiffChangeChoices::OPERATIONS) {
    case TiffChangeChoices::DELETE_PAGE:
      return deletePage(page);
    case TiffChangeChoices::SET_TAGS: {
      auto request = page.request<SetTagRequest>();
      request.tagList = annotations.tags();
      return fltSetTag(&request);
    }
    case TiffChangeChoices::SET_COMMENTS: {
      auto request = page.request<SetCommentRequest>();
      request.commentTable = annotations.comments();
      return fltSetComment(&request);
    }
    case TiffChangeChoices::ADD_PAGE:
      return addPage(files, page, annotations);
    default:
      return STATUS_OK;
  }
}

}  // namespace

void fuzzTiffChanges(Bytes input, Transcript& transcript) {
  const auto [choices, data] = Input<TiffChangeChoices>(input);
  MemoryFiles files;
  files.diskSize = DISK_SIZE;
  // Refers to the stored file, not to a copy, so that the comparison and the transcript below see
  // what each step did to it.
  Blob& file = files["file"] = data;
  Annotations annotations(choices.annotations, data);
  for (const TiffChangeChoices::Step& step : choices.steps) {
    const Blob before = file;
    const int32_t status = transcript.note(change(files, step, annotations));
    // Only these two answers promise an untouched file. Another error may come after part of the
    // change was written, and the next step then works on that result.
    const bool declined = status == ERR_PAGE_NOT_FOUND || status == ERR_ONLY_PAGE;
    EXPECT_TRUE(!declined || file == before) << "the file changed although the answer was " << status;
    EXPECT_EQ(files.openHandles(), 0U);
    transcript.noteBytes(file);
  }
  // Noted whatever the status, so even a file that the steps left unreadable adds an entry.
  transcript.note(describe(files, "file").info.pageCount);
}

}  // namespace zokap::test
