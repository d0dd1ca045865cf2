// The sizes of a multirate filter's memory, and the building of its setup and polyphase tables.
#include <algorithm>
#include <climits>
#include <cstring>

#include "core/checks.h"
#include "core/copy.h"
#include "core/fill.h"
#include "core/flip.h"
#include "core/record_layout.h"
#include "filter/fir/element_type.h"
#include "filter/fir/multirate.h"
#include "simd/memory.h"
#include "veks/fir.h"
#include "veks/fir_multirate.h"

namespace vek::fir {
namespace {

// What a setup's sizes and tables follow from, counted in 64 bits.
struct MrPlan {
  MrPlan(MrForm form, int64_t tapsLen, int64_t up, int64_t down)
      : form(form),
        delayLength((tapsLen + up - 1) / up),
        denseLength(RoundUp(tapsLen + 3 * down, up)),
        evenDelay((delayLength + 1) & ~int64_t{1}) {
    const int64_t window = form == MrForm::kDense ? denseLength / up : delayLength;
    bufferedInputs = 4 * down * (window / (4 * down) + 1) + 1;
    bufferedOutputs = DivideRoundingUp(delayLength, down) * up;
    for (; bufferedOutputs % (4 * up) != 0; bufferedOutputs += up) bufferedInputs += down;
  }

  // The published size of the work buffer.
  int64_t BufferBytes() const {
    return (32 * delayLength + 126) / 128 * 128 + (16 * (bufferedInputs + delayLength) + 79) / 64 * 64 + 65599;
  }

  MrForm form;
  int64_t delayLength;  // L
  int64_t denseLength;  // V, the least multiple of U that is at least T + 3D; the dense windows are W = V / U.
  int64_t evenDelay;    // S, L rounded up to even.
  int64_t bufferedInputs, bufferedOutputs;
};

// The share of the dense rows that hold taps, T / (T + 3D), decides between the real forms. For 32f it is a
// single-precision quotient, so that T = 9, D = 7 is dense for 32f but not for 64f.
template <class Tap>
bool IsDense(int64_t tapsLen, int64_t up, int64_t down) {
  const Tap share = static_cast<Tap>(tapsLen) / static_cast<Tap>(tapsLen + 3 * down);
  return up == 1 ? share > Tap{0.5} : static_cast<double>(share) > 0.3;
}

template <class Tap, class T>
MrForm ChooseForm(int64_t tapsLen, int64_t up, int64_t down) {
  if constexpr (ComplexElement<Tap>) {
    return MrForm::kComplex;
  } else if constexpr (ComplexElement<T>) {
    return MrForm::kRealTaps;
  } else {
    return IsDense<Tap>(tapsLen, up, down) ? MrForm::kDense : MrForm::kIndex;
  }
}

// The published sizes of the areas, which are generous in places: the tap area covers V (or V') rows, and the
// scratch area at least 4096 samples.
struct AreaRule {
  int64_t tapBytesPerRow, scratchRows, slack;
};

template <class Tap, class T>
AreaRule Rule(MrForm form) {
  constexpr bool kDouble = std::same_as<Part<Tap>, double>;
  switch (form) {
    case MrForm::kDense:
      return {4 * int64_t{sizeof(Tap)}, 4, 16};
    case MrForm::kIndex:
      return kDouble ? AreaRule{32, 4, 31} : AreaRule{16, 8, 0};
    case MrForm::kComplex:
      return kDouble ? AreaRule{128, 2, 15} : AreaRule{64, 4, 0};
    case MrForm::kRealTaps:
      break;
  }
  return {32, 4, 0};
}

// The areas of an object, each on a 16-byte boundary. Over null they are only counted.
template <class Tap, class T>
struct ObjectAreas {
  ObjectAreas(uint8_t* memory, const MrPlan& plan, int64_t tapsLen, int64_t up) : layout(memory, 16) {
    const AreaRule rule = Rule<Tap, T>(plan.form);
    const int64_t rows =
        plan.form == MrForm::kComplex ? std::max(plan.evenDelay * up, plan.denseLength) : plan.denseLength;
    const int64_t tableLen = plan.form == MrForm::kDense ? up + 1 : 4 * up + 1;
    fixed = layout.Take<PolyphaseFirObject>(1, 16);
    layout.Take<uint8_t>(kObjectFixedBytes - sizeof(PolyphaseFirObject), 1);
    reversedTaps = layout.Take<Tap>(tapsLen);
    tapBlocks = layout.Take<uint8_t>(rule.tapBytesPerRow * rows);
    offsetTable = layout.Take<int32_t>(tableLen);
    history = layout.Take<T>(plan.delayLength + plan.bufferedInputs + 1);
    scratch = layout.Take<T>(std::max<int64_t>(rule.scratchRows * rows, kStagedSamples));
    layout.Take<uint8_t>(rule.slack, 1);
  }

