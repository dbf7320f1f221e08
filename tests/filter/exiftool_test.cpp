// Every comment id and a JPEG thumbnail, each way between the module and ExifTool.
#include <gmock/gmock.h>

#include "filter/metadata_support.h"

namespace zokap::test {
namespace {

using namespace std::string_literals;

// Checks the exchange of comments with ExifTool in both directions from two tables of rows. The
// read test hands the rows' bytes to a save and looks for tag and value in what ExifTool prints;
// the write test feeds those same lines to ExifTool as arguments and expects readComment to give
// the bytes back. A row must therefore hold for both directions at once. The thumbnail tests do
// the same with a small JPEG. Every test passes its image through the fixture's file_, which run
// both reads and replaces.
struct Row {
  int id;
  std::string tag;    // ExifTool's name for it
  std::string shown;  // and its value without print conversion
  std::string bytes;  // the comment
};

// For values without a terminator: the comment is exactly what ExifTool shows, so one argument
// fills both fields.
Row bytes(int id, const std::string& tag, const std::string& text) { return {id, tag, text, text}; }
// The comment carries one closing NUL that ExifTool leaves out of the value. Row 6 is shown as "M"
// but is two bytes long.
Row text(int id, const std::string& tag, const std::string& text) { return {id, tag, text, text + '\0'}; }
// The write test expects these same bytes from II and from MM files, so they must not depend on
// the byte order of the file.
Row number(int id, const std::string& tag, uint16_t value) {
  return {id, tag, std::to_string(value), hostNumbers({value})};
}
// The terms are pairs of numerator and denominator, and `shown` is what ExifTool computes from
// them. A shutter speed of -2/1 is an exponent, 2^2 = 4 seconds; an aperture of 6/1 is 2^(6/2) =
// 8; and the angle 40/1, 7/1, 30/1 is 40 + 7/60 + 30/3600 = 40.125 degrees.
Row ratio(int id, const std::string& tag, const std::string& shown, std::initializer_list<int32_t> terms) {
  return {id, tag, shown, hostNumbers(terms)};
}

// ExifTool shows shutter speed and apertures in seconds and f-numbers, and angles in degrees.
const std::vector<Row> EXIF_ROWS = {
    text(0, "IFD0:Artist", "A. Painter"),
    text(1, "IFD0:Copyright", "Nobody"),
    text(2, "IFD0:ModifyDate", "2001:02:03 04:05:06"),
    text(3, "IFD0:ImageDescription", "A harbour"),
    text(4, "IFD0:HostComputer", "Box"),
    text(5, "IFD0:Make", "Maker"),
    text(6, "IFD0:Model", "M"),
    text(7, "IFD0:DocumentName", "Album"),
    text(8, "IFD0:PageName", "Cover"),
    text(9, "IFD0:Software", "Test"),
    bytes(21, "ExifIFD:ExifVersion", "0210"),
    text(22, "ExifIFD:DateTimeOriginal", "2002:02:03 04:05:06"),
    text(23, "ExifIFD:CreateDate", "2003:02:03 04:05:06"),
    ratio(24, "ExifIFD:ShutterSpeedValue", "4", {-2, 1}),
    ratio(25, "ExifIFD:ApertureValue", "8", {6, 1}),
    ratio(26, "ExifIFD:BrightnessValue", "-1.25", {-5, 4}),
    ratio(27, "ExifIFD:ExposureCompensation", "-0.5", {-1, 2}),
    ratio(28, "ExifIFD:MaxApertureValue", "2", {2, 1}),
    ratio(29, "ExifIFD:SubjectDistance", "3.5", {7, 2}),
    number(30, "ExifIFD:MeteringMode", 5),
    number(31, "ExifIFD:LightSource", 17),
    number(32, "ExifIFD:Flash", 25),
    ratio(33, "ExifIFD:FocalLength", "50", {50, 1}),
    ratio(34, "ExifIFD:ExposureTime", "0.004", {1, 250}),
    ratio(35, "ExifIFD:FNumber", "5.6", {28, 5}),
    bytes(36, "ExifIFD:MakerNoteUnknownText", "A note"),
    {37, "ExifIFD:UserComment", "Hello", "ASCII\0\0\0Hello"s},
    text(38, "ExifIFD:SubSecTime", "1"),
    text(39, "ExifIFD:SubSecTimeOriginal", "234"),
    text(40, "ExifIFD:SubSecTimeDigitized", "5678"),
    {41, "GPS:GPSVersionID", "2 1 0 0", "\2\1\0\0"s},
    text(42, "GPS:GPSLatitudeRef", "N"),
    ratio(43, "GPS:GPSLatitude", "10.5", {10, 1, 30, 1, 0, 1}),
    text(44, "GPS:GPSLongitudeRef", "W"),
    ratio(45, "GPS:GPSLongitude", "20.25", {20, 1, 15, 1, 0, 1}),
    {46, "GPS:GPSAltitudeRef", "1", "\1"},
    ratio(47, "GPS:GPSAltitude", "12.5", {25, 2}),
    ratio(48, "GPS:GPSTimeStamp", "11:22:33", {11, 1, 22, 1, 33, 1}),
    text(49, "GPS:GPSSatellites", "4 7 9"),
    text(50, "GPS:GPSStatus", "A"),
    text(51, "GPS:GPSMeasureMode", "3"),
    ratio(52, "GPS:GPSDOP", "1.5", {3, 2}),
    text(53, "GPS:GPSSpeedRef", "K"),
    ratio(54, "GPS:GPSSpeed", "80", {80, 1}),
    text(55, "GPS:GPSTrackRef", "T"),
    ratio(56, "GPS:GPSTrack", "90", {90, 1}),
    text(57, "GPS:GPSImgDirectionRef", "M"),
    ratio(58, "GPS:GPSImgDirection", "100", {100, 1}),
    text(59, "GPS:GPSMapDatum", "WGS-84"),
    text(60, "GPS:GPSDestLatitudeRef", "S"),
    ratio(61, "GPS:GPSDestLatitude", "30.75", {30, 1, 45, 1, 0, 1}),
    text(62, "GPS:GPSDestLongitudeRef", "E"),
    ratio(63, "GPS:GPSDestLongitude", "40.125", {40, 1, 7, 1, 30, 1}),
    text(64, "GPS:GPSDestBearingRef", "T"),
    ratio(65, "GPS:GPSDestBearing", "110", {110, 1}),
    text(66, "GPS:GPSDestDistanceRef", "N"),
    ratio(67, "GPS:GPSDestDistance", "120", {120, 1}),
    bytes(158, "ExifIFD:FlashpixVersion", "0100"),
    number(159, "ExifIFD:ColorSpace", 1),
    number(160, "ExifIFD:ExposureProgram", 3),
    text(161, "ExifIFD:SpectralSensitivity", "Visible"),
    {162, "ExifIFD:ISO", "100 200 400", hostNumbers<uint16_t>({100, 200, 400})},
    bytes(163, "ExifIFD:PlainOecf", "A curve"),
    text(164, "ExifIFD:RelatedSoundFile", "SOUND001.WAV"),
    ratio(165, "ExifIFD:FlashEnergy", "130", {130, 1}),
    bytes(166, "ExifIFD:PlainResponse", "A table"),
    ratio(167, "ExifIFD:FocalPlaneXResolution", "1400", {1400, 1}),
    ratio(168, "ExifIFD:FocalPlaneYResolution", "1500", {1500, 1}),
    {169, "ExifIFD:SubjectLocation", "7 300", hostNumbers<uint16_t>({7, 300})},
    ratio(170, "ExifIFD:ExposureIndex", "160", {160, 1}),
    number(171, "ExifIFD:SensingMethod", 2),
    {172, "ExifIFD:FileSource", "3", "\3"},
    {173, "ExifIFD:SceneType", "1", "\1"},
    bytes(174, "ExifIFD:PlainPattern", "A mosaic"),
};

// The values of a list are set apart by '|'.
Row list(int id, const std::string& tag, const std::string& first, const std::string& second) {
  // The comment separates its values with the byte 1. The '|' has to match the -sep option in run,
  // which joins the values of a list when reading and splits them again when writing.
  return {id, tag, first + '|' + second, first + '\1' + second};
}

// Id 3 is in both tables: here it is the JPEG comment, in EXIF_ROWS the image description. Dates
// and times are stored without the punctuation that ExifTool shows, so 20010102 stands for
// 2001:01:02.
const std::vector<Row> JFIF_ROWS = {
    bytes(3, "File:Comment", "A harbour"),
    {181, "IPTC:ApplicationRecordVersion", "4", "\0\4"s},
    bytes(182, "IPTC:ObjectTypeReference", "01:News"),
    list(183, "IPTC:ObjectAttributeReference", "001:Current", "002:Analysis"),
    bytes(184, "IPTC:ObjectName", "Object"),
    bytes(185, "IPTC:EditStatus", "Edited"),
    bytes(186, "IPTC:EditorialUpdate", "01"),
    bytes(187, "IPTC:Urgency", "5"),
    list(188, "IPTC:SubjectReference", "IPTC:01000000:::", "IPTC:02000000:::"),
    bytes(189, "IPTC:Category", "ART"),
    list(190, "IPTC:SupplementalCategories", "Sea", "Land"),
    bytes(191, "IPTC:FixtureIdentifier", "Fixture"),
    list(192, "IPTC:Keywords", std::string(64, 'k'), "boat"),
    list(193, "IPTC:ContentLocationCode", "NOR", "SWE"),
    list(194, "IPTC:ContentLocationName", "Norway", "Sweden"),
    {195, "IPTC:ReleaseDate", "2001:01:02", "20010102"},
    {196, "IPTC:ReleaseTime", "01:02:03+01:00", "010203+0100"},
    {197, "IPTC:ExpirationDate", "2002:01:02", "20020102"},
    {198, "IPTC:ExpirationTime", "02:02:03+01:00", "020203+0100"},
    bytes(199, "IPTC:SpecialInstructions", "None"),
    bytes(200, "IPTC:ActionAdvised", "02"),
    list(201, "IPTC:ReferenceService", "One", "Two"),
    {202, "IPTC:ReferenceDate", "2003:01:02", "20030102"},
    list(203, "IPTC:ReferenceNumber", "10000001", "10000002"),
    {204, "IPTC:DateCreated", "2004:01:02", "20040102"},
    {205, "IPTC:TimeCreated", "04:02:03+01:00", "040203+0100"},
    {206, "IPTC:DigitalCreationDate", "2005:01:02", "20050102"},
    {207, "IPTC:DigitalCreationTime", "05:02:03+01:00", "050203+0100"},
    bytes(208, "IPTC:OriginatingProgram", "Program"),
    bytes(209, "IPTC:ProgramVersion", "1.0"),
    bytes(210, "IPTC:ObjectCycle", "a"),
    list(211, "IPTC:By-line", "Ann", "Bob"),
    list(212, "IPTC:By-lineTitle", "Chief", "Aide"),
    bytes(213, "IPTC:City", "Bergen"),
    bytes(214, "IPTC:Sub-location", "Quay"),
    bytes(215, "IPTC:Province-State", "West"),
    bytes(216, "IPTC:Country-PrimaryLocationCode", "DNK"),
    bytes(217, "IPTC:Country-PrimaryLocationName", "Denmark"),
    bytes(218, "IPTC:OriginalTransmissionReference", "Wire"),
    bytes(219, "IPTC:Headline", "Ship arrives"),
    bytes(220, "IPTC:Credit", "Agency"),
    bytes(221, "IPTC:Source", "Archive"),
    bytes(222, "IPTC:CopyrightNotice", "Free"),
    list(223, "IPTC:Contact", "Desk", "Night desk"),
    bytes(224, "IPTC:Caption-Abstract", std::string(2000, 'c')),
    list(225, "IPTC:Writer-Editor", "Cid", "Dee"),
    bytes(226, "IPTC:LanguageIdentifier", "en"),
};

// One line of ExifTool's -args output, and equally one line of an argument file. Row 30 becomes
// "-ExifIFD:MeteringMode=5". The newline is part of the text searched for, so a value that merely
// starts like the expected one does not match.
std::string argumentOf(const Row& row) { return '-' + row.tag + '=' + row.shown + '\n'; }

// Three tags hold tables that it would not write, or not as they are given.
constexpr std::string_view PLAIN_TAGS = R"(%Image::ExifTool::UserDefined = ('Image::ExifTool::Exif::Main' => {
  0x8828 => {Name => 'PlainOecf', Writable => 'undef'},
  0xa20c => {Name => 'PlainResponse', Writable => 'undef'},
  0xa302 => {Name => 'PlainPattern', Writable => 'undef'}}); 1;)";

