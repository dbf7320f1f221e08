// A converter made of any table file, and run over the file's own bytes.
#include <gtest/gtest.h>

#include "color/converter.h"
#include "targets.h"

namespace zokap::test {
namespace {

constexpr uint32_t MOST_PADDING = 1 << 18;
constexpr std::pair<ColorSpace, ColorSpace> SPACES[] = {{CS_CMYK, CS_RGB}, {CS_LAB, CS_RGB}, {CS_RGB, CS_LAB},
                                                        {CS_CMYK, CS_BGR}, {CS_LAB, CS_BGR}, {CS_BGR, CS_LAB},
                                                        {CS_RGB, CS_CMYK}};

}  // namespace

void fuzzColorTable(Bytes input, Transcript& transcript) {
  static const TempDir FOLDER;  // table files are read through the system
  const auto [choices, data] = Input<ColorTableChoices>(input);
  const std::string path = FOLDER / "table.tif";
  std::filesystem::remove(path);  // some file systems flush a file that is overwritten
  Blob padded = data;
  padded.resize(data.size() + choices.padding % MOST_PADDING);
  writeFile(path, padded);

  ColorOptions options{.method = CLR_METHOD_TABLE_FILE, .allowedMethods = CLR_METHOD_TABLE_FILE};
  path.copy(options.tablePath, CLR_PATH_SIZE - 1);
  const auto [from, to] = pick(SPACES, choices.spaces);
  ColorConverter* handle = nullptr;
  if (transcript.note(clrCreateConverter(&handle, from, to, &options)) != STATUS_OK) return;
  const ConverterPtr converter(handle);

  constexpr size_t WIDEST_PIXEL = 4;
  Blob converted(data.size());
  transcript.note(clrConvert(handle, data.data(), converted.data(), int(data.size() / WIDEST_PIXEL), 1, 0, 0));
  transcript.noteBytes(converted);
}

}  // namespace zokap::test
