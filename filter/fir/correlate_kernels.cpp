#include "filter/fir/correlate_kernels.h"

#include "core/fill.h"
#include "core/flip.h"
#include "filter/fir/grouped_sums.h"
#include "simd/complex.h"

namespace vek::fir {
namespace {

using simd::Load;
using simd::MulAdd;
using simd::Store;
using simd::Unroll;

// Consecutive lags: output j is the sum of the products of x[j + k] with taps[k]. On the plateau each has `terms`
// products; at the ends each has one fewer than the output before it.
template <class T>
struct Run {
  const T *x, *taps;
  ptrdiff_t terms;
  T* dst;
  ptrdiff_t count;

  void Skip(ptrdiff_t outputs, bool shrinks) {
    x += outputs, dst += outputs, count -= outputs;
    if (shrinks) terms -= outputs;
  }
};

// The runs of negative lags slide the first source, against the order of their outputs. They are computed like the
// others, with x conjugated in place of the taps, and then flipped.
enum Way { kForward, kMirrored };

// The edge of a run's outputs at which its first output will end up.
template <Way kWay, class T>
const T* LeadingEdge(const Run<T>& run) {
  return kWay == kForward ? run.dst : run.dst + run.count;
}

// Blocks of lags, with the terms of each lag spread over the lanes.

// The partial sums of conj(tap)·x.
template <class T>
struct LagSum {
  Register<T> straight{}, crossed{};

  VEK_INLINE void Add(Register<T> tap, Register<T> x) {
    straight = MulAdd(tap, x, straight);
    if constexpr (ComplexElement<T>) crossed = MulAdd(simd::SwapParts(tap), x, crossed);
  }

