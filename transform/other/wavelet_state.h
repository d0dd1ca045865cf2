// The records of the wavelet transforms, their rings and taps, and what both directions share.
//
// A record's header lies at the caller's pointer, which may have any alignment, and is read and written through
// copies. Everything else lies from 48 bytes past the first multiple of 64 at or after it, each piece on a multiple
// of 16: the offsets decide which products of the double-precision dot product come first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/record_layout.h"
#include "simd/memory.h"
#include "veks/wavelet.h"

namespace vek::wavelet {

// A doubled ring of `length` samples: data[i] equals data[i + length], so the last `length` samples, oldest first,
// are always the contiguous window from data + position.
struct WtDelayRing {
  float* data;
  int32_t length;
  int32_t position;

  const float* Window() const { return data + position; }

  void Push(float x) {
    data[position] = x;
    data[position + length] = x;
    position = position + 1 == length ? 0 : position + 1;
  }

  // Keeps the last `length` of count >= length samples.
  void Load(const float* run, ptrdiff_t count);

  bool IsWhole() const { return data && length >= 1 && position >= 0 && position < length; }
};

// The taps in their given order, and the table of the direction's vector kernel.
struct WtFilterTaps {
  int32_t length;
  [[no_unique_address]] Spare<4> spare;
  const float* taps;
  const float* table;

  bool IsWhole() const { return length >= 1 && taps && table; }
};

struct WtFwdFilter {
  WtFilterTaps* taps;  // The table is the pair table: (h[L-1-2j], h[L-2-2j]) twice, a zero for odd L.
  WtDelayRing* ring;   // The last L samples that entered the filter.
  int32_t length;
  [[no_unique_address]] Spare<4> spareAfterLength;
  float* reversedTaps;  // h[L-1-i].
  uint32_t phase;       // 1 while the next sample that enters completes no output.
  [[no_unique_address]] Spare<4, 1> spareAtEnd;
};

struct WtInvFilter {
  WtFilterTaps* taps;  // The table is the broadcast table: h[L-1-g] four times, and a zero group for odd L.
  WtDelayRing* ring;   // The last evenLength filter inputs.
  int32_t length;
  uint32_t phase;   // 1 while the next output is the odd output of the last input consumed.
  float* evenTaps;  // h[2(ne-1-i)].
  int32_t evenLength;
  [[no_unique_address]] Spare<4> spareAfterEven;
  float* oddTaps;  // h[2(no-1-i)+1]; null for one tap.
  int32_t oddLength;
  [[no_unique_address]] Spare<4, 1> spareAtEnd;
};

template <class Filter>
struct WtBandState {
  Filter* filter;
  WtDelayRing* offsetRing;  // Null when the band has no offset to hold back.
};

template <class Filter>
struct WtHeader {
  uint32_t id;
  [[no_unique_address]] Spare<4> spareAfterId;
  WtBandState<Filter>* lowBand;
  WtBandState<Filter>* highBand;
  float* convArea;  // The integer members' block of converted samples.
  int32_t convLength;
  [[no_unique_address]] Spare<4, 1> spareAtEnd;
};

template <class Filter>
WtHeader<Filter> HeaderOf(const void* state) {
  return simd::Load<WtHeader<Filter>>(state);
}

// The identifiers of the members.
inline constexpr uint32_t kFwdId32f = 43, kFwdId8u = 44, kFwdId16u = 46, kFwdId16s = 47;
inline constexpr uint32_t kInvId32f = 52, kInvId8u = 53, kInvId16u = 55, kInvId16s = 56;

// The samples the integer members convert at a time.
inline constexpr int kConvBlock = 1024;

// Whether a record is whole for the member with identifier id. It only reads.
template <class Filter>
bool WtStateCheck(const void* state, uint32_t id);

// Each product taps[i]·w[i] rounded to single precision, the products summed in double precision in a fixed order,
// the sum rounded once. For 57 products or more, the taps' address decides which come first.
float StartupDot(const float* taps, const float* w, ptrdiff_t count);

// The kernels, which check nothing.
//
// count outputs of a decimating filter: out[k] = Σ x[p - L + 1 + 2k + i]·h[L-1-i] over i < L.
void WtFwdDecimate_32f(const WtFilterTaps* taps, const float* p, float* out, int32_t count);
void WtFwdDecimateKernel_32f(const float* p, float* out, int32_t count, const float* taps, int32_t L,
                             const float* pairTable);

// count outputs of an interpolating filter, written or added: Ye(0), Yo(0), Ye(1), ... of the inputs from src on,
// with the ne - 1 inputs before src readable. The kernel takes n >= 2 and the broadcast table.
template <bool kAdd>
void WtInvInterpolate_32f(const WtFilterTaps* taps, const float* src, float* dst, ptrdiff_t count);
template <bool kAdd>
void WtInvInterpolateKernel_32f(const float* src, float* dst, ptrdiff_t count, int32_t n, const float* table);

}  // namespace vek::wavelet
