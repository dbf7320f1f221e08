// The sample host from the command line.
#include <gmock/gmock.h>

#include <algorithm>

#include "support/files.h"
#include "support/tiff_files.h"

namespace zokap {
namespace {

using test::Blob;
using testing::AllOf;
using testing::HasSubstr;

// Each test gets a directory of its own, filled with two pictures before its body runs. The
// commands are run in that directory, so plain file names are enough, and a later save in the same
// test overwrites an earlier file of the same name.
class Commands : public testing::Test {
 protected:
  Commands() {
    // Neither side is a multiple of 8 or 16, so every save also has blocks that hang over the
    // right and lower edges. The files are 13 + 9045 = 9058 and 13 + 660 = 673 bytes long.
    makePicture("color.ppm", "P6\n67 45\n255\n", 67 * 45 * 3);
    makePicture("grey.pgm", "P5\n33 20\n255\n", 33 * 20);
  }

  // The header is trusted as given: `bytes` has to equal width times height times bytes per pixel,
  // or the picture is cut or too long.
  void makePicture(const std::string& name, std::string_view header, size_t bytes, uint8_t highByteMask = 0xFF) {
    Blob samples = test::randomBytes(bytes, 1);
    // Samples above 255 take two bytes, high byte first, so the even positions hold the high
    // bytes. With the mask 0x0F the pair AB CD becomes 0B CD, which is 3021 and within the maximum
    // of 4095.
    for (size_t i = 0; i < bytes; i += 2) samples[i] &= highByteMask;
    samples.insert(samples.begin(), header.begin(), header.end());
    test::writeFile(dir / name, samples);
  }

  // The quotes keep a path with spaces in one piece. The arguments reach the shell as they are, so
  // a test quotes those that need it. Nothing is checked here; callers that expect a failure or a
  // warning look at the outcome themselves.
  test::TempDir::Outcome attempt(const std::string& arguments) { return dir.run("'" ZOKAP_HOST "' " + arguments); }

  // Anything on the error stream counts against the command, so a mere warning fails the test too.
  // The test then goes on with what the command printed.
  std::string zokap(const std::string& arguments) {
    const auto outcome = attempt(arguments);
    EXPECT_EQ(outcome.status, 0) << arguments;
    EXPECT_EQ(outcome.err, "") << arguments;
    return outcome.out;
  }

  // A file without what was asked for is no failure, but has a status of its own.
  std::string absent(const std::string& arguments) {
    const auto outcome = attempt(arguments);
    EXPECT_EQ(outcome.status, 2) << arguments;
    EXPECT_EQ(outcome.out, "") << arguments;
    return outcome.err;
  }

  // Any status of cmp but 0 counts as different, so a picture that was never written fails the
  // comparison as well.
  bool same(const std::string& a, const std::string& b) { return dir.run("cmp " + a + " " + b).status == 0; }

