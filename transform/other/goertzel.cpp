// One value of a spectrum: X = Σ x[k]·e^(-iwk), w = 2π·rFreq.
//
// Single precision sums the four residue classes of k mod 4 at once, from the last block of four to the first, each
// step turning the partial sums by e^(-4iw). Double precision runs the second-order recurrence
// u(k) = x[k] - u(k-2) + 2cos(w)·u(k-1), which gives e^(iwN)·X. Both are bound by the latency of one step, by design.
#include "veks/goertzel.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "core/checks.h"
#include "core/convert_scaling.h"
#include "core/ordered_compare.h"
#include "simd/complex.h"
#include "simd/memory.h"
#include "vecmath/dispatch.h"

namespace vek::goertzel {
namespace {

using simd::MulAdd;
using simd::Vec;

constexpr double kTwoPi = 6.283185307179586;

// The imaginary part that the real single-precision forms give some samples: 1.0e-7, rounded to single.
constexpr float kRealInputImag = std::bit_cast<float>(0x33d6bf95u);

// rFreq is widened after the length is checked, as widening a subnormal raises denormal.
template <std::floating_point F>
[[nodiscard]] VekResult CheckArguments(const void* src, int len, const void* dst, F rFreq) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  const double f = AfterChecks(rFreq);
  // A NaN passes both comparisons: f < 0, and f >= 1, which is f < 1 false.
  if (OrderedLess(f, 0.0) || !(OrderedLess(f, 1.0) || IsNanArgument(f))) return vekResultBadBinFrequency;
  return vekResultOk;
}

struct SinCos {
  double sin, cos;
};

template <auto kEntry>
SinCos OfAngle(double rFreq) {
  double angle = rFreq * kTwoPi, sine;
  kEntry(&angle, &sine, &angle, 1);
  return {sine, angle};
}

// ---- Single precision --------------------------------------------------------------------------------------------

// How the samples of each type enter: as complex single-precision values, four of them at once or one.
template <class In>
struct Samples;

// Real samples become (x, im) in one register of four.
VEK_INLINE Vec<float> WithImag(Vec<float, 4> re, float im) {
  const Vec<float> twice =
      _mm256_permutevar8x32_ps(_mm256_castps128_ps256(re), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
  return _mm256_blend_ps(twice, simd::Splat<Vec<float>>(im), 0b10101010);
}

// The real forms give the samples of the blocks the imaginary part kRealInputImag; single precision gives it to the
// pair before them too, and the 16-bit form does not.
template <>
struct Samples<float> {
  static constexpr float kPairImag = kRealInputImag;
  static Vec<float> Four(const float* p) { return WithImag(simd::Load<Vec<float, 4>>(p), kRealInputImag); }
  static Vek32fc One(const float* p, float im) { return {*p, im}; }
};
template <>
struct Samples<int16_t> {
  static constexpr float kPairImag = 0;
  static Vec<float> Four(const int16_t* p) {
    const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return WithImag(_mm_cvtepi32_ps(_mm_cvtepi16_epi32(four)), kRealInputImag);
  }
  static Vek32fc One(const int16_t* p, float im) { return {float(*p), im}; }
};
template <>
struct Samples<Vek32fc> {
  static constexpr float kPairImag = 0;
  static Vec<float> Four(const Vek32fc* p) { return simd::Load<Vec<float>>(p); }
  static Vek32fc One(const Vek32fc* p, float) { return *p; }
};
template <>
struct Samples<Vek16sc> {
  static constexpr float kPairImag = 0;
  static Vec<float> Four(const Vek16sc* p) { return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(simd::Load<__m128i>(p))); }
  static Vek32fc One(const Vek16sc* p, float) { return {float(p->re), float(p->im)}; }
};

// e^(-idw) for d = 0 to 4, in single precision: cos and sin of w from the dispatch, the others by the double- and
// triple-angle formulas in double precision.
struct Turns {
  Vek32fc of[5];

