// The Kaiser window: w[n] = I0(|alpha|·√(n·(len - 1 - n)))/I0(beta), with beta = |alpha|·(len - 1)/2.
#include "arith/abs.h"
#include "gen/bessel.h"
#include "gen/window_apply.h"
#include "veks/window.h"

namespace vek::gen {
namespace {

using simd::Vec;

template <class T>
constexpr double kMaxBeta = std::same_as<Part<T>, float> ? 38 : 308;

// Beyond this, e^beta leaves the range of single precision.
constexpr double kMaxSingleBeta = 88;

template <class F>
struct Kaiser {
  F alpha;
  double inverse;  // 1/I0(beta).

  Kaiser(F alpha, int len) : alpha(alpha) {
    const double beta = simd::Abs(alpha * static_cast<F>(len - 1) * 0.5);
    inverse = 1 / (std::same_as<F, double> ? BesselI0Hi_64f(beta) : BesselI0Std_64f(beta));
  }

  template <simd::Vector Indices>
  VEK_INLINE auto Weights(Indices indices, F last) const {
    const auto n = simd::Convert<F>(indices);
    return static_cast<F>(inverse) * BesselI0(simd::Abs(simd::Sqrt(n * (last - n)) * alpha));
  }
};

template <class T>
void WinKaiserTwoEnded(Windowed<T> signal, Kaiser<Real<T>> kaiser) {
  constexpr int kLanes = simd::kWidth<Real<T>>;
  const auto lanes = simd::Iota<Vec<int32_t, kLanes>>();
  const Real<T> last = signal.len - 1;
  const int pairs = signal.PairCount();
  int k = 0;
  for (; k + kLanes <= pairs; k += kLanes) signal.Pairs(k, kaiser.Weights(k + lanes, last));
  if (k < pairs) signal.LastPairs(k, kaiser.Weights(k + (lanes & (lanes < pairs - k)), last));
  signal.CopyCentre();
}

// The 16-bit parts of pair k times weight, each rounded as RoundHalfAway rounds it, in one register of doubles. Part
// by part, each rounding a dozen instructions, clang's WinKaiser_16sc of 480 elements took 1.17 times as long as it
// had before halves were mended, on an AMD EPYC of family 25.
template <class T>
VEK_INLINE void RoundedPair(Windowed<T> signal, ptrdiff_t k, double weight) {
  using Values = Vec<double, 2 * kParts<T>>;
  const int16_t* src = AsParts(signal.src);
  int16_t* dst = AsParts(signal.dst);
  const ptrdiff_t front = k * kParts<T>, back = (signal.len - 1 - k) * kParts<T>;
  Values x;
  if constexpr (kParts<T> == 2) {
    const __m128i both = _mm_setr_epi32(simd::Load<int32_t>(src + front), simd::Load<int32_t>(src + back), 0, 0);
    x = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(both));
  } else {
    x = _mm_cvtepi32_pd(_mm_setr_epi32(simd::Load<int16_t>(src + front), simd::Load<int16_t>(src + back), 0, 0));
  }
  const Values value = x * weight, half = value < 0 ? simd::Splat<Values>(-0.5) : simd::Splat<Values>(0.5);
  const Values rounded =
      simd::Abs(value) < 0.5 ? half : simd::Clamp(value + half, simd::kLowest<int16_t>, simd::kHighest<int16_t>);
  __m128i words;
  if constexpr (kParts<T> == 2) words = _mm256_cvttpd_epi32(rounded);
  if constexpr (kParts<T> == 1) words = _mm_cvttpd_epi32(rounded);
  const __m128i parts = _mm_packs_epi32(words, words);
  if constexpr (kParts<T> == 2) {
    simd::Store<int32_t>(dst + front, _mm_cvtsi128_si32(parts));
    simd::Store<int32_t>(dst + back, _mm_extract_epi32(parts, 1));
  } else {
    // The array may lie at any byte.
    simd::Store<int16_t>(dst + front, static_cast<int16_t>(_mm_extract_epi16(parts, 0)));
    simd::Store<int16_t>(dst + back, static_cast<int16_t>(_mm_extract_epi16(parts, 1)));
  }
}

// One pair in double precision. Inline: called, g++ rebuilt the signal on the stack for each pair and read it back
// whole across two of its narrow stores, which waited for them, so that WinKaiser_16s took 1.55 times as long as
// clang's at 333 elements on an AMD EPYC of family 26; inline, g++'s runs 1.2 to 1.3 times as fast.
template <class T>
VEK_INLINE void ScalarPair(Windowed<T> signal, Kaiser<float> kaiser, ptrdiff_t k) {
  const double root = simd::Sqrt(static_cast<double>(k) * static_cast<double>(signal.len - 1 - k));
  const double weight = kaiser.inverse * BesselI0Std_64f(simd::Abs(root * kaiser.alpha));
  if constexpr (std::integral<Part<T>>) {
    RoundedPair(signal, k, weight);
  } else {
    signal.ScaleParts(k, [=](Part<T> x) { return static_cast<float>(x * weight); });
  }
}

// Four parts a side and step. The last two blocks may overlap, centre and all: a sample has its mirror's weight.
template <class T>
void WinKaiserKernel(Windowed<T> signal, Kaiser<float> kaiser) {
  constexpr int kStep = 4 / kParts<T>;
  // The last block starts below the centre but may end past it, so positions are counted in ptrdiff_t: 2k can pass
  // INT_MAX. The lanes hold indices below the centre.
  const ptrdiff_t len = signal.len, evenPairs = len / 4 * 2;
  const float last = static_cast<float>(len) - 1;
  const ptrdiff_t end = ComplexElement<T> && len >= 4 ? len / 2 : evenPairs;
  ptrdiff_t k = 0;
  for (; k < end; k += kStep) {
    const auto first = static_cast<int32_t>(k);
    if constexpr (kStep == 4) signal.Pairs(k, kaiser.Weights(first + Vec<int32_t, 4>{0, 1, 2, 3}, last));
    if constexpr (kStep == 2) signal.Pairs(k, simd::LowHalf(kaiser.Weights(first + Vec<int32_t, 4>{0, 1, 0, 1}, last)));
  }

  // What the blocks did not reach; and, where a complex source is still there, what they overlapped on.
  const bool overlapped = 2 * k > len;
  if (overlapped && (!ComplexElement<T> || signal.InPlace())) return;
  if (evenPairs < signal.PairCount()) ScalarPair(signal, kaiser, evenPairs);
  signal.CopyCentre();
}

template <class T>
VekResult WinKaiser(const T* src, T* dst, int len, Real<T> alpha) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  const Windowed<T> signal{src, dst, len};
  // One sample is a copy whatever alpha is, and nothing is computed from it: an infinite alpha would make beta NaN.
  if (len == 1) {
    signal.CopyCentre();
    return vekResultOk;
  }
  // beta is at least |alpha|/2, so a NaN alpha, which is refused as an infinite one is, and one above twice the limit
  // are refused by their bits, before arithmetic that would raise invalid on a signalling NaN or overflow.
  constexpr auto kTooLarge = static_cast<Real<T>>(2 * kMaxBeta<T>);
  if (MagnitudeBits(alpha) > MagnitudeBits(kTooLarge)) return vekResultKaiserAlphaTooLarge;
  const double beta = AbsScalar_64f(alpha) * (len - 1) * 0.5;
  if (beta > kMaxBeta<T>) return vekResultKaiserAlphaTooLarge;

