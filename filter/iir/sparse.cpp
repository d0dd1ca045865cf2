// The recursive filter that is given by its non-zero taps and their positions.
#include <algorithm>

#include "core/checks.h"
#include "core/copy.h"
#include "core/fill.h"
#include "core/flip.h"
#include "core/record_layout.h"
#include "filter/fir/sparse_accumulate.h"
#include "veks/iir.h"

namespace vek::iir {
namespace {

constexpr int kSparseAlignment = 16;
// With 8-byte pointers the record takes 64 bytes, and reaching a multiple of 16 costs at most 15
// more.
constexpr int kSparseFixedBytes = 80;  // The record, and room to align it.

// The numerator or the denominator. Output n takes taps[i] times sample n + offsets[i], counted from `order` samples
// before the first.
struct SparseTaps {
  float* taps;       // The farthest position first.
  int32_t* offsets;  // order - position, so rising from 0.
  float* line;       // The last `order` samples, oldest first, then room for as many new ones.
  // The order is the largest position, not the number of taps: positions 1 and 5 give count 2 and
  // order 5.
  int32_t count, order;
};

struct SparseState {
  SparseTaps num, den;
};

bool RiseFrom(int least, const int32_t* positions, int count) {
  // Starting one below `least` lets the first position equal it. Each later one must be larger
  // than the one before, so 0, 3, 3 fails.
  int previous = least - 1;
  for (int i = 0; i < count; ++i) {
    const int position = simd::Load<int32_t>(positions + i);
    if (position <= previous) return false;
    previous = position;
  }
  return true;
}

// The history is given newest first.
void Build(SparseTaps& list, const float* taps, const int32_t* positions, const float* history) {
  for (int i = 0; i < list.count; ++i) {
    list.taps[i] = simd::Load<float>(taps + list.count - 1 - i);
    // Positions 0, 3, 7 become offsets 0, 4, 7, with the taps reversed alongside. The taps keep
    // their sign, so feedback is later added as given.
    list.offsets[i] = list.order - simd::Load<int32_t>(positions + list.count - 1 - i);
  }
  Zero(list.line, 2 * ptrdiff_t{list.order});
  if (history) Flip(history, list.line, list.order);
}

void FeedForward(const SparseTaps& num, const float* src, float* dst, int len) {
  const int head = std::min(len, num.order);
  // The accumulation adds to what dst holds, so it must start from zero. As this comes before src
  // is read, the two must not overlap.
  Zero(dst, len);
  Copy(src, num.line + num.order, head);
  SparseFirAccumulate_32f(num.taps, num.offsets, num.line, dst, num.count, head);
  // A short call keeps part of the old history. With order 5 and len 3, the line then holds two
  // old samples and the three new ones.
  if (len == head) return Move(num.line + len, num.line, num.order);
  Copy(src + len - num.order, num.line, num.order);
  // From output `order` on, src itself holds all the samples that are needed, so the line is no
  // longer read.
  SparseFirAccumulate_32f(num.taps, num.offsets, src, dst + head, num.count, len - head);
}

// Adds the feedback to the len values that follow the `order` finished outputs in y. Only the last of an odd number of
// taps is fused.
void Recurse(const SparseTaps den, float* y, int len) {
  for (const float* const end = y + len; y < end; ++y) {
    const auto past = [=](int i) { return simd::Load<float>(y + den.offsets[i]); };
    float sum = simd::Load<float>(y + den.order);
    int i = 0;
    // Denominator positions start at 1, so every offset is below `order` and only finished outputs
    // are read. Outputs must still be made one by one, since the next may need this one.
    for (; i + 2 <= den.count; i += 2) sum = (sum + den.taps[i] * past(i)) + den.taps[i + 1] * past(i + 1);
    // The odd tap is the one with the nearest position. Of positions 7, 3 and 1, the first two go
    // through the loop and 1 is fused.
    if (i < den.count) sum = simd::MulAdd(den.taps[i], past(i), sum);
    simd::Store(y + den.order, sum);
  }
}

void FeedBack(const SparseTaps& den, float* srcDst, int len) {
  const int head = std::min(len, den.order);
  Copy(srcDst, den.line + den.order, head);
  Recurse(den, den.line, head);
  // The finished head must be back in srcDst before the next Recurse, which takes it as its past.
  // With order 4 and len 10, four outputs are made in the line and six in place.
  Copy(den.line + den.order, srcDst, head);
  if (len == head) return Move(den.line + len, den.line, den.order);
  Recurse(den, srcDst, len - head);
  Copy(srcDst + len - den.order, den.line, den.order);
}

int64_t SparseBytes(int64_t numCount, int64_t denCount, int64_t numOrder, int64_t denOrder) {
  const auto area = [](int64_t values) { return RoundUp(values * sizeof(float), kSparseAlignment); };
  // The sum is taken in 64 bits so that large counts cannot wrap. Counts 3 and 2 with orders 7 and
  // 5 give 32 + 32 + 112 + 80 = 256 bytes.
  return 2 * area(numCount) + 2 * area(denCount) + area(2 * (numOrder + denOrder + 1)) + kSparseFixedBytes;
}

// The query sees no positions, so the caller must pass the largest ones as orders. Init reads them
// from the position list itself.
VekResult GetSparseSize(int numCount, int denCount, int numOrder, int denOrder, int* size) {
  if (VekResult error = CheckPointers(size)) return error;
  if (numCount < 1 || denCount < 0) return vekResultBadIirOrder;
  if (numOrder < 0 || denOrder < 0) return vekResultBadTapPositions;
  return ReportSize(SparseBytes(numCount, denCount, numOrder, denOrder), size);
}

VekResult InitSparse(VekIirSparseState** handle, const float* taps, const int32_t* positions, int numCount,
                     int denCount, const float* history, uint8_t* buffer) {
  if (VekResult error = CheckPointers(handle, taps, positions, buffer)) return error;
  if (numCount < 1 || denCount < 1) return vekResultBadIirOrder;
  const int32_t* denPositions = positions + numCount;
  // The check must come first, because the last position is the largest only in a rising list.
  // Denominator positions start at 1, as an output cannot feed itself.
  if (!RiseFrom(0, positions, numCount) || !RiseFrom(1, denPositions, denCount)) return vekResultBadTapPositions;
  const int numOrder = simd::Load<int32_t>(positions + numCount - 1);
  const int denOrder = simd::Load<int32_t>(denPositions + denCount - 1);
  // No size query can have sized a state that passes INT_MAX.
  if (SparseBytes(numCount, denCount, numOrder, denOrder) > INT_MAX) return vekResultSizeOverflow;

  // All the checks are done by now, so a call that fails leaves both the handle and the buffer
  // untouched.
  RecordLayout layout(buffer, kSparseAlignment);
  SparseState* const state = layout.Take<SparseState>();
  *handle = reinterpret_cast<VekIirSparseState*>(state);
  auto& [num, den] = *state;
  num.count = numCount, num.order = numOrder;
  den.count = denCount, den.order = denOrder;
  for (SparseTaps* list : {&num, &den}) list->taps = layout.Take<float>(list->count);
  for (SparseTaps* list : {&num, &den}) list->offsets = layout.Take<int32_t>(list->count);
  // Aligning only to a float packs the second line right behind the first, as the single area in
  // SparseBytes expects.
  for (SparseTaps* list : {&num, &den}) list->line = layout.Take<float>(2 * int64_t{list->order}, alignof(float));
  Build(num, taps, positions, history);
  // The history holds numOrder inputs and then denOrder outputs, just as the taps hold the
  // numerator first.
  Build(den, taps + numCount, denPositions, history ? history + num.order : nullptr);
  return vekResultOk;
}

VekResult FilterSparse(const float* src, float* dst, int len, VekIirSparseState* handle) {
  if (VekResult error = CheckVectors(len, handle, src, dst)) return error;
  const auto* state = reinterpret_cast<const SparseState*>(handle);
  // The feedback works in place on what the feed-forward part leaves in dst, so this order is
  // fixed. Both change the delay lines through the const record, so calls that share a state must
  // not overlap in time.
  FeedForward(state->num, src, dst, len);
  FeedBack(state->den, dst, len);
  return vekResultOk;
}

}  // namespace
}  // namespace vek::iir

VekResult veksIIRSparseGetStateSize_32f(int numCount, int denCount, int numOrder, int denOrder, int* bufferSize) {
  return vek::iir::GetSparseSize(numCount, denCount, numOrder, denOrder, bufferSize);
}
VekResult veksIIRSparseInit_32f(VekIirSparseState** state, const float* taps, const int32_t* tapPos, int numCount,
                                int denCount, const float* dlyLine, uint8_t* buffer) {
  return vek::iir::InitSparse(state, taps, tapPos, numCount, denCount, dlyLine, buffer);
}
VekResult veksIIRSparse_32f(const float* src, float* dst, int len, VekIirSparseState* state) {
  return vek::iir::FilterSparse(src, dst, len, state);
}