  RecordLayout layout;
  PolyphaseFirObject* fixed;
  Tap* reversedTaps;
  uint8_t* tapBlocks;
  int32_t* offsetTable;
  T* history;
  T* scratch;
};

// Where the object begins: the setup's header, then the copy of the taps.
template <class Tap>
int64_t ObjectOffset(int64_t tapsLen) {
  return kFirSetupHeaderBytes + RoundUp(sizeof(Tap) * tapsLen, kRecordAlignment);
}

template <class Tap, class T>
int64_t SpecBytes(const MrPlan& plan, int64_t tapsLen, int64_t up) {
  const int64_t object = ObjectAreas<Tap, T>(nullptr, plan, tapsLen, up).layout.Used();
  return WithSlack(RoundUp(object, kRecordAlignment) + ObjectOffset<Tap>(tapsLen), kRecordAlignment, Slack::kLeast);
}

template <class Tap, class T>
MrPlan PlanFor(int64_t tapsLen, int64_t up, int64_t down) {
  return MrPlan(ChooseForm<Tap, T>(tapsLen, up, down), tapsLen, up, down);
}

// The positions and taps of the outputs of one cycle.
class Polyphase {
 public:
  Polyphase(const PolyphaseFirObject& object, int64_t delayLength)
      : tapsLen_(object.tapsLen),
        up_(object.up),
        down_(object.down),
        shift_(int64_t{object.downPhase} - object.upPhase),
        delay_(delayLength) {}

  // L + ceil((jD + Q - P - (T - 1)) / U): the oldest sample that output j can take.
  int64_t WindowStart(int64_t j) const {
    const int64_t first = j * down_ + shift_ - (tapsLen_ - 1);
    return delay_ + (first >= 0 ? (first + up_ - 1) / up_ : -(-first / up_));
  }

  // The index of the tap of output j at position p: jD + Q - P - (p - L)U. It is a tap when it lies in [0, T).
  int64_t TapIndex(int64_t j, int64_t p) const { return j * down_ + shift_ - (p - delay_) * up_; }

  // The window starts of the tables that repeat the previous start for an output that takes no tap (only possible
  // when T < U); the dense form always uses WindowStart.
  class RepeatingStarts {
   public:
    explicit RepeatingStarts(const Polyphase& phases) : phases_(phases) {}

    // The start of output j, where the calls go through j = 0, 1, 2, ...
    int64_t operator()(int64_t j) {
      const int64_t start = phases_.WindowStart(j);
      previous_ = j == 0 || phases_.TapIndex(j, start) >= 0 ? start : previous_;
      return previous_;
    }

   private:
    const Polyphase& phases_;
    int64_t previous_ = 0;
  };

 private:
  int64_t tapsLen_, up_, down_, shift_, delay_;
};

template <class Tap>
class TapsOf {
 public:
  TapsOf(const Tap* taps, const Polyphase& phases, int64_t tapsLen) : taps_(taps), phases_(phases), len_(tapsLen) {}

  Tap operator()(int64_t j, int64_t p) const {
    const int64_t index = phases_.TapIndex(j, p);
    return index >= 0 && index < len_ ? simd::Load<Tap>(taps_ + index) : Tap{};
  }

