/*
 * Converts a YUV layout described by the caller to RGB. clrYuvToRgbOpt checks the sampling factors
 * and picks the planar or the packed path; either path checks the remaining options and builds a
 * source object that turns a component and a pixel position into a byte offset. convertFrom then
 * runs the same pixel loop over either kind of source. The checks have to come first, because the
 * source constructors divide by option values without testing them.
 */
#include "color/custom_yuv.h"

#include <span>

#include "color/studio_yuv.h"
#include "color/video_yuv.h"

namespace zokap {
namespace {

// How many pixels across and down share one sample of a component.
struct Sampling {
  size_t across = 1;
  size_t down = 1;

  Sampling() = default;
  // A negative factor would turn into a huge one, so factorsFit must have passed before.
  Sampling(int32_t horizontal, int32_t vertical)
      : across(static_cast<size_t>(horizontal)), down(static_cast<size_t>(vertical)) {}
};

enum Component : uint8_t { Y, U, V, COMPONENTS };

std::array<Sampling, COMPONENTS> samplingOf(const YuvOptions& options) {
  return {Sampling(), Sampling(options.uHorizSampling, options.uVertSampling),
          Sampling(options.vHorizSampling, options.vVertSampling)};
}

class PlanarSource {
 public:
  PlanarSource(const RowBatch& rows, const YuvOptions& options) : sampling_(samplingOf(options)), width_(rows.width) {
    constexpr std::array<std::array<Component, COMPONENTS>, 6> ORDERS = {
        {{Y, U, V}, {Y, V, U}, {U, Y, V}, {U, V, Y}, {V, Y, U}, {V, U, Y}}};
    // A negative number becomes a huge size_t and so takes the branch below as well. There width *
    // height bytes suffice, because sharing samples only makes the offsets smaller.
    const auto order = static_cast<size_t>(options.layoutTable[0]);
    if (order >= ORDERS.size()) {  // all three planes start at the first byte
      bytes_ = rows.width * rows.height;
      return;
    }
    for (const Component plane : ORDERS[order]) {
      start_[plane] = bytes_;
      // With 4 x 2 pixels, chroma shared by 2 x 2 and order 1 (Y, V, U), Y starts at 0, V at 8 and
      // U at 10, 12 bytes in all.
      bytes_ += rows.width / sampling_[plane].across * (rows.height / sampling_[plane].down);
    }
  }

  size_t bytes() const { return bytes_; }

  size_t offset(Component plane, size_t x, size_t y) const {
    const Sampling& sampling = sampling_[plane];
    return start_[plane] + y / sampling.down * (width_ / sampling.across) + x / sampling.across;
  }

 private:
  std::array<Sampling, COMPONENTS> sampling_;
  std::array<size_t, COMPONENTS> start_{};
  size_t width_;
  size_t bytes_ = 0;
};

class PackedSource {
 public:
  PackedSource(const RowBatch& rows, const YuvOptions& options)
      : sampling_(samplingOf(options)),
        table_(options.layoutTable),
        groupPixels_(static_cast<size_t>(options.groupPixels)) {
    for (const Component component : {Y, U, V}) {
      firstEntry_[component] = groupBytes_;
      // Two pixels sharing one U and one V make a group of 2 + 1 + 1 = 4 bytes, whose table
      // entries start at 0 for Y, 2 for U and 3 for V.
      groupBytes_ += groupPixels_ / sampling_[component].across;
    }
    const size_t rowBytes = rows.width / groupPixels_ * groupBytes_;
    // The gap is that of three bytes per pixel, however few the groups take.
    stride_ = rowBytes + rowGap(rows.width * sizeof(Triple), rows.srcAlign);
    // The last row needs no gap. The height must not be 0 here, or the subtraction would wrap;
    // clrYuvToRgbOpt refuses that.
    bytes_ = (rows.height - 1) * stride_ + rowBytes;
  }

  // The table has one entry for each byte of a group.
  bool staysWithinGroups() const {
    // A negative entry becomes huge through the cast and fails too. Once this holds, offset()
    // stays below bytes() for every pixel of the batch.
    return std::ranges::all_of(std::span(table_, groupBytes_),
                               [this](int32_t entry) { return static_cast<size_t>(entry) < groupBytes_; });
  }

  size_t bytes() const { return bytes_; }

