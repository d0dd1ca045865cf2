// Least-mean-squares adaptive FIR filters, for samples of type float or int16_t: the state and its delay line.
#include "core/checks.h"
#include "core/convert.h"
#include "core/copy.h"
#include "core/fill.h"
#include "core/flip.h"
#include "core/record_layout.h"
#include "filter/fir/lms_kernels.h"
#include "veks/fir_lms.h"

// Init places this record at the first aligned address of the caller's buffer. Both pointers lead
// into that same buffer, so the state cannot be moved by copying its bytes elsewhere.
struct VekFirLmsState {
  uint32_t id;
  [[no_unique_address]] vek::Spare<4> spareAfterId;
  // The caller's tap k sits at taps[tapsLen - 1 - k], in step with samples that run from oldest to
  // newest.
  float* taps;  // Reversed.
  // The ring twice over, so that the samples after any position lie together. New input is appended to them.
  float* dlyLine;
  // Kept in 0..tapsLen - 1; 0 after every successful filter call.
  int32_t dlyIndex;  // Of the oldest sample.
  int32_t tapsLen;
  int32_t dlyStride;  // The bytes between the copies of the doubled ring, of which the filters use the first.
  [[no_unique_address]] vek::Spare<4, 1> spareAtEnd;
};

namespace vek::fir {
namespace {

constexpr int kRingCopies = 4;

// The most 16-bit samples that are converted at a time.
constexpr int kBlockSamples = 2048;

// The two sample types lay out their areas differently. Their ids differ too, so CheckState
// refuses a state that was built for the other type.
template <class T>
struct Variant;
template <>
struct Variant<float> {
  static constexpr uint32_t kId = 0x4C4D5331;
  static constexpr int kRecordBytes = 64, kAreaAlignment = 32, kRingSlack = 28;
};
template <>
struct Variant<int16_t> {
  static constexpr uint32_t kId = 0x4C4D5300;
  static constexpr int kRecordBytes = 48, kAreaAlignment = 16, kRingSlack = 12;
};

// The room for one doubled ring.
template <class T>
int64_t RingBytes(int64_t tapsLen) {
  // With 5 taps, float needs 40 + 28 = 68 bytes, rounded up to 96; int16_t needs 40 + 12 = 52,
  // rounded up to 64.
  return RoundUp(2 * sizeof(float) * tapsLen + Variant<T>::kRingSlack, Variant<T>::kAreaAlignment);
}

// Serves both to measure and to build: GetStateSize runs it on a layout without a buffer and drops
// the result, while Init stores it. The two must take the same areas in the same order.
template <class T>
VekFirLmsState LayOut(RecordLayout& layout, int tapsLen) {
  static_assert(sizeof(VekFirLmsState) <= Variant<T>::kRecordBytes);
  int64_t delayLen = kRingCopies * RingBytes<T>(tapsLen) / sizeof(float);
  // A block of 16-bit input is converted behind the history, which can start as late as element
  // tapsLen. That reaches 2·tapsLen - 1 + kBlockSamples elements. With 16 taps the rings alone
  // give only 144 floats, so the other bound, 64 + 4096 = 4160, applies.
  if constexpr (std::same_as<T, int16_t>) delayLen = std::max(delayLen, int64_t{4} * tapsLen + 2 * kBlockSamples);
  layout.Take<std::byte>(Variant<T>::kRecordBytes);
  // The stride is one float more than a ring's room, so each copy starts one float further from an
  // aligned address than the one before. The last copy is thus shifted by 12 bytes, which
  // kRingSlack covers in both variants.
  return {.id = Variant<T>::kId,
          .spareAfterId = {},
          .taps = layout.Take<float>(tapsLen, Variant<T>::kAreaAlignment),
          .dlyLine = layout.Take<float>(delayLen, Variant<T>::kAreaAlignment),
          .dlyIndex = 0,
          .tapsLen = tapsLen,
          .dlyStride = static_cast<int32_t>(RingBytes<T>(tapsLen) + sizeof(float)),
          .spareAtEnd = {}};
}

// The null checks come first because the identifier is read through the state pointer.
template <class T, class... Pointers>
VekResult CheckState(const VekFirLmsState* state, Pointers... pointers) {
  if (VekResult error = CheckPointers(state, pointers...)) return error;
  return IdentifierOf(state) == Variant<T>::kId ? vekResultOk : vekResultRecordMismatch;
}

// Between the caller's samples and the delay area. All are exact.
void Transfer(const float* src, float* dst, int count) { Copy(src, dst, count); }
void Transfer(const int16_t* src, float* dst, int count) { ConvertToFloat(src, dst, count); }
void Transfer(const float* src, int16_t* dst, int count) {
  ConvertToInteger(src, dst, count, vekRoundingNearestEven, 0);
}

template <class T>
VekResult GetStateSize(int tapsLen, int* size) {
  if (VekResult error = CheckPointers(size)) return error;
  if (tapsLen < 1) return vekResultBadTapCount;
  RecordLayout layout;
  LayOut<T>(layout, tapsLen);
  return ReportSize(layout.Size(), size);
}

// Replaces the history and leaves the taps alone. A null ring means a history of zeros.
template <class T>
VekResult SetDelayLine(VekFirLmsState* state, const T* ring, int index) {
  if (VekResult error = CheckState<T>(state)) return error;
  const int len = state->tapsLen;
  // Brings any index into range, negative ones included: with 5 taps, 7 becomes 2 and -1 becomes
  // 4.
  state->dlyIndex = (index % len + len) % len;
  ZeroBytes(state->dlyLine, kRingCopies * RingBytes<T>(len));
  for (int copy = 0; ring && copy < kRingCopies; ++copy) {
    float* doubled = state->dlyLine + copy * (state->dlyStride / sizeof(float));
    Transfer(ring, doubled, len);
    // The second half lets a run of tapsLen samples start at any index without wrapping.
    Copy(doubled, doubled + len, len);
  }
  return vekResultOk;
}

template <class T>
VekResult GetDelayLine(const VekFirLmsState* state, T* ring, int* index) {
  if (VekResult error = CheckState<T>(state, ring, index)) return error;
  // The first tapsLen elements are the whole ring, whatever the index. After a filter call they
  // run from oldest to newest.
  Transfer(state->dlyLine, ring, state->tapsLen);
  *index = state->dlyIndex;
  return vekResultOk;
}

template <class T>
VekResult GetTaps(const VekFirLmsState* state, float* taps) {
  if (VekResult error = CheckState<T>(state, taps)) return error;
  Flip(state->taps, taps, state->tapsLen);
  return vekResultOk;
}

// T follows from the type of `ring`, even when that pointer is null. Null taps start the filter
// from zeros.
template <class T>
VekResult Init(VekFirLmsState** stateOut, const float* taps, int tapsLen, const T* ring, int index, uint8_t* buffer) {
  if (VekResult error = CheckPointers(stateOut, buffer)) return error;
  int size = 0;
  if (VekResult error = GetStateSize<T>(tapsLen, &size)) return error;
  auto* state = AlignUp<VekFirLmsState>(buffer);
  // Clears everything after the aligned start, so taps that are not supplied are zero. This must
  // precede the assignment of the record, which it would otherwise wipe out.
  ZeroBytes(state, size - kRecordAlignment);
  RecordLayout layout(buffer);
  *state = LayOut<T>(layout, tapsLen);
  if (taps) Flip(taps, state->taps, tapsLen);
  *stateOut = state;
  // Comes last because it checks the id and uses the pointers and stride stored above.
  return SetDelayLine(state, ring, index);
}

// Appends `count` samples to the tapsLen - 1 at `history`, and filters them there. Returns their end.
template <class T>
float* FilterAppended(const VekFirLmsState& state, float* history, const T* src, const T* ref, T* dst, int count,
                      float gain) {
  float* inputs = history + state.tapsLen - 1;
  Transfer(src, inputs, count);
  FirLmsKernel(state.taps, state.tapsLen, history, ref, dst, count, gain);
  return inputs + count;
}

// These two return the end of the stream's last tapsLen samples.

const float* FilterFrom(const VekFirLmsState& state, float* history, const float* src, const float* ref, float* dst,
                        int len, float gain) {
  // Only the first tapsLen outputs can need samples from before src. In the float variant these
  // appended samples end by element 3·tapsLen - 1 of the delay area, well within its size.
  const int joined = std::min(len, state.tapsLen);
  const float* end = FilterAppended(state, history, src, ref, dst, joined, gain);
  if (len == joined) return end;
  // From here the caller's array holds the full history. With 4 taps and 10 samples, outputs 0 to
  // 3 come from the delay area, and output 4 uses src[1] to src[4].
  FirLmsKernel(state.taps, state.tapsLen, src + 1, ref + joined, dst + joined, len - joined, gain);
  return src + len;
}

// Every 16-bit sample passes through the delay area, since the kernel reads floats. A length of
// 5000 is done as 2048, 2048 and 904.
const float* FilterFrom(const VekFirLmsState& state, float* history, const int16_t* src, const int16_t* ref,
                        int16_t* dst, int len, float gain) {
  const float* end = FilterAppended(state, history, src, ref, dst, std::min(len, kBlockSamples), gain);
  for (ptrdiff_t done = kBlockSamples; done < len; done += kBlockSamples) {
    // Carries the newest tapsLen - 1 samples to the front, as history for the next block. With
    // more than 2049 taps the two ranges can overlap.
    Move(end - (state.tapsLen - 1), state.dlyLine, state.tapsLen - 1);
    const int count = std::min<ptrdiff_t>(len - done, kBlockSamples);
    end = FilterAppended(state, state.dlyLine, src + done, ref + done, dst + done, count, gain);
  }
  return end;
}

// Filters from the doubled ring and then stores the newest tapsLen samples as the new one. With 4
// taps and index 2, the first history is elements 3, 4 and 5, that is ring samples 3, 0 and 1. The
// kernel's gain is twice mu.
template <class T>
VekResult Filter(const T* src, const T* ref, T* dst, int len, VekFirLmsState* state, float mu) {
  if (VekResult error = CheckVectors(len, state, src, ref, dst)) return error;
  if (VekResult error = CheckState<T>(state)) return error;
  // The oldest sample of the ring takes no part in the first output.
  const float* end = FilterFrom(*state, state->dlyLine + state->dlyIndex + 1, src, ref, dst, len, mu + mu);
  // `end` may point into the delay area itself, so the ranges can overlap. Just the first half of
  // the ring is rewritten: at index 0 the next call's history is elements 1 to tapsLen - 1, which
  // never reaches the second half.
  Move(end - state->tapsLen, state->dlyLine, state->tapsLen);
  state->dlyIndex = 0;
  return vekResultOk;
}

}  // namespace
}  // namespace vek::fir