  explicit Turns(SinCos w) {
    const double c = w.cos, s = w.sin;
    const double c2 = MulAdd(2 * c, c, -1.0), s2 = 2 * s * c;
    const double c3 = MulAdd(4 * c, c, -3.0) * c, s3 = MulAdd(-4 * s, s, 3.0) * s;
    const double c4 = MulAdd(2 * c2, c2, -1.0), s4 = 2 * s2 * c2;
    const double cs[5][2] = {{1, 0}, {c, s}, {c2, s2}, {c3, s3}, {c4, s4}};
    for (int d = 0; d < 5; ++d) of[d] = {static_cast<float>(cs[d][0]), -static_cast<float>(cs[d][1])};
  }
};

// One step of the four sums: A·e^(-4iw) + z, as swap(A)·(sin 4w, -sin 4w) + z and then A·cos 4w added.
VEK_INLINE Vec<float> Step(Vec<float> sums, Vec<float> z, Vec<float> cos4, Vec<float> sin4) {
  return MulAdd(sums, cos4, MulAdd(simd::SwapParts(sums), sin4, z));
}

template <class In>
Vek32fc SumSingle(const In* src, ptrdiff_t len, SinCos w) {
  using S = Samples<In>;
  const Turns turns(w);
  const Vec<float> cos4 = simd::Splat<Vec<float>>(turns.of[4].re);
  const Vec<float> sin4 = simd::SplatComplex<Vec<float>>(-turns.of[4].im, turns.of[4].im);
  const ptrdiff_t lead = len % 4;
  Vec<float> sums{};
  for (ptrdiff_t k = len - 4; k >= lead; k -= 4) sums = Step(sums, S::Four(src + k), cos4, sin4);

  // Sum r holds the class of k = d[r] mod 4 from k = d[r] on. Two leading samples take one more step into the
  // classes that they belong to, those of positions 2 and 3.
  const int f0 = int(lead), f1 = f0 + 1, f2 = lead >= 2 ? f0 - 2 : f0 + 2, f3 = lead >= 2 ? f0 - 1 : f0 + 3;
  if (lead >= 2) {
    const Vek32fc a = S::One(src + lead - 2, S::kPairImag), b = S::One(src + lead - 1, S::kPairImag);
    const Vec<float> pair{0, 0, 0, 0, a.re, a.im, b.re, b.im};
    sums = _mm256_blend_ps(sums, Step(sums, pair, cos4, sin4), 0b11110000);
  }
  // Built whole, not lane by lane: g++ assembles such a register in memory and reads it back before the stores have
  // landed.
  const Turns& t = turns;
  const Vec<float> factors{t.of[f0].re, t.of[f0].im, t.of[f1].re, t.of[f1].im,
                           t.of[f2].re, t.of[f2].im, t.of[f3].re, t.of[f3].im};
  const Vec<int32_t> unturned = Vec<int32_t>{f0, f0, f1, f1, f2, f2, f3, f3} == 0;
  // A class that starts at 0 is not turned at all, so that an infinite sum stays one. Its product is formed of zeros,
  // since its factor (1, -0) would meet an infinite part in -0·∞ and raise invalid for a lane that is discarded.
  const Vec<float> turned = simd::ComplexProduct(factors, unturned ? Vec<float>{} : sums);
  const Vec<float> products = _mm256_blendv_ps(turned, sums, simd::As<Vec<float>>(unturned));
  const Vec<float, 4> halves = simd::LowHalf(products) + simd::HighHalf(products);
  Vek32fc x = {halves[0] + halves[2], halves[1] + halves[3]};
  if (lead % 2) {
    const Vek32fc x0 = S::One(src, 0.0f);
    x = {x.re + x0.re, x.im + x0.im};
  }
  return x;
}

// ---- 16-bit results ----------------------------------------------------------------------------------------------

// x·2^-scaleFactor, held to the 16-bit range (a NaN to the top) and rounded half to even in any rounding mode.
int16_t ScaledPart(float x, float factor) {
  float v = x * factor;
  v = v < 32767.0f ? v : 32767.0f;
  v = v > -32768.0f ? v : -32768.0f;
  const __m128 rounded = _mm_round_ss(_mm_setzero_ps(), _mm_set_ss(v), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  return static_cast<int16_t>(_mm_cvttss_si32(rounded));
}

Vek16sc Scaled(Vek32fc x, int scaleFactor) {
  // Factors beyond -127 and 126 act as those.
  const float factor = NormalPowerOfTwo<float>(-std::clamp(scaleFactor, -127, 126));
  return {ScaledPart(x.re, factor), ScaledPart(x.im, factor)};
}

// ---- Double precision --------------------------------------------------------------------------------------------

// u(k) = x[k] - u(k-2) + t·u(k-1) on a real (Z = double) or a complex (Z = two lanes) sequence. Unfused, the product
// and the difference are rounded apart.
template <bool kFused, class Z, class Sample>
VEK_INLINE std::array<Z, 2> Recurrence(const Sample* src, ptrdiff_t len, double t) {
  const Z factor = simd::Splat<Z>(t);
  Z last{}, before{};
  for (ptrdiff_t k = 0; k < len; ++k) {
    const Z difference = simd::Load<Z>(src + k) - before;
    const Z next = kFused ? MulAdd(factor, last, difference) : difference + factor * last;
    before = last, last = next;
  }
  return {last, before};
}

Vek64fc Goertzel(const double* src, ptrdiff_t len, SinCos w) {
  const auto [a, b] = Recurrence<false, double>(src, len, w.cos + w.cos);
  return {MulAdd(w.cos, a, -b), w.sin * a};
}

Vek64fc Goertzel(const Vek64fc* src, ptrdiff_t len, SinCos w) {
  using Z = Vec<double, 2>;
  const auto [a, b] = Recurrence<true, Z>(src, len, w.cos + w.cos);
  const Z inner = simd::MulSub(simd::Splat<Z>(w.cos), a, b);
  const Z x = MulAdd(Z{-w.sin, w.sin}, simd::SwapParts(a), inner);
  return {x[0], x[1]};
}

template <class In, class Out>
VekResult Single(const In* src, int len, Out* dst, float rFreq, int scaleFactor = 0) {
  if (VekResult error = CheckArguments(src, len, dst, rFreq)) return error;
  constexpr bool kScaled = std::same_as<Out, Vek16sc>;
  const SinCos w =
      kScaled ? OfAngle<VecMathDispatchSinCosFast_64f>(rFreq) : OfAngle<VecMathDispatchSinCosStd_64f>(rFreq);
  const Vek32fc x = SumSingle(src, len, w);
  if constexpr (kScaled) {
    *dst = Scaled(x, scaleFactor);
  } else {
    *dst = x;
  }
  return vekResultOk;
}

template <class In>
VekResult Double(const In* src, int len, Vek64fc* dst, double rFreq) {
  if (VekResult error = CheckArguments(src, len, dst, rFreq)) return error;
  *dst = Goertzel(src, len, OfAngle<VecMathDispatchSinCosHi_64f>(rFreq));
  return vekResultOk;
}

}  // namespace
}  // namespace vek::goertzel

VekResult veksGoertz_16s_Sfs(const int16_t* src, int len, Vek16sc* dst, float rFreq, int scaleFactor) {
  return vek::goertzel::Single(src, len, dst, rFreq, scaleFactor);
}
VekResult veksGoertz_16sc_Sfs(const Vek16sc* src, int len, Vek16sc* dst, float rFreq, int scaleFactor) {
  return vek::goertzel::Single(src, len, dst, rFreq, scaleFactor);
}
VekResult veksGoertz_32f(const float* src, int len, Vek32fc* dst, float rFreq) {
  return vek::goertzel::Single(src, len, dst, rFreq);
}
VekResult veksGoertz_32fc(const Vek32fc* src, int len, Vek32fc* dst, float rFreq) {
  return vek::goertzel::Single(src, len, dst, rFreq);
}
VekResult veksGoertz_64f(const double* src, int len, Vek64fc* dst, double rFreq) {
  return vek::goertzel::Double(src, len, dst, rFreq);
}
VekResult veksGoertz_64fc(const Vek64fc* src, int len, Vek64fc* dst, double rFreq) {
  return vek::goertzel::Double(src, len, dst, rFreq);
}