  size_t offset(Component component, size_t x, size_t y) const {
    // With the table {0, 2, 1, 3} for groups of two pixels, pixel 3 finds its U at 3 / 2 * 4 + 1 =
    // 5 and its Y at 4 + 2 = 6.
    const int32_t entry = table_[firstEntry_[component] + x % groupPixels_ / sampling_[component].across];
    return y * stride_ + x / groupPixels_ * groupBytes_ + static_cast<size_t>(entry);
  }

 private:
  std::array<Sampling, COMPONENTS> sampling_;
  std::array<size_t, COMPONENTS> firstEntry_{};
  const int32_t* table_;
  size_t groupPixels_;
  size_t groupBytes_ = 0;
  size_t stride_ = 0;
  size_t bytes_ = 0;
};

template <class Source>
Status convertFrom(const Source& source, const RowBatch& allRows, const YuvOptions& options, RgbOrder order) {
  const Yuv black = options.fullRange != 0 ? Yuv{0, 0, 0} : YUV_BLACK;
  const auto convert = [&](const RowBatch& rows) -> Status {
    for (size_t y = 0; y < rows.height; ++y) {
      uint8_t* dst = rows.dst + y * pixelRowStride<Rgb>(rows.width, rows.dstAlign);
      for (size_t x = 0; x < rows.width; ++x) {
        // Reads through rows.src and not allRows.src, since rows may describe the copy; the source
        // object holds no pixel pointer and serves both.
        const auto sample = [&](Component component) { return rows.src[source.offset(component, x, y)]; };
        const Rgb rgb = rgbFromYuv({sample(Y), sample(U), sample(V)}, black, /*rounding=*/0);
        storePixel(dst + x * sizeof(Rgb), inOrder(rgb, order));
      }
    }
    return STATUS_OK;
  };
  return allRows.src == allRows.dst ? convertFromCopy(allRows, source.bytes(), convert) : convert(allRows);
}

// One factor must be a multiple of the other.
bool factorsFit(int32_t first, int32_t second) {
  const auto [smaller, larger] = std::minmax(first, second);
  // The first test also keeps the remainder from dividing by zero. 2 and 4 fit, 2 and 3 do not;
  // after a fit the larger factor is a multiple of both, so the callers test sizes against that
  // one alone.
  return smaller >= 1 && larger % smaller == 0;
}

Status convertPlanar(const RowBatch& rows, const YuvOptions& options, RgbOrder order) {
  if (rows.srcAlign > 1) return ERR_PLANAR_ALIGNMENT;
  if (options.layoutTable == nullptr) return ERR_BAD_ARGUMENT;
  const Sampling unit(std::max(options.uHorizSampling, options.vHorizSampling),
                      std::max(options.uVertSampling, options.vVertSampling));
  TRY_OK(clrCheckWholeUnits(rows, unit.across, unit.down));
  return convertFrom(PlanarSource(rows, options), rows, options, order);
}

Status convertPacked(const RowBatch& rows, const YuvOptions& options, RgbOrder order) {
  const int32_t sharing = std::max(options.uHorizSampling, options.vHorizSampling);
  if (options.groupPixels < 1 || options.groupPixels % sharing != 0) return ERR_BAD_YUV_SAMPLING;
  if (options.layoutTable == nullptr) return ERR_BAD_ARGUMENT;
  TRY_OK(clrCheckWholeUnits(rows, static_cast<size_t>(options.groupPixels), 1));
  const PackedSource source(rows, options);
  if (!source.staysWithinGroups()) return ERR_BAD_ARGUMENT;
  return convertFrom(source, rows, options, order);
}

}  // namespace

Status clrYuvToRgbOpt(const RowBatch& rows, const YuvOptions& options, RgbOrder order) {
  if (rows.width == 0 || rows.height == 0) return ERR_BAD_ARGUMENT;
  const bool planar = options.planar != 0;
  if (!planar && (options.uVertSampling > 1 || options.vVertSampling > 1)) return ERR_YUV_NOT_PLANAR;
  if (!factorsFit(options.uVertSampling, options.vVertSampling) ||
      !factorsFit(options.uHorizSampling, options.vHorizSampling)) {
    return ERR_BAD_YUV_SAMPLING;
  }
  return planar ? convertPlanar(rows, options, order) : convertPacked(rows, options, order);
}

}  // namespace zokap
