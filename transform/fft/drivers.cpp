/*
 * Picks a kernel for each call by the plan's order: straight-line kernels for the smallest, passes
 * that stay in the caches above those, and for complex and split data a row and column
 * decomposition beyond kMaxInCacheOrder. A driver checks the work buffer before it writes
 * anything, so a failed call leaves the destination as it was. Longer real transforms borrow the
 * complex path at half the length, with one more step after it going forward and before it going
 * back.
 */
#include "transform/fft/drivers.h"

#include <array>

#include "arith/mul_float.h"
#include "core/record_layout.h"
#include "simd/memory.h"
#include "transform/fft/kernels.h"
#include "transform/fft/large.h"
#include "transform/fft/real_steps.h"
#include "transform/fft/small_kernels.h"

namespace vek {
namespace fft {
namespace {

// The straight-line kernels of one layout and direction, by order.
template <template <class, Direction, int> class Family, class T, Direction kDir, int kMaxOrder>
constexpr auto kFftOrderKernelTable = []<int... kOrder>(std::integer_sequence<int, kOrder...>) {
  // The pointer types are taken from order 0, so the kernels of the other orders must share its
  // signatures.
  struct Entry {
    decltype(&Family<T, kDir, 0>::Unscaled) unscaled;
    decltype(&Family<T, kDir, 0>::Scaled) scaled;
  };
  // An entry's index is its order, from 0 to kMaxOrder inclusive: a kMaxOrder of 3 would give four
  // entries.
  return std::array{Entry{Family<T, kDir, kOrder>::Unscaled, Family<T, kDir, kOrder>::Scaled}...};
}(std::make_integer_sequence<int, kMaxOrder + 1>{});

// The order indexes the table unchecked, so callers first compare it with the bound they pass as
// kMaxOrder.
template <template <class, Direction, int> class Family, Direction kDir, int kMaxOrder, class T, class... Arrays>
VEK_INLINE void RunSmall(const FftPlan<T>& plan, int order, Arrays... arrays) {
  const auto& kernels = kFftOrderKernelTable<Family, T, kDir, kMaxOrder>[order];
  plan.IsScaled(kDir) ? kernels.scaled(arrays..., plan.scaleFactor) : kernels.unscaled(arrays...);
}

template <class T>
bool LacksWork(const FftPlan<T>* plan, const uint8_t* work) {
  return !work && plan->workBytes > 0;
}

// The plan's complex transform, or the one of half the length inside a real plan, with the plan's scaling.
template <Direction kDir, class T>
VEK_INLINE void RunComplex(const FftPlan<T>& plan, int order, const Complex<T>* src, Complex<T>* dst, uint8_t* work) {
  // The order is a parameter because real plans pass plan.order - 1. The small and large kernels
  // see to the scaling themselves, and returning here keeps their results from being scaled again
  // below.
  if (order <= kFftMaxSmallOrder) return RunSmall<FftSmall, kDir, kFftMaxSmallOrder>(plan, order, src, dst);
  if (order > Precision<T>::kMaxInCacheOrder) return FftLarge<T, kDir>(plan, src, dst, order, AlignUp<T>(work));
  FftInCache<T, kDir>(src, dst, PointCount(order), plan.twiddleTable, plan.bitRevTable, AlignUp<T>(work));
  if (plan.IsScaled(kDir)) MulCInPlace(plan.scaleFactor, AsParts(dst), 2 * PointCount(order));
}

// Slot 0 of a half-length spectrum is (R0 + R(n/2), R0 - R(n/2))/2, so the same rule serves both directions.
template <class T>
VEK_INLINE void SetFirstSlot(T* slot, const T* first, const T* second) {
  // Both values are loaded before either is stored, since slot may be the same memory as first and
  // second. Samples 1, 2, 3, 4, taken as 1+2i and 3+4i, sum to 4+6i, which becomes R0 = 10 and
  // R(n/2) = -2. Going back, 10 and -2 give 8 and 12, and this factor of 2 makes up for an inverse
  // of n/2 points instead of n.
  const T a = simd::Load<T>(first), b = simd::Load<T>(second);
  simd::Store(slot, a + b);
  simd::Store(slot + 1, a - b);
}

}  // namespace
}  // namespace fft

template <class T, Direction kDir>
VekResult FftComplex(const Complex<T>* src, Complex<T>* dst, const FftPlan<T>* plan, uint8_t* work) {
  if (fft::LacksWork(plan, work)) return vekResultNullPointer;
  fft::RunComplex<kDir>(*plan, plan->order, src, dst, work);
  return vekResultOk;
}

template <class T, Direction kDir>
VekResult FftSplit(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, const FftPlan<T>* plan, uint8_t* work) {
  using namespace fft;
  if (LacksWork(plan, work)) return vekResultNullPointer;
  // The longer kernels run forward alone, and these views of the arrays get the inverse out of
  // them. The small kernels have a version for either direction and take the arrays as the caller
  // passed them.
  const auto src = SplitArrays<const T>{srcRe, srcIm}.template AsForward<kDir>();
  const auto dst = SplitArrays<T>{dstRe, dstIm}.template AsForward<kDir>();
  if (plan->order <= kFftMaxSmallOrder) {
    RunSmall<FftSmallSplit, kDir, kFftMaxSmallOrder>(*plan, plan->order, srcRe, srcIm, dstRe, dstIm);
  } else if (plan->order <= Precision<T>::kMaxInCacheOrder) {
    const ptrdiff_t n = PointCount(plan->order);
    FftInCacheSplit(src, dst, n, plan->twiddleTable, plan->bitRevTable, AlignUp<T>(work));
    if (plan->IsScaled(kDir)) MulCInPlace(plan->scaleFactor, dstRe, n), MulCInPlace(plan->scaleFactor, dstIm, n);
  } else {
    // FftLargeSplit works forward in both cases and cannot tell the caller's direction, so whether
    // to scale is settled here.
    FftLargeSplit(*plan, src, dst, plan->IsScaled(kDir), AlignUp<T>(work));
  }
  return vekResultOk;
}

template <class T, RealFormat kFormat>
VekResult FftFwdReal(const T* src, T* dst, const FftPlan<T>* plan, uint8_t* work) {
  using namespace fft;
  if (LacksWork(plan, work)) return vekResultNullPointer;
  const ptrdiff_t n = PointCount(plan->order);
  if (plan->order <= kFftMaxSmallRealOrder) {
    RunSmall<FftSmallReal, kForward, kFftMaxSmallRealOrder>(*plan, plan->order, src, dst);
  } else {
    // Even samples serve as real parts and odd ones as imaginary parts, so n samples make n/2
    // points, one order less. Scaling happens inside this call.
    RunComplex<kForward>(*plan, plan->order - 1, AsComplex(src), AsComplex(dst), work);
    FftRealFwdPostStep(dst, n / 2, plan->realFwdTwiddles);
    SetFirstSlot(dst, dst, dst + 1);
  }
  // Both branches leave Perm order, with R(n/2) at index 1.
  FromPerm<kFormat>(dst, n);
  return vekResultOk;
}

template <class T, RealFormat kFormat>
VekResult FftInvReal(const T* src, T* dst, const FftPlan<T>* plan, uint8_t* work) {
  using namespace fft;
  if (LacksWork(plan, work)) return vekResultNullPointer;
  const ptrdiff_t n = PointCount(plan->order);
  const bool small = plan->order <= kFftMaxSmallRealOrder;
  // The step reads CCS as it lies, since only R(n/2) is out of place.
  if (kFormat == RealFormat::kPack || (kFormat == RealFormat::kCcs && small)) {
    // The conversion goes into dst, and from here on src is dst and holds Perm order.
    ToPerm<kFormat>(src, dst, n);
    src = dst;
  }
  if (small) {
    RunSmall<FftSmallReal, kInverse, kFftMaxSmallRealOrder>(*plan, plan->order, src, dst);
  } else {
    // R(n/2) is at index n in CCS, src[1024] for n = 1024, and at index 1 in Perm, which Pack has
    // become by now. In place, this overwrites the first two values before the pre-step runs, so
    // that step must not count on finding R0 there.
    SetFirstSlot(dst, src, src + (kFormat == RealFormat::kCcs ? n : 1));
    FftRealInvPreStep(src, dst, n / 2, plan->realInvTwiddles);
    RunComplex<kInverse>(*plan, plan->order - 1, AsComplex(dst), AsComplex(dst), work);
  }
  return vekResultOk;
}

// The header just declares these templates, so a further element type or format needs its own
// lines here to link.
template VekResult FftComplex<float, kForward>(const Vek32fc*, Vek32fc*, const FftPlan<float>*, uint8_t*);
template VekResult FftComplex<float, kInverse>(const Vek32fc*, Vek32fc*, const FftPlan<float>*, uint8_t*);
template VekResult FftSplit<float, kForward>(const float*, const float*, float*, float*, const FftPlan<float>*,
                                             uint8_t*);
template VekResult FftSplit<float, kInverse>(const float*, const float*, float*, float*, const FftPlan<float>*,
                                             uint8_t*);
template VekResult FftFwdReal<float, RealFormat::kCcs>(const float*, float*, const FftPlan<float>*, uint8_t*);
template VekResult FftFwdReal<float, RealFormat::kPack>(const float*, float*, const FftPlan<float>*, uint8_t*);
template VekResult FftFwdReal<float, RealFormat::kPerm>(const float*, float*, const FftPlan<float>*, uint8_t*);
template VekResult FftInvReal<float, RealFormat::kCcs>(const float*, float*, const FftPlan<float>*, uint8_t*);
template VekResult FftInvReal<float, RealFormat::kPack>(const float*, float*, const FftPlan<float>*, uint8_t*);
template VekResult FftInvReal<float, RealFormat::kPerm>(const float*, float*, const FftPlan<float>*, uint8_t*);

template VekResult FftComplex<double, kForward>(const Vek64fc*, Vek64fc*, const FftPlan<double>*, uint8_t*);
template VekResult FftComplex<double, kInverse>(const Vek64fc*, Vek64fc*, const FftPlan<double>*, uint8_t*);
template VekResult FftSplit<double, kForward>(const double*, const double*, double*, double*, const FftPlan<double>*,
                                              uint8_t*);
template VekResult FftSplit<double, kInverse>(const double*, const double*, double*, double*, const FftPlan<double>*,
                                              uint8_t*);
template VekResult FftFwdReal<double, RealFormat::kCcs>(const double*, double*, const FftPlan<double>*, uint8_t*);
template VekResult FftFwdReal<double, RealFormat::kPack>(const double*, double*, const FftPlan<double>*, uint8_t*);
template VekResult FftFwdReal<double, RealFormat::kPerm>(const double*, double*, const FftPlan<double>*, uint8_t*);
template VekResult FftInvReal<double, RealFormat::kCcs>(const double*, double*, const FftPlan<double>*, uint8_t*);
template VekResult FftInvReal<double, RealFormat::kPack>(const double*, double*, const FftPlan<double>*, uint8_t*);
template VekResult FftInvReal<double, RealFormat::kPerm>(const double*, double*, const FftPlan<double>*, uint8_t*);

}  // namespace vek
