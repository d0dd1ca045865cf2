// The multirate filters: the work signal, the kernels over whole cycles, the tail, and the calls in blocks.
#include "filter/fir/multirate.h"

#include <algorithm>
#include <array>
#include <climits>

#include "core/checks.h"
#include "core/convert.h"
#include "core/copy.h"
#include "core/fill.h"
#include "core/record_layout.h"
#include "filter/fir/multirate_kernels.h"
#include "simd/memory.h"
#include "veks/fir.h"
#include "veks/fir_multirate.h"

namespace vek::fir {
namespace {

// The taps and window starts of one form, as the tail reads them. A cursor walks the outputs of the cycles in order.
template <class Tap, class T>
class Phases {
 public:
  explicit Phases(const PolyphaseFirObject& object) : object_(object) {}

  // The window start of output j of a cycle relative to the cycle's base, given that of output j - 1.
  int64_t Start(int64_t j, int64_t previous) const {
    const int32_t* table = object_.offsetTable;
    if constexpr (ComplexElement<Tap>) return (j == 0 ? 0 : previous) + table[j] / int64_t{sizeof(T)};
    if (object_.kernelSelector == kSelectorDense) return j % 4 ? previous : (j == 0 ? 0 : previous) + table[j / 4];
    return table[j];
  }

  int64_t Length() const {
    return object_.kernelSelector == kSelectorDense ? object_.kernelTapCount : object_.delayLength;
  }

  // The taps of output j: tap i is first[i·stride], or for complex taps (first[i·stride], -first[i·stride + 1]).
  struct Column {
    const Part<Tap>* first;
    ptrdiff_t stride;
  };
  Column TapsOf(int64_t j) const {
    const int64_t delay = object_.delayLength;
    if constexpr (ComplexElement<Tap>) {
      return {static_cast<const Part<Tap>*>(object_.tapBlocks) + 2 * j * object_.kernelTapCount, 2};
    } else if constexpr (ComplexElement<T>) {
      const float* area = AsParts(static_cast<const Vek32fc*>(object_.tapBlocks));
      if (object_.up == 1) return {area, 2};
      return {area + 2 * ((j / 4) * delay * 4 + j % 4), 8};
    } else {
      const Tap* blocks = static_cast<const Tap*>(object_.tapBlocks);
      if (object_.kernelSelector == kSelectorDense) return {blocks + (j / 4) * object_.kernelTapCount * 4 + j % 4, 4};
      return {blocks + j * delay, 1};
    }
  }