// The unnamed int is ignored; the size depends on tapsLen and the sample type alone.
VekResult veksFIRLMSGetStateSize_32f(int tapsLen, int, int* size) {
  return vek::fir::GetStateSize<float>(tapsLen, size);
}
VekResult veksFIRLMSGetStateSize32f_16s(int tapsLen, int, int* size) {
  return vek::fir::GetStateSize<int16_t>(tapsLen, size);
}

VekResult veksFIRLMSInit_32f(VekFirLmsState** stateOut, const float* taps, int tapsLen, const float* dlyLine,
                             int dlyIndex, uint8_t* buffer) {
  return vek::fir::Init(stateOut, taps, tapsLen, dlyLine, dlyIndex, buffer);
}
VekResult veksFIRLMSInit32f_16s(VekFirLmsState** stateOut, const float* taps, int tapsLen, const int16_t* dlyLine,
                                int dlyIndex, uint8_t* buffer) {
  return vek::fir::Init(stateOut, taps, tapsLen, dlyLine, dlyIndex, buffer);
}

VekResult veksFIRLMS_32f(const float* src, const float* ref, float* dst, int len, VekFirLmsState* state, float mu) {
  return vek::fir::Filter(src, ref, dst, len, state, mu);
}
VekResult veksFIRLMS32f_16s(const int16_t* src, const int16_t* ref, int16_t* dst, int len, VekFirLmsState* state,
                            float mu) {
  return vek::fir::Filter(src, ref, dst, len, state, mu);
}

