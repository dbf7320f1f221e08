// fltLoadBuffer of whole images, video fields and headerless data, into rows of any shape.
#include "filter/buffers.h"
#include "targets.h"

namespace zokap::test {

void fuzzLoadBuffer(Bytes input, Transcript& transcript) {
  const auto [choices, data] = Input<BufferLoadChoices>(input);
  const BufferLoad load{.width = choices.width,
                        .height = choices.height,
                        .bits = pick(DEPTHS, choices.depth),
                        .format = pick(FORMATS, choices.format),
                        .header = choices.header.recordSize != 0 ? &choices.header : nullptr,
                        .flags = choices.flags};
  Picture rows;
  EXPECT_NE(transcript.note(load.run(data, rows)), STATUS_CONTINUE);
  transcript.noteBytes(rows.pixels);
}

}  // namespace zokap::test