 private:
  const PolyphaseFirObject& object_;
};

// The sums of the tail, in the order in which the kernel of each form adds the same products (see
// multirate_kernels.h), so that an output has the same bits wherever a call's cycles end. q(i) is the product at
// position i of the window, or zero past the end of the signal.
template <class P>
P ShortSum(auto q, int64_t length) {
  if (length == 1) return q(0);
  if (length == 2) return q(0) + q(1);
  return (q(0) + q(1)) + q(2);
}

// A dense lane: from +0, eight rows at a time as two quads, then one quad, then the last rows.
template <class P>
P DenseSum(auto q, int64_t window) {
  const auto quad = [&](int64_t i) { return (q(i) + q(i + 1)) + (q(i + 2) + q(i + 3)); };
  P sum = 0;
  int64_t i = 0;
  for (; i + 8 <= window; i += 8) {
    sum = sum + quad(i);
    sum = sum + quad(i + 4);
  }
  if (i + 4 <= window) {
    sum = sum + quad(i);
    i += 4;
  }
  switch (window - i) {
    case 1:
      return sum + q(i);
    case 2:
      return sum + (q(i) + q(i + 1));
    case 3:
      if constexpr (std::same_as<P, float>) return (sum + q(i)) + (q(i + 1) + q(i + 2));
      return sum + ((q(i) + q(i + 1)) + q(i + 2));
  }
  return sum;
}

// Lane sums over the residues mod kLanes, each set by its first product; the leftover products join the lanes that
// `leftover` names; then the halves are folded: (l0 + l2) + (l1 + l3), or l0 + l1.
template <int kLanes, class P>
P LaneSum(auto q, int64_t length, std::array<int, 3> leftover) {
  if (length < 4) return ShortSum<P>(q, length);
  std::array<P, kLanes> lanes;
  for (int r = 0; r < kLanes; ++r) lanes[r] = q(r);
  int64_t i = kLanes;
  for (; i + kLanes <= length; i += kLanes)
    for (int r = 0; r < kLanes; ++r) lanes[r] = lanes[r] + q(i + r);
  for (int64_t k = i; k < length; ++k) lanes[leftover[k - i]] = lanes[leftover[k - i]] + q(k);
  if constexpr (kLanes == 2) return lanes[0] + lanes[1];
  return (lanes[0] + lanes[2]) + (lanes[1] + lanes[3]);
}

// Complex taps: four products a tap, x.re·re t and x.im·(-im t) into the real lanes and x.re·im t and x.im·re t into
// the imaginary ones, from +0. In single precision two taps share the lanes and an odd last one joins lanes `last`
// and last + 1 of the real sum and 0 and 1 of the imaginary one.
template <class P>
std::array<P, 2> ComplexSum(auto products, int64_t length, int last) {
  constexpr int kLanes = 16 / sizeof(P), kTaps = kLanes / 2;
  std::array<P, kLanes> re{}, im{};
  int64_t k = 0;
  for (; k + kTaps <= length; k += kTaps) {
    for (int t = 0; t < kTaps; ++t) {
      const std::array<P, 4> q = products(k + t);
      re[2 * t] = re[2 * t] + q[0], re[2 * t + 1] = re[2 * t + 1] + q[1];
      im[2 * t] = im[2 * t] + q[2], im[2 * t + 1] = im[2 * t + 1] + q[3];
    }
  }
  if (k < length) {
    const std::array<P, 4> q = products(k);
    re[last] = re[last] + q[0], re[last + 1] = re[last + 1] + q[1];
    im[0] = im[0] + q[2], im[1] = im[1] + q[3];
  }
  const auto fold = [](const std::array<P, kLanes>& l) {
    if constexpr (kLanes == 2) return l[0] + l[1];
    if constexpr (kLanes == 4) return (l[0] + l[2]) + (l[1] + l[3]);
  };
  return {fold(re), fold(im)};
}

// Real taps on complex data with U = 1: four taps at a time in eight lanes from +0, folded in halves, and then the
// leftover taps one by one. With U > 1 the taps are added one by one from +0.
std::array<float, 2> RealTapsSum(auto products, int64_t length, bool oneBlock) {
  std::array<float, 8> lanes{};
  int64_t i = 0;
  for (; oneBlock && i + 4 <= length; i += 4) {
    for (int t = 0; t < 4; ++t) {
      const std::array<float, 2> q = products(i + t);
      lanes[2 * t] = lanes[2 * t] + q[0], lanes[2 * t + 1] = lanes[2 * t + 1] + q[1];
    }
  }
  std::array<float, 2> sum{(lanes[0] + lanes[4]) + (lanes[2] + lanes[6]),
                           (lanes[1] + lanes[5]) + (lanes[3] + lanes[7])};
  for (; i < length; ++i) {
    const std::array<float, 2> q = products(i);
    sum = {sum[0] + q[0], sum[1] + q[1]};
  }
  return sum;
}

// The outputs that follow the kernels', one by one. Nothing at or beyond the end of the signal is read: the taps there
// are zero.
template <class Tap, class T>
class Tail {
 public:
  Tail(const PolyphaseFirObject& object, int64_t base) : phases_(object), object_(object), base_(base) {}

  void Run(const T* signal, int64_t end, T* dst, int64_t count) {
    const int64_t outputs = 4 * int64_t{object_.up};
    for (int64_t m = 0; m < count; ++m) {
      start_ = phases_.Start(j_, start_);
      const int64_t first = base_ + start_;
      simd::Store(dst + m, Output(signal + first, end - first));
      if (++j_ == outputs) {
        j_ = 0;
        base_ += 4 * int64_t{object_.down};
      }
    }
  }