 private:
  const Tap* taps_;
  const Polyphase& phases_;
  int64_t len_;
};

template <class Tap>
void FillDense(const TapsOf<Tap>& tap, const Polyphase& phases, const PolyphaseFirObject& object, Tap* blocks,
               int32_t* table) {
  const int64_t up = object.up, window = object.kernelTapCount;
  int64_t previous = 0;
  for (int64_t g = 0; g < up; ++g) {
    const int64_t start = phases.WindowStart(4 * g);
    table[g] = start - previous;
    previous = start;
    for (int64_t i = 0; i < window; ++i)
      for (int r = 0; r < 4; ++r) blocks[(g * window + i) * 4 + r] = tap(4 * g + r, start + i);
  }
  table[up] = 4 * object.down - previous;
}

template <class Tap>
void FillIndex(const TapsOf<Tap>& tap, const Polyphase& phases, const PolyphaseFirObject& object, Tap* blocks,
               int32_t* table) {
  const int64_t outputs = 4 * object.up, delay = object.delayLength;
  Polyphase::RepeatingStarts starts(phases);
  for (int64_t j = 0; j < outputs; ++j) {
    const int64_t start = starts(j);
    table[j] = start;
    for (int64_t i = 0; i < delay; ++i) blocks[j * delay + i] = tap(j, start + i);
  }
  table[outputs] = 4 * object.down;
}

// The first array holds (re t, -im t), the second (im t, re t); the table holds the steps between windows in bytes.
template <class Tap>
void FillComplex(const TapsOf<Tap>& tap, const Polyphase& phases, const PolyphaseFirObject& object, Part<Tap>* first,
                 int32_t* table) {
  const int64_t outputs = 4 * object.up, delay = object.delayLength, even = object.kernelTapCount;
  const ptrdiff_t second = 2 * outputs * even;
  Polyphase::RepeatingStarts starts(phases);
  int64_t previous = 0;
  for (int64_t j = 0; j < outputs; ++j) {
    const int64_t start = starts(j);
    table[j] = (start - previous) * sizeof(Tap);
    previous = start;
    for (int64_t i = 0; i < even; ++i) {
      const Tap t = i < delay ? tap(j, start + i) : Tap{};
      Part<Tap>* pair = first + 2 * (j * even + i);
      pair[0] = t.re, pair[1] = -t.im;
      pair[second] = t.im, pair[second + 1] = t.re;
    }
  }
  table[outputs] = (4 * object.down - previous) * sizeof(Tap);
}

// Up = 1: pairs (t, t) of output 0. Up > 1: rows of four (t, 0), lane r for output 4g + r.
void FillRealTaps(const TapsOf<float>& tap, const Polyphase& phases, const PolyphaseFirObject& object, Vek32fc* area,
                  int32_t* table) {
  const int64_t up = object.up, outputs = 4 * up, delay = object.delayLength;
  Polyphase::RepeatingStarts starts(phases);
  for (int64_t j = 0; j < outputs; ++j) {
    const int64_t start = starts(j);
    table[j] = start;
    for (int64_t i = 0; i < delay; ++i) {
      const float t = tap(j, start + i);
      if (up == 1 && j == 0) area[i] = {t, t};
      if (up > 1) area[((j / 4) * delay + i) * 4 + j % 4] = {t, 0};
    }
  }
  table[outputs] = 4 * object.down;
}

template <class Tap, class T>
void FillTables(const Tap* taps, MrForm form, const ObjectAreas<Tap, T>& areas) {
  const PolyphaseFirObject& object = *areas.fixed;
  const Polyphase phases(object, object.delayLength);
  const TapsOf<Tap> tap(taps, phases, object.tapsLen);
  if constexpr (ComplexElement<Tap>) {
    FillComplex(tap, phases, object, reinterpret_cast<Part<Tap>*>(areas.tapBlocks), areas.offsetTable);
  } else if constexpr (ComplexElement<T>) {
    // Positions that hold nothing read as zero.
    Zero(reinterpret_cast<Vek32fc*>(areas.tapBlocks), 4 * object.up * object.delayLength);
    FillRealTaps(tap, phases, object, reinterpret_cast<Vek32fc*>(areas.tapBlocks), areas.offsetTable);
  } else if (form == MrForm::kDense) {
    FillDense(tap, phases, object, reinterpret_cast<Tap*>(areas.tapBlocks), areas.offsetTable);
  } else {
    FillIndex(tap, phases, object, reinterpret_cast<Tap*>(areas.tapBlocks), areas.offsetTable);
  }
}

template <class Tap, class T>
constexpr char kTag[5] = "";
// clang-format off
template <> constexpr char kTag<float, float>[5] = "30IF";
template <> constexpr char kTag<Vek32fc, Vek32fc>[5] = "40IF";
template <> constexpr char kTag<double, double>[5] = "51IF";
template <> constexpr char kTag<Vek64fc, Vek64fc>[5] = "61IF";
template <> constexpr char kTag<float, Vek32fc>[5] = "53IF";
// clang-format on

template <class Tap, class T>
VekResult InitSingleRate(const Tap* taps, int tapsLen, uint8_t* spec) {
  if constexpr (!std::same_as<Tap, T>) return veksFIRSRInit32f_32fc(taps, tapsLen, vekComputeAuto, spec);
  if constexpr (std::same_as<T, float>) return veksFIRSRInit_32f(taps, tapsLen, vekComputeAuto, spec);
  if constexpr (std::same_as<Tap, double>) return veksFIRSRInit_64f(taps, tapsLen, vekComputeAuto, spec);
  if constexpr (std::same_as<Tap, Vek32fc>) return veksFIRSRInit_32fc(taps, tapsLen, vekComputeAuto, spec);
  if constexpr (std::same_as<Tap, Vek64fc>) return veksFIRSRInit_64fc(taps, tapsLen, vekComputeAuto, spec);
}

// The checks that come before the pointers: the tap count, then the factors.
VekResult CheckCounts(int tapsLen, int up, int down) {
  if (tapsLen < 1) return vekResultBadTapCount;
  if (up < 0 || down < 0) return vekResultBadMultirateFactor;
  return vekResultOk;
}

// tapsType is that of Tap, or ignored for real taps on complex data.
template <class Tap, class T>
VekResult GetSize(int tapsLen, int up, int down, VekElementType tapsType, int* specSize, int* bufferSize) {
  if (up == 1 && down == 1) {
    if constexpr (std::same_as<Tap, T>) return veksFIRSRGetSize(tapsLen, tapsType, specSize, bufferSize);
    return veksFIRSRGetSize32f_32fc(tapsLen, specSize, bufferSize);
  }
  if (up == 0 || down == 0) return vekResultBadMultirateFactor;
  const MrPlan plan = PlanFor<Tap, T>(tapsLen, up, down);
  const int64_t spec = SpecBytes<Tap, T>(plan, tapsLen, up), buffer = plan.BufferBytes();
  return ReportSizes({{spec, specSize}, {buffer, bufferSize}});
}

template <class Tap, class T = Tap>
VekResult Init(const Tap* taps, int tapsLen, int up, int upPhase, int down, int downPhase, uint8_t* spec) {
  if (VekResult error = CheckCounts(tapsLen, up, down)) return error;
  if (upPhase < 0 || upPhase >= up || downPhase < 0 || downPhase >= down) return vekResultBadMultiratePhase;
  if (VekResult error = CheckPointers(taps, spec)) return error;
  auto& setup = *AlignUp<VekFirMrSetup>(spec);
  if (up == 1 && down == 1) {
    if (VekResult error = InitSingleRate<Tap, T>(taps, tapsLen, spec)) return error;
    setup.tapsLen = tapsLen;
    setup.singleRate = 1;
    return vekResultOk;
  }
  // The kernels count positions in 32 bits, and a cycle spans 4UD.
  if (downPhase + 4 * int64_t{up} * down >= INT_MAX) return vekResultIndexOverflow;
  const MrPlan plan = PlanFor<Tap, T>(tapsLen, up, down);
  if (SpecBytes<Tap, T>(plan, tapsLen, up) > INT_MAX || plan.BufferBytes() > INT_MAX) return vekResultSizeOverflow;

  uint8_t* start = reinterpret_cast<uint8_t*>(&setup);
  const ObjectAreas<Tap, T> areas(start + ObjectOffset<Tap>(tapsLen), plan, tapsLen, up);
  PolyphaseFirObject& object = *areas.fixed;
  std::memcpy(&object.tag, kTag<Tap, T>, sizeof object.tag);
  object.reversedTaps = areas.reversedTaps;
  object.historyArea = areas.history;
  object.tapsLen = tapsLen;
  object.up = up;
  object.bufferedInputs = plan.bufferedInputs;
  object.down = down;
  object.bufferedOutputs = plan.bufferedOutputs;
  object.offsetTable = areas.offsetTable;
  object.tapBlocks = areas.tapBlocks;
  object.delayLength = plan.delayLength;
  object.scratch = areas.scratch;
  object.upPhase = upPhase;
  object.downPhase = downPhase;
  switch (plan.form) {
    case MrForm::kDense:
      object.kernelTapCount = plan.denseLength / up;
      object.kernelSelector = kSelectorDense;
      break;
    case MrForm::kIndex:
      object.kernelTapCount = plan.delayLength;
      object.kernelSelector = up == 1 ? kSelectorStep : kSelectorTable;
      break;
    case MrForm::kComplex:
      object.kernelTapCount = plan.evenDelay;
      object.kernelSelector = kSelectorNone;
      break;
    case MrForm::kRealTaps:
      object.kernelTapCount = plan.delayLength;
      object.kernelSelector = kSelectorNone;
      break;
  }
  Flip(taps, areas.reversedTaps, tapsLen);
  FillTables(taps, plan.form, areas);
  Zero(areas.history, plan.delayLength + plan.bufferedInputs + 1);

  setup.tapsLen = tapsLen;
  setup.tapsCopy = start + kFirSetupHeaderBytes;
  Copy(taps, static_cast<Tap*>(setup.tapsCopy), tapsLen);
  setup.singleRate = 0;
  setup.object = &object;
  return vekResultOk;
}

}  // namespace
}  // namespace vek::fir

