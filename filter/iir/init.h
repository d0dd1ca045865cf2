// Sizing and building a state. `count` is the order, or the number of sections.
#pragma once

#include "core/checks.h"
#include "core/record_layout.h"
#include "filter/iir/block.h"
#include "filter/iir/engine_check.h"
#include "filter/iir/taps.h"

namespace vek::iir {

inline constexpr int kStateAlignment = 32;

// The alignment of the areas that follow the record.
template <class T>
inline constexpr int kAreaAlignment = std::same_as<T, Vek32fc> ? 32 : 16;

// The sizes are part of the interface, so they are these formulas rather than what LayOut takes (LaidOutBytes), which
// is less. Each is the taps, the delay line, so many values for the tables and the buffers, and a constant for the
// record and the slack.
template <class T>
constexpr int64_t StateBytes(Kind kind, int64_t n) {
  const int64_t buffers = kind.converts ? 2 * kChunk : kChunk;
  const auto area = [](int64_t values) { return RoundUp(values * sizeof(T), kAreaAlignment<T>); };
  const auto bytes = [&](int64_t values, int64_t fixed) {
    const int64_t front = kind.form == Form::kArbitrary ? area(2 * n + 1) + area(n + 1) : area(5 * n) + area(2 * n);
    return front + values * int64_t{sizeof(T)} + fixed;
  };
  const bool blocks = kind.RunsOnBlocks(n), cascade = kind.form != Form::kArbitrary;
  if constexpr (std::same_as<T, float>) {
    if (kind.form == Form::kDf1) return area(5 * n) + area(4 * n) + 576;
    if (cascade) return bytes(40 * n + buffers, 616);
    return bytes((blocks ? 32 * n + 144 : 4 * n + 12) + 4 * n + 4 + buffers, 616);
  } else if constexpr (std::same_as<T, double>) {
    if (kind.form == Form::kDf1) return bytes(36 * n + buffers, 160);
    if (cascade) return bytes(32 * n + buffers, 960);
    return bytes((n <= kMaxBlockOrder ? 16 * n + 72 : 4 * n + 12) + 2 * n + 2 + buffers, 960);
  } else if constexpr (std::same_as<T, Vek32fc>) {
    if (cascade) return bytes(148 * n + buffers, 1024);
    return bytes((blocks ? 64 * n + 264 : 8 * n + 24) + 12 * n + 16 + buffers, 1040);
  } else {
    if (cascade) return bytes(64 * n + buffers, 1712);
    return bytes((blocks ? 32 * n + 132 : 8 * n) + 6 * n + 10 + (kind.converts ? 2 * n : n) + buffers, 1712);
  }
}

// The checks of every size query and every Init.
template <class... Pointers>
[[nodiscard]] VekResult CheckCount(int count, Pointers... pointers) {
  if (VekResult error = CheckPointers(pointers...)) return error;
  return count < 1 ? vekResultBadIirOrder : vekResultOk;
}

template <class T>
void LayOutTables(RecordLayout& layout, State<T>& state, Kind kind, int64_t count) {
  constexpr int kAlignment = kAreaAlignment<T>;
  if (kind.form != Form::kArbitrary) {
    state.fwdTaps = layout.Take<FwdTap<T>>((kSectionOrder + 1) * count, kAlignment);
    state.recTaps = layout.Take<RecRow<T>>(RecRowCount<T>(kSectionOrder) * count, kAlignment);
    state.bqTaps = layout.Take<SectionRow<T>>(count, kAlignment);
  } else if (kind.RunsOnBlocks(count)) {
    state.recTaps = reinterpret_cast<RecRow<T>*>(layout.Take<std::byte>(BlockAreaBytes<T>(count), kAlignment));
  } else {
    state.fwdTaps = layout.Take<FwdTap<T>>(count + 1, kAlignment);
    state.recTaps = layout.Take<RecRow<T>>(RecRowCount<T>(count), kAlignment);
    if constexpr (ComplexElement<T>) {
      state.bqTaps = layout.Take<typename StepGroup<T>::Head>(1, 16);
      layout.Take<StepGroup<T>>(DivideRoundingUp(count, StepGroup<T>::kTaps), 16);
    }
  }
  state.workBuffer = layout.Take<T>(kChunk);
  if (kind.converts) state.convertBuffer = layout.Take<T>(kChunk);
}

// Takes the record and its areas from the layout, and fills in the record's fields. Over null it only counts them.
// The taps and the delay line are still to be written.
template <class Record, class T>
Record* LayOut(RecordLayout& layout, Kind kind, int count) {
  Record* const record = layout.Take<Record>();
  const bool arbitrary = kind.form == Form::kArbitrary;
  const bool direct = kind.form == Form::kDf1 && !kind.converts;  // It needs neither tables nor buffers.

  State<T> state{};
  state.id = kind.id;
  state.sectionCount = arbitrary ? 0 : count;
  state.delayLength = arbitrary ? count : (direct ? kDf1Values : kSectionOrder) * count;
  state.taps = layout.Take<T>(arbitrary ? 2 * int64_t{count} + 1 : kSectionTaps * int64_t{count}, kAreaAlignment<T>);
  state.dlyLine = layout.Take<T>(state.delayLength + arbitrary, kAreaAlignment<T>);
  if (arbitrary && record) state.dlyLine[count] = T{};
  double* df1Line = nullptr;
  if constexpr (std::same_as<Record, Df1State>) df1Line = layout.Take<T>(kDf1Values * int64_t{count}, 16);
  if (!direct) LayOutTables(layout, state, kind, count);
  if (record) {
    static_cast<State<T>&>(*record) = state;
    if constexpr (std::same_as<Record, Df1State>) record->df1Line = df1Line;
  }
  return record;
}

// What LayOut takes, with the room to align the record. The published sizes of StateBytes hold it.
template <class Record, class T>
int64_t LaidOutBytes(Kind kind, int count) {
  RecordLayout layout(nullptr, kStateAlignment);
  LayOut<Record, T>(layout, kind, count);
  return layout.Size();
}

// Places the record and its areas in the buffer.
template <class Record, class T>
Record& LayOut(Kind kind, int count, uint8_t* buffer) {
  RecordLayout layout(buffer, kStateAlignment);
  return *LayOut<Record, T>(layout, kind, count);
}

// The checks of every Init: those of its size query, which sized the buffer as `bytes` for this count, so that what
// the query refuses is refused before anything is written.
template <class... Pointers>
[[nodiscard]] VekResult CheckInit(int count, int64_t bytes, Pointers... pointers) {
  if (VekResult error = CheckCount(count, pointers...)) return error;
  return bytes > INT_MAX ? vekResultSizeOverflow : vekResultOk;
}

// Builds a state of any kind but that of Df1State. A zero divisor is found after the identifier and the delay line are
// written.
template <class T, class Handle>
VekResult IirInit(Kind kind, Handle** handle, const T* taps, int count, const T* dlyLine, uint8_t* buffer) {
  if (VekResult error = CheckInit(count, StateBytes<T>(kind, count), taps, handle, buffer)) return error;
  auto& state = LayOut<GeneralState<T>, T>(kind, count, buffer);
  *handle = reinterpret_cast<Handle*>(&state);
  IirSetDlyLine(state, dlyLine);
  if constexpr (std::same_as<T, float>) {
    if (kind.form == Form::kDf1) return IirBqDf1Taps_32f(taps, state);
  }
  if (kind.form != Form::kArbitrary) return IirBqTaps<T>(taps, state);
  // The choice is made from the taps as given, in the default mode; the state is then built in the caller's.
  state.stepsAlone = !FusedEngineHolds(taps, state, kind);
  // The choice worked in the work buffer: cleared, its bytes are the same whatever the taps.
  Zero(state.workBuffer, kChunk);
  return IirArbTaps<T>(taps, state, kind);
}

}  // namespace vek::iir