// The sample type is named explicitly because the taps are float in both variants and cannot tell
// which id to expect.
VekResult veksFIRLMSGetTaps_32f(const VekFirLmsState* state, float* taps) {
  return vek::fir::GetTaps<float>(state, taps);
}
VekResult veksFIRLMSGetTaps32f_16s(const VekFirLmsState* state, float* taps) {
  return vek::fir::GetTaps<int16_t>(state, taps);
}

VekResult veksFIRLMSGetDlyLine_32f(const VekFirLmsState* state, float* dlyLine, int* dlyIndexOut) {
  return vek::fir::GetDelayLine(state, dlyLine, dlyIndexOut);
}
VekResult veksFIRLMSGetDlyLine32f_16s(const VekFirLmsState* state, int16_t* dlyLine, int* dlyIndexOut) {
  return vek::fir::GetDelayLine(state, dlyLine, dlyIndexOut);
}

// Passing a null dlyLine clears the history but keeps the adapted taps.
VekResult veksFIRLMSSetDlyLine_32f(VekFirLmsState* state, const float* dlyLine, int dlyIndex) {
  return vek::fir::SetDelayLine(state, dlyLine, dlyIndex);
}
VekResult veksFIRLMSSetDlyLine32f_16s(VekFirLmsState* state, const int16_t* dlyLine, int dlyIndex) {
  return vek::fir::SetDelayLine(state, dlyLine, dlyIndex);
}
