/*
 * Runs each export of the module against a sample file held in memory and gathers what the caller
 * could observe of the call. casesOf pairs the samples with the rows of OPERATIONS whose predicate
 * accepts them, and Case::run then calls the chosen function with a Host. That function builds the
 * request, makes the call and puts the bytes it got into host.received; when the call fails, most
 * of them also compare the caller's records and buffers with copies taken beforehand. These
 * results gather in the Host, so outcomes can be compared only if each run starts with a fresh
 * one.
 */
#include "robustness/operations.h"

#include <cstring>
#include <optional>
#include <utility>

#include "codec/formats.h"
#include "filter/compress_run.h"
#include "filter/tiff_changes.h"
#include "metadata/flashpix.h"
#include "metadata/tiff/tags.h"
#include "runtime/thread_record.h"
#include "support/tiff_files.h"

namespace zokap::test {
namespace {

constexpr int STAMP_WIDTH = 5;
constexpr int STAMP_HEIGHT = 3;
constexpr int TILE_SIZE = 16;
constexpr uint32_t READ_BUFFER_SIZE = 24;  // so that some read falls inside the last coding unit
// Must hold the longest value that an operation reads, since getTag passes no size along with its
// buffer. The tag that saveSample writes, three shorts, takes 6 of these bytes.
constexpr size_t VALUE_ROOM = 64;

// The default bitmap stands for no thumbnail: hand-made samples are not saved, so they need none
// even when their file contains one.
TestBitmap stampFor(const Sample& sample) {
  if (sample.stampBits == 0 || sample.handMade) return {};
  return {randomPixels(STAMP_WIDTH, STAMP_HEIGHT, sample.stampBits), sample.stampBits, Storage::Caller};
}

template <class Request>
Request requestFor(Host& host) {
  return {.fileName = Host::FILE_NAME, .hostRecord = host.files.record()};
}

PageRef pageOf(Host& host, int32_t page) { return {host.files.record(), Host::FILE_NAME, page}; }

// ---- Which samples an operation suits

bool any(const Sample& /*sample*/) { return true; }
bool isSaved(const Sample& sample) { return !sample.handMade; }
bool isProgressive(const Sample& sample) { return sample.passes != 0; }
bool hasStamp(const Sample& sample) { return sample.stampBits != 0; }
// Only hand-made files with a thumbnail are asked for an extension; isSaved keeps these same files
// away from the operations that encode a sample.
bool hasExtension(const Sample& sample) { return hasStamp(sample) && sample.handMade; }
bool hasMetadata(const Sample& sample) { return sample.hasMetadata; }
bool hasPages(const Sample& sample) { return sample.hasMetadata && isTiffFormat(sample.format); }
bool hasTags(const Sample& sample) { return hasPages(sample) || (sample.hasMetadata && isExifFormat(sample.format)); }
// The complement of hasTags among samples with metadata, so a sample gets either the tag operation
// or the IPTC one, not both.
bool hasKeywords(const Sample& sample) { return sample.hasMetadata && !hasTags(sample); }

// A stream without a TIFF or Exif container and without a thumbnail, which is what the calls on
// plain memory buffers are tried with.
bool isBareStream(const Sample& sample) {
  return !isTiffFormat(sample.format) && !isExifFormat(sample.format) && !hasStamp(sample);
}
bool suitsSaveBuffer(const Sample& sample) { return isBareStream(sample) && isSaved(sample) && !isProgressive(sample); }
// Unlike suitsSaveBuffer this admits progressive samples, because compress hands their number of
// passes on to the run.
bool suitsCompressRun(const Sample& sample) {
  return isBareStream(sample) && isSaved(sample) && !isLabFormat(sample.format) && sample.bits == 24;
}

// ---- Reading

// What the caller's memory holds before a call, so that whatever the module writes there shows.
constexpr uint8_t HOST_BYTE = 0x5A;
constexpr int32_t HOST_RESOLUTION = 1234;

// Filling by memset reaches padding too, so records can be compared as raw bytes. An untouched
// uint16_t reads 0x5A5A, and an untouched uint32_t 0x5A5A5A5A.
template <class Record>
Record hostFilled() {
  Record record;
  std::memset(&record, HOST_BYTE, sizeof record);
  return record;
}

// The host opens and closes the handle itself, whatever the status, since ~Host expects none to be
// left open. On success the whole record is received, so a field that the module left unset shows
// up as the fill byte.
int32_t info(Host& host) {
  static constexpr PageCountRequest COUNT_PAGES{.flags = PAGECOUNTF_WANTED};
  const auto before = hostFilled<ImageInfoRecord>();
  ImageInfoRecord record = before;
  InfoRequest request{.fileHandle = host.files.open(Host::FILE_NAME),
                      .info = &record,
                      .pageCountRequest = &COUNT_PAGES,
                      .hostRecord = host.files.record()};
  const int32_t status = fltInfo(&request);
  host.files.close(request.fileHandle);
  if (status == STATUS_OK) {
    host.receiveRecord(record);
  } else {
    host.noteChange("the info record", before, record);
  }
  return status;
}

// Until the first rows, a load gives the bitmap nothing, neither a resolution nor a palette for the host to free.
int32_t loadWith(Host& host, const LoadOptions& options) {
  // Stays empty if the load ends before begin has run; there is then nothing to compare with.
  std::optional<std::pair<BitmapRecord, ImageInfoRecord>> before;
  const auto begin = [&](LoadRequest& request) {
    request.readBufferSize = READ_BUFFER_SIZE;
    request.bitmap->xResolution = request.bitmap->yResolution = HOST_RESOLUTION;
    // Copied after the host's own settings above, so that these do not count as changes made by
    // the load.
    before = {*request.bitmap, *request.info};
    host.rowFlags = 0;
  };
  // Receives the rows of the latest delivery only, starting at its first row, so that no strip is
  // recorded twice. The bytes are taken before answer() is asked, so a strip whose callback
  // refuses is recorded as well.
  const auto takeRows = [&](const Loaded& soFar) {
    const Delivery& rows = soFar.deliveries.back();
    host.rowFlags = rows.flags;
    host.receiveRecord(rows);
    host.receive({soFar.picture.row(rows.firstRow), rows.rowCount * soFar.picture.stride()});
    return host.answer();
  };
  const Loaded loaded = loadFile(host.files, Host::FILE_NAME, options, {begin, takeRows});
  if (before && loaded.status < 0) {
    // Once rows have been delivered the bitmap may rightly have changed, so it is compared only
    // when none were. The info record must be unchanged after a failure at any point.
    if (loaded.deliveries.empty()) host.noteChange("the bitmap", before->first, loaded.bitmap);
    host.noteChange("the info record", before->second, loaded.info);
  }
  return loaded.status;
}

int32_t loadFirstPage(Host& host) { return loadWith(host, {}); }
int32_t loadSecondPage(Host& host) { return loadWith(host, {.pageNumber = 2}); }
int32_t loadInPasses(Host& host) { return loadWith(host, {.passes = host.sample.passes}); }

int32_t loadBuffer(Host& host) {
  Picture rows;
  // Samples of 12 bits are asked for as 16 bits per pixel; other depths are asked for as they are.
  const int bits = host.sample.bits == 12 ? 16 : host.sample.bits;
  const int32_t status = BufferLoad{SAMPLE_WIDTH, SAMPLE_HEIGHT, bits}.run(host.file(), rows);
  host.receive(rows.pixels);
  return status;
}

// A stamp that could not be made leaves the bitmap as it was, but for the flag that says so.
int32_t getStamp(Host& host) {
  TestBitmap stamp;
  stamp->xResolution = stamp->yResolution = HOST_RESOLUTION;
  const BitmapRecord before = *stamp.get();
  auto request = requestFor<StampRequest>(host);
  request.stampBitmap = stamp;
  const int32_t status = fltGetStamp(&request);
  // The bitmap must own pixels exactly when the call succeeds: a failure that leaves an allocation
  // behind is caught here, as is a success without one.
  EXPECT_EQ(bmpIsAllocated(stamp), status == STATUS_OK);
  for (int y = 0; y < stamp->height; ++y) host.receive(stamp.row(y));
  if (status != STATUS_OK) host.noteChange("the stamp", before, *stamp.get());
  return status;
}

// The comment's number is a template argument so that each instance fits the plain function
// pointer in Operation.
template <int ID>
int32_t comment(Host& host) {
  const Blob before(VALUE_ROOM, HOST_BYTE);
  Blob value = before;
  auto request = requestFor<CommentRequest>(host);
  request.commentIndex = ID;
  request.buffer = value.data();
  request.bufferSize = value.size();
  request.format = host.sample.format;
  const int32_t length = fltComment(&request);
  if (length > 0) {
    // The whole buffer is received, not just `length` bytes, so that anything written behind the
    // text shows too. A length of 0, the answer for an absent comment, takes the other branch and
    // must leave the buffer alone.
    host.receive(value);
  } else {
    host.noteChange("the buffer", Bytes(before), Bytes(value));
  }
  return length;
}

int32_t getTag(Host& host) {
  const Blob before(VALUE_ROOM, HOST_BYTE);
  Blob value = before;
  auto type = hostFilled<uint16_t>();
  auto count = hostFilled<uint32_t>();
  auto request = requestFor<TagRequest>(host);
  request.tagId = SAMPLE_TAG;
  request.typeOut = &type;
  request.countOut = &count;
  request.valueBuffer = value.data();
  request.format = host.sample.format;
  const int32_t status = fltGetTag(&request);
  if (status == STATUS_OK) {
    host.receive(value);
    host.receiveRecord(type);
    host.receiveRecord(count);
  } else {
    host.noteChange("the value", Bytes(before), Bytes(value));
    host.noteChange("the type", hostFilled<uint16_t>(), type);
    host.noteChange("the count", hostFilled<uint32_t>(), count);
  }
  return status;
}

int32_t getExtension(Host& host) {
  const LoadOptions options{};
  ExtensionRequest request{.fileName = Host::FILE_NAME, .options = &options};
  // This request is given no host record, so the thread adopts the host's before the call.
  thrAdoptHostRecord(host.files.record());
  const int32_t status = fltGetExtension(&request);
  // The status does not decide whether there is a list to free: one that came with a failure is
  // still read and released below.
  if (!request.contentsList) return status;
  const FpxEntry& stream = request.contentsList->entries[0];
  if (stream.data) host.receive({static_cast<const uint8_t*>(stream.data), stream.size});
  fpxFreeContents(request.contentsList);
  return status;
}

// ---- Writing

int32_t save(Host& host) { return saveSample(host, 1); }

template <uint32_t FLAGS>
int32_t saveBuffer(Host& host) {
  return BufferSave{host.sample.picture(), host.sample.format, host.sample.quality, FLAGS}.run(host.received);
}

int32_t compress(Host& host) {
  constexpr int ROWS_PER_CALL = 16;
  const Sample& sample = host.sample;
  CompressRun run(sample.picture(), isKelmFormat(sample.format) ? KELM : JPEG_420, sample.quality, ROWS_PER_CALL);
  run.request.passes = sample.passes;
  // Lets Host::answer count these callbacks, so that refuseAt can stop the run at any of them.
  run.answer = [&] { return host.answer(); };
  const int32_t status = run.all();
  host.receive(run.stream);
  return status;
}

// ---- Changing

int32_t appendPage(Host& host) { return saveSample(host, 3); }
// Here and below the page numbers assume a sample file of two pages: page 2 is loaded, replaced
// and given tags, and page 3 is the one appended.
int32_t insertPage(Host& host) { return saveSample(host, 1, PAGEF_INSERT); }
int32_t replacePage(Host& host) { return saveSample(host, 2, PAGEF_REPLACE); }
int32_t deleteFirstPage(Host& host) { return deletePage(pageOf(host, 1)); }
// Nine bytes do not fit in the four that a classic TIFF entry has for its value, so this value
// needs room outside the directory.
int32_t setTag(Host& host) { return setTags(pageOf(host, 2), {tagOf(SAMPLE_TAG + 1, TIFF_BYTE, Blob(9, 1))}); }
// The directory keeps its size, so it is written over in its place, and so is the old value.
int32_t setTagsInPlace(Host& host) {
  const std::vector<uint32_t> subfileType{0};
  // The same type and count as the 1, 2, 3 that saveSample writes, so the new value needs exactly
  // the 6 bytes of the old one.
  const std::vector<uint16_t> values{4, 5, 6};
  return setTags(pageOf(host, 1),
                 {tagOf(TAG_NEW_SUBFILE_TYPE, TIFF_LONG, subfileType), tagOf(SAMPLE_TAG, TIFF_SHORT, values)});
}
// Covers a text that shrinks, 7 characters where saveSample writes the 18 of "the text of page 1",
// together with a comment that saveSample does not write.
int32_t setComment(Host& host) {
  return setComments(pageOf(host, 1), {{CMT_DESCRIPTION, "shorter"}, {CMT_MAKE, "a new tag"}});
}

// Access decides what the file holds at the start: Case::host gives Creates an empty file and the
// other two the sample's bytes. The last column is set only where a missing item has an answer of
// its own, such as 0 for a comment.
constexpr Operation OPERATIONS[] = {
    {"fltInfo", Access::Reads, any, info},
    {"fltLoad", Access::Reads, any, loadFirstPage},
    {"fltLoad of page 2", Access::Reads, hasPages, loadSecondPage},
    {"fltLoad in passes", Access::Reads, isProgressive, loadInPasses},
    {"fltLoadBuffer", Access::Reads, isBareStream, loadBuffer},
    {"fltGetStamp", Access::Reads, hasStamp, getStamp, ERR_NO_STAMP},
    {"fltComment", Access::Reads, hasMetadata, comment<CMT_DESCRIPTION>, 0},
    {"fltComment for IPTC", Access::Reads, hasKeywords, comment<CMT_KEYWORDS>, 0},
    {"fltGetTag", Access::Reads, hasTags, getTag, ERR_NOT_FOUND},
    {"fltGetExtension", Access::Reads, hasExtension, getExtension},
    {"fltSave", Access::Creates, isSaved, save},
    {"fltSaveBuffer", Access::Creates, suitsSaveBuffer, saveBuffer<0>},
    {"fltSaveBuffer in fields", Access::Creates, suitsSaveBuffer, saveBuffer<BUFSAVE_TWO_FIELDS | BUFSAVE_AVI1>},
    {"fltCompressBuffer", Access::Creates, suitsCompressRun, compress},
    {"fltSave appending", Access::Changes, hasPages, appendPage},
    {"fltSave inserting", Access::Changes, hasPages, insertPage},
    {"fltSave replacing", Access::Changes, hasPages, replacePage},
    {"fltDeletePage", Access::Changes, hasPages, deleteFirstPage},
    {"fltSetTag", Access::Changes, hasPages, setTag},
    {"fltSetTag in place", Access::Changes, hasPages, setTagsInPlace},
    {"fltSetComment", Access::Changes, hasPages, setComment},
};

}  // namespace

Host::Host(const Sample& subject, Blob contents) : sample(subject), stamp(stampFor(subject)) {
  file() = std::move(contents);
}

// Checks every operation for leaked handles, including those in which a callback refused or a
// fault was injected.
Host::~Host() { EXPECT_EQ(files.openHandles(), 0U); }

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << "status " << outcome.status << ", " << outcome.received.size() << " bytes received, a file of "
       << outcome.file.size();
  if (!outcome.leftOnFailure.empty()) *out << ", and the failure changed " << outcome.leftOnFailure;
}

