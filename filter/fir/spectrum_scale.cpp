// The ceilings of signals and spectra, and the scaling by powers of two.
#include "filter/fir/spectrum_scale.h"

#include <algorithm>
#include <bit>

#include "arith/mul_float.h"
#include "core/convert_scaling.h"
#include "core/normal_range.h"
#include "simd/loop.h"

namespace vek::fir {
namespace {

// A part's sign and exponent lie in one word of 32 bits: a double's upper half, a float's only one.
template <class Real>
constexpr int kWordShift = sizeof(Real) == 8 ? 32 : 0;

template <class Real>
constexpr int32_t MagnitudeWord(Real x) {
  return static_cast<int32_t>(MagnitudeBits(x) >> kWordShift<Real>);
}

// The part whose upper word is word and whose other bits are zero.
template <class Real>
constexpr Real FromMagnitudeWord(int32_t word) {
  using Bits = decltype(MagnitudeBits(Real{}));
  return std::bit_cast<Real>(static_cast<Bits>(static_cast<uint32_t>(word)) << kWordShift<Real>);
}

// The largest magnitude among the parts, as the bits of its binade and above: those of an infinity or a NaN are larger
// than any finite one's. A double is read as two halves, of which the upper holds the exponent.
template <bool kFiniteOnly, class Real>
int32_t LargestBits(const Real* parts, ptrdiff_t len) {
  using Bits = simd::Vec<int32_t>;
  constexpr bool kHalves = sizeof(Real) == 8;
  constexpr int32_t kInfinity = MagnitudeWord(std::numeric_limits<Real>::infinity());
  const Bits magnitude = simd::MakeVec<Bits>([](int lane) { return kHalves && lane % 2 == 0 ? 0 : INT32_MAX; });
  const auto larger = [](Bits a, Bits b) VEK_INLINE_LAMBDA { return a > b ? a : b; };
  const auto step = [=](Bits largest, simd::Vec<Real> x) VEK_INLINE_LAMBDA {
    Bits bits = simd::As<Bits>(x) & magnitude;
    if constexpr (kFiniteOnly) bits = bits < kInfinity ? bits : Bits{};
    return larger(largest, bits);
  };
  const Bits lanes = simd::Reduce<simd::spare::Zero>(len, Bits{}, step, larger, parts);
  int32_t largest = 0;
  for (int lane = 0; lane < simd::kLanes<Bits>; ++lane) largest = std::max(largest, lanes[lane]);
  return largest;
}

// A subnormal counts as lying in the least normal binade.
template <class Real>
int CeilingOfBits(int32_t bits) {
  if (bits == 0) return kNoParts;
  return std::max(BiasedExponent(FromMagnitudeWord<Real>(bits)), 1) - std::numeric_limits<Real>::max_exponent + 2;
}

}  // namespace

template <class Real>
int Ceiling(const Real* parts, ptrdiff_t len) {
  return CeilingOfBits<Real>(LargestBits<false>(parts, len));
}

template <class Real>
int FiniteCeiling(const Real* parts, ptrdiff_t len) {
  return CeilingOfBits<Real>(LargestBits<true>(parts, len));
}

template <class Real>
int ScaleAgainst(int ceiling, int spectrumCeiling, int order) {
  const int spectrum = ceiling + order;
  return std::max(spectrum - std::min(kRoom<Real>, kRoom<Real> - order - spectrumCeiling), 0);
}

// A signal of zeros leaves nothing for the product to pass, but the other's own spectrum.
template <class Real>
Scales ScalesOfPair(int ceiling1, int ceiling2, int order) {
  const int spectrum1 = ceiling1 + order, spectrum2 = ceiling2 + order;
  if (std::max(spectrum1, spectrum2) <= kRoom<Real> && spectrum1 + spectrum2 + order <= kRoom<Real>) return {};
  if (ceiling1 == kNoParts || ceiling2 == kNoParts)
    return {std::max(spectrum1 - kRoom<Real>, 0), std::max(spectrum2 - kRoom<Real>, 0)};
  const int half = (kRoom<Real> - order) / 2;
  return {spectrum1 - half, spectrum2 - half};
}

// Each step multiplies by a normal power of two, so that only the last rounds a value that stays finite.
template <class T>
void Scale(const T* src, T* dst, ptrdiff_t len, int exponent) {
  using Real = Part<T>;
  using Limits = std::numeric_limits<Real>;
  const Real* from = AsParts(src);
  while (exponent != 0) {
    const int step = std::clamp(exponent, Limits::min_exponent - 1, Limits::max_exponent - 1);
    MulC(from, NormalPowerOfTwo<Real>(step), AsParts(dst), len * kParts<T>);
    from = AsParts(dst);
    exponent -= step;
  }
}

template int Ceiling(const float*, ptrdiff_t);
template int Ceiling(const double*, ptrdiff_t);
template int FiniteCeiling(const float*, ptrdiff_t);
template int FiniteCeiling(const double*, ptrdiff_t);
template int ScaleAgainst<float>(int, int, int);
template int ScaleAgainst<double>(int, int, int);
template Scales ScalesOfPair<float>(int, int, int);
template Scales ScalesOfPair<double>(int, int, int);
template void Scale(const float*, float*, ptrdiff_t, int);
template void Scale(const double*, double*, ptrdiff_t, int);
template void Scale(const Vek32fc*, Vek32fc*, ptrdiff_t, int);
template void Scale(const Vek64fc*, Vek64fc*, ptrdiff_t, int);

}  // namespace vek::fir
