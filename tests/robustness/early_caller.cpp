// A library whose constructor calls the module, as early_exit_host links it: the first thread record is made before
// main, while the loader still runs the libraries' constructors.
#include <zokap/filter.h>

namespace {

[[gnu::constructor]] void callTheModule() {
  static const ThreadIoRecord hostRecord{};  // adopting it makes the record
  ImageInfoRecord info{};
  InfoRequest request{.fileHandle = -1, .info = &info, .hostRecord = &hostRecord};
  (void)fltInfo(&request);
}

}  // namespace