// Copies the results, so the host can still be examined afterwards.
Outcome Case::run(Host& host) const {
  const int32_t status = operation.run(host);
  return {status, host.received, host.file(), host.leftOnFailure};
}

// A new host has refuseAt 0, which the callback count never equals on its way up from 1, so
// nothing refuses.
Outcome Case::runUndisturbed() const {
  Host calm = host();
  return run(calm);
}

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.operation.name << " on " << c.sample.name;
}

// A Case keeps references, so the samples behind `subjects` must outlive the returned vector.
std::vector<Case> casesOf(std::span<const Sample> subjects) {
  std::vector<Case> cases;
  for (const Sample& sample : subjects) {
    for (const Operation& operation : OPERATIONS) {
      if (operation.suits(sample)) cases.push_back({operation, sample});
    }
  }
  return cases;
}

Blob contentsOf(const Sample& sample, const Blob& file) {
  Host host(sample, file);
  int32_t page = 0;
  for (const TiffDirectory& directory : tiffPages(file)) {
    // The load appends the page's rows first and its status follows them, so a page that no longer
    // loads changes the result as well.
    host.receiveRecord(loadWith(host, {.pageNumber = ++page}));
    for (const auto& [tag, field] : directory.fields) {
      // Page numbers are a courtesy to viewers, for which no change fails.
      if (tag == TAG_PAGE_NUMBER) continue;
      host.receiveRecord(tag);
      for (const uint32_t number : field.numbers) host.receiveRecord(number);
    }
  }
  return host.received;
}