// A test sets file_ before it calls run. File names in the arguments are relative to dir_, where
// run puts the image and the configuration.
class ExifTool : public testing::Test {
 protected:
  // Runs it on the file, and answers what it printed.
  std::string run(const std::string& arguments) {
    // The image is written anew on every call, so an edit made by an earlier call survives only if
    // the test left it in file_.
    writeFile(dir_ / "image.jpg", file_);
    writeFile(dir_ / "config", blobOf(PLAIN_TAGS));
    // ExifTool accepts -config only as its first option. With -n it shows and takes plain numbers,
    // such as 5 for a metering mode, instead of words. The quotes keep a shell from taking '|' for
    // a pipe.
    const TempDir::Outcome outcome = dir_.run("exiftool -config config -n -sep '|' " + arguments + " image.jpg");
    // EXPECT and not ASSERT, because ASSERT needs a function that returns nothing.
    EXPECT_EQ(outcome.status, 0);
    // ExifTool reports a tag that it cannot set on the error stream, and may still write the
    // others, so the status alone would not do.
    EXPECT_EQ(outcome.err, "");
    // Picks up what ExifTool wrote. Without this the write tests would examine the picture as it
    // was before the edit.
    file_ = readFile(dir_ / "image.jpg");
    return outcome.out;
  }