VekResult veksFIRMRGetSize(int tapsLen, int up, int down, VekElementType tapsType, int* specSize, int* bufferSize) {
  if (VekResult error = vek::fir::CheckCounts(tapsLen, up, down)) return error;
  if (VekResult error = vek::CheckPointers(specSize, bufferSize)) return error;
  return vek::fir::WithFloatingType(
      tapsType, [=]<class T>(T) { return vek::fir::GetSize<T, T>(tapsLen, up, down, tapsType, specSize, bufferSize); });
}
VekResult veksFIRMRGetSize32f_32fc(int tapsLen, int up, int down, int* specSize, int* bufferSize) {
  if (VekResult error = vek::fir::CheckCounts(tapsLen, up, down)) return error;
  if (VekResult error = vek::CheckPointers(specSize, bufferSize)) return error;
  return vek::fir::GetSize<float, Vek32fc>(tapsLen, up, down, vekElementType32f, specSize, bufferSize);
}

VekResult veksFIRMRInit_32f(const float* taps, int tapsLen, int up, int upPhase, int down, int downPhase,
                            uint8_t* spec) {
  return vek::fir::Init(taps, tapsLen, up, upPhase, down, downPhase, spec);
}
VekResult veksFIRMRInit_32fc(const Vek32fc* taps, int tapsLen, int up, int upPhase, int down, int downPhase,
                             uint8_t* spec) {
  return vek::fir::Init(taps, tapsLen, up, upPhase, down, downPhase, spec);
}
VekResult veksFIRMRInit_64f(const double* taps, int tapsLen, int up, int upPhase, int down, int downPhase,
                            uint8_t* spec) {
  return vek::fir::Init(taps, tapsLen, up, upPhase, down, downPhase, spec);
}
VekResult veksFIRMRInit_64fc(const Vek64fc* taps, int tapsLen, int up, int upPhase, int down, int downPhase,
                             uint8_t* spec) {
  return vek::fir::Init(taps, tapsLen, up, upPhase, down, downPhase, spec);
}
VekResult veksFIRMRInit32f_32fc(const float* taps, int tapsLen, int up, int upPhase, int down, int downPhase,
                                uint8_t* spec) {
  return vek::fir::Init<float, Vek32fc>(taps, tapsLen, up, upPhase, down, downPhase, spec);
}
