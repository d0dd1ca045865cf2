// Sparse FIR filters.
#include "core/checks.h"
#include "core/copy.h"
#include "core/fill.h"
#include "core/flip.h"
#include "core/record_layout.h"
#include "filter/fir/sliding_sums.h"
#include "simd/complex.h"
#include "veks/fir_sparse.h"

// Taps run from the largest delay to the smallest, and offsets count from the oldest sample of an output's window.
struct VekFirSparseState {
  // Untyped because the record serves both float and Vek32fc taps; the function that receives the
  // state decides the cast.
  void* revTaps;
  // Ascending from 0, since the last tap sits at position `order`.
  int32_t* tapOffsets;
  void* dlyLine;   // `order` past samples, oldest first, and room for as many new ones.
  void* laneTaps;  // Each tap kTapCopies times.
  int32_t nzTapsLen;
  int32_t order;
};

namespace vek::fir {
namespace {

constexpr int kStateAlignment = 16, kTapCopies = 4;

// Sizing and building both run this, so the order and alignment of the Take calls fix the memory
// map for both.
template <class T>
VekFirSparseState LayOut(RecordLayout& layout, int taps, int order) {
  constexpr int kRecordBytes = ComplexElement<T> ? 64 : 48, kAreaAlignment = kTapCopies * sizeof(T);
  // The record is written over the bytes reserved first in the buffer, so it must not outgrow
  // them.
  static_assert(sizeof(VekFirSparseState) <= kRecordBytes);
  layout.Take<std::byte>(kRecordBytes);
  return {.revTaps = layout.Take<T>(taps, kAreaAlignment),
          .tapOffsets = layout.Take<int32_t>(taps, kAreaAlignment),
          .dlyLine = layout.Take<T>(int64_t{2} * order, kAreaAlignment),
          .laneTaps = layout.Take<T>(int64_t{kTapCopies} * taps, kAreaAlignment),
          .nzTapsLen = taps,
          .order = order};
}

// y[i] = sum of revTaps[j]·x[i + tapOffsets[j]]. The products by a sample's real part are fused, or not; those by its
// imaginary part never are.
template <bool kFused, class T>
void SparseSums(const VekFirSparseState& state, const T* x, T* y, ptrdiff_t count) {
  const T* taps = static_cast<const T*>(state.laneTaps);
  SumInRegisters(y, count, [&](auto& outputs) VEK_INLINE_LAMBDA {
    // Terms are added from the oldest sample to the newest; another order would round differently.
    for (ptrdiff_t j = 0; j < state.nzTapsLen; ++j) {
      const Register<T> tap = Broadcast(taps + j * kTapCopies);
      const T* window = x + state.tapOffsets[j];
      outputs.Update([&](auto sum, auto block) VEK_INLINE_LAMBDA {
        // A complex product takes two steps. Sample 1+2i by tap 3+4i: the real part gives (3, 4),
        // the imaginary part by the swapped tap gives (8, 6), and subtracting the first while
        // adding the second leaves -5+10i.
        const Register<T> sample = block.Load(window), re = ComplexElement<T> ? simd::RealTwice(sample) : sample;
        sum = kFused ? simd::MulAdd(re, tap, sum) : sum + re * tap;
        return ComplexElement<T> ? simd::SubAdd(sum, simd::ImagTwice(sample) * simd::SwapParts(tap)) : sum;
      });
    }
  });
}

// Whole groups are fused: 8 complex outputs, or 12 real ones from an aligned address.
template <class T>
void FirSparseKernel(const VekFirSparseState& state, const T* x, T* y, ptrdiff_t count) {
  const auto rounded = [&](ptrdiff_t first, ptrdiff_t len) { SparseSums<false>(state, x + first, y + first, len); };
  const auto fused = [&](ptrdiff_t first, ptrdiff_t len) { SparseSums<true>(state, x + first, y + first, len); };
  if constexpr (ComplexElement<T>) {
    simd::ForHeadGroupsTail(count, 0, 8, rounded, fused);
  } else {
    // The head is rounded separately, so the last bits of real results can depend on the alignment
    // of y. With 3 outputs before alignment and a count of 32, 3 are rounded, 24 fused and 5
    // rounded.
    simd::ForHeadGroupsTail(count, simd::HeadToAlignment(y, 16), 12, rounded, fused);
  }
}

template <class T>
int64_t StateBytes(int taps, int order) {
  // With a null base the layout only adds up sizes; the pointers it yields are dropped.
  RecordLayout layout(nullptr, kStateAlignment);
  LayOut<T>(layout, taps, order);
  return layout.Size();
}

template <class T>
VekResult GetStateSize(int taps, int order, int* size) {
  if (VekResult error = CheckPointers(size)) return error;
  // `order` must be at least the last tap position later given to Init, which derives its own
  // order from the positions and cannot check the buffer's size.
  if (taps < 1 || order < 1) return vekResultBadTapCount;
  return ReportSize(StateBytes<T>(taps, order), size);
}

template <class T>
VekResult SetDelayLine(VekFirSparseState* state, const T* line) {
  if (VekResult error = CheckPointers(state)) return error;
  T* area = static_cast<T*>(state->dlyLine);
  // Callers keep the line newest first, the state oldest first, hence the flip. A null line means
  // a past of zeros.
  line ? Flip(line, area, state->order) : Zero(area, state->order);
  return vekResultOk;
}

template <class T>
VekResult GetDelayLine(const VekFirSparseState* state, T* line) {
  if (VekResult error = CheckPointers(state, line)) return error;
  Flip(static_cast<const T*>(state->dlyLine), line, state->order);
  return vekResultOk;
}

template <class T>
VekResult Init(VekFirSparseState** stateOut, const T* taps, const int32_t* positions, int count, const T* line,
               uint8_t* buffer) {
  // `line` is left out of the check because null is a valid choice for it.
  if (VekResult error = CheckPointers(stateOut, taps, positions, buffer)) return error;
  if (count < 1) return vekResultBadTapCount;
  const auto position = [=](int k) { return simd::Load<int32_t>(positions + k); };
  // Positions must rise strictly from 0 or more: 0, 3, 3 is refused at the second 3. This also
  // makes the last one the largest.
  for (int k = 0; k < count; ++k)
    if (position(k) <= (k ? position(k - 1) : -1)) return vekResultBadTapPositions;

  const int order = position(count - 1);
  // No size query can have sized a state that passes INT_MAX; a tap at position 0 alone is sized with order 1.
  if (StateBytes<T>(count, std::max(order, 1)) > INT_MAX) return vekResultSizeOverflow;
  RecordLayout layout(buffer, kStateAlignment);
  // The same alignment as the layout's, so that the record lands on its reserved bytes.
  auto* state = AlignUp<VekFirSparseState>(buffer, kStateAlignment);
  *state = LayOut<T>(layout, count, order);
  T* reversed = static_cast<T*>(state->revTaps);
  Flip(taps, reversed, count);
  // Positions 0, 3, 7 give order 7 and offsets 0, 4, 7, the tap at position 7 coming first and
  // meeting the oldest sample.
  for (ptrdiff_t j = 0; j < count; ++j) {
    state->tapOffsets[j] = order - position(count - 1 - j);
    std::fill_n(static_cast<T*>(state->laneTaps) + j * kTapCopies, kTapCopies, reversed[j]);
  }
  // SetDelayLine fills only the first half.
  Zero(static_cast<T*>(state->dlyLine) + order, order);
  *stateOut = state;
  return SetDelayLine(state, line);
}

// The outputs that reach back into the delay line read it with the source appended; the rest read the source.
template <class T>
VekResult Filter(const T* src, T* dst, int len, VekFirSparseState* state) {
  if (VekResult error = CheckVectors(len, state, src, dst)) return error;
  T* area = static_cast<T*>(state->dlyLine);
  // With order 0 nothing is joined, and the last branch filters the whole source directly.
  const int order = state->order, joined = std::min(len, order);
  Copy(src, area + order, joined);
  FirSparseKernel(*state, area, dst, joined);
  if (len <= order) {
    // The newest `order` samples become the past. For len < order the two ranges overlap, which
    // calls for Move.
    Move(area + len, area, order);
  } else {
    // The old past may be overwritten only now, after the first kernel call has read it.
    Copy(src + len - order, area, order);
    // Output `order` has its window start at src[0]. The source is read here after dst has been
    // partly written, so the two must not overlap.
    FirSparseKernel(*state, src, dst + order, len - order);
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek::fir

VekResult veksFIRSparseGetStateSize_32f(int nzTapsLen, int order, int* size) {
  return vek::fir::GetStateSize<float>(nzTapsLen, order, size);
}
VekResult veksFIRSparseGetStateSize_32fc(int nzTapsLen, int order, int* size) {
  return vek::fir::GetStateSize<Vek32fc>(nzTapsLen, order, size);
}

// The state lives inside `buffer`, which must outlast it. It doesn't record its element type, so
// it may be passed only to functions of the same suffix.
VekResult veksFIRSparseInit_32f(VekFirSparseState** stateOut, const float* nzTaps, const int32_t* nzTapPos,
                                int nzTapsLen, const float* dlyLine, uint8_t* buffer) {
  return vek::fir::Init(stateOut, nzTaps, nzTapPos, nzTapsLen, dlyLine, buffer);
}
VekResult veksFIRSparseInit_32fc(VekFirSparseState** stateOut, const Vek32fc* nzTaps, const int32_t* nzTapPos,
                                 int nzTapsLen, const Vek32fc* dlyLine, uint8_t* buffer) {
  return vek::fir::Init(stateOut, nzTaps, nzTapPos, nzTapsLen, dlyLine, buffer);
}

// Consecutive calls continue one signal, since each leaves its last samples in the state.
VekResult veksFIRSparse_32f(const float* src, float* dst, int len, VekFirSparseState* state) {
  return vek::fir::Filter(src, dst, len, state);
}
VekResult veksFIRSparse_32fc(const Vek32fc* src, Vek32fc* dst, int len, VekFirSparseState* state) {
  return vek::fir::Filter(src, dst, len, state);
}

// Writes `order` samples, newest first, in the form the Set function and Init accept.
VekResult veksFIRSparseGetDlyLine_32f(const VekFirSparseState* state, float* dlyLine) {
  return vek::fir::GetDelayLine(state, dlyLine);
}
VekResult veksFIRSparseGetDlyLine_32fc(const VekFirSparseState* state, Vek32fc* dlyLine) {
  return vek::fir::GetDelayLine(state, dlyLine);
}

VekResult veksFIRSparseSetDlyLine_32f(VekFirSparseState* state, const float* dlyLine) {
  return vek::fir::SetDelayLine(state, dlyLine);
}
VekResult veksFIRSparseSetDlyLine_32fc(VekFirSparseState* state, const Vek32fc* dlyLine) {
  return vek::fir::SetDelayLine(state, dlyLine);
}
