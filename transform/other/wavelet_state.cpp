// The wavelet records: their sizes, their Init, their checks and their delay lines.
#include "transform/other/wavelet_state.h"

#include <algorithm>
#include <climits>
#include <concepts>
#include <utility>

#include "core/checks.h"
#include "core/copy.h"
#include "core/fill.h"
#include "core/record_layout.h"
#include "simd/shuffle.h"

namespace vek::wavelet {

// The run pointer first moves on to the last length samples: with length 3 and count 5 it skips
// two. Both halves then get the same samples, which keeps data[i] equal to data[i + length], and
// position 0 starts the window at the oldest of them. A count below length would read before the
// run.
void WtDelayRing::Load(const float* run, ptrdiff_t count) {
  run += count - length;
  Copy(run, data, length);
  Copy(run, data + length, length);
  position = 0;
}

// Works in stages: singles up to an aligned address, blocks of 16, groups of 4, then singles. With
// 60 products and a head of 4, three blocks take 48, two groups take 8, and the tail is empty. The
// sum passes from stage to stage, so regrouping the products can change the rounded result.
float StartupDot(const float* taps, const float* w, ptrdiff_t count) {
  // The product is rounded to float before it is widened, as in the vector lambda below. Widening
  // the factors first would give different low bits.
  const auto product = [&](ptrdiff_t i) { return static_cast<double>(taps[i] * w[i]); };
  const auto products = [&](ptrdiff_t i) {
    return _mm256_cvtps_pd(_mm_mul_ps(_mm_loadu_ps(taps + i), _mm_loadu_ps(w + i)));
  };
  double sum = 0;
  ptrdiff_t i = 0;
  // The head runs up to the next 32-byte boundary of the taps, so it is shorter than 8 floats and
  // needs no test against count. For taps on a multiple of 16 it is 0 or 4.
  if (count >= 57) {
    for (const ptrdiff_t head = simd::BytesToAlignment(taps, 32) / 4; i < head; ++i) sum += product(i);
  }
  if (count - i >= 16) {
    // Product l of a block goes to partial sum l mod 8, the first of which starts from the sum so far.
    __m256d low = _mm256_set_pd(0, 0, 0, sum), high = _mm256_setzero_pd();
    for (; count - i >= 16; i += 16) {
      low = _mm256_add_pd(low, products(i));
      high = _mm256_add_pd(high, products(i + 4));
      low = _mm256_add_pd(low, products(i + 8));
      high = _mm256_add_pd(high, products(i + 12));
    }
    sum = simd::SumOfHalves(simd::Vec<double>(_mm256_add_pd(low, high)));
  }
  if (count - i >= 4) {
    // _mm256_set_pd names the highest lane first, so the sum so far enters lane 0.
    __m256d partial = _mm256_set_pd(0, 0, 0, sum);
    for (; count - i >= 4; i += 4) partial = _mm256_add_pd(partial, products(i));
    sum = simd::SumOfHalves(simd::Vec<double>(partial));
  }
  for (; i < count; ++i) sum += product(i);
  return static_cast<float>(sum);
}

namespace {

template <class Filter>
inline constexpr bool kForward = std::same_as<Filter, WtFwdFilter>;

// The samples of a band's filter ring and of its offset ring.
template <class Filter>
constexpr int64_t RingLength(int64_t taps) {
  // An inverse filter makes two outputs from one input, so 5 taps reach back over 3 inputs, where
  // the forward filter needs 5.
  return kForward<Filter> ? taps : (taps + 1) / 2;
}
template <class Filter>
constexpr int64_t OffsetLength(int64_t offset) {
  // An offset of -1 holds nothing in either direction: the forward case clamps it, and -1 / 2
  // truncates to 0. An inverse offset of 5 holds 2 inputs, and its odd remainder becomes the
  // filter's phase in BuildBand.
  return kForward<Filter> ? std::max<int64_t>(offset, 0) : offset / 2;
}

// The history that a band's delay line holds before its offset's values. Below 1 it holds none.
int HistoryCount(const WtFwdFilter& filter) { return filter.length - 1 - static_cast<int>(filter.phase); }
// For an even length at phase 1 this equals the ring's length: 4 taps give 2, as does RingLength.
// Otherwise it is one less. SetDlyLine chooses its way of loading by this.
int HistoryCount(const WtInvFilter& filter) { return (filter.length + static_cast<int>(filter.phase) - 1) / 2; }

// Sizes are given in bytes and rounded up to 16, so the next piece starts on a multiple of 16
// again. Over a null state the result is just a position and must not be dereferenced.
template <class T>
T* Piece(RecordLayout& layout, int64_t bytes) {
  return reinterpret_cast<T*>(layout.Take<std::byte>(RoundUp(bytes, 16), 16));
}

// Where LayOutBand put the parts of one band. The offset pointers stay null when nothing is held
// back, and second stays null for a forward band.
template <class Filter>
struct BandPieces {
  WtBandState<Filter>* band;
  Filter* filter;
  WtFilterTaps* taps;
  float *tapsCopy, *table;
  float *first, *second;  // The reversed taps; or the even and the odd taps.
  WtDelayRing* ring;
  float* ringData;
  WtDelayRing* offsetRing;
  float* offsetData;
};

// The order of the requests is the memory layout of the record. Moving one shifts the addresses of
// the taps after it, and with them the summing order in StartupDot. Lengths are 64-bit here so
// that the byte counts of very long filters don't overflow before Init compares the total with
// INT_MAX.
template <class Filter>
BandPieces<Filter> LayOutBand(RecordLayout& layout, int64_t taps, int64_t offset) {
  const int64_t ring = RingLength<Filter>(taps), held = OffsetLength<Filter>(offset);
  BandPieces<Filter> pieces{};
  pieces.band = Piece<WtBandState<Filter>>(layout, 32);
  // The struct sizes are fixed byte counts, not sizeof. A struct that grows beyond its count would
  // run into the piece that follows.
  pieces.filter = Piece<Filter>(layout, kForward<Filter> ? 48 : 64);
  pieces.taps = Piece<WtFilterTaps>(layout, 32);
  pieces.tapsCopy = Piece<float>(layout, 4 * taps);
  if constexpr (kForward<Filter>) {
    // Four floats for each pair of taps: 5 taps make 3 pairs and 48 bytes. The ring data below
    // takes 8 bytes a sample because each sample is stored twice.
    pieces.table = Piece<float>(layout, 16 * DivideRoundingUp(taps, 2));
    pieces.ring = Piece<WtDelayRing>(layout, 16);
    pieces.ringData = Piece<float>(layout, 8 * ring);
    pieces.first = Piece<float>(layout, 4 * taps);
  } else {
    // Four floats for each tap, with the number of taps rounded up to even: 5 taps make 6 groups
    // and 96 bytes.
    pieces.table = Piece<float>(layout, 16 * (taps + taps % 2));
    pieces.first = Piece<float>(layout, 4 * ring);
    pieces.second = Piece<float>(layout, 4 * (taps / 2));
    pieces.ring = Piece<WtDelayRing>(layout, 16);
    pieces.ringData = Piece<float>(layout, 8 * ring);
  }
  if (held >= 1) {
    pieces.offsetRing = Piece<WtDelayRing>(layout, 16);
    pieces.offsetData = Piece<float>(layout, 8 * held);
  }
  return pieces;
}

template <class Filter>
struct RecordPieces {
  BandPieces<Filter> low, high;
  float* convArea;
  int64_t size;
};

// One layout for the size query, over nothing, and for Init, over the caller's block.
template <class Filter>
RecordPieces<Filter> LayOut(void* state, int lenLow, int offsLow, int lenHigh, int offsHigh, bool converts) {
  RecordLayout layout(state);
  // Keeps the header's place free. The header itself is stored at the caller's pointer, which is
  // at or before the aligned start, so its end can't pass these 48 bytes.
  layout.Take<std::byte>(48, 16);
  RecordPieces<Filter> pieces{};
  pieces.low = LayOutBand<Filter>(layout, lenLow, offsLow);
  pieces.high = LayOutBand<Filter>(layout, lenHigh, offsHigh);
  // The extra kRecordAlignment pays for moving the start up to an aligned address within the
  // caller's block. The conversion area is added afterwards with its exact byte size, since it
  // follows the bands directly.
  pieces.size = RoundUp(layout.Used(), kRecordAlignment) + kRecordAlignment;
  if (converts) {
    pieces.convArea = layout.Take<float>(kConvBlock, 16);
    pieces.size += kConvBlock * sizeof(float);
  }
  return pieces;
}

// Clears the padding too: a ring of 3 has 6 floats, and 8 are zeroed, which is exactly the piece
// that LayOutBand reserved. A new ring thus starts with a history of zeros.
void MakeRing(WtDelayRing* ring, float* data, int64_t length) {
  Zero(data, RoundUp(2 * length, 4));
  *ring = {data, static_cast<int32_t>(length), 0};
}

// Copies the taps, so the caller's array isn't needed after Init. The pointers stored here are
// absolute addresses inside the record, so a record copied elsewhere would still refer to the old
// block.
template <class Filter>
WtBandState<Filter>* BuildBand(const BandPieces<Filter>& pieces, const float* h, int L, int offset) {
  const int ne = (L + 1) / 2, no = L / 2;
  Copy(h, pieces.tapsCopy, L);
  *pieces.taps = {.length = L, .spare = {}, .taps = pieces.tapsCopy, .table = pieces.table};
  float* const table = pieces.table;
  if constexpr (kForward<Filter>) {
    // With 5 taps the pairs are (h4, h3), (h2, h1) and (h0, 0). The index test supplies that last
    // zero instead of reading h[-1].
    for (int j = 0; j < ne; ++j) {
      const float a = h[L - 1 - 2 * j], b = L - 2 - 2 * j >= 0 ? h[L - 2 - 2 * j] : 0.0f;
      table[4 * j] = table[4 * j + 2] = a;
      table[4 * j + 1] = table[4 * j + 3] = b;
    }
    // Reversed, the taps line up with the ring's window, whose oldest sample comes first.
    for (int i = 0; i < L; ++i) pieces.first[i] = h[L - 1 - i];
    MakeRing(pieces.ring, pieces.ringData, L);
    *pieces.filter = {.taps = pieces.taps,
                      .ring = pieces.ring,
                      .length = L,
                      .spareAfterLength = {},
                      .reversedTaps = pieces.first,
                      .phase = offset == -1 ? 1u : 0u,
                      .spareAtEnd = {}};
  } else {
    // With 3 taps the groups are h2, h1, h0 and zero, each filling four floats.
    for (int g = 0; g < L + L % 2; ++g) std::fill_n(table + 4 * g, 4, g < L ? h[L - 1 - g] : 0.0f);
    // With 5 taps the even ones become h4, h2, h0 and the odd ones h3, h1. A single tap has no odd
    // ones: the second loop doesn't run, and the filter stores null for them.
    for (int i = 0; i < ne; ++i) pieces.first[i] = h[2 * (ne - 1 - i)];
    for (int i = 0; i < no; ++i) pieces.second[i] = h[2 * (no - 1 - i) + 1];
    MakeRing(pieces.ring, pieces.ringData, ne);
    *pieces.filter = {.taps = pieces.taps,
                      .ring = pieces.ring,
                      .length = L,
                      .phase = static_cast<uint32_t>(offset & 1),
                      .evenTaps = pieces.first,
                      .evenLength = ne,
                      .spareAfterEven = {},
                      .oddTaps = no ? pieces.second : nullptr,
                      .oddLength = no,
                      .spareAtEnd = {}};
  }
  // Must be the same calculation as in LayOutBand, which leaves the offset pieces null below 1.
  const int64_t held = OffsetLength<Filter>(offset);
  if (held >= 1) MakeRing(pieces.offsetRing, pieces.offsetData, held);
  *pieces.band = {pieces.filter, held >= 1 ? pieces.offsetRing : nullptr};
  return pieces.band;
}

bool IsKnownType(int type) {
  return type == vekElementType32f || type == vekElementType8u || type == vekElementType16u ||
         type == vekElementType16s;
}

// Lengths are tested for both bands before offsets, so a bad length wins when both are wrong. An
// offset of -1 is valid and selects phase 1 in either direction.
VekResult CheckBands(int lenLow, int offsLow, int lenHigh, int offsHigh) {
  if (lenLow < 1 || lenHigh < 1) return vekResultBadLength;
  if (offsLow < -1 || offsHigh < -1) return vekResultBadWaveletOffset;
  return vekResultOk;
}

// An unknown type leaves the size unwritten, while bad lengths or offsets still report a minimal
// one, because Init stores a header even when it refuses the same values.
template <class Filter>
VekResult GetSize(int type, int lenLow, int offsLow, int lenHigh, int offsHigh, int* size) {
  if (!size) return vekResultNullPointer;
  if (!IsKnownType(type)) return vekResultBadElementType;
  const bool converts = type != vekElementType32f;
  if (VekResult error = CheckBands(lenLow, offsLow, lenHigh, offsHigh)) {
    *size = kRecordAlignment + (converts ? kConvBlock * sizeof(float) : 0);
    return error;
  }
  return ReportSize(LayOut<Filter>(nullptr, lenLow, offsLow, lenHigh, offsHigh, converts).size, size);
}

// Null pointers are refused before anything is written. Later refusals store the empty header, and
// success stores the full one last, once both bands are built.
template <class Filter>
VekResult Init(void* state, uint32_t id, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh,
               int lenHigh, int offsHigh) {
  if (VekResult error = CheckPointers(state, tapsLow, tapsHigh)) return error;
  // A record that failed keeps no bands, so that every later call rejects it.
  WtHeader<Filter> header{.id = id,
                          .spareAfterId = {},
                          .lowBand = nullptr,
                          .highBand = nullptr,
                          .convArea = nullptr,
                          .convLength = 0,
                          .spareAtEnd = {}};
  VekResult error = CheckBands(lenLow, offsLow, lenHigh, offsHigh);
  // The identifier alone tells whether a conversion block is laid out, so it must agree with the
  // element type given to the size query.
  const bool converts = id != (kForward<Filter> ? kFwdId32f : kInvId32f);
  // A trial layout over null finds the size without touching the caller's block. The layout
  // further down must get the same arguments, or its pieces could exceed the size tested here.
  if (!error && LayOut<Filter>(nullptr, lenLow, offsLow, lenHigh, offsHigh, converts).size > INT_MAX)
    error = vekResultSizeOverflow;
  if (error) {
    simd::Store(state, header);
    return error;
  }
  const RecordPieces<Filter> pieces = LayOut<Filter>(state, lenLow, offsLow, lenHigh, offsHigh, converts);
  header.lowBand = BuildBand(pieces.low, tapsLow, lenLow, offsLow);
  header.highBand = BuildBand(pieces.high, tapsHigh, lenHigh, offsHigh);
  header.convArea = pieces.convArea;
  header.convLength = converts ? kConvBlock : 0;
  simd::Store(state, header);
  return vekResultOk;
}

// A line consists of the history, oldest first, followed by the samples held back for the offset.
// The history's length depends on the current phase: a forward filter of 4 taps gives 3 samples at
// phase 0 and 2 at phase 1. The phase itself isn't written to the line.
template <class Filter>
VekResult GetDlyLine(const void* state, uint32_t id, float* dlyLow, float* dlyHigh) {
  if (!state) return vekResultNullPointer;
  if (!WtStateCheck<Filter>(state, id)) return vekResultRecordMismatch;
  if (VekResult error = CheckPointers(dlyLow, dlyHigh)) return error;
  const WtHeader<Filter> header = HeaderOf<Filter>(state);
  for (const auto& [band, line] : {std::pair(header.lowBand, dlyLow), std::pair(header.highBand, dlyHigh)}) {
    const WtDelayRing& ring = *band->filter->ring;
    const int history = std::max(HistoryCount(*band->filter), 0);
    // The window starts at the oldest sample, so the newest ones lie at its end: 3 of 4 samples
    // start at index 1.
    if (history >= 1) Copy(ring.Window() + ring.length - history, line, history);
    if (const WtDelayRing* held = band->offsetRing) Copy(held->Window(), line + history, held->length);
  }
  return vekResultOk;
}

// Reads the layout that GetDlyLine writes, using the phase the record has now, which it leaves
// unchanged. A line saved at another phase may therefore be split at the wrong place.
template <class Filter>
VekResult SetDlyLine(void* state, uint32_t id, const float* dlyLow, const float* dlyHigh) {
  if (!state) return vekResultNullPointer;
  if (!WtStateCheck<Filter>(state, id)) return vekResultRecordMismatch;
  if (VekResult error = CheckPointers(dlyLow, dlyHigh)) return error;
  const WtHeader<Filter> header = HeaderOf<Filter>(state);
  for (const auto& [band, line] : {std::pair(header.lowBand, dlyLow), std::pair(header.highBand, dlyHigh)}) {
    WtDelayRing& ring = *band->filter->ring;
    const int history = std::max(HistoryCount(*band->filter), 0);
    // Reached by an inverse filter of even length at phase 1, whose history fills the whole ring.
    if (history >= ring.length) {
      ring.Load(line, history);
    } else {
      // Pushing keeps one or two older samples at the front of the window. They drop out before
      // the next output is complete, so their values don't matter.
      for (int i = 0; i < history; ++i) ring.Push(line[i]);
    }
    if (WtDelayRing* held = band->offsetRing) held->Load(line + history, held->length);
  }
  return vekResultOk;
}

bool IsWholeFilter(const WtFwdFilter& filter) { return filter.reversedTaps && filter.length >= 1 && filter.phase <= 1; }
// Null odd taps are accepted because a filter of one tap has none; the odd length is tested only
// when they exist.
bool IsWholeFilter(const WtInvFilter& filter) {
  return filter.length >= 1 && filter.evenTaps && filter.evenLength >= 1 &&
         (!filter.oddTaps || filter.oddLength >= 1) && filter.phase <= 1;
}

// The order matters: each pointer is tested before the next term reads through it.
template <class Filter>
bool IsWholeBand(const WtBandState<Filter>& band) {
  const Filter* filter = band.filter;
  return filter && filter->taps && filter->taps->IsWhole() && filter->ring && filter->ring->IsWhole() &&
         IsWholeFilter(*filter) && (!band.offsetRing || band.offsetRing->IsWhole());
}

}  // namespace

// The callers here rule out a null state first. A header left by a failed Init has the right
// identifier but null bands, so it is rejected here.
template <class Filter>
bool WtStateCheck(const void* state, uint32_t id) {
  // Only a record of the family is read further than its identifier.
  if (IdentifierOf(state) != id) return false;
  // Read as a copy because the caller's pointer may be unaligned. The area and its length must be
  // both set or both zero.
  const WtHeader<Filter> header = HeaderOf<Filter>(state);
  return header.lowBand && header.highBand && IsWholeBand(*header.lowBand) && IsWholeBand(*header.highBand) &&
         header.convLength >= 0 && (header.convArea != nullptr) == (header.convLength != 0);
}

// The template's body is in this source file, so callers elsewhere link against these two
// instantiations.
template bool WtStateCheck<WtFwdFilter>(const void*, uint32_t);
template bool WtStateCheck<WtInvFilter>(const void*, uint32_t);

}  // namespace vek::wavelet

