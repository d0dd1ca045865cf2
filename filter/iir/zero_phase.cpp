// Forward-backward filtering. The record is an ordinary state of arbitrary order; the steady-state line and two work
// areas follow that state's reported size in the buffer, at whatever address that is.
#include "core/flip.h"
#include "filter/iir/driver.h"
#include "filter/iir/init.h"

namespace vek::iir {
namespace {

// The samples by which the signal is extended at each end.
constexpr int64_t Extension(int64_t order) { return 3 * order; }

// Longer signals are filtered in their destination, and only their extensions in the work areas.
constexpr int kShortSignal = 1024;

// A sum that keeps the roundings of its running total apart, and adds them in at the end: the sums of the steady
// state cancel to far below their terms wherever a pole lies near 1, and a plain sum would then keep few of its bits.
template <class T>
class CompensatedSum {
 public:
  explicit CompensatedSum(T first) : high_(first) {}

  void Add(T value) {
    const T sum = high_ + value, part = sum - high_;
    low_ += (high_ - (sum - part)) + (value - part);
    high_ = sum;
  }

  T Value() const { return high_ + low_; }

 private:
  T high_, low_ = 0;
};

// The delay line at which a constant input of 1 holds the filter.
template <class T>
void SteadyStateLine(const State<T>& state, T* zi) {
  const int order = state.delayLength;
  const T *b = state.taps, *a = b + order;
  const auto reduced = [=](int k) { return simd::NegMulAdd(a[k + 1], b[0], b[k + 1]); };
  // sum b[k+1] - a[k+1]·b[0], with each product's rounding, and 1 + sum a[k+1].
  CompensatedSum<T> numerator(0), denominator(1);
  for (int k = 0; k < order; ++k) {
    const T product = a[k + 1] * b[0];
    numerator.Add(b[k + 1]);
    numerator.Add(-product);
    numerator.Add(-simd::MulSub(a[k + 1], b[0], product));
    denominator.Add(a[k + 1]);
  }
  const T first = numerator.Value() / denominator.Value();
  simd::Store(zi, first);
  // reduced(0) is rounded before it is negated: a compiler may otherwise fuse it as a[1]·b[0] - b[1], which rounds
  // the other way in the directed modes.
  if (order >= 2) simd::Store(zi + 1, simd::MulSub(1 + a[1], first, simd::Pin(reduced(0))));
  for (int k = order - 1; k >= 2; --k) {
    const T term = simd::NegMulAdd(a[k + 1], first, reduced(k));
    simd::Store(zi + k, k == order - 1 ? term : term + simd::Load<T>(zi + k + 1));
  }
}

// dst[j] = 2·edge - mirrored[-j]: the signal turned about its end point.
template <class Data>
void Reflect(const Data* edge, const Data* mirrored, Data* dst, int count) {
  for (int j = 0; j < count; ++j)
    simd::Store(dst + j, simd::MulSub(Data{2}, simd::Load<Data>(edge), simd::Load<Data>(mirrored - j)));
}

// One call of a zero-phase filter.
template <class T, class Data>
class TwoPasses {
 public:
  TwoPasses(const Data* src, Data* dst, int len, GeneralState<T>& state)
      : src_(src),
        dst_(dst),
        len_(len),
        extension_(Extension(state.delayLength)),
        state_(state),
        inputs_(static_cast<Data*>(state.zpHeadBuf)),
        outputs_(static_cast<Data*>(state.zpTailBuf)) {}

  void Run() {
    Reflect(src_, src_ + extension_, inputs_, extension_);
    StartFrom(state_.dlyLine, inputs_);
    len_ > kShortSignal ? RunLong() : RunShort();
    IirSetDlyLine<T>(state_, state_.ziLine);
  }

 private:
  void Filter(const Data* src, Data* dst, int len) { IirArbFilter(src, dst, len, state_, 0); }
  void ReflectTail(Data* dst) { Reflect(src_ + len_ - 1, src_ + len_ - 2, dst, extension_); }

