#include "transform/fft/large.h"

#include "arith/mul_float.h"
#include "transform/fft/bit_reverse.h"
#include "transform/fft/block_copies.h"
#include "transform/fft/kernels.h"
#include "transform/fft/large_plan.h"
#include "transform/fft/passes.h"

namespace vek::fft {
namespace {

// The last radix-4 pass of a block, as two layers of radix 2. Its table holds w and w² for the first half of a leg; in
// the second half w is an eighth of a turn further on. Returns the end of its twiddles.
template <Direction kDir, class T>
VEK_INLINE const T* LastColumnPass(Runs<T> block, ptrdiff_t span, const T* twiddles) {
  constexpr int kRun = kRunLength<T>;
  const auto butterfly = [=](Runs<T> legs, Run<T> w, Run<T> square) VEK_INLINE_LAMBDA {
    auto low = SumAndDifference{}(legs.Load(0), Twiddle<kDir>(legs.Load(span), square));
    auto high = SumAndDifference{}(legs.Load(2 * span), Twiddle<kDir>(legs.Load(3 * span), square));
    auto even = SumAndDifference{}(low[0], Twiddle<kDir>(high[0], w));
    auto odd = QuarterTurns<kDir>(low[1], Twiddle<kDir>(high[1], w));
    legs.Store(0, even[0]), legs.Store(span, odd[0]), legs.Store(2 * span, even[1]), legs.Store(3 * span, odd[1]);
  };
  const Runs<const T> records{twiddles};
  for (ptrdiff_t at = 0; at < span / 2; at += kRun)
    butterfly(block + at, records.Load(2 * at), records.Load(2 * at + kRun));
  for (ptrdiff_t at = 0; at < span / 2; at += kRun) {
    Run<T> w = records.Load(2 * at);
    butterfly(block + span / 2 + at, Times(QuarterTurns<kForward>(w, w)[0], kRootHalf<T>),
              TimesMinusI(records.Load(2 * at + kRun)));
  }
  return (records + span).parts;
}

// Transforms the columns of a gathered block, and returns the twiddles of the next.
template <Direction kDir, class T>
const T* ColumnPasses(Level<T> level, Runs<T> block, const T* twiddles) {
  constexpr TurnThenFuse<T> kForm{kRootHalf<T>};
  const ptrdiff_t count = level.Rows() * kBlockColumns<T>;
  const int radix = level.EarlyRadix();
  for (ptrdiff_t span = kBlockColumns<T>; span < count / 4; span *= radix) {
    if (radix == 4) {
      Pass<kDir, 4>(block, count, span, twiddles, kForm);
    } else {
      Pass<kDir, 8>(block, count, span, twiddles, kForm);
    }
    twiddles += 2 * (radix - 1) * span;
  }
  return LastColumnPass<kDir>(block, count / 4, twiddles);
}

template <class T, Direction kDir>
struct Decomposition {
  const FftPlan<T>& plan;
  bool scaled;
  T* work;

  // Transforms `data`, which is in bit-reversed order, and leaves the result in the same memory as `result` views it.
  // Interleaved data is viewed as runs, which is what it becomes in the rows' kernels.
  template <int kDepth = 0, class Data, class Result>
  void Step(Level<T> level, Data data, Result result) const {
    const ptrdiff_t length = level.RowLength();
    for (int r = 0; r < level.Rows(); ++r) {
      const Data row = data + r * length;
      // No order is large enough for a third level.
      kDepth == 0 && level.Recurses() ? Step<1>(Level<T>{level.RowOrder()}, row, row) : Row(row, length);
    }
    const Runs<T> block{work};
    const T* twiddles = plan.columnTwiddles[kDepth];
    for (ptrdiff_t column = 0; column < length; column += kBlockColumns<T>) {
      FftBlockGather(data + column, block, length, level.Rows(), kBlockColumns<T>);
      twiddles = ColumnPasses<kDir>(level, block, twiddles);
      FftBlockScatter(result + column, block, length, level.Rows(), kBlockColumns<T>);
    }
  }

  // A row is scaled at once, while it is in the cache.
  void Row(Runs<T> row, ptrdiff_t length) const {
    FftLargeSub<T, kDir>(AsComplex(row.parts), length, plan.twiddleTable, work, ResultLayout::kRuns);
    if (scaled) MulCInPlace(plan.scaleFactor, row.parts, 2 * length);
  }
  void Row(SplitArrays<T> row, ptrdiff_t length) const {
    FftLargeSubSplit(row, length, plan.twiddleTable, work);
    if (scaled) MulCInPlace(plan.scaleFactor, row.re, length), MulCInPlace(plan.scaleFactor, row.im, length);
  }
};

}  // namespace

template <class T, Direction kDir>
void FftLarge(const FftPlan<T>& plan, const Complex<T>* src, Complex<T>* dst, int order, T* work) {
  FftBitRev<Complex<T>>::Permute(src, dst, order, plan.bitRevTable, AsComplex(work));
  const Decomposition<T, kDir> decomposition{plan, plan.IsScaled(kDir), work};
  decomposition.Step(Level<T>{order}, Runs<T>{AsParts(dst)}, Interleaved<T>{AsParts(dst)});
}

template <class T>
void FftLargeSplit(const FftPlan<T>& plan, SplitArrays<const T> src, SplitArrays<T> dst, bool scaled, T* work) {
  FftBitRev<T>::Permute(src.re, dst.re, plan.order, plan.bitRevTable, work);
  FftBitRev<T>::Permute(src.im, dst.im, plan.order, plan.bitRevTable, work);
  Decomposition<T, kForward>{plan, scaled, work}.Step(Level<T>{plan.order}, dst, dst);
}

template void FftLarge<float, kForward>(const FftPlan<float>&, const Vek32fc*, Vek32fc*, int, float*);
template void FftLarge<float, kInverse>(const FftPlan<float>&, const Vek32fc*, Vek32fc*, int, float*);
template void FftLarge<double, kForward>(const FftPlan<double>&, const Vek64fc*, Vek64fc*, int, double*);
template void FftLarge<double, kInverse>(const FftPlan<double>&, const Vek64fc*, Vek64fc*, int, double*);
template void FftLargeSplit(const FftPlan<float>&, SplitArrays<const float>, SplitArrays<float>, bool, float*);
template void FftLargeSplit(const FftPlan<double>&, SplitArrays<const double>, SplitArrays<double>, bool, double*);

}  // namespace vek::fft