  test::TempDir dir;
};

TEST_F(Commands, LosslessPicturesOfEveryDepthComeBackExactly) {
  // Two bytes per sample, 1320 in all, with the high bytes masked so that no sample exceeds 4095.
  makePicture("12.pgm", "P5\n33 20\n4095\n", 33 * 20 * 2, 0x0F);
  makePicture("16.pgm", "P5\n33 20\n65535\n", 33 * 20 * 2);
  // Quality 0 is the lossless setting here, which is why whole files can be compared. A second
  // decoder reads the same file, since an error shared by the host's saving and loading would
  // cancel out in the first comparison.
  for (const std::string picture : {"color.ppm", "grey.pgm", "12.pgm", "16.pgm"}) {
    zokap("save --quality 0 " + picture + " file.jpg --format jpeg-444");
    zokap("load file.jpg back.pnm");
    EXPECT_TRUE(same(picture, "back.pnm")) << picture;
    // The status is not looked at: a failed run leaves either no theirs.pnm or that of the picture
    // before, and the comparison fails in both cases.
    dir.run("jpeg -c file.jpg theirs.pnm");  // -c: the components are not YCbCr
    EXPECT_TRUE(same(picture, "theirs.pnm")) << picture;
  }
}

TEST_F(Commands, EveryFormatIsSavedDescribedAndLoaded) {
  // The second member starts with a space because it is appended to the command line. It is empty
  // where the picture is saved without a number of passes.
  const std::pair<std::string, std::string> cases[] = {{"jpeg-420", " --passes 5"},     {"exif-jpeg-422", ""},
                                                       {"lab-jpeg-444", " --passes 5"}, {"tiff-jpeg-422", ""},
                                                       {"kelm", " --passes 5"},         {"tiff-kelm", " --passes 5"}};
  for (const auto& [format, passes] : cases) {
    zokap("save color.ppm file --format " + format + " --quality 15" + passes);
    // The second text has to appear as one run of lines, so it fixes their order too; it stops
    // before the value of the resolution.
    EXPECT_THAT(zokap("info file"), AllOf(HasSubstr("format: " + format + "\n"),
                                          HasSubstr("width: 67\nheight: 45\nbits: 24\npages: 1\nresolution: ")));
    zokap("load file back.ppm");
    // Quality 15 loses detail, so only the sizes are compared: 9058 bytes mean the same header
    // length and all samples.
    EXPECT_EQ(test::readFile(dir / "back.ppm").size(), test::readFile(dir / "color.ppm").size()) << format;
  }
}

TEST_F(Commands, PagesAreAddedChangedAndDeleted) {
  const std::string lossless = " book.tif --format tiff-jpeg-444 --quality 0";
  // The pages go through these states: lossy colour; lossy and lossless colour; grey, lossy,
  // colour after the insertion; grey, grey, colour after the replacement; grey, colour after the
  // deletion. The lossy page is the one replaced, so the two that remain can be compared exactly.
  zokap("save color.ppm book.tif --format tiff-jpeg-420 --quality 15 --tile 32x16 --motorola");
  zokap("save color.ppm" + lossless + " --page 2");
  zokap("save grey.pgm" + lossless + " --page 1 --insert");
  zokap("save grey.pgm" + lossless + " --page 2 --replace");
  EXPECT_THAT(zokap("info book.tif"), HasSubstr("pages: 3"));
  zokap("delete-page book.tif 1");

  // The value itself holds a space and an equals sign: only the first equals sign separates the
  // number from the text.
  zokap("set-comment book.tif 0=Ada '3=a b=c' --page 2");
  // The double dash ends the options; without it -1/3 would look like one. The whole number 5 is
  // read back below as 5/1.
  zokap("set-tag --page 2 book.tif 40000 srational -- -1/3 5");
  // The stored NUL is part of the output, and the explicit length of 6 keeps it in the expected
  // string.
  EXPECT_EQ(zokap("comment book.tif 3 --page 2"), std::string("a b=c\0", 6));
  // Without --page the first page is read, which shows that the changes above reached page 2
  // alone.
  EXPECT_EQ(absent("comment book.tif 3"), "zokap: book.tif: no comment 3\n");
  EXPECT_EQ(absent("tag book.tif 40000"), "zokap: book.tif: no tag 40000\n");
  EXPECT_EQ(zokap("tag book.tif 40000 --page 2"), "type: srational\ncount: 2\nvalue: -1/3 5/1\n");
  zokap("load book.tif 1.pgm");
  zokap("load book.tif 2.ppm --page 2");
  EXPECT_TRUE(same("grey.pgm", "1.pgm") && same("color.ppm", "2.ppm"));
}

TEST_F(Commands, AChainOfPagesThatLoopsIsDescribedAndLoaded) {
  const std::string lossless = " book.tif --format tiff-jpeg-444 --quality 0";
  zokap("save grey.pgm" + lossless);
  zokap("save color.ppm" + lossless + " --page 2");
  Blob file = test::readFile(dir / "book.tif");
  // The loop below writes the link with its low byte first, which is right only in a little-endian
  // file.
  ASSERT_EQ(file[0], 'I');
  const std::vector<test::TiffDirectory> pages = test::tiffPages(file);
  ASSERT_EQ(pages.size(), 2U);
  // The link follows the 2-byte entry count and the 12-byte entries: with 10 tags it lies 122
  // bytes after the start of the directory.
  const size_t link = pages[1].offset + 2 + 12 * pages[1].tags.size();
  for (size_t i = 0; i < 4; ++i) file.at(link + i) = uint8_t(pages[0].offset >> 8 * i);  // back to the first page
  test::writeFile(dir / "book.tif", file);

  EXPECT_THAT(zokap("info book.tif"), HasSubstr("pages: 2\n"));
  zokap("load book.tif 1.pgm");
  zokap("load book.tif 2.ppm --page 2");
  EXPECT_TRUE(same("grey.pgm", "1.pgm") && same("color.ppm", "2.ppm"));
  // Following the loop would deliver page 1 again as page 3, so this has to fail instead.
  const auto beyond = attempt("load book.tif 3.ppm --page 3");
  EXPECT_EQ(beyond.status, 1);
  EXPECT_THAT(beyond.err, HasSubstr("book.tif: ERR_PAGE_NOT_FOUND: "));
}

TEST_F(Commands, ThumbnailsAndCommentsTravelWithASave) {
  for (const std::string format : {"jpeg-420", "exif-jpeg-420"}) {
    // The quality applies to the main picture; the stamp has to come back byte for byte.
    zokap("save --comment 5=Maker --comment 213=Oslo grey.pgm file --stamp color.ppm --quality 15 --format " + format);
    zokap("stamp file stamp.ppm");
    EXPECT_TRUE(same("color.ppm", "stamp.ppm")) << format;
  }
  // `file` is still the Exif file of the last round. Comment 5 lies in its tag 271, and the count
  // of 6 is five letters and a NUL.
  EXPECT_EQ(zokap("tag file 271"), "type: ascii\ncount: 6\nvalue: Maker\n");
  zokap("save grey.pgm file --comment 3=Hello --comment 213=Oslo --quality 15 --format jpeg-444");
  EXPECT_EQ(zokap("comment file 3") + zokap("comment file 213"), "HelloOslo");
}

TEST_F(Commands, ExtensionsAreListed) {
  zokap("save grey.pgm file --format jpeg-444 --quality 15");
  EXPECT_EQ(absent("extensions file"), "zokap: file: no FlashPix data\n");
  Blob file = test::readFile(dir / "file");
  // The segment goes right after the two bytes that open a JPEG file. Its length of 22 counts the
  // two length bytes and 20 bytes of content: a list of one stream of 9 bytes, named by the
  // characters U+0005 and A in UTF-16.
  file.insert(file.begin() + 2,
              {0xFF, 0xE2, 0, 22, 'F', 'P', 'X', 'R', 0, 0, 1, 0, 1, 0, 0, 0, 9, 0, 5, 0, 'A', 0, 0, 0});
  test::writeFile(dir / "file", file);
  EXPECT_EQ(zokap("extensions file"), "\\u0005A: stream of 9 bytes\n");
}

TEST_F(Commands, AFailureIsOneLineAndLeavesFilesAsTheyWere) {
  // `text` is no picture at all, and cut.ppm has a whole header but only 4987 of its 9045 sample
  // bytes.
  dir.run("seq 2000 >text; head -c 5000 color.ppm >cut.ppm");
  zokap("save grey.pgm old.tif --format tiff-jpeg-444 --quality 15");
  zokap("save grey.pgm old.jpg --format jpeg-444 --quality 15");
  // The listing shows any new file left behind, and the checksums any change to the two files that
  // the failing saves aim at.
  const std::string before = dir.run("ls; cksum text old.jpg").out;
  const std::pair<std::string, std::string> cases[] = {
      {"lod text new", "'lod' is not a command"},
      {"load text new --fast", "zokap load --help"},
      {"load missing new", "missing: ERR_FILE_OPEN: "},
      {"load text new", "text: ERR_INVALID_FILE: "},
      {"load old.tif no/new", "no/new: ERR_FILE_CREATE: "},
      {"save text new --format kelm --quality 15", "text: not a binary PGM"},
      {"save color.ppm text --format kelm --quality 0",
       "text: ERR_BAD_QUALITY: KELM takes 2 to 255, or one of the presets"},
      {"save color.ppm new --format jpeg-420 --quality 15 --passes 11", "--passes: Value 11 not in range 0 to 10"},
      {"save color.ppm new --format tiff-jpeg-420 --quality 15 --passes 5",
       "--passes: tiff-jpeg-420 is written in one"},
      // Only a TIFF file takes another page; the module would start any other anew.
      {"save color.ppm old.jpg --format tiff-jpeg-420 --quality 15 --page 2",
       "old.jpg: this is a JPEG file, not a TIFF file, so no page can be added to it"},
      {"save color.ppm text --format tiff-kelm --quality 15 --page 1 --insert",
       "text: this is a file of another kind, not a TIFF file, so no page"},
      {"set-comment old.jpg 0=Ada", "old.jpg: set-comment changes TIFF files only, and this is a JPEG file"},
      {"set-tag old.jpg 305 ascii Ada", "old.jpg: set-tag changes TIFF files only, and this is a JPEG file"},
      {"delete-page old.jpg 1", "old.jpg: delete-page changes TIFF files only, and this is a JPEG file"},
      {"save cut.ppm new --format jpeg-420 --quality 15", "cut.ppm: the picture ends"},
      {"save cut.ppm text --format jpeg-420 --quality 15", "cut.ppm: the picture ends"},
      {"save cut.ppm old.tif --format tiff-jpeg-420 --quality 15 --page 2", "cut.ppm: the picture ends"},
      {"delete-page old.tif 1", "old.tif: ERR_ONLY_PAGE: "},
      {"set-tag old.tif 300 short 70000", "'70000': not a number"},
  };
  // As no command may change the directory, every case starts from the same state and their order
  // does not matter.
  for (const auto& [arguments, message] : cases) {
    const auto outcome = attempt(arguments);
    EXPECT_EQ(outcome.status, 1) << arguments;
    EXPECT_THAT(outcome.err, HasSubstr(message));
    // Exactly one line break means one line of message, even for mistakes in the command line
    // itself.
    EXPECT_EQ(std::ranges::count(outcome.err, '\n'), 1) << outcome.err;
    EXPECT_EQ(dir.run("ls; cksum text old.jpg").out, before) << arguments;
  }
}

// Files that other encoders write in codings that the module refuses: the host tells them from damaged ones.
TEST_F(Commands, ACodingThatIsNotReadIsNamed) {
  const std::pair<std::string, std::string> cases[] = {
      {"cjpeg -arithmetic -outfile their.jpg color.ppm", "ERR_INVALID_FILE: not supported: arithmetic coding"},
      {"cjpeg -sample 2x1,1x2,1x1 -outfile their.jpg color.ppm",
       "ERR_BAD_SAMPLING: not supported: sampling 2x1,1x2,1x1, in which"},
      {"jpeg -p -c -q 100 color.ppm their.jpg", "ERR_INVALID_FILE: not supported: a DC Huffman table of 256"},
      {"jpeg -n -q 90 color.ppm their.jpg", "ERR_BAD_DIMENSIONS: not supported: a height given by a DNL marker"},
  };
  for (const auto& [encoder, message] : cases) {
    // A round whose encoder failed would otherwise load the file of the round before, so the test
    // stops here.
    ASSERT_EQ(dir.run(encoder + " >/dev/null").status, 0) << encoder;
    const auto outcome = attempt("load their.jpg back.ppm");
    EXPECT_EQ(outcome.status, 1) << encoder;
    EXPECT_THAT(outcome.err, HasSubstr("their.jpg: " + message)) << encoder;
    EXPECT_THAT(attempt("info their.jpg").err, HasSubstr(": not supported: ")) << encoder;
  }
}

TEST_F(Commands, DataThatEndsEarlyGivesAWarningAndAWholePicture) {
  // `kept` goes to head: 3000 keeps the first 3000 bytes, -20 drops the last 20.
  const std::pair<std::string, std::string> cases[] = {{"jpeg-444", "3000"},
                                                       {"jpeg-444", "-20"},
                                                       {"jpeg-444 --passes 5", "3000"},
                                                       {"jpeg-444 --passes 5", "-20"},
                                                       {"kelm", "3000"}};
  for (const auto& [format, kept] : cases) {
    zokap("save color.ppm file --quality 5 --format " + format);
    dir.run("head -c " + kept + " file >cut");
    // The command succeeds but writes a warning, which zokap() would count as a failure.
    const auto outcome = attempt("load cut back.ppm");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_THAT(outcome.err, HasSubstr("cut: warning: the data ends early")) << format << " " << kept;
    EXPECT_EQ(test::readFile(dir / "back.ppm").size(), test::readFile(dir / "color.ppm").size());
  }
}

}  // namespace
}  // namespace zokap
