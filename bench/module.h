// The module's loads and saves, called through its exports as a host would. A failure throws.
#pragma once

#include <zokap/filter.h>

#include <functional>
#include <string>

#include "picture.h"

namespace zokap::bench {

struct SaveSettings {
  int format = FMT_JPEG_420;
  int factor = 15;
  int passes = 0;  // Files only. -1 asks for the usual progressive scans.
};

// Throws unless an export or a bitmap operation has succeeded.
void expectSuccess(int32_t status, const char* operation);

void loadBuffer(const Blob& coded, Picture& target);

// Answers the bytes used of `room`.
size_t saveBuffer(const Picture& picture, const SaveSettings& settings, Blob& room);
Blob savedBuffer(const Picture& picture, const SaveSettings& settings);

using RowSink = std::function<void(int firstRow, int rowCount, const uint8_t* rows)>;
using RowSource = std::function<void(int y, uint8_t* row)>;

// These go through the row callbacks, and read 32 KB at a time.
void loadFile(const std::string& path, const Shape& shape, RowSink sink);
void loadFile(const std::string& path, Picture& target);
void saveFile(const std::string& path, const Shape& shape, const SaveSettings& settings, RowSource source);
void saveFile(const std::string& path, const Picture& picture, const SaveSettings& settings);

}  // namespace zokap::bench
