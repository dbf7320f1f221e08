// The record that the test hosts hand over: their own I/O callbacks, and a new thread record's defaults for the rest.
#pragma once

#include <zokap/filter.h>

constexpr ThreadIoRecord hostRecordOf(IoOpenFn open, IoReadFn read, IoWriteFn write, IoSeekFn seek, IoCloseFn close) {
  return {.openFn = open,
          .readFn = read,
          .writeFn = write,
          .seekFn = seek,
          .closeFn = close,
          .ditherMethod = 7,
          .xResolution = 150,
          .yResolution = 150};
}