  TempDir dir_;
  Blob file_;
};

TEST_F(ExifTool, ReadsEveryCommentThatWeWrite) {
  // The two Exif saves share their rows but not their flags, so the same comments must come out
  // with the same values either way.
  for (const auto& [format, flags] :
       {std::pair{FMT_JPEG_444, 0}, {FMT_EXIF_JPEG_420, 0}, {FMT_EXIF_JPEG_422, SAVEF2_MOTOROLA}}) {
    const std::vector<Row>& rows = format == FMT_JPEG_444 ? JFIF_ROWS : EXIF_ROWS;
    std::map<int, std::string> texts;
    // Keyed by id, so a second row with the same id in one table would silently replace the first
    // and then fail the search below.
    for (const Row& row : rows) texts[row.id] = row.bytes;
    Comments comments(texts);
    Save save(smoothPicture(16, 16, 24), format, 20);
    save.request.saveFlags2 = flags;
    save.request.commentTable = comments.table();
    file_ = save.file();

    // -G1 names the exact group, such as IFD0 or ExifIFD, as the rows do; -a keeps tags that occur
    // twice from being hidden.
    const std::string shown = run("-args -a -G1");
    for (const Row& row : rows) EXPECT_TRUE(shown.find(argumentOf(row)) != std::string::npos) << argumentOf(row);
    // ExifTool lists damage that it finds in a file as a Warning tag among the others, which the
    // checks in run do not see.
    EXPECT_THAT(shown, testing::Not(testing::HasSubstr("Warning")));
  }
}

