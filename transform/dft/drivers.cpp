/*
 * Runs a finished plan: each entry point checks and aligns the work buffer, then picks the
 * algorithm by the plan's flags and length. Small kernels and the embedded power-of-two FFT scale
 * by themselves and return at once; mixed-radix, direct and chirp-z transforms leave their output
 * unscaled, and Normalise follows them. Real transforms work in Perm order inside, with the other
 * formats converted at the edges. An even real length that is neither small nor a power of two is
 * computed as a complex transform of half the length, with a recombination after it going forward
 * and before it going back.
 */
#include "transform/dft/drivers.h"

#include "arith/mul_float.h"
#include "core/record_layout.h"
#include "simd/memory.h"
#include "transform/dft/chirp.h"
#include "transform/dft/direct.h"
#include "transform/dft/mixed.h"
#include "transform/dft/recombine.h"
#include "transform/dft/setup.h"
#include "transform/dft/small_tables.h"
#include "transform/fft/drivers.h"

namespace vek {
namespace {

using enum RealFormat;

// Checks the caller's work buffer, and aligns it.
template <class T>
[[nodiscard]] VEK_INLINE VekResult PrepareWork(const DftPlan<T>& plan, uint8_t*& work) {
  // A null buffer is an error only if the plan needs work space; otherwise it is accepted. The
  // pointer is taken by reference, so the caller goes on with the aligned address.
  if (!work && plan.workBytes > 0) [[unlikely]]
    return vekResultNullPointer;
  work = AlignUp<uint8_t>(work);
  return vekResultOk;
}

// One factor serves both directions, but each has its own flag, so a plan may scale one way and
// not the other.
template <Direction kDir, class T>
VEK_INLINE bool IsScaled(const DftPlan<T>& plan) {
  return kDir == kForward ? plan.fwdScaled : plan.invScaled;
}

template <Direction kDir, class T>
VEK_INLINE void Normalise(const DftPlan<T>& plan, T* data, ptrdiff_t count) {
  // The count is in real elements: n complex values need 2n, and a Perm spectrum of n points needs
  // n.
  if (IsScaled<kDir>(plan)) MulCInPlace(plan.scale, data, count);
}

// The straight-line kernels scale by themselves, and so does an embedded FFT plan.
template <Direction kDir, class T>
VEK_INLINE VekResult RunSmall(const DftPlan<T>& plan, const auto& table, auto... arrays) {
  // The tables start at length 1, hence the index length - 1. Callers return this result directly;
  // a Normalise after it would apply the factor twice.
  if (IsScaled<kDir>(plan)) {
    table.scaled[plan.length - 1](arrays..., plan.scale);
  } else {
    table.unscaled[plan.length - 1](arrays...);
  }
  return vekResultOk;
}

// The unscaled complex transform of n points: the plan's length, or half that of a real plan.
template <Direction kDir, class T>
VEK_INLINE void RunComplex(const DftPlan<T>& plan, const Complex<T>* src, Complex<T>* dst, int n, uint8_t* work) {
  // Choices below go by n and not by plan.length, because an even real plan passes half its
  // length, and the direct table is the one for that half. Powers of two never get here: the
  // callers have already sent them to the FFT plan.
  if (plan.isMixedRadix) {
    DftMixed<T, kDir>(plan, src, dst, work);
  } else if (n <= kMaxSmallDftLength) {
    // Half of a real length may be small although the length itself is not. The unscaled kernel is
    // taken because the caller normalises the whole result later.
    DftSmallKernelTables<T, kDir>::kComplex.unscaled[n - 1](src, dst);
  } else if (n <= kMaxDirectDftLength<T>) {
    DftDirect<T, kDir>(src, dst, n, plan.directTable, reinterpret_cast<T*>(work));
  } else {
    DftBluesteinComplex(plan, src, dst, n, kDir, work);
  }
}

// The unscaled real transform of an odd length.
template <Direction kDir, class T>
VEK_INLINE void RunOddReal(const DftPlan<T>& plan, const T* src, T* dst, uint8_t* work) {
  // There is no small case, since the callers deal with those lengths first. The chirp-z routines
  // use Pack order, which at an odd length is the same as Perm: bin k sits at elements 2k - 1 and
  // 2k in both.
  if (plan.isMixedRadix) {
    DftRealMixed<T, kDir>(plan, src, dst, work);
  } else if (plan.length <= kMaxDirectDftLength<T>) {
    DftDirectReal<T, kDir>(src, dst, plan.length, plan.directTable, reinterpret_cast<T*>(work));
  } else {
    (kDir == kForward ? DftBluesteinRealFwd<T> : DftBluesteinRealInv<T>)(plan, src, dst, work);
  }
}

template <class T>
VekResult ForwardToPerm(const DftPlan<T>& plan, const T* src, T* dst, uint8_t* work) {
  const int n = plan.length;
  if (n <= kMaxSmallDftLength) return RunSmall<kForward>(plan, DftSmallKernelTables<T, kForward>::kReal, src, dst);
  if (plan.isPowerOfTwo) return FftFwdReal<T, kPerm>(src, dst, plan.fftPlan, work);
  if (n % 2) {
    RunOddReal<kForward>(plan, src, dst, work);
  } else {
    // Even samples serve as real parts and odd ones as imaginary parts. The recombination then
    // separates the two interleaved spectra in place, so it must come after the transform.
    RunComplex<kForward>(plan, AsComplex(src), AsComplex(dst), n / 2, work);
    DftRealRecombineFwd(dst, n / 2, plan.recombFwd);
  }
  Normalise<kForward>(plan, dst, n);
  return vekResultOk;
}

// What follows the recombination in an inverse of even length.
template <class T>
VekResult FinishEvenInverse(const DftPlan<T>& plan, T* data, uint8_t* work) {
  // Works in place on what the recombination left: n/2 complex values, which are the n real
  // samples once transformed.
  RunComplex<kInverse>(plan, AsComplex(data), AsComplex(data), plan.length / 2, work);
  Normalise<kInverse>(plan, data, plan.length);
  return vekResultOk;
}

template <class T>
VekResult InverseFromPerm(const DftPlan<T>& plan, const T* src, T* dst, uint8_t* work) {
  const int n = plan.length;
  if (n <= kMaxSmallDftLength) return RunSmall<kInverse>(plan, DftSmallKernelTables<T, kInverse>::kReal, src, dst);
  if (plan.isPowerOfTwo) return FftInvReal<T, kPerm>(src, dst, plan.fftPlan, work);
  if (n % 2 == 0) {
    // The reverse of the forward order. The source is read only here; all that follows stays
    // within dst.
    DftRealRecombineInv(src, dst, n / 2, plan.recombInv);
    return FinishEvenInverse(plan, dst, work);
  }
  RunOddReal<kInverse>(plan, src, dst, work);
  Normalise<kInverse>(plan, dst, n);
  return vekResultOk;
}

// At an even length CCS differs from Perm only in where R(n/2) is, so nothing need move.
template <class T>
VekResult EvenInverseFromCcs(const DftPlan<T>& plan, const T* src, T* dst, uint8_t* work) {
  if (plan.isPowerOfTwo) return FftInvReal<T, kCcs>(src, dst, plan.fftPlan, work);
  // Both values are read before the recombination, which overwrites element 0 when dst is src. The
  // recombination expects Perm, where element 1 is R(n/2), but in CCS that value lies at element
  // n.
  const T dc = simd::Load<T>(src), nyquist = simd::Load<T>(src + plan.length);
  DftRealRecombineInv(src, dst, plan.length / 2, plan.recombInv);
  // Replaces the first complex value, which was formed from the wrong element 1. For samples 1, 2,
  // 3, 4 the sums would be dc = 10 and nyquist = -2, giving 8 and 12: twice the sums of the even
  // and of the odd samples, as the unscaled inverse needs.
  simd::Store(dst, Complex<T>{dc + nyquist, dc - nyquist});
  return FinishEvenInverse(plan, dst, work);
}

// The two below are kept apart so that the path to an unscaled mixed-radix plan saves no registers.
template <class T, Direction kDir>
[[gnu::noinline]] VekResult RunScaledMixed(const DftPlan<T>& plan, const Complex<T>* src, Complex<T>* dst,
                                           uint8_t* work) {
  DftMixed<T, kDir>(plan, src, dst, work);
  Normalise<kDir>(plan, AsParts(dst), 2 * plan.length);
  return vekResultOk;
}

template <class T, Direction kDir>
[[gnu::noinline]] VekResult RunOther(const DftPlan<T>& plan, const Complex<T>* src, Complex<T>* dst, uint8_t* work) {
  const int n = plan.length;
  if (n <= kMaxSmallDftLength) return RunSmall<kDir>(plan, DftSmallKernelTables<T, kDir>::kComplex, src, dst);
  // Returns before Normalise, as the FFT plan applies its own factor.
  if (plan.isPowerOfTwo) return FftComplex<T, kDir>(src, dst, plan.fftPlan, work);
  RunComplex<kDir>(plan, src, dst, n, work);
  Normalise<kDir>(plan, AsParts(dst), 2 * n);
  return vekResultOk;
}

}  // namespace

// A mixed-radix plan is longer than the small kernels and no power of two, so it may be tested first.
template <class T, Direction kDir>
VekResult DftComplex(const Complex<T>* src, Complex<T>* dst, const DftPlan<T>* plan, uint8_t* work) {
  if (VekResult error = PrepareWork(*plan, work)) return error;
  if (plan->isMixedRadix) {
    if (IsScaled<kDir>(*plan)) return RunScaledMixed<T, kDir>(*plan, src, dst, work);
    DftMixed<T, kDir>(*plan, src, dst, work);
    return vekResultOk;
  }
  return RunOther<T, kDir>(*plan, src, dst, work);
}

template <class T, Direction kDir>
VekResult DftSplit(const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, const DftPlan<T>* plan, uint8_t* work) {
  if (VekResult error = PrepareWork(*plan, work)) return error;
  const int n = plan->length;
  if (n <= kMaxSmallDftLength)
    return RunSmall<kDir>(*plan, DftSmallKernelTables<T, kDir>::kSplit, srcRe, srcIm, dstRe, dstIm);
  if (plan->isPowerOfTwo) return FftSplit<T, kDir>(srcRe, srcIm, dstRe, dstIm, plan->fftPlan, work);

  if (plan->isMixedRadix) {
    DftMixedSplit<T, kDir>(*plan, srcRe, srcIm, dstRe, dstIm, work);
  } else if (n <= kMaxDirectDftLength<T>) {
    DftDirectSplit<T, kDir>(srcRe, srcIm, dstRe, dstIm, n, plan->directTable, reinterpret_cast<T*>(work));
  } else {
    DftBluesteinSplit(*plan, srcRe, srcIm, dstRe, dstIm, kDir, work);
  }
  // Real and imaginary parts are separate arrays of n elements, so each is scaled by itself.
  Normalise<kDir>(*plan, dstRe, n);
  Normalise<kDir>(*plan, dstIm, n);
  return vekResultOk;
}

template <class T, RealFormat kFormat>
VekResult DftFwdReal(const T* src, T* dst, const DftPlan<T>* plan, uint8_t* work) {
  if (VekResult error = PrepareWork(*plan, work)) return error;
  const VekResult result = ForwardToPerm(*plan, src, dst, work);
  // Reorders dst in place, after any scaling. For CCS at an even length dst must reach past n
  // elements, as R(n/2) goes to element n.
  FromPerm<kFormat>(dst, plan->length);
  return result;
}

template <class T, RealFormat kFormat>
VekResult DftInvReal(const T* src, T* dst, const DftPlan<T>* plan, uint8_t* work) {
  if (VekResult error = PrepareWork(*plan, work)) return error;
  const int n = plan->length;
  if (kFormat == kPerm) return InverseFromPerm(*plan, src, dst, work);
  // Small lengths are left out because their kernels take Perm and they have no recombination
  // step. Odd lengths go through the conversion below as well.
  if (kFormat == kCcs && n > kMaxSmallDftLength && n % 2 == 0) return EvenInverseFromCcs(*plan, src, dst, work);
  // The conversion writes to dst, and the inverse then runs there in place, so a separate source
  // keeps its contents.
  ToPerm<kFormat>(src, dst, n);
  return InverseFromPerm(*plan, dst, dst, work);
}

template VekResult DftComplex<float, kForward>(const Vek32fc*, Vek32fc*, const DftPlan<float>*, uint8_t*);
template VekResult DftComplex<float, kInverse>(const Vek32fc*, Vek32fc*, const DftPlan<float>*, uint8_t*);
template VekResult DftSplit<float, kForward>(const float*, const float*, float*, float*, const DftPlan<float>*,
                                             uint8_t*);
template VekResult DftSplit<float, kInverse>(const float*, const float*, float*, float*, const DftPlan<float>*,
                                             uint8_t*);
template VekResult DftFwdReal<float, kCcs>(const float*, float*, const DftPlan<float>*, uint8_t*);
template VekResult DftFwdReal<float, kPack>(const float*, float*, const DftPlan<float>*, uint8_t*);
template VekResult DftFwdReal<float, kPerm>(const float*, float*, const DftPlan<float>*, uint8_t*);
template VekResult DftInvReal<float, kCcs>(const float*, float*, const DftPlan<float>*, uint8_t*);
template VekResult DftInvReal<float, kPack>(const float*, float*, const DftPlan<float>*, uint8_t*);
template VekResult DftInvReal<float, kPerm>(const float*, float*, const DftPlan<float>*, uint8_t*);

template VekResult DftComplex<double, kForward>(const Vek64fc*, Vek64fc*, const DftPlan<double>*, uint8_t*);
template VekResult DftComplex<double, kInverse>(const Vek64fc*, Vek64fc*, const DftPlan<double>*, uint8_t*);
template VekResult DftSplit<double, kForward>(const double*, const double*, double*, double*, const DftPlan<double>*,
                                              uint8_t*);
template VekResult DftSplit<double, kInverse>(const double*, const double*, double*, double*, const DftPlan<double>*,
                                              uint8_t*);
template VekResult DftFwdReal<double, kCcs>(const double*, double*, const DftPlan<double>*, uint8_t*);
template VekResult DftFwdReal<double, kPack>(const double*, double*, const DftPlan<double>*, uint8_t*);
template VekResult DftFwdReal<double, kPerm>(const double*, double*, const DftPlan<double>*, uint8_t*);
template VekResult DftInvReal<double, kCcs>(const double*, double*, const DftPlan<double>*, uint8_t*);
template VekResult DftInvReal<double, kPack>(const double*, double*, const DftPlan<double>*, uint8_t*);
template VekResult DftInvReal<double, kPerm>(const double*, double*, const DftPlan<double>*, uint8_t*);

}  // namespace vek