  void StartFrom(const T* line, const Data* firstSample) {
    const T sample = simd::Load<Data>(firstSample);
    for (int k = 0; k < state_.delayLength; ++k) state_.dlyLine[k] = sample * simd::Load<T>(line + k);
    ResetBlockCounters(state_);
  }

  void RunShort() {
    const int whole = len_ + 2 * extension_;
    Copy(src_, inputs_ + extension_, len_);
    ReflectTail(inputs_ + extension_ + len_);
    Filter(inputs_, outputs_, whole);
    Flip(outputs_, inputs_, whole);
    StartFrom(state_.ziLine, inputs_);
    Filter(inputs_, outputs_, whole);
    Flip(outputs_ + extension_, dst_, len_);
  }

  // The backward pass stops short of the head, whose outputs nobody wants.
  void RunLong() {
    Filter(inputs_, outputs_, extension_);
    ReflectTail(inputs_);
    if (src_ == dst_) ResetBlockCounters(state_);
    Filter(src_, dst_, len_);
    Filter(inputs_, outputs_ + extension_, extension_);

    FlipInPlace(outputs_, 2 * extension_);
    FlipInPlace(dst_, len_);
    StartFrom(state_.ziLine, outputs_);
    Filter(outputs_, inputs_, extension_);
    Filter(dst_, dst_, len_);
    FlipInPlace(dst_, len_);
  }

  const Data* src_;
  Data* dst_;
  int len_, extension_;
  GeneralState<T>& state_;
  Data *inputs_, *outputs_;
};

template <class T, class Data>
struct ZeroPhase {
  static constexpr Kind kKind = kArbitrary<T, Data>;

  static int64_t WorkBytes(int order) { return (kShortSignal + 2 * Extension(order)) * sizeof(Data); }

  static int64_t Bytes(int order) { return StateBytes<T>(kKind, order) + order * sizeof(T) + 2 * WorkBytes(order); }

  static VekResult GetStateSize(int order, int* size) {
    if (VekResult error = CheckCount(order, size)) return error;
    return ReportSize(Bytes(order), size);
  }

  static VekResult Init(VekIirIirState** handle, const T* taps, int order, const T* line, uint8_t* buffer) {
    if (VekResult error = CheckInit(order, Bytes(order), taps, handle, buffer)) return error;
    if (VekResult error = IirInit(kKind, handle, taps, order, line, buffer)) return error;
    auto& state = RecordOf<GeneralState<T>>(*handle);
    uint8_t* const extra = buffer + StateBytes<T>(kKind, order);
    uint8_t* const work = extra + order * sizeof(T);
    state.ziLine = reinterpret_cast<T*>(extra);
    state.zpHeadBuf = work;
    state.zpTailBuf = work + WorkBytes(order);
    state.zeroPhase = 1;
    SteadyStateLine<T>(state, state.ziLine);
    return SetDlyLine(*handle, line);
  }

  static VekResult GetDlyLine(const VekIirIirState* handle, T* line) {
    if (VekResult error = CheckPointers(handle, line)) return error;
    if (!IsKind(handle, kKind)) return vekResultRecordMismatch;
    const auto& state = RecordOf<State<T>>(handle);
    Copy(state.dlyLine, line, state.delayLength);
    return vekResultOk;
  }

  static VekResult SetDlyLine(VekIirIirState* handle, const T* line) {
    if (VekResult error = CheckPointers(handle)) return error;
    if (!IsKind(handle, kKind)) return vekResultRecordMismatch;
    auto& state = RecordOf<GeneralState<T>>(handle);
    IirSetDlyLine<T>(state, line || !state.zeroPhase ? line : state.ziLine);
    return vekResultOk;
  }