using vek::wavelet::WtFwdFilter;
using vek::wavelet::WtInvFilter;
namespace wt = vek::wavelet;

// clang-format off
VekResult veksWTFwdGetSize(VekElementType srcType, int lenLow, int offsLow, int lenHigh, int offsHigh, int* size) { return wt::GetSize<WtFwdFilter>(srcType, lenLow, offsLow, lenHigh, offsHigh, size); }
VekResult veksWTInvGetSize(VekElementType dstType, int lenLow, int offsLow, int lenHigh, int offsHigh, int* size) { return wt::GetSize<WtInvFilter>(dstType, lenLow, offsLow, lenHigh, offsHigh, size); }

// The float member's record has no conversion block. The integer members need 4096 bytes more, so
// their size must be queried with the integer type.
VekResult veksWTFwdInit_32f(VekWtFwdSetup* state, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh, int lenHigh, int offsHigh) { return wt::Init<WtFwdFilter>(state, wt::kFwdId32f, tapsLow, lenLow, offsLow, tapsHigh, lenHigh, offsHigh); }
VekResult veksWTFwdInit_8u32f(VekWtFwdSetup* state, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh, int lenHigh, int offsHigh) { return wt::Init<WtFwdFilter>(state, wt::kFwdId8u, tapsLow, lenLow, offsLow, tapsHigh, lenHigh, offsHigh); }
VekResult veksWTFwdInit_16u32f(VekWtFwdSetup* state, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh, int lenHigh, int offsHigh) { return wt::Init<WtFwdFilter>(state, wt::kFwdId16u, tapsLow, lenLow, offsLow, tapsHigh, lenHigh, offsHigh); }
VekResult veksWTFwdInit_16s32f(VekWtFwdSetup* state, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh, int lenHigh, int offsHigh) { return wt::Init<WtFwdFilter>(state, wt::kFwdId16s, tapsLow, lenLow, offsLow, tapsHigh, lenHigh, offsHigh); }
VekResult veksWTInvInit_32f(VekWtInvSetup* state, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh, int lenHigh, int offsHigh) { return wt::Init<WtInvFilter>(state, wt::kInvId32f, tapsLow, lenLow, offsLow, tapsHigh, lenHigh, offsHigh); }
VekResult veksWTInvInit_32f8u(VekWtInvSetup* state, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh, int lenHigh, int offsHigh) { return wt::Init<WtInvFilter>(state, wt::kInvId8u, tapsLow, lenLow, offsLow, tapsHigh, lenHigh, offsHigh); }
VekResult veksWTInvInit_32f16u(VekWtInvSetup* state, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh, int lenHigh, int offsHigh) { return wt::Init<WtInvFilter>(state, wt::kInvId16u, tapsLow, lenLow, offsLow, tapsHigh, lenHigh, offsHigh); }
VekResult veksWTInvInit_32f16s(VekWtInvSetup* state, const float* tapsLow, int lenLow, int offsLow, const float* tapsHigh, int lenHigh, int offsHigh) { return wt::Init<WtInvFilter>(state, wt::kInvId16s, tapsLow, lenLow, offsLow, tapsHigh, lenHigh, offsHigh); }