  VEK_INLINE T Total() const {
    const auto add = [](auto a, auto b) VEK_INLINE_LAMBDA { return a + b; };
    if constexpr (ComplexElement<T>) {
      return {simd::FoldHalves(straight, add),
              simd::FoldHalves(simd::Xor(crossed, simd::SplatComplex<Register<T>>(-0.0, 0.0)), add)};
    } else {
      return simd::FoldHalves(straight, add);
    }
  }
};

// The next kLags outputs of a shrinking run, whose first has `terms` products. Count is an integer, or a constant.
template <int kLags, class T, class Count>
VEK_INLINE void LagBlock(Run<T>& run, Count terms) {
  constexpr int kStep = simd::kWidth<T>;
  const T *x = run.x, *taps = run.taps;
  std::array<LagSum<T>, kLags> sums;
  ptrdiff_t shared = 0;
  for (; shared + kStep <= terms - (kLags - 1); shared += kStep) {
    const auto tap = simd::LoadPinned<Register<T>>(taps + shared);
    Unroll<kLags>([&](auto j) VEK_INLINE_LAMBDA { sums[j].Add(tap, Load<Register<T>>(x + shared + j)); });
  }
  Unroll<kLags>([&](auto j) VEK_INLINE_LAMBDA {
    for (ptrdiff_t k = shared; k < terms - j; k += kStep) {
      const simd::Block<kStep, true, simd::spare::Zero> last{k, std::min<ptrdiff_t>(terms - j - k, kStep)};
      sums[j].Add(last.Load(taps), last.Load(x + j));
    }
    Store(run.dst + j, sums[j].Total());
  });
  run.Skip(kLags, true);
}

template <int kLags, class T>
void LagBlocks(Run<T> run) {
  while (run.count >= kLags) LagBlock<kLags>(run, run.terms);
  if constexpr (kLags > 1) LagBlocks<kLags / 2>(run);
}

template <class T>
constexpr int kMostLags = ComplexElement<T> ? simd::kWidth<T> : 8;

// Single precision.

template <Way kWay>
void Shrinking(Run<float> run) {
  constexpr int kLags = kMostLags<float>;
  if (kWay == kForward && run.count >= kLags) {
    if (run.terms == 20) LagBlock<kLags>(run, simd::Index<20>{});
    if (run.terms == 40) LagBlock<kLags>(run, simd::Index<40>{});
  }
  LagBlocks<kLags>(run);
}

// In the order of the lags: running sums until dst is aligned, then blocks of 16 and of 8, then running sums again.
// There are at least four of those next to the end of x, or three going forward.
template <Way kWay>
void Plateau(Run<float> run) {
  const ptrdiff_t toAlign = simd::HeadToAlignment(run.dst, 16);
  const ptrdiff_t head =
      kWay == kForward ? std::clamp<ptrdiff_t>(run.count - 3, 0, toAlign) : std::min(run.count, toAlign + 4);
  const BlockCounts blocks(run.count - head - (kWay == kForward ? 3 : 0), 8);
  const ptrdiff_t tail = run.count - head - blocks.fused - blocks.unfused;
  FullOverlap outputs({run.taps, 1}, run.terms, run.x, run.dst);
  if constexpr (kWay == kForward) {
    outputs.Running(head).Fused(blocks.fused).Unfused(blocks.unfused).Running(tail);
  } else {
    outputs.Running(tail).Unfused(blocks.unfused).Fused(blocks.fused).Running(head);
  }
}

// Double precision: the outputs are the accumulators, and each pass adds a block of four terms. Nothing is fused.

constexpr int kPassTerms = 4;

// sum plus every stride-th term of output j from `first` up to `end`, one at a time.
double AddSingly(const Run<double>& run, ptrdiff_t j, double sum, ptrdiff_t first, ptrdiff_t end, int stride = 1) {
  for (ptrdiff_t k = first; k < end; k += stride) sum += Load<double>(run.x + j + k) * Load<double>(run.taps + k);
  return sum;
}

void AccumulateSingly(const Run<double>& run, ptrdiff_t j, ptrdiff_t first, ptrdiff_t end) {
  Store(run.dst + j, AddSingly(run, j, Load<double>(run.dst + j), first, end));
}

// Adds kTerms terms, from `first` on, to the first `count` outputs.
template <int kTerms>
void Sweep(Run<double> run, ptrdiff_t first, ptrdiff_t count) {
  std::array<simd::Vec<double>, kTerms> taps;
  Unroll<kTerms>([&](auto k) VEK_INLINE_LAMBDA { taps[k] = Broadcast(run.taps + first + k); });
  simd::ForEachBlock<simd::kWidth<double>>(count, [&](auto block, auto) VEK_INLINE_LAMBDA {
    const auto term = [&](int k) VEK_INLINE_LAMBDA { return taps[k] * block.Load(run.x + first + k); };
    simd::Vec<double> sum = term(0) + block.Load(run.dst);
    if constexpr (kTerms == 2) sum += term(1);
    if constexpr (kTerms == 3) sum += term(1) + term(2);
    if constexpr (kTerms == 4) sum += (term(1) + term(2)) + term(3);
    block.Store(run.dst, sum);
  });
}

// Computes outputs alone, as the sum of their even and their odd terms, until the rest form aligned pairs or
// goOn(run) fails.
template <Way kWay, class GoOn>
void PeelToPairs(Run<double>& run, bool shrinks, GoOn goOn) {
  const double* edge = LeadingEdge<kWay>(run);
  for (; goOn(run) && !simd::IsAligned(edge, 16); edge += kWay == kForward ? 1 : -1) {
    Store(run.dst, AddSingly(run, 0, 0, 0, run.terms, 2) + AddSingly(run, 0, 0, 1, run.terms, 2));
    run.Skip(1, shrinks);
  }
}

template <Way kWay>
void Shrinking(Run<double> run) {
  const auto worthPasses = [](const Run<double>& rest) { return rest.terms >= 7 && rest.count >= 4; };
  Zero(run.dst, run.count);
  PeelToPairs<kWay>(run, true, worthPasses);
  const ptrdiff_t blocked = worthPasses(run) ? (run.terms - 3) / kPassTerms * kPassTerms : 0;
  const ptrdiff_t widest = run.terms - run.count < kPassTerms ? blocked : run.count / 4 * 4;
  for (ptrdiff_t k = 0; k < blocked; k += kPassTerms) {
    const ptrdiff_t swept = std::min(widest, blocked - k);
    Sweep<kPassTerms>(run, k, swept);
    for (ptrdiff_t j = swept; j < std::min(run.count, run.terms - k); ++j)
      AccumulateSingly(run, j, k, std::min(k + kPassTerms, run.terms - j));
  }
  for (ptrdiff_t j = 0; j < std::min(run.count, run.terms - blocked); ++j)
    AccumulateSingly(run, j, blocked, run.terms - j);
}

template <Way kWay>
void Plateau(Run<double> run) {
  Zero(run.dst, run.count);
  PeelToPairs<kWay>(run, false, [](const Run<double>& rest) { return rest.count > 0; });
  ptrdiff_t k = 0;
  for (; k + kPassTerms <= run.terms; k += kPassTerms) Sweep<kPassTerms>(run, k, run.count);
  if (run.terms - k == 1) Sweep<1>(run, k, run.count);
  if (run.terms - k == 2) Sweep<2>(run, k, run.count);
  if (run.terms - k == 3) {
    Sweep<3>(run, k, run.count / 2 * 2);
    if (run.count % 2) AccumulateSingly(run, run.count - 1, k, run.terms);
  }
}

// Complex: the outputs are the accumulators, and each pass adds a pair of terms. Nothing is fused.

// Adds kTerms terms, from `first` on, to `count` outputs from `output` on.
template <Way kWay, int kTerms, class T>
void Sweep(Run<T> run, ptrdiff_t first, ptrdiff_t output, ptrdiff_t count) {
  // A product is re·x + im·swapped(x), with the sign that conjugates one or the other.
  std::array<Register<T>, kTerms> re, im;
  Unroll<kTerms>([&](auto k) VEK_INLINE_LAMBDA {
    const Register<T> tap = Broadcast(run.taps + first + k);
    re[k] = kWay == kForward ? simd::RealTwice(tap) : simd::Conj(simd::RealTwice(tap));
    im[k] = kWay == kForward ? simd::Conj(simd::ImagTwice(tap)) : simd::ImagTwice(tap);
  });
  run.Skip(output, false);
  simd::ForEachBlock<simd::kWidth<T>, 2>(count, [&](auto block, auto) VEK_INLINE_LAMBDA {
    Register<T> sum = block.Load(run.dst);
    Unroll<kTerms>([&](auto k) VEK_INLINE_LAMBDA {
      const Register<T> x = block.Load(run.x + first + k);
      sum += re[k] * x + im[k] * simd::SwapParts(x);
    });
    block.Store(run.dst, sum);
  });
}

// Computes the first output of a shrinking run as a dot product.
template <Way kWay, class T>
void TakeAlone(Run<T>& run) {
  T sum{};
  for (ptrdiff_t k = 0; k < run.terms; ++k) {
    T plain = Load<T>(run.x + k), conjugated = Load<T>(run.taps + k);
    if (kWay == kMirrored) std::swap(plain, conjugated);
    sum.re = (sum.re + plain.re * conjugated.re) + plain.im * conjugated.im;
    sum.im = (sum.im + plain.im * conjugated.re) - plain.re * conjugated.im;
  }
  Store(run.dst, sum);
  run.Skip(1, true);
}

template <Way kWay, ComplexElement T>
void Shrinking(Run<T> run) {
  constexpr bool kSingle = std::same_as<T, Vek32fc>;
  constexpr int kMinForPasses = kSingle ? 4 : 3;
  if (run.count < kMinForPasses) {
    while (run.count > 0) TakeAlone<kWay>(run);
    return;
  }
  if (kSingle && simd::Misalignment(LeadingEdge<kWay>(run), 16) >= 8) TakeAlone<kWay>(run);
  Zero(run.dst, run.count);
  for (ptrdiff_t k = 0; k < run.terms; k += 2) {
    // This output ends with term k, and those before it have both.
    const ptrdiff_t ending = run.terms - 1 - k;
    if (ending > 0) Sweep<kWay, 2>(run, k, 0, std::min(ending, run.count));
    if (ending < run.count) Sweep<kWay, 1>(run, k, ending, 1);
  }
}

template <Way kWay, ComplexElement T>
void Plateau(Run<T> run) {
  Zero(run.dst, run.count);
  for (ptrdiff_t k = 0; k + 2 <= run.terms; k += 2) Sweep<kWay, 2>(run, k, 0, run.count);
  if (run.terms % 2) Sweep<kWay, 1>(run, run.terms - 1, 0, run.count);
}

// The four roles. x and terms belong to the output at dst, which in the head is the last.

template <class T>
void CrossCorrHead(const T* x, const T* taps, ptrdiff_t terms, T* dst, ptrdiff_t count) {
  Shrinking<kMirrored>(Run<T>{x, taps, terms, dst + 1 - count, count});
  FlipInPlace(dst + 1 - count, count);
}

template <class T>
void CrossCorrFullFwd(const T* x, const T* taps, ptrdiff_t terms, T* dst, ptrdiff_t count) {
  Plateau<kForward>(Run<T>{x, taps, terms, dst, count});
}

template <class T>
void CrossCorrFullBwd(const T* x, const T* taps, ptrdiff_t terms, T* dst, ptrdiff_t count) {
  Plateau<kMirrored>(Run<T>{x + 1 - count, taps, terms, dst, count});
  FlipInPlace(dst, count);
}

template <class T>
void CrossCorrTail(const T* x, const T* taps, ptrdiff_t terms, T* dst, ptrdiff_t count) {
  Shrinking<kForward>(Run<T>{x, taps, terms, dst, count});
}

}  // namespace

// The overlap grows up to the plateau and shrinks from the plateau's last lag on.
template <class T>
void CrossCorrDirect(const T* src1, ptrdiff_t len1, const T* src2, ptrdiff_t len2, T* dst, ptrdiff_t count,
                     ptrdiff_t lowLag) {
  const ptrdiff_t end = lowLag + count;
  const ptrdiff_t plateau = std::clamp(std::min<ptrdiff_t>(len2 - len1, 0), lowLag, end);
  const ptrdiff_t tail = std::clamp(std::max<ptrdiff_t>(len2 - len1, 0), lowLag, end);
  const auto at = [=](ptrdiff_t lag) { return dst + (lag - lowLag); };
  if (plateau > lowLag)
    CrossCorrHead(src1 - (plateau - 1), src2, len1 + plateau - 1, at(plateau - 1), plateau - lowLag);
  if (tail > plateau && len1 <= len2) CrossCorrFullFwd(src2 + plateau, src1, len1, at(plateau), tail - plateau);
  if (tail > plateau && len1 > len2) CrossCorrFullBwd(src1 - plateau, src2, len2, at(plateau), tail - plateau);
  if (end > tail) CrossCorrTail(src2 + tail, src1, len2 - tail, at(tail), end - tail);
}

template <class T>
void AutoCorrDirect(const T* src, ptrdiff_t len, T* dst, ptrdiff_t count) {
  LagBlocks<kMostLags<T>>(Run<T>{src, src, len, dst, count});
}

template void CrossCorrDirect(const float*, ptrdiff_t, const float*, ptrdiff_t, float*, ptrdiff_t, ptrdiff_t);
template void CrossCorrDirect(const Vek32fc*, ptrdiff_t, const Vek32fc*, ptrdiff_t, Vek32fc*, ptrdiff_t, ptrdiff_t);
template void CrossCorrDirect(const double*, ptrdiff_t, const double*, ptrdiff_t, double*, ptrdiff_t, ptrdiff_t);
template void CrossCorrDirect(const Vek64fc*, ptrdiff_t, const Vek64fc*, ptrdiff_t, Vek64fc*, ptrdiff_t, ptrdiff_t);
template void AutoCorrDirect(const float*, ptrdiff_t, float*, ptrdiff_t);
template void AutoCorrDirect(const Vek32fc*, ptrdiff_t, Vek32fc*, ptrdiff_t);
template void AutoCorrDirect(const double*, ptrdiff_t, double*, ptrdiff_t);
template void AutoCorrDirect(const Vek64fc*, ptrdiff_t, Vek64fc*, ptrdiff_t);

}  // namespace vek::fir