// The comments, the tag and its values are locals that the request only points to, so they have to
// live until the save has returned.
int32_t saveSample(Host& host, int32_t page, uint32_t pageFlags) {
  const Sample& sample = host.sample;
  Comments comments(CommentTexts{{CMT_DESCRIPTION, "the text of page " + std::to_string(page)}, {CMT_KEYWORDS, "sea"}});
  const std::vector<uint16_t> values{1, 2, 3};
  const TagNode tag = tagOf(SAMPLE_TAG, TIFF_SHORT, values);

  Save saving(sample.picture(), sample.format, sample.quality);
  SaveRequest& request = saving.request;
  request.saveFlags2 = sample.saveFlags2 | pageFlags;
  request.passes = sample.passes;
  request.pageInfo.page = page;
  request.tileWidth = request.tileHeight = TILE_SIZE;
  if (hasStamp(sample)) request.stamp = host.stamp;
  if (sample.hasMetadata) {
    request.commentTable = comments.table();
    request.tagList = &tag;
  }
  // The prepare callback cannot refuse with a positive number.
  if (host.refusal < STATUS_OK) saving.prepareAnswer = host.answer();
  // Callbacks are counted from 1. With a refusal below STATUS_OK the prepare answer has already
  // been drawn and counted above, so refuseAt 1 hits the prepare callback and 2 the first row
  // callback; otherwise 1 is the first row callback.
  saving.rowAnswer = [&](int /*row*/) { return host.answer(); };
  const SaveRequest before = saving.request;
  // The request holds just a pointer to the stamp, so comparing requests would miss a change to
  // the stamp's record.
  const BitmapRecord stampBefore = *host.stamp.get();
  const int32_t status = saving.run(host.files, Host::FILE_NAME);
  if (status != STATUS_OK) {
    SaveRequest after = saving.request;
    after.fileName = before.fileName;  // which the test's host fills in as it calls
    after.hostRecord = before.hostRecord;
    host.noteChange("the request", before, after);
    host.noteChange("the stamp", stampBefore, *host.stamp.get());
  }
  return status;
}

}  // namespace zokap::test