  if constexpr (std::same_as<Part<T>, double> || std::same_as<T, float>) {
    WinKaiserTwoEnded(signal, {alpha, len});
  } else if (beta > kMaxSingleBeta) {
    const Kaiser<float> kaiser(alpha, len);
    for (ptrdiff_t k = 0; k < signal.PairCount(); ++k) ScalarPair(signal, kaiser, k);
    signal.CopyCentre();
  } else {
    WinKaiserKernel(signal, {alpha, len});
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek::gen

VekResult veksWinKaiser_16s(const int16_t* src, int16_t* dst, int len, float alpha) {
  return vek::gen::WinKaiser(src, dst, len, alpha);
}
VekResult veksWinKaiser_16sc(const Vek16sc* src, Vek16sc* dst, int len, float alpha) {
  return vek::gen::WinKaiser(src, dst, len, alpha);
}
VekResult veksWinKaiser_32f(const float* src, float* dst, int len, float alpha) {
  return vek::gen::WinKaiser(src, dst, len, alpha);
}
VekResult veksWinKaiser_32fc(const Vek32fc* src, Vek32fc* dst, int len, float alpha) {
  return vek::gen::WinKaiser(src, dst, len, alpha);
}
VekResult veksWinKaiser_64f(const double* src, double* dst, int len, double alpha) {
  return vek::gen::WinKaiser(src, dst, len, alpha);
}
VekResult veksWinKaiser_64fc(const Vek64fc* src, Vek64fc* dst, int len, double alpha) {
  return vek::gen::WinKaiser(src, dst, len, alpha);
}
VekResult veksWinKaiser_16s_I(int16_t* srcDst, int len, float alpha) {
  return vek::gen::WinKaiser(srcDst, srcDst, len, alpha);
}
VekResult veksWinKaiser_16sc_I(Vek16sc* srcDst, int len, float alpha) {
  return vek::gen::WinKaiser(srcDst, srcDst, len, alpha);
}
VekResult veksWinKaiser_32f_I(float* srcDst, int len, float alpha) {
  return vek::gen::WinKaiser(srcDst, srcDst, len, alpha);
}
VekResult veksWinKaiser_32fc_I(Vek32fc* srcDst, int len, float alpha) {
  return vek::gen::WinKaiser(srcDst, srcDst, len, alpha);
}
VekResult veksWinKaiser_64f_I(double* srcDst, int len, double alpha) {
  return vek::gen::WinKaiser(srcDst, srcDst, len, alpha);
}
VekResult veksWinKaiser_64fc_I(Vek64fc* srcDst, int len, double alpha) {
  return vek::gen::WinKaiser(srcDst, srcDst, len, alpha);
}
