/*
 * Turns application segments into flags, density, video field sizes and colour data in the codec
 * context. mkrReadApp picks a reader by marker code, and the reader then checks the identifier
 * that begins the body. Nothing here returns a status, so a segment whose identifier does not
 * match changes nothing. The order of segments counts: a JFXX thumbnail is noted only after a JFIF
 * segment, and a later density can replace an earlier one.
 */
#include "codec/markers/app_reader.h"

#include <algorithm>

#include "codec/markers/markers.h"
#include "metadata/exif/exif_summary.h"

namespace zokap {
namespace {

using namespace std::string_view_literals;

void readJfif(CodecContext& ctx, ByteReader segment) {
  constexpr size_t FIELDS_SIZE = 9;
  // Version 2, unit 1, densities 2 + 2 and thumbnail width and height 1 + 1 make nine bytes, so
  // the reads below need no checks of their own.
  if (!segment.has(FIELDS_SIZE)) return;
  ctx.reader.jfifSeen = true;
  segment.skip(2);  // The version.
  // Braced initialisers are evaluated from left to right, so the reads follow the order of the
  // bytes.
  const Density density{.densityUnit = segment.u8(), .xDensity = segment.u16be(), .yDensity = segment.u16be()};
  const bool densityKnown = ctx.density.xDensity != 0 || ctx.density.yDensity != 0;
  // A bare aspect ratio must not displace a density found earlier, so it is taken only while both
  // values are zero.
  if (density.densityUnit != DENSITY_ASPECT || !densityKnown) ctx.density = density;
  if (segment.u8() != 0 && segment.u8() != 0) ctx.flags |= CCF_HAS_STAMP;
}

void readJfxx(CodecContext& ctx, ByteReader segment) {
  const uint8_t code = segment.u8();
  const bool hasPixels = (code == JFXX_PALETTE || code == JFXX_RGB) && segment.u8() != 0 && segment.u8() != 0;
  if (code == JFXX_JPEG || hasPixels) ctx.flags |= CCF_HAS_STAMP;
}

void readAvi1(CodecContext& ctx, ByteReader segment) {
  if (segment.empty()) return;
  const uint8_t polarity = segment.u8();
  if (polarity == 0) ctx.flags |= CCF_AVI1;
  if (polarity == 1 || polarity == '1') ctx.flags |= CCF_AVI1 | CCF_FIELD_ODD;
  if (polarity == 2 || polarity == '2') ctx.flags |= CCF_AVI1 | CCF_FIELD_EVEN;

  FieldData& fields = ctx.fields;
  // Cleared before the length check, so that a short segment cannot leave the sizes of an earlier
  // field behind.
  fields.fieldSize1 = fields.fieldSize2 = 0;
  segment.skip(1);
  if (!segment.has(2 * sizeof(uint32_t))) return;
  const uint32_t first = segment.u32be();
  if (!segment.startsWith("96 A")) {
    fields.fieldSize1 = first;
    fields.fieldSize2 = segment.u32be();
  } else if (ctx.has(CCF_FIELD_ODD)) {  // This variant has a single size, and it is little-endian.
    // Bytes 10 27 00 00 were read as 0x10270000 and swap to 0x2710, or 10000. Without
    // CCF_FIELD_ODD both sizes stay zero.
    fields.fieldSize1 = fields.fieldSize2 = byteSwapped(first);
  }
}

Bytes readApp0(CodecContext& ctx, Bytes body) {
  constexpr size_t KJIF_TAIL = 8;
  constexpr size_t KJIF_TYPE = 12;
  ByteReader segment(body);
  if (segment.consume(JFIF_ID)) {
    readJfif(ctx, segment);
  } else if (segment.consume(JFXX_ID)) {
    if (ctx.reader.jfifSeen) readJfxx(ctx, segment);
  } else if (segment.consume(AVI1_ID)) {
    readAvi1(ctx, segment);
  } else if (segment.startsWith("KJIF") && segment.has(KJIF_TAIL)) {
    segment.skip(KJIF_TYPE);
    if (segment.u8() == 2) ctx.flags |= CCF_KJIF2;
    // The marker callback gets the body without these last bytes. The has() test above keeps the
    // subtraction from wrapping.
    return body.first(body.size() - KJIF_TAIL);
  }
  return body;
}

void readExif(CodecContext& ctx, Bytes tiff) {
  const ExifSummary exif = exifReadResolution(tiff);
  Density& density = ctx.density;
  density.xDensity = exif.xDensity.value_or(density.xDensity);
  density.yDensity = exif.yDensity.value_or(density.yDensity);
  if (exif.perCentimeter) density.densityUnit = *exif.perCentimeter ? DENSITY_PER_CM : DENSITY_PER_INCH;
  if (exif.thumbnail != ExifThumbnail::None) ctx.flags |= CCF_HAS_STAMP;
  if (exif.thumbnail == ExifThumbnail::Jpeg) ctx.flags |= CCF_STAMP_JPEG;
}

// The colour fax records of T.42.
void mkrReadG3fax(CodecContext& ctx, ByteReader segment) {
  const uint8_t record = segment.u8();
  LabEncoding& lab = ctx.color.lab;
  if (record == G3FAX_VERSION && segment.has(4)) {
    segment.skip(2);  // The year.
    const int32_t resolution = segment.u16be();
    ctx.density = {DENSITY_PER_INCH, resolution, resolution};
  } else if (record == G3FAX_GAMUT && segment.has(2 * lab.labRange.size())) {
    for (int32_t& value : lab.labRange) value = segment.u16be();
  } else if (record == G3FAX_ILLUMINANT && segment.has(4)) {
    // The name is compared as one number: bytes 00 44 36 35 make 0x443635, D65, at index 1. A name
    // not in the table leaves UNNAMED.
    const auto* const name = std::ranges::find(ILLUMINANT_NAMES, segment.u32be());
    lab.illuminant = LabEncoding::UNNAMED;
    if (name != ILLUMINANT_NAMES.end()) lab.illuminant = static_cast<int32_t>(name - ILLUMINANT_NAMES.begin());
  }
}

// A search through the marker callback looks into these segments itself.
void readApp1(CodecContext& ctx, Bytes body) {
  ByteReader segment(body);
  // Six bytes cover the Exif identifier, and also leave a record byte behind the five of G3FAX.
  if (!segment.has(EXIF_ID.size())) return;
  if (segment.startsWith("Exif")) {
    ctx.flags |= CCF_EXIF;
    if (!ctx.reader.markerCallback) readExif(ctx, body.subspan(EXIF_ID.size()));
  } else if (segment.consume(G3FAX_ID)) {
    ctx.flags |= CCF_LAB;
    if (!ctx.reader.markerCallback) mkrReadG3fax(ctx, segment);
  }
}

void readNitf(CodecContext& ctx, Bytes body) {
  constexpr size_t MIN_SIZE = 21;
  constexpr size_t STREAM_COLOR = 17;
  if (body.size() < MIN_SIZE || !ByteReader(body).startsWith("NITF\0"sv)) return;
  ctx.flags |= body[STREAM_COLOR] == 1 ? CCF_NITF | CCF_RGB : CCF_NITF;
}

void readAdobe(CodecContext& ctx, Bytes body) {
  constexpr size_t TRANSFORM = 11;
  constexpr auto ID = "adobe"sv;
  // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), so the identifier matches in either case.
  const auto lowerCase = [](uint8_t letter) { return letter | 0x20; };
  if (body.size() <= TRANSFORM || !std::ranges::equal(body.first(ID.size()), ID, {}, lowerCase)) return;
  ctx.flags |= CCF_ADOBE;
  ctx.color.adobeTransform = body[TRANSFORM];
}

}  // namespace

Bytes mkrReadApp(CodecContext& ctx, int code, Bytes body) {
  if (code == MKR_APP0) return readApp0(ctx, body);
  if (code == MKR_APP1) readApp1(ctx, body);
  if (code == MKR_APP6) readNitf(ctx, body);
  if (code == MKR_APP14) readAdobe(ctx, body);
  return body;
}

}  // namespace zokap
