/*
 * Turns rows of pixels into palette indices. dithNextRow decodes a row into colours and hands
 * them, with a writer for the destination's depth, to the loop of the chosen method, which settles
 * and stores one index per pixel. Diffusion takes its errors from the context's ring of rows and
 * adds new ones to it, while the ordered methods pick a matrix line. Both go by the row counter,
 * so the rows of an image must come in sequence, each once.
 */
#include <algorithm>

#include "colorres/dither.h"
#include "colorres/palette_sources.h"

namespace zokap {
namespace {

using Colors = std::span<const RGBQUAD>;

constexpr int32_t MIDDLE_LEVEL = 128;

// The sums can leave the range of a byte: 250 + 20 becomes 255, and 10 - 30 becomes 0.
RGBQUAD addClamped(RGBQUAD color, int32_t red, int32_t green, int32_t blue) {
  const auto clamp = [](int32_t level) { return static_cast<uint32_t>(std::clamp<int32_t>(level, 0, WHITE_LEVEL)); };
  return makeQuad(clamp(color.rgbRed + red), clamp(color.rgbGreen + green), clamp(color.rgbBlue + blue));
}

// ------------------------------------------------------------------------------------------------- Colour to index

// For palettes whose index is made of the top bits of red, green and blue.
uint32_t gridIndex(RGBQUAD color, int redBits, int greenBits, int blueBits) {
  const auto top = [](uint32_t level, int bits) { return level >> (8 - bits); };
  return (top(color.rgbRed, redBits) << greenBits | top(color.rgbGreen, greenBits)) << blueBits |
         top(color.rgbBlue, blueBits);
}

// Of the sixteen colours only black and the seven bright ones are used.
uint32_t brightIndex(RGBQUAD color, uint32_t threshold) {
  constexpr uint32_t BRIGHT = 8;
  const auto isOn = [&](uint32_t level) { return level > threshold ? 1U : 0U; };
  const uint32_t channels = isOn(color.rgbRed) | isOn(color.rgbGreen) << 1 | isOn(color.rgbBlue) << 2;
  return channels == 0 ? 0 : BRIGHT + channels;
}

// The three steps are digits of a number in base CUBE_LEVELS, with blue the lowest. The division
// rounds down, so a level falls to the step at or below it.
uint32_t cubeIndex(RGBQUAD color) {
  return (color.rgbRed / CUBE_STEP * CUBE_LEVELS + color.rgbGreen / CUBE_STEP) * CUBE_LEVELS +
         color.rgbBlue / CUBE_STEP;
}

// An answer beyond the palette, which a caller's table could hold, counts as none.
uint32_t tableIndex(const DitherContext& context, RGBQUAD color) {
  ColorMatchTable& table = *context.matchTable;
  const uint32_t key = cmatchKey(color);
  // Empty cells are caught by the same comparison, which needs NO_INDEX to be no smaller than the
  // colour count.
  if (table.index(key) >= context.colorCount) [[unlikely]] {
    // The search sees only the cell's key, so the answer does not depend on which of the cell's
    // colours comes first. It is a position in the match list, and the reserved byte turns it into
    // a palette index.
    const uint32_t nearest = cmatchNearestToCell(context.matchList.data(), context.matchListCount, key);
    table.setIndex(key, context.matchList[nearest].rgbReserved);
  }
  return table.index(key);
}

// Inlined, because the branch goes the same way for every pixel of an image.
[[gnu::always_inline]] inline uint32_t indexOf(const DitherContext& context, RGBQUAD color) {
  switch (context.indexCode) {
    case DIX_BW:
      return grayLevel(color) >> 7;
    case DIX_GRAY4:
      return grayLevel(color) >> 6;
    case DIX_RGB8:
      return gridIndex(color, 1, 1, 1);
    case DIX_VGA16:
      // With this threshold a channel is on from 128 upwards.
      return brightIndex(color, MIDDLE_LEVEL - 1);
    case DIX_RGB32:
      return gridIndex(color, 2, 2, 1);
    case DIX_RGB64:
      return gridIndex(color, 2, 2, 2);
    case DIX_RGB128:
      return gridIndex(color, 2, 3, 2);
    case DIX_RGB256:
      return gridIndex(color, 3, 3, 2);
    case DIX_CUBE:
      return cubeIndex(color);
    default:
      return tableIndex(context, color);
  }
}

// --------------------------------------------------------------------------------------------------------- Methods

// The matrix is divided by the bits of the palette: the finer the palette, the smaller the offsets.
int32_t matrixDivisor(const DitherContext& context) {
  constexpr int32_t CUBE_DIVISOR = 6;
  if (context.matchTable) return static_cast<int32_t>(context.bits);
  // The codes follow the depths, so DIX_RGB256 gives 8. The cube comes after them and would give
  // 9, hence its own divisor.
  return context.indexCode == DIX_CUBE ? CUBE_DIVISOR : context.indexCode - DIX_BW + 1;
}

template <class Store>
void ditherOrdered(const DitherContext& context, Colors colors, const DitherMatrix& matrix, Store store) {
  const uint8_t* thresholds = matrix[context.rowCounter % MATRIX_SIZE];
  const int32_t divisor = matrixDivisor(context);
  std::array<int32_t, MATRIX_SIZE> offsets{};
  // The offsets lie around 0, so the image keeps roughly its brightness: with a divisor of 8,
  // threshold 0 gives -16 and threshold 248 gives 15.
  for (uint32_t i = 0; i < MATRIX_SIZE; ++i) offsets[i] = thresholds[i] / divisor - MIDDLE_LEVEL / divisor;

  for (uint32_t x = 0; x < colors.size(); ++x) {
    const uint32_t threshold = thresholds[x % MATRIX_SIZE];
    const int32_t offset = offsets[x % MATRIX_SIZE];
    // These two palettes compare with the matrix directly. Its values end at 252, so level 255 is
    // always on and level 0 never, and pure black and white get no pattern.
    if (context.indexCode == DIX_BW) {
      store(x, grayLevel(colors[x]) > threshold ? 1 : 0);
    } else if (context.indexCode == DIX_VGA16) {
      store(x, brightIndex(colors[x], threshold));
    } else {
      store(x, indexOf(context, addClamped(colors[x], offset, offset, offset)));
    }
  }
}

// Each starts at the left margin of an error row, the current row first.
using ErrorWindow = std::array<ErrorSums*, KERNEL_REACH + 1>;

// The kernel is a constant, so these loops unroll to its weights that are not 0.
template <uint32_t Method>
void spreadError(const ErrorWindow& rows, uint32_t x, ErrorSums error) {
  constexpr const DiffusionKernel& KERNEL = dithKernel(Method);
  for (size_t down = 0; down < KERNEL.rows; ++down) {
    for (size_t across = 0; across <= 2 * KERNEL_REACH; ++across) {
      ErrorSums& sums = rows[down][x + across];
      for (size_t channel = 0; channel < sums.size(); ++channel) {
        sums[channel] += error[channel] * KERNEL.weights[down][across];
      }
    }
  }
}

template <uint32_t Method, class Store>
void diffuseErrors(const DitherContext& context, Colors colors, Store store) {
  constexpr int32_t DIVISOR = dithKernel(Method).divisor;
  ErrorWindow rows{};
  for (uint32_t down = 0; down < context.errorRowCount; ++down) {
    // With three rows and a row counter of 5, the current row is 2, followed by 0 and 1. Pointers
    // beyond the kernel's rows stay null and are not used.
    rows[down] = &context.errorRows[(context.rowCounter + down) % context.errorRowCount * context.errorRowLength];
  }

  for (uint32_t x = 0; x < colors.size(); ++x) {
    const auto [red, green, blue] = rows[0][x + KERNEL_REACH];
    // Dividing the sum rather than each share keeps small errors alive: two shares of 10 give 20 /
    // 16 = 1, but would give 0 one by one.
    const RGBQUAD wanted = addClamped(colors[x], red / DIVISOR, green / DIVISOR, blue / DIVISOR);
    const uint32_t index = indexOf(context, wanted);
    const RGBQUAD shown = context.palette[index];
    // The error is taken from the clamped colour, so what clamping cut off is not passed on: 250 +
    // 20 shown as 255 leaves no error.
    spreadError<Method>(
        rows, x, {wanted.rgbRed - shown.rgbRed, wanted.rgbGreen - shown.rgbGreen, wanted.rgbBlue - shown.rgbBlue});
    store(x, index);
  }
  std::fill_n(rows[0], context.errorRowLength, ErrorSums{});  // it comes round again as the lowest row
}

template <class Store>
void ditherColors(const DitherContext& context, Colors colors, Store store) {
  switch (context.method) {
    case DITH_FLOYD_STEINBERG:
      return diffuseErrors<DITH_FLOYD_STEINBERG>(context, colors, store);
    case DITH_STUCKI:
      return diffuseErrors<DITH_STUCKI>(context, colors, store);
    case DITH_BURKES:
      return diffuseErrors<DITH_BURKES>(context, colors, store);
    case DITH_SIERRA:
      return diffuseErrors<DITH_SIERRA>(context, colors, store);
    case DITH_STEVENSON_ARCE:
      return diffuseErrors<DITH_STEVENSON_ARCE>(context, colors, store);
    case DITH_JARVIS:
      return diffuseErrors<DITH_JARVIS>(context, colors, store);
    case DITH_ORDERED:
      return ditherOrdered(context, colors, ORDERED_MATRIX, store);
    case DITH_CLUSTERED:
      return ditherOrdered(context, colors, CLUSTERED_MATRIX, store);
    // DITH_NONE comes here, as dithPrepare admits no method above DITH_CLUSTERED.
    default:
      for (uint32_t x = 0; x < colors.size(); ++x) store(x, indexOf(context, colors[x]));
  }
}

}  // namespace

void dithNextRow(DitherContext& context, const uint8_t* source, uint8_t* destination) {
  const Colors colors = context.source.decode(source);
  withIndexSamples(context.bits, [&](auto samples) {
    ditherColors(context, colors, [=](uint32_t x, uint32_t index) { samples.set(destination, x, index); });
  });
  ++context.rowCounter;
}

}  // namespace zokap
