/*
 * Tests the converter from creation to freeing: which conversions can be created, what they do to
 * rows, and which status each refusal gives. allRoutes supplies the conversions for the general
 * tests, and sampleImage and withGaps supply images with or without bytes between rows. Results
 * are mostly compared with another way to the same pixels, such as separate buffers against one
 * shared buffer, or RGB against BGR. Where allocations matter, a ResourceWatch is set up around
 * the calls under test, so its place among the declarations counts.
 */
#include <climits>

#include "color/spaces.h"
#include "color/support.h"
#include "support/resources.h"

namespace zokap::test {
namespace {

constexpr ColorSpace NO_SPACE{200};
// Routes keep a pointer to this, so it has to outlive them.
constexpr LabOptions T42;

struct Route {
  ColorSpace from, to;
  ColorOptions options;
};

// Every routine that converts rows, with RGB on one side.
std::vector<Route> allRoutes() {
  std::vector<Route> routes = {{CS_CMYK, CS_RGB, optionsFor(CLR_METHOD_RESOURCE_TABLE)}};
  const auto bothWays = [&](ColorSpace space, const ColorOptions& options) {
    routes.insert(routes.end(), {{CS_RGB, space, options}, {space, CS_RGB, options}});
  };
  // Walks the numbers of the enumeration, so a space numbered between these two joins the tests by
  // itself. BGR is left out because allRoutes promises RGB on one side, which the BGR test relies
  // on.
  for (int number = CS_YUV; number <= CS_YCBCR; ++number) {
    if (number != CS_BGR) bothWays(ColorSpace{number}, {});
  }
  bothWays(CS_HSI, {});
  bothWays(CS_LAB, {.labOptions = &T42});
  bothWays(CS_LAB, optionsFor(CLR_METHOD_RESOURCE_TABLE));
  bothWays(CS_CMYK, optionsFor(CLR_METHOD_BUILTIN_ICC));
  bothWays(CS_YCCK, optionsFor(CLR_METHOD_BUILTIN_ICC));
  return routes;
}

// Both sizes are multiples of 4, so formats that share chroma among neighbouring pixels get whole
// groups.
constexpr int WIDTH = 8;
constexpr int ROWS = 16;

// The fixed seed makes two calls for one space return equal images, which the test of copied rows
// needs.
Blob sampleImage(ColorSpace space) { return randomBytes(WIDTH * ROWS * storedBits(space) / 8, 5); }

// Puts UNTOUCHED bytes between rows, with none after the last. The planar format and alignment 0
// have no gaps.
Blob withGaps(const Blob& image, ColorSpace space, int alignment) {
  if (space == CS_YUV410_PLANAR || alignment == 0) return image;
  const size_t rowBytes = image.size() / ROWS;
  // The gap is the remainder of the row length, not the padding to the next multiple: rows of 24
  // bytes get 4 bytes for alignment 5, 3 for 7 and 24 for 1000. XYZ counts 3 bytes per pixel here,
  // although its stored rows are longer.
  const size_t gap = (space == CS_XYZ ? 3 * WIDTH : rowBytes) % alignment;
  Blob spread;
  for (auto row = image.begin(); row != image.end(); row += rowBytes) {
    if (!spread.empty()) spread.insert(spread.end(), gap, UNTOUCHED);
    spread.insert(spread.end(), row, row + rowBytes);
  }
  return spread;
}

// The first conversion, with separate buffers and no gaps, is the reference. Each pair of
// alignments must then give the same pixels, both into another buffer and over the source.
void expectSameWithGapsAndInPlace(const Route& route) {
  SCOPED_TRACE(testing::Message() << route.from << " to " << route.to << " by " << route.options.method);
  const ConverterPtr converter = create(route.from, route.to, route.options);
  const Blob image = sampleImage(route.from);
  Blob result = sampleImage(route.to);
  ASSERT_EQ(clrConvert(converter.get(), image.data(), result.data(), WIDTH, ROWS, 0, 0), STATUS_OK);

  for (const auto& [srcAlign, dstAlign] : {std::pair{0, 0}, {5, 7}, {7, 0}, {0, 1000}}) {
    const Blob src = withGaps(image, route.from, srcAlign);
    const Blob expected = withGaps(result, route.to, dstAlign);
    Blob dst(expected.size(), UNTOUCHED);
    EXPECT_EQ(clrConvert(converter.get(), src.data(), dst.data(), WIDTH, ROWS, srcAlign, dstAlign), STATUS_OK);
    // This compares the gaps too, so a converter that writes between rows fails.
    EXPECT_EQ(dst, expected);

    Blob shared = src;
    // The shared buffer must hold the larger of the two images, as the result may need more room
    // than the source.
    shared.resize(std::max(src.size(), expected.size()));
    EXPECT_EQ(clrConvert(converter.get(), shared.data(), shared.data(), WIDTH, ROWS, srcAlign, dstAlign), STATUS_OK);
    // In place, the gaps of the result may still hold source bytes. This mask has 1 for pixel
    // bytes and UNTOUCHED for gaps, which are then skipped; it works as long as UNTOUCHED is not
    // 1.
    const Blob isPixel = withGaps(Blob(result.size(), 1), route.to, dstAlign);
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_TRUE(isPixel[i] != 1 || shared[i] == expected[i]) << i;
  }
}

TEST(EveryRoute, GivesTheSamePixelsWithRowGapsAndInPlace) {
  for (const Route& route : allRoutes()) expectSameWithGapsAndInPlace(route);
  expectSameWithGapsAndInPlace({CS_YUYV, CS_CMYK});
}

TEST(EveryRoute, TakesBgrAsRgbWithItsEndsExchanged) {
  for (const auto& [from, to, options] : allRoutes()) {
    const Blob src = sampleImage(from);
    // Each route has RGB on one side, and that side is replaced by BGR: the source is swapped
    // before the conversion, or the result after it.
    const Blob viaBgr = from == CS_RGB ? convert(CS_BGR, to, swapRedAndBlue(src), options, ROWS)
                                       : swapRedAndBlue(convert(from, CS_BGR, src, options, ROWS));
    EXPECT_EQ(viaBgr, convert(from, to, src, options, ROWS)) << from << " to " << to;
  }
}

// Stored files rely on these results, and both targets must give them.
TEST(EveryRoute, KeepsItsFormulaResults) {
  uint32_t hash = 0;
  for (const auto& [from, to, options] : allRoutes()) {
    if (options.method != CLR_METHOD_FORMULA) continue;
    const Blob src = from == CS_RGB ? colorSweep() : randomBytes(1024 * storedBits(from), 11);
    // The hash depends on the order of the bytes, so reordering allRoutes or changing a sample
    // changes it just as a changed formula does. The product wraps at 32 bits.
    for (const uint8_t byte : convert(from, to, src, options, 4)) hash = (hash ^ byte) * 16777619;
  }
  EXPECT_EQ(hash, 1393976529U);
}

TEST(EveryRoute, ConvertsNothingOfAnEmptySizeAndRefusesAnImpossibleOne) {
  for (const auto& [from, to, options] : allRoutes()) {
    const ConverterPtr converter = create(from, to, options);
    // One byte each: converting even a single pixel would run past them, so all three calls must
    // return before they touch any pixels.
    uint8_t src = 0, dst = UNTOUCHED;
    EXPECT_EQ(clrConvert(converter.get(), &src, &dst, 8, 0, 0, 0), STATUS_OK);
    EXPECT_EQ(clrConvert(converter.get(), &src, &dst, -8, 4, 4, 4), STATUS_OK);
    EXPECT_EQ(clrConvert(converter.get(), &src, &dst, INT_MAX, INT_MAX, 0, 0), ERR_BAD_ARGUMENT);
    EXPECT_EQ(dst, UNTOUCHED);
  }
}

TEST(Creation, RefusesInOrder) {
  const CmykOptions cmyk = {.size = 8};
  const YuvOptions yuv = {.size = 8};
  const LabOptions lab = {.size = 8};
  // Many cases have more than one fault, and the status tells which check comes first. With the
  // wrong size 800, equal spaces still pass and RGB to BGR is unsupported, but for the unknown
  // space 16 the size is reported. The last case passes because HSV uses none of the three faulty
  // option blocks.
  const struct {
    Route route;
    Status status;
  } cases[] = {
      {{NO_SPACE, NO_SPACE, {.size = 800}}, STATUS_OK},
      {{CS_RGB, CS_BGR, {.size = 800}}, ERR_UNSUPPORTED_CONVERSION},
      {{CS_RGB, ColorSpace{16}, {.size = 800}}, ERR_BAD_OPTION_SIZE},
      {{CS_RGB, ColorSpace{16}}, ERR_UNSUPPORTED_CONVERSION},
      {{CS_RGB, CS_LAB, {.method = 8, .allowedMethods = 0}}, ERR_BAD_ARGUMENT},
      {{CS_RGB, CS_LAB, {.method = 2, .allowedMethods = 1}}, ERR_NO_CONVERSION_METHOD},
      {{CS_HSV, CS_RGB, optionsFor(CLR_METHOD_AUTO)}, ERR_NO_CONVERSION_METHOD},
      {{CS_RGB, CS_YCCK, optionsFor(CLR_METHOD_AUTO)}, ERR_NO_CONVERSION_METHOD},
      {{CS_LAB, CS_CMYK, optionsFor(CLR_METHOD_AUTO)}, ERR_NO_CONVERSION_METHOD},
      {{CS_RGB, CS_YUV, {.method = 1, .allowedMethods = 1 | 2}}, ERR_UNSUPPORTED_CONVERSION},
      {{CS_RGB, CS_CMYK, {.cmykOptions = &cmyk}}, ERR_BAD_OPTION_SIZE},
      {{CS_YUV, CS_HSV, {.yuvOptions = &yuv}}, ERR_BAD_OPTION_SIZE},
      {{CS_LAB, CS_BGR, {.labOptions = &lab}}, ERR_BAD_OPTION_SIZE},
      {{CS_RGB, CS_HSV, {.cmykOptions = &cmyk, .yuvOptions = &yuv, .labOptions = &lab}}, STATUS_OK},
  };
  const ResourceWatch leaks;
  for (const auto& c : cases)
    EXPECT_EQ(creationStatus(c.route.from, c.route.to, c.route.options), c.status) << &c - cases;
}

TEST(Creation, ChoosesAMethodWhenAskedTo) {
  // The method chosen is seen through its output: the profiles for CMYK and YCCK, the formula for
  // CIELAB.
  for (const auto& [from, method] :
       {std::pair{CS_CMYK, CLR_METHOD_BUILTIN_ICC}, {CS_YCCK, CLR_METHOD_BUILTIN_ICC}, {CS_LAB, CLR_METHOD_FORMULA}}) {
    const Blob src = sampleImage(from);
    EXPECT_EQ(convert(from, CS_BGR, src, optionsFor(CLR_METHOD_AUTO)), convert(from, CS_BGR, src, optionsFor(method)));
  }
}

// Little CMS makes most of these allocations.
TEST(Creation, EveryAllocationMayFail) {
  const IccOptions d65 = {ILLUM_D65};
  const Route routes[] = {{CS_YCCK, CS_BGR, optionsFor(CLR_METHOD_BUILTIN_ICC)},
                          {CS_BGR, CS_LAB, {.iccOptions = &d65, .labOptions = &T42, .allowedMethods = 1 | 2}},
                          {CS_LAB, CS_BGR, {.labOptions = &T42}}};
  for (const Route& route : routes) {
    failEveryAllocation([&](ResourceWatch& watch, long n) {
      const Status status = watch.failing(n, [&] { return creationStatus(route.from, route.to, route.options); });
      // Creation must either report the refused allocation as a lack of memory or, if none was
      // refused, succeed.
      EXPECT_EQ(status, watch.refused() ? ERR_CONVERTER_MEMORY : STATUS_OK);
    });
  }
}

TEST(Conversion, OfTheCodecsRowsAllocatesNothing) {
  const Route routes[] = {{CS_CMYK, CS_BGR},
                          {CS_YCCK, CS_BGR, optionsFor(CLR_METHOD_BUILTIN_ICC)},
                          {CS_LAB, CS_BGR, {.labOptions = &T42}},
                          {CS_BGR, CS_LAB, {.labOptions = &T42}}};
  for (const auto& [from, to, options] : routes) {
    const ConverterPtr converter = create(from, to, options);
    Blob row(4 * 2000);
    // Set up after the converter and the row exist, so that their own allocations are not counted.
    const ResourceWatch watch;
    EXPECT_EQ(clrConvert(converter.get(), row.data(), row.data(), 2000, 1, 0, 0), STATUS_OK);
    EXPECT_EQ(watch.attempts, 0);
  }
}

TEST(Conversion, ReportsWhatItCannotDo) {
  // Creation accepts all of these pairs; the status comes from the conversion.
  const struct {
    Route route;
    Status status;
    int width = 4, dstAlign = 0;
  } cases[] = {
      {{NO_SPACE, NO_SPACE}, ERR_UNSUPPORTED_CONVERSION},
      {{CS_YUV410_PLANAR, CS_YUV410_PLANAR}, ERR_UNSUPPORTED_CONVERSION},
      {{CS_RGB, CS_HSV, optionsFor(CLR_METHOD_RESOURCE_TABLE)}, ERR_UNSUPPORTED_CONVERSION},
      {{CS_RGB, CS_HSV, {.method = 3}}, ERR_NO_CONVERSION_METHOD},
      {{CS_RGB, CS_RGB}, ERR_IN_PLACE, 4, 4},
      {{CS_RGB, CS_RGB}, ERR_BAD_ARGUMENT, -1},
      {{CS_RGB, CS_CMYK}, ERR_CONVERTER_MEMORY},
      {{CS_HSV, CS_HLS}, ERR_CONVERTER_MEMORY},
  };
  for (const auto& c : cases) {
    const ConverterPtr converter = create(c.route.from, c.route.to, c.route.options);
    Blob pixels(64, UNTOUCHED);
    ResourceWatch watch;
    // Set after creation, so the converter itself has its memory. RGB to CMYK in place needs a
    // buffer because the wider pixels would overwrite source not yet read, and HSV to HLS has no
    // RGB side.
    watch.largest = 0;
    EXPECT_EQ(clrConvert(converter.get(), pixels.data(), pixels.data(), c.width, 4, 0, c.dstAlign), c.status)
        << &c - cases;
    // A null source is reported first, even by converters that support no conversion at all.
    EXPECT_EQ(clrConvert(converter.get(), nullptr, pixels.data(), 4, 4, 0, 0), ERR_BAD_ARGUMENT);
    EXPECT_THAT(pixels, testing::Each(UNTOUCHED));
  }
}

TEST(Conversion, BetweenEqualSpacesCopiesRows) {
  // Rows are 9 bytes and 9 % 4 = 1, so one byte, the 0, is skipped between them.
  const Blob src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  Blob dst(18);
  EXPECT_EQ(clrConvert(create(CS_RGB, CS_RGB).get(), src.data(), dst.data(), 3, 2, 4, 0), STATUS_OK);
  EXPECT_EQ(dst, (Blob{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  for (const ColorSpace space : {CS_XYZ, CS_YUV411})
    EXPECT_EQ(convert(space, space, sampleImage(space), {}, ROWS), sampleImage(space));
}

TEST(Conversion, WithoutAnRgbSideGoesThroughThePlainFormulas) {
  const Blob lab = sampleImage(CS_LAB);
  // The profile method asked for has no effect here: the result equals two steps through RGB with
  // default options.
  EXPECT_EQ(convert(CS_LAB, CS_CMYK, lab, optionsFor(CLR_METHOD_BUILTIN_ICC)),
            convert(CS_RGB, CS_CMYK, convert(CS_LAB, CS_RGB, lab)));
}

TEST(Conversion, WithoutAConverterAlsoExchangesRgbAndBgr) {
  Blob pixels = {1, 2, 3, 4, 5, 6};
  // Creating a converter for this pair is refused, but the call without one accepts it, also in
  // place.
  EXPECT_EQ(clrConvertSpaces(CS_RGB, CS_BGR, pixels.data(), pixels.data(), 2, 1, 0, 0), STATUS_OK);
  EXPECT_EQ(pixels, (Blob{3, 2, 1, 6, 5, 4}));
  // An unknown source is reported before the null pointers, and an unknown target is an error even
  // at width 0.
  EXPECT_EQ(clrConvertSpaces(NO_SPACE, CS_BGR, nullptr, nullptr, 0, 1, 0, 0), ERR_UNSUPPORTED_CONVERSION);
  EXPECT_EQ(clrConvertSpaces(CS_RGB, NO_SPACE, pixels.data(), pixels.data(), 0, 1, 0, 0), ERR_BAD_ARGUMENT);
}

TEST(Spaces, ReportTheirBits) {
  EXPECT_EQ(clrBitsPerPixel(CS_YUV411), 12);
  EXPECT_EQ(clrBitsPerPixel(CS_XYZ), 24);
  EXPECT_EQ(clrBitsPerPixel(CS_YUV410_PLANAR), ERR_UNSUPPORTED_CONVERSION);
}

// Enough of them that many share a list.
TEST(Handles, AreValidFromCreationUntilFreed) {
  const ResourceWatch leaks;
  std::vector<ColorConverter*> handles(1000);
  for (ColorConverter*& handle : handles) ASSERT_EQ(clrCreateConverter(&handle, CS_RGB, CS_HSV, nullptr), STATUS_OK);
  for (size_t i = 0; i < handles.size(); i += 2) EXPECT_EQ(clrFreeConverter(handles[i]), STATUS_OK);
  // The null handle lands at index 1000, which is even, so the loop below expects it to be refused
  // like the freed ones.
  handles.push_back(nullptr);

  Blob pixel(3);
  for (size_t i = 0; i < handles.size(); ++i) {
    const Status expected = i % 2 == 0 ? ERR_BAD_CONVERTER : STATUS_OK;
    EXPECT_EQ(clrConvert(handles[i], pixel.data(), pixel.data(), 1, 1, 0, 0), expected);
    // Frees the odd handles, which are still valid, and refuses to free the even ones twice.
    EXPECT_EQ(clrFreeConverter(handles[i]), expected);
  }
}

}  // namespace
}  // namespace zokap::test