TEST_F(ExifTool, WritesCommentsThatWeRead) {
  // The empty order stands for the JFIF rows, which need no byte order; the other two write the
  // Exif rows once in each order.
  for (const std::string order : {"", "II", "MM"}) {
    const std::vector<Row>& rows = order.empty() ? JFIF_ROWS : EXIF_ROWS;
    std::string arguments = order.empty() ? "" : "-ExifByteOrder=" + order + '\n';
    for (const Row& row : rows) arguments += argumentOf(row);
    // An argument file takes one argument per line, so values with spaces, such as "A. Painter",
    // need no quoting.
    writeFile(dir_ / "arguments", blobOf(arguments));
    // A fresh picture for each order, so nothing written in the pass before can satisfy the
    // checks.
    file_ = savePicture(smoothPicture(16, 16, 24), FMT_JPEG_444, 20);
    run("-@ arguments");
    for (const Row& row : rows) EXPECT_EQ(readComment(file_, row.id), row.bytes) << order << ' ' << row.tag;
  }
}

TEST_F(ExifTool, ExtractsOurThumbnail) {
  const Picture picture = smoothPicture(40, 30, 24);
  TestBitmap stamp = bitmapOf(picture);
  Save save(smoothPicture(64, 48, 24), FMT_EXIF_JPEG_420, 4);
  save.request.stamp = stamp;
  save.request.saveFlags2 = SAVEF2_JPEG_STAMP;
  file_ = save.file();
  // -b prints the thumbnail's raw bytes, so the output is itself a JPEG file.
  writeFile(dir_ / "thumbnail.jpg", blobOf(run("-b -ThumbnailImage")));
  // djpeg does the decoding, so the thumbnail is judged without our own decoder. It was compressed
  // with loss, hence a bound on the mean difference instead of equality.
  EXPECT_LT(difference(fromPnm(blobOf(dir_.run("djpeg thumbnail.jpg").out)), picture).mean, 3);
}

TEST_F(ExifTool, EmbedsAThumbnailThatWeLoad) {
  writeFile(dir_ / "thumbnail.ppm", toPnm(smoothPicture(40, 30, 24)));
  // Without this file neither pass below has anything to embed, so the test stops here.
  ASSERT_EQ(dir_.run("cjpeg -outfile thumbnail.jpg thumbnail.ppm").status, 0);
  for (const std::string order : {"II", "MM"}) {
    file_ = savePicture(smoothPicture(64, 48, 24), FMT_JPEG_444, 20);
    // "<=" sets the tag from the contents of a file. Unquoted, a shell would take the '<' for a
    // redirection.
    run("-ExifByteOrder=" + order + " '-ThumbnailImage<=thumbnail.jpg'");
    TestBitmap stamp;
    ASSERT_EQ(readStamp(file_, stamp), STATUS_OK) << order;
    // Equality is right here although JPEG is lossy: both sides decode the same compressed bytes.
    EXPECT_EQ(pictureOf(stamp), loadPicture(readFile(dir_ / "thumbnail.jpg")));
  }
}

}  // namespace
}  // namespace zokap::test