 private:
  // Output j_ from its window at x, of which `readable` samples lie in the signal.
  T Output(const T* x, int64_t readable) const {
    const int64_t length = phases_.Length();
    const auto [t, stride] = phases_.TapsOf(j_);
    const auto sample = [&](int64_t i) { return i < readable ? simd::Load<T>(x + i) : T{}; };
    if constexpr (ComplexElement<Tap>) {
      using P = Part<Tap>;
      // x.re·im t is the product by the imaginary tap itself, not the negated product by the stored -im t: the two
      // differ in the directed modes.
      const auto products = [&](int64_t i) {
        const P re = t[i * stride], minusIm = t[i * stride + 1];
        const T z = sample(i);
        const P reTimesIm = z.re * simd::Pin(-minusIm);
        return std::array<P, 4>{z.re * re, z.im * minusIm, reTimesIm, z.im * re};
      };
      const auto [re, im] = ComplexSum<P>(products, length, object_.up == 1 ? 0 : 2);
      return {re, im};
    } else if constexpr (ComplexElement<T>) {
      const auto products = [&](int64_t i) {
        const T z = sample(i);
        return std::array<float, 2>{z.re * t[i * stride], z.im * t[i * stride]};
      };
      const auto [re, im] = RealTapsSum(products, length, object_.up == 1);
      return {re, im};
    } else {
      const auto q = [&](int64_t i) { return sample(i) * t[i * stride]; };
      if (object_.kernelSelector == kSelectorDense) return DenseSum<T>(q, length);
      if (object_.kernelSelector == kSelectorStep) return LaneSum<16 / sizeof(T), T>(q, length, {0, 1, 0});
      return LaneSum<4, T>(q, length, std::same_as<T, float> ? std::array{0, 1, 0} : std::array{0, 2, 0});
    }
  }

  Phases<Tap, T> phases_;
  const PolyphaseFirObject& object_;
  int64_t base_, j_ = 0, start_ = 0;
};

// count outputs, a whole number of cycles, from the cycle at base. Returns the base of the next cycle.
template <class Tap, class T>
int64_t RunKernel(const PolyphaseFirObject& object, const T* signal, T* dst, int64_t count, int64_t base) {
  if (count == 0) return base;
  const int32_t* table = object.offsetTable;
  const int32_t up = object.up, delay = object.delayLength;
  if constexpr (ComplexElement<Tap>) {
    return FirMrKernelComplex(object.tapBlocks, signal, dst, count, table, up, base, delay, object.kernelTapCount);
  } else if constexpr (ComplexElement<T>) {
    return FirMrKernelRealTaps(static_cast<const Vek32fc*>(object.tapBlocks), signal, dst, count, table, up, base,
                               delay);
  } else {
    const Tap* taps = static_cast<const Tap*>(object.tapBlocks);
    switch (object.kernelSelector) {
      case kSelectorDense:
        return FirMrKernelDense(taps, signal, dst, count, table, table + up, base, object.kernelTapCount);
      case kSelectorStep:
        return FirMrKernelStep(taps, signal + table[0], dst, count, base, delay, table[1] - table[0]);
      default:
        return FirMrKernelTable(taps, signal, dst, count, table, table + 4 * up, base, delay);
    }
  }
}

// One call that is not in place. The work area holds the history at [0, L) and is zeroed beyond it up to L + n + 1;
// the last L samples of the work signal go to delayOut, which may be the work area itself.
template <class Tap, class T>
void Drive(const PolyphaseFirObject& object, const T* src, T* dst, T* work, T* delayOut, int64_t numIters) {
  const int64_t delay = object.delayLength, cycle = 4 * int64_t{object.up};
  const int64_t inputs = numIters * object.down, outputs = numIters * object.up;
  if (inputs <= object.bufferedInputs) {
    Copy(src, work + delay, inputs);
    const int64_t whole = outputs - outputs % cycle;
    const int64_t base = RunKernel<Tap>(object, work, dst, whole, 0);
    Tail<Tap, T>(object, base).Run(work, delay + inputs, dst + whole, outputs - whole);
    Move(work + inputs, delayOut, delay);
    return;
  }
  Copy(src, work + delay, object.bufferedInputs);
  const int64_t buffered = object.bufferedOutputs;
  int64_t base = RunKernel<Tap>(object, work, dst, buffered, 0);
  Move(src + inputs - delay, delayOut, delay);
  // From here on the source is the work signal, shifted by the history; the last whole cycle goes to the tail, so that
  // no kernel window reaches past the end of the source.
  int64_t direct = (outputs - buffered) / cycle * cycle;
  if (direct > 0) direct -= cycle;
  base = RunKernel<Tap>(object, src, dst + buffered, direct, base - delay);
  Tail<Tap, T>(object, base).Run(src, inputs, dst + buffered + direct, outputs - buffered - direct);
}

// Where a call in blocks reads and writes. In place, when the outputs outgrow the inputs, what is left to read moves
// out of the way of each block's outputs before they are written.
template <class Sample>
class Blocks {
 public:
  Blocks(const Sample* src, Sample* dst, const PolyphaseFirObject& object)
      : in(src), out(dst), up_(object.up), down_(object.down), moves_(src == dst && up_ > down_) {}