  static VekResult Filter(const Data* src, Data* dst, int len, VekIirIirState* handle) {
    if (VekResult error = CheckPointers(handle, src, dst)) return error;
    if (!IsKind(handle, kKind)) return vekResultRecordMismatch;
    auto& state = RecordOf<GeneralState<T>>(handle);
    if (!state.zeroPhase) return vekResultRecordMismatch;
    if (len <= Extension(state.delayLength)) return vekResultSignalTooShort;
    TwoPasses<T, Data>(src, dst, len, state).Run();
    return vekResultOk;
  }
};

}  // namespace
}  // namespace vek::iir

using vek::iir::ZeroPhase;

VekResult veksIIRIIRGetStateSize_32f(int order, int* bufferSize) {
  return ZeroPhase<float, float>::GetStateSize(order, bufferSize);
}
VekResult veksIIRIIRInit_32f(VekIirIirState** state, const float* taps, int order, const float* dlyLine,
                             uint8_t* buffer) {
  return ZeroPhase<float, float>::Init(state, taps, order, dlyLine, buffer);
}
VekResult veksIIRIIRGetStateSize64f_32f(int order, int* bufferSize) {
  return ZeroPhase<double, float>::GetStateSize(order, bufferSize);
}
VekResult veksIIRIIRInit64f_32f(VekIirIirState** state, const double* taps, int order, const double* dlyLine,
                                uint8_t* buffer) {
  return ZeroPhase<double, float>::Init(state, taps, order, dlyLine, buffer);
}
VekResult veksIIRIIRGetStateSize_64f(int order, int* bufferSize) {
  return ZeroPhase<double, double>::GetStateSize(order, bufferSize);
}
VekResult veksIIRIIRInit_64f(VekIirIirState** state, const double* taps, int order, const double* dlyLine,
                             uint8_t* buffer) {
  return ZeroPhase<double, double>::Init(state, taps, order, dlyLine, buffer);
}

VekResult veksIIRIIRGetDlyLine_32f(const VekIirIirState* state, float* dlyLine) {
  return ZeroPhase<float, float>::GetDlyLine(state, dlyLine);
}
VekResult veksIIRIIRSetDlyLine_32f(VekIirIirState* state, const float* dlyLine) {
  return ZeroPhase<float, float>::SetDlyLine(state, dlyLine);
}
VekResult veksIIRIIRGetDlyLine64f_32f(const VekIirIirState* state, double* dlyLine) {
  return ZeroPhase<double, float>::GetDlyLine(state, dlyLine);
}
VekResult veksIIRIIRSetDlyLine64f_32f(VekIirIirState* state, const double* dlyLine) {
  return ZeroPhase<double, float>::SetDlyLine(state, dlyLine);
}
VekResult veksIIRIIRGetDlyLine_64f(const VekIirIirState* state, double* dlyLine) {
  return ZeroPhase<double, double>::GetDlyLine(state, dlyLine);
}
VekResult veksIIRIIRSetDlyLine_64f(VekIirIirState* state, const double* dlyLine) {
  return ZeroPhase<double, double>::SetDlyLine(state, dlyLine);
}

VekResult veksIIRIIR_32f(const float* src, float* dst, int len, VekIirIirState* state) {
  return ZeroPhase<float, float>::Filter(src, dst, len, state);
}
VekResult veksIIRIIR_32f_I(float* srcDst, int len, VekIirIirState* state) {
  return ZeroPhase<float, float>::Filter(srcDst, srcDst, len, state);
}
VekResult veksIIRIIR64f_32f(const float* src, float* dst, int len, VekIirIirState* state) {
  return ZeroPhase<double, float>::Filter(src, dst, len, state);
}
VekResult veksIIRIIR64f_32f_I(float* srcDst, int len, VekIirIirState* state) {
  return ZeroPhase<double, float>::Filter(srcDst, srcDst, len, state);
}
VekResult veksIIRIIR_64f(const double* src, double* dst, int len, VekIirIirState* state) {
  return ZeroPhase<double, double>::Filter(src, dst, len, state);
}
VekResult veksIIRIIR_64f_I(double* srcDst, int len, VekIirIirState* state) {
  return ZeroPhase<double, double>::Filter(srcDst, srcDst, len, state);
}
