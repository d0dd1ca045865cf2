// The record behind VekIirState, and its kinds. Throughout, T is the type of the taps and Data that of the signal.
#pragma once

#include <cstdint>

#include "core/copy.h"
#include "core/fill.h"
#include "core/record_layout.h"
#include "filter/iir/tables.h"
#include "veks/iir.h"

namespace vek::iir {

// A signal is filtered in chunks of at most this many samples, which is what the work buffers hold.
inline constexpr int kChunk = 1024;

// The highest order that runs on a block matrix.
inline constexpr int kMaxBlockOrder = 8;

// A section has the taps b0, b1, b2, a1, a2 and two delay values; in direct form I, four.
inline constexpr int kSectionOrder = 2;
inline constexpr int kSectionTaps = 5;
inline constexpr int kDf1Values = 4;

enum class Form { kArbitrary, kBiQuad, kDf1 };

struct Kind {
  uint32_t id;
  Form form;
  bool converts;  // Whether the data differ in type from the taps.

  constexpr bool RunsOnBlocks(int64_t order) const {
    return form == Form::kArbitrary && !converts && order <= kMaxBlockOrder;
  }
};

// A kind's identifier is "II" and two digits. These are the numbers of the arbitrary order, of the cascade and of
// direct form I, where there is one.
template <class T, class Data>
inline constexpr std::array<int, 3> kKindNumbers{};
// clang-format off
template <> inline constexpr std::array<int, 3> kKindNumbers<float, float>{1, 2, 29};
template <> inline constexpr std::array<int, 3> kKindNumbers<Vek32fc, Vek32fc>{3, 4};
template <> inline constexpr std::array<int, 3> kKindNumbers<float, int16_t>{5, 6};
template <> inline constexpr std::array<int, 3> kKindNumbers<Vek32fc, Vek16sc>{7, 8};
template <> inline constexpr std::array<int, 3> kKindNumbers<double, double>{13, 14};
template <> inline constexpr std::array<int, 3> kKindNumbers<Vek64fc, Vek64fc>{15, 16};
template <> inline constexpr std::array<int, 3> kKindNumbers<double, float>{17, 18};
template <> inline constexpr std::array<int, 3> kKindNumbers<Vek64fc, Vek32fc>{19, 20};
template <> inline constexpr std::array<int, 3> kKindNumbers<double, int32_t>{21, 22, 30};
template <> inline constexpr std::array<int, 3> kKindNumbers<Vek64fc, Vek32sc>{23, 24};
template <> inline constexpr std::array<int, 3> kKindNumbers<double, int16_t>{25, 26};
template <> inline constexpr std::array<int, 3> kKindNumbers<Vek64fc, Vek16sc>{27, 28};
// clang-format on

template <class T, class Data>
inline constexpr bool kHasDf1 = kKindNumbers<T, Data>[static_cast<int>(Form::kDf1)] != 0;

template <class T, class Data>
consteval Kind KindOf(Form form) {
  const int number = kKindNumbers<T, Data>[static_cast<int>(form)];
  const uint32_t id = 'I' << 24 | 'I' << 16 | ('0' + number / 10) << 8 | ('0' + number % 10);
  return {id, form, !std::same_as<T, Data>};
}

template <class T, class Data = T>
inline constexpr Kind kArbitrary = KindOf<T, Data>(Form::kArbitrary);
template <class T, class Data = T>
inline constexpr Kind kBiQuad = KindOf<T, Data>(Form::kBiQuad);
template <class T, class Data = T>
inline constexpr Kind kDf1 = KindOf<T, Data>(Form::kDf1);

// What every kind begins with. The areas follow the record in the caller's buffer.
template <class T>
struct State {
  uint32_t id;
  int32_t delayLength;   // The order, or the delay values of all sections.
  int32_t sectionCount;  // 0 for the arbitrary order.
  uint16_t zeroPhase;    // 1 once a zero-phase Init has succeeded.
  uint16_t stepsAlone;   // 1 where Init could not bound the fused engine within the one-sample steps' accuracy.
  T* taps;               // Divided by a0: b0..bN and a1..aN, or kSectionTaps a section.
  T* dlyLine;            // For the arbitrary order one more value follows, which stays 0.
  FwdTap<T>* fwdTaps;
  RecRow<T>* recTaps;  // The look-ahead rows, or the area of the block matrix.
  void* bqTaps;        // A SectionRow a section, or the StepTable of a complex filter.
  T* workBuffer;       // The feed-forward values of a chunk.
  T* convertBuffer;    // The outputs of a chunk before their conversion.
};

// The record of every kind but direct form I on 32s data (Df1State): the common fields, and those of the zero-phase
// and the block filters.
template <class T>
struct GeneralState : State<T> {
  static constexpr int kWindow = 24;

  // Zero-phase records only. These areas are not aligned to their elements.
  T* ziLine;
  void *zpHeadBuf, *zpTailBuf;

  // The block filter only.
  int32_t blockPhase;                // The place of the next sample in its block.
  int32_t sampleCount;               // The samples since the start, counted up to the order.
  T headX[kWindow], headY[kWindow];  // The blocks at the head of a chunk, which reach back before it.
  T histX[kWindow], histY[kWindow];  // The last samples, oldest first: the order and one block more.
};

// Direct form I on 32s data, which runs as a transposed cascade and keeps the direct-form history beside it.
struct Df1State : State<double> {
  double* df1Line;  // x[n-2], x[n-1], y[n-2], y[n-1] of each section.
};

template <class Record>
Record& RecordOf(void* state) {
  return *static_cast<Record*>(state);
}
template <class Record>
const Record& RecordOf(const void* state) {
  return *static_cast<const Record*>(state);
}

template <class... Kinds>
bool IsKind(const void* state, Kinds... kinds) {
  return ((IdentifierOf(state) == kinds.id) || ...);
}

// Must follow every write to the delay line: a block filter that is under way goes by its history instead.
template <class T>
void ResetBlockCounters(GeneralState<T>& state) {
  state.blockPhase = state.sampleCount = 0;
}

// A null line stands for zeros.
template <class T>
void IirSetDlyLine(GeneralState<T>& state, const T* line) {
  line ? Copy(line, state.dlyLine, state.delayLength) : Zero(state.dlyLine, state.delayLength);
  ResetBlockCounters(state);
}

}  // namespace vek::iir