  // After the inputs of a block of iters have been read, with left iterations after it.
  void Read(int64_t iters, int64_t left) {
    if (moves_) {
      Move(in + down_ * iters, out + up_ * iters, down_ * left);
      in = out + up_ * iters;
    } else {
      in += down_ * iters;
    }
  }

  void Written(int64_t iters) { out += up_ * iters; }

  const Sample* in;
  Sample* out;

 private:
  int64_t up_, down_;
  bool moves_;
};

// An in-place call stages each block's outputs in the setup's scratch area, which holds max(4096, U) samples.
template <class Tap, class T>
void DriveInPlace(const PolyphaseFirObject& object, T* srcDst, T* work, T* delayOut, int64_t numIters) {
  // Blocks of whole cycles, so that every output keeps its lane in the dense kernel, and with it the bits it has out
  // of place. A dense setup's scratch holds 4U samples.
  const int64_t up = object.up, fit = kStagedSamples / up;
  const int64_t blockIters = fit >= 4                                  ? fit / 4 * 4
                             : object.kernelSelector == kSelectorDense ? 4
                                                                       : std::max<int64_t>(fit, 1);
  T* staged = static_cast<T*>(object.scratch);
  Blocks<T> blocks(srcDst, srcDst, object);
  for (int64_t left = numIters; left > 0;) {
    const int64_t iters = std::min(blockIters, left);
    left -= iters;
    // The last windows of a short block reach past its inputs, where the taps are zero; what an earlier block left
    // there must not be read, since a zero tap times an infinity would spoil the output.
    if (left + iters < numIters) Zero(work + object.delayLength, object.bufferedInputs + 1);
    Drive<Tap>(object, blocks.in, staged, work, delayOut, iters);
    if (delayOut != work) Copy(delayOut, work, object.delayLength);
    blocks.Read(iters, left);
    Copy(staged, blocks.out, up * iters);
    blocks.Written(iters);
  }
}

template <class T>
VekResult FilterSingleRate(auto filter, const T* src, T* dst, int numIters, const uint8_t* spec, const T* dlySrc,
                           T* dlyDst, uint8_t* buffer) {
  // The single-rate line is the last tapsLen - 1 samples of ours. Position 0 repeats position 1.
  const VekResult result =
      filter(src, dst, numIters, spec, dlySrc ? dlySrc + 1 : nullptr, dlyDst ? dlyDst + 1 : nullptr, buffer);
  if (result == vekResultOk && dlyDst && AlignUp<const VekFirMrSetup>(spec)->tapsLen > 1) Copy(dlyDst + 1, dlyDst, 1);
  return result;
}

// The single-rate filter of the same form as the multirate call.
template <class Tap, class T>
auto SingleRateFilter() {
  if constexpr (std::same_as<T, int16_t>) return veksFIRSR_16s;
  if constexpr (std::same_as<T, Vek16sc>) return veksFIRSR_16sc;
  if constexpr (!std::same_as<Tap, T> && std::same_as<T, Vek32fc>) return veksFIRSR32f_32fc;
  if constexpr (std::same_as<Tap, T> && std::same_as<T, float>) return veksFIRSR_32f;
  if constexpr (std::same_as<Tap, T> && std::same_as<T, double>) return veksFIRSR_64f;
  if constexpr (std::same_as<Tap, T> && std::same_as<T, Vek32fc>) return veksFIRSR_32fc;
  if constexpr (std::same_as<Tap, T> && std::same_as<T, Vek64fc>) return veksFIRSR_64fc;
}

// The checks of every call, and the object of a multirate setup. Null with a result to return.
template <class Tap, class T, class Sample>
std::pair<const PolyphaseFirObject*, VekResult> Open(const Sample* src, Sample* dst, int numIters, uint8_t* spec,
                                                     const Sample* dlySrc, Sample* dlyDst, uint8_t* buffer) {
  if (VekResult error = CheckVectors(numIters, spec, src, dst, buffer)) return {nullptr, error};
  const auto& setup = *AlignUp<const VekFirMrSetup>(spec);
  if (setup.singleRate == 1)
    return {nullptr,
            FilterSingleRate(SingleRateFilter<Tap, Sample>(), src, dst, numIters, spec, dlySrc, dlyDst, buffer)};
  const PolyphaseFirObject& object = *setup.object;
  // The call reads numIters·D inputs and writes numIters·U outputs, both of which must be counts of an int.
  if (int64_t{numIters} * std::max(object.up, object.down) > INT_MAX) return {nullptr, vekResultSizeOverflow};
  const bool known = ComplexElement<Tap> || ComplexElement<Sample> ||
                     (object.kernelSelector >= kSelectorDense && object.kernelSelector <= kSelectorTable);
  if (!known) return {nullptr, vekResultRecordMismatch};
  return {&object, vekResultOk};
}

// The work area begins the buffer: L history samples and up to n inputs, zeroed, and one more.
template <class T>
T* PrepareWork(const PolyphaseFirObject& object, uint8_t* buffer, const T* history, int64_t historyLen) {
  T* work = AlignUp<T>(buffer);
  Zero(work, object.delayLength + object.bufferedInputs + 1);
  if (history) Copy(history, work, historyLen);
  return work;
}

template <class Tap, class T>
VekResult Filter(const T* src, T* dst, int numIters, uint8_t* spec, const T* dlySrc, T* dlyDst, uint8_t* buffer) {
  const auto [object, result] = Open<Tap, T>(src, dst, numIters, spec, dlySrc, dlyDst, buffer);
  if (!object) return result;
  T* work = PrepareWork(*object, buffer, dlySrc, object->delayLength);
  T* delayOut = dlyDst ? dlyDst : work;
  if (src == dst) {
    DriveInPlace<Tap>(*object, dst, work, delayOut, numIters);
  } else {
    Drive<Tap>(*object, src, dst, work, delayOut, numIters);
  }
  return vekResultOk;
}

// 16-bit samples go through T in blocks: the converted inputs, then their outputs, each of 16384 bytes, and after
// them the work area, which also keeps the history between blocks.
template <class T, class Sample>
VekResult Filter16(const Sample* src, Sample* dst, int numIters, uint8_t* spec, const Sample* dlySrc, Sample* dlyDst,
                   uint8_t* buffer) {
  const auto [object, result] = Open<T, T>(src, dst, numIters, spec, dlySrc, dlyDst, buffer);
  if (!object) return result;
  constexpr int64_t kBlock = kStagedSamples / kParts<T>;
  const int64_t up = object->up, down = object->down, delay = object->delayLength;
  T* inputs = AlignUp<T>(buffer);
  T* outputs = inputs + kBlock;
  T* work = PrepareWork<T>(*object, reinterpret_cast<uint8_t*>(outputs + kBlock), nullptr, 0);
  DelayLine16sTo32f(AsParts(dlySrc), 0, AsParts(work), delay * kParts<T>);
  const auto widen = [](const Sample* from, T* to, int64_t count) {
    ConvertToFloat(AsParts(from), AsParts(to), count * kParts<T>);
  };
  const auto narrow = [](const T* from, Sample* to, int64_t count) {
    ConvertToInteger(AsParts(from), AsParts(to), count * kParts<T>, vekRoundingNearestEven, 0);
  };
  Blocks<Sample> blocks(src, dst, *object);
  const int64_t blockIters = kBlock / std::max(up, down);
  for (int64_t left = numIters; left > 0;) {
    const int64_t iters = blockIters > 0 ? std::min(blockIters, left) : 1;
    left -= iters;
    if (blockIters > 0) {
      widen(blocks.in, inputs, down * iters);
      blocks.Read(iters, left);
      Drive<T>(*object, inputs, outputs, work, work, iters);
      narrow(outputs, blocks.out, up * iters);
    } else {
      // A factor beyond the block: the inputs of one iteration fit the work area, and all its outputs are the tail's.
      widen(blocks.in, work + delay, down);
      blocks.Read(1, left);
      Tail<T, T> tail(*object, 0);
      for (int64_t done = 0; done < up; done += kBlock) {
        const int64_t count = std::min(kBlock, up - done);
        tail.Run(work, delay + down, outputs, count);
        narrow(outputs, blocks.out + done, count);
      }
      Move(work + down, work, delay);
    }
    blocks.Written(iters);
  }
  if (dlyDst) narrow(work, dlyDst, delay);
  return vekResultOk;
}

}  // namespace
}  // namespace vek::fir

