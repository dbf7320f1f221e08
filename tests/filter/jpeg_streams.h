// JPEG streams put together by hand, segment by segment and bit by bit, as T.81 describes them.
#pragma once

#include <string>
#include <vector>

#include "filter/support.h"

namespace zokap::test {

Blob joined(std::initializer_list<Blob> pieces);

inline Blob marker(uint8_t code) { return {0xFF, code}; }
Blob segment(uint8_t code, const Blob& body);

// The components are numbered from 1, have the given factors (0xHV) and use quantisation table 0.
Blob frameHeader(uint8_t code, int width, int height, const Blob& factors = {0x11}, uint8_t precision = 8);
// Every component uses the Huffman tables 0.
Blob scanHeader(const Blob& components = {1}, uint8_t ss = 0, uint8_t se = 63, uint8_t approximation = 0);
Blob flatQuantTable(uint8_t value, uint8_t number = 0);
Blob huffmanTable(uint8_t classAndNumber, Blob counts, const Blob& symbols);
Blob restartInterval(int units);

// Entropy-coded data from a text of 0 and 1, in which spaces mean nothing: padded and stuffed.
Blob codedBits(const std::string& text);

// Where the segments with the given code begin. The stream must hold no thumbnail.
std::vector<size_t> markerPlaces(const Blob& stream, uint8_t code);

// For damaging a stream.
Blob inserted(Blob stream, size_t at, const Blob& bytes);
Blob erased(Blob stream, size_t from, size_t to);

// The data of an AC scan whose bands are all empty, over `blocks` blocks: runs of them, each EOB14 coded as the one bit
// 0 and the run's low 14 bits.
Blob emptyBands(int blocks);

// A progressive grey stream whose DC scan has `dcBits` (a DC difference takes one bit), followed by `scans` scans of
// one AC coefficient each: each coefficient in turn, in its first scan and then in 13 refining ones, as many as a valid
// progression has (T.81 G.1.1.1.1). Each of them codes a run of empty bands over all the frame's blocks.
Blob singleCoefficientScans(int width, int height, const std::string& dcBits, int scans);

struct LosslessCoding {
  int predictor = 1;
  int pointTransform = 0;
  int restartInterval = 0;       // In pixels.
  bool rowsStartAfresh = false;  // The departure from T.81 that LOADF_ROW_RESTART is for.
};

// T.81 Annex H, sample by sample. Colour is written as R, G, B.
Blob losslessStream(const Picture& picture, const LosslessCoding& coding);

}  // namespace zokap::test