// Each export passes its own identifier, so a record initialised for 8u is refused by the 32f
// member with vekResultRecordMismatch.
VekResult veksWTFwdGetDlyLine_32f(const VekWtFwdSetup* state, float* dlyLow, float* dlyHigh) { return wt::GetDlyLine<WtFwdFilter>(state, wt::kFwdId32f, dlyLow, dlyHigh); }
VekResult veksWTFwdGetDlyLine_8u32f(const VekWtFwdSetup* state, float* dlyLow, float* dlyHigh) { return wt::GetDlyLine<WtFwdFilter>(state, wt::kFwdId8u, dlyLow, dlyHigh); }
VekResult veksWTFwdGetDlyLine_16u32f(const VekWtFwdSetup* state, float* dlyLow, float* dlyHigh) { return wt::GetDlyLine<WtFwdFilter>(state, wt::kFwdId16u, dlyLow, dlyHigh); }
VekResult veksWTFwdGetDlyLine_16s32f(const VekWtFwdSetup* state, float* dlyLow, float* dlyHigh) { return wt::GetDlyLine<WtFwdFilter>(state, wt::kFwdId16s, dlyLow, dlyHigh); }
VekResult veksWTFwdSetDlyLine_32f(VekWtFwdSetup* state, const float* dlyLow, const float* dlyHigh) { return wt::SetDlyLine<WtFwdFilter>(state, wt::kFwdId32f, dlyLow, dlyHigh); }
VekResult veksWTFwdSetDlyLine_8u32f(VekWtFwdSetup* state, const float* dlyLow, const float* dlyHigh) { return wt::SetDlyLine<WtFwdFilter>(state, wt::kFwdId8u, dlyLow, dlyHigh); }
VekResult veksWTFwdSetDlyLine_16u32f(VekWtFwdSetup* state, const float* dlyLow, const float* dlyHigh) { return wt::SetDlyLine<WtFwdFilter>(state, wt::kFwdId16u, dlyLow, dlyHigh); }
VekResult veksWTFwdSetDlyLine_16s32f(VekWtFwdSetup* state, const float* dlyLow, const float* dlyHigh) { return wt::SetDlyLine<WtFwdFilter>(state, wt::kFwdId16s, dlyLow, dlyHigh); }
VekResult veksWTInvGetDlyLine_32f(const VekWtInvSetup* state, float* dlyLow, float* dlyHigh) { return wt::GetDlyLine<WtInvFilter>(state, wt::kInvId32f, dlyLow, dlyHigh); }
VekResult veksWTInvGetDlyLine_32f8u(const VekWtInvSetup* state, float* dlyLow, float* dlyHigh) { return wt::GetDlyLine<WtInvFilter>(state, wt::kInvId8u, dlyLow, dlyHigh); }
VekResult veksWTInvGetDlyLine_32f16u(const VekWtInvSetup* state, float* dlyLow, float* dlyHigh) { return wt::GetDlyLine<WtInvFilter>(state, wt::kInvId16u, dlyLow, dlyHigh); }
VekResult veksWTInvGetDlyLine_32f16s(const VekWtInvSetup* state, float* dlyLow, float* dlyHigh) { return wt::GetDlyLine<WtInvFilter>(state, wt::kInvId16s, dlyLow, dlyHigh); }
VekResult veksWTInvSetDlyLine_32f(VekWtInvSetup* state, const float* dlyLow, const float* dlyHigh) { return wt::SetDlyLine<WtInvFilter>(state, wt::kInvId32f, dlyLow, dlyHigh); }
VekResult veksWTInvSetDlyLine_32f8u(VekWtInvSetup* state, const float* dlyLow, const float* dlyHigh) { return wt::SetDlyLine<WtInvFilter>(state, wt::kInvId8u, dlyLow, dlyHigh); }
VekResult veksWTInvSetDlyLine_32f16u(VekWtInvSetup* state, const float* dlyLow, const float* dlyHigh) { return wt::SetDlyLine<WtInvFilter>(state, wt::kInvId16u, dlyLow, dlyHigh); }
VekResult veksWTInvSetDlyLine_32f16s(VekWtInvSetup* state, const float* dlyLow, const float* dlyHigh) { return wt::SetDlyLine<WtInvFilter>(state, wt::kInvId16s, dlyLow, dlyHigh); }
// clang-format on