VekResult veksFIRMR_32f(const float* src, float* dst, int numIters, uint8_t* spec, const float* dlySrc, float* dlyDst,
                        uint8_t* buffer) {
  return vek::fir::Filter<float>(src, dst, numIters, spec, dlySrc, dlyDst, buffer);
}
VekResult veksFIRMR_32fc(const Vek32fc* src, Vek32fc* dst, int numIters, uint8_t* spec, const Vek32fc* dlySrc,
                         Vek32fc* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter<Vek32fc>(src, dst, numIters, spec, dlySrc, dlyDst, buffer);
}
VekResult veksFIRMR_64f(const double* src, double* dst, int numIters, uint8_t* spec, const double* dlySrc,
                        double* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter<double>(src, dst, numIters, spec, dlySrc, dlyDst, buffer);
}
VekResult veksFIRMR_64fc(const Vek64fc* src, Vek64fc* dst, int numIters, uint8_t* spec, const Vek64fc* dlySrc,
                         Vek64fc* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter<Vek64fc>(src, dst, numIters, spec, dlySrc, dlyDst, buffer);
}
VekResult veksFIRMR32f_32fc(const Vek32fc* src, Vek32fc* dst, int numIters, uint8_t* spec, const Vek32fc* dlySrc,
                            Vek32fc* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter<float>(src, dst, numIters, spec, dlySrc, dlyDst, buffer);
}
VekResult veksFIRMR_16s(const int16_t* src, int16_t* dst, int numIters, uint8_t* spec, const int16_t* dlySrc,
                        int16_t* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter16<float>(src, dst, numIters, spec, dlySrc, dlyDst, buffer);
}
VekResult veksFIRMR_16sc(const Vek16sc* src, Vek16sc* dst, int numIters, uint8_t* spec, const Vek16sc* dlySrc,
                         Vek16sc* dlyDst, uint8_t* buffer) {
  return vek::fir::Filter16<Vek32fc>(src, dst, numIters, spec, dlySrc, dlyDst, buffer);
}
