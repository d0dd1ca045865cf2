// The Blackman windows: w[n] = (alpha + 1)/2 - cos(nθ)/2 - alpha·cos(2nθ)/2. With x = cos(nθ)/2 that is
// (alpha + 1/2) - x - 4·alpha·x², and with the angle φ from the centre 1/2 + cos(φ)/2 + alpha·sin²φ.

#include <cmath>

#include "gen/cosine_walks.h"
#include "vecmath/dispatch.h"
#include "veks/window.h"

namespace vek::gen {
namespace {

using simd::MulAdd;
using simd::Splat;

constexpr double kStandardAlpha = -0.16;
constexpr int kMinOptimalLength = 4;

// The largest |alpha| for which b = -4·alpha is finite. Above it the weights of a finite alpha are formed at a quarter
// of their size, (alpha/4 + 1/8) - x/4 - alpha·x², which rounds as the weight itself would, and multiplied by 4.
template <class F>
constexpr F kLargestFourfoldAlpha = std::numeric_limits<F>::max() / 4;

// A signal that takes the weights at a quarter of their size. A weight whose fourfold would pass the range, as a
// directed rounding can make it do where the weight itself is finite, is not formed: its pair's samples are
// multiplied by the quarter and then by 4, so that their products are finite wherever the weight's are, and overflow
// is raised only where they overflow.
template <class T>
struct QuarterWeighted : Windowed<T> {
  template <class W>
  void Pairs(ptrdiff_t k, W quarters) const {
    if constexpr (simd::Vector<W>) {
      bool fit = true;
      for (int j = 0; j < simd::kLanes<W>; ++j) fit &= Fits(quarters[j]);
      if (fit) return Windowed<T>::Pairs(k, quarters * 4);
      for (int j = 0; j < simd::kLanes<W>; ++j) Pair(k + j, quarters[j]);
    } else {
      Pair(k, quarters);
    }
  }

  template <simd::Vector W>
  void LastPairs(ptrdiff_t k, W quarters) const {
    for (int j = 0; k + j < this->PairCount(); ++j) Pair(k + j, quarters[j]);
  }

 private:
  static bool Fits(Real<T> quarter) { return std::abs(quarter) <= kLargestFourfoldAlpha<Real<T>>; }

  void Pair(ptrdiff_t k, Real<T> quarter) const {
    if (Fits(quarter)) return Windowed<T>::Pairs(k, quarter * 4);
    this->ScaleParts(k, [=](Part<T> x) { return x * quarter * 4; });
  }
};

// The signal that a kernel writes: with its weights at a quarter of their size, or whole.
template <bool kQuarter, class T>
auto WeightedSignal(Windowed<T> signal) {
  if constexpr (kQuarter) {
    return QuarterWeighted<T>{signal};
  } else {
    return signal;
  }
}

template <class T, bool kQuarter = false>
void WinBlackmanKernel_64f(Windowed<T> signal, double alpha) {
  double cosines[] = {WindowAngle(signal.len), 2 * WindowAngle(signal.len)};
  VecMathDispatchCosHi_64f(cosines, cosines, 2);
  const double c = cosines[0];
  const Pair first = {0.5, 0.5 * c}, second = {MulAdd(c, c, -0.5), MulAdd(c, c + c, -1.5) * c};
  const Pair factor = Splat<Pair>(2 * cosines[1]);
  const Pair a = Splat<Pair>(kQuarter ? alpha * 0.25 + 0.125 : alpha + 0.5),
             b = Splat<Pair>(kQuarter ? -alpha : alpha * -4);
  const Pair minusOne = Splat<Pair>(kQuarter ? -0.25 : -1);
  const auto advance = [=](Pair next, Pair now) { return simd::MulSub(next, factor, now); };
  const auto weightOf = [=](Pair x) { return MulAdd(x, MulAdd(b, x, minusOne), a); };
  WalkInward(WeightedSignal<kQuarter>(signal), first, second, advance, weightOf);
}

// Out of place the walk goes on through the centre to the far end, and the later of a sample's two weights stands.
template <class T, bool kQuarter = false>
void WinBlackmanKernel_32f(Windowed<T> signal, float alpha) {
  double cosine = WindowAngle(signal.len);
  VecMathDispatchCosStd_64f(&cosine, &cosine, 1);
  auto nextX = [t = cosine + cosine, previous = 0.5 * cosine, now = 0.5]() mutable {
    previous = std::exchange(now, now * t - previous);
    return static_cast<float>(previous);
  };

  const float a = kQuarter ? alpha * 0.25f + 0.125f : alpha + 0.5f, b = kQuarter ? -alpha : alpha * -4;
  const auto quarter = [](auto x) { return kQuarter ? x * 0.25f : x; };
  const auto weighted = WeightedSignal<kQuarter>(signal);
  const ptrdiff_t count = signal.InPlace() ? signal.PairCount() : signal.len;
  ptrdiff_t k = 0;
  for (; k + 4 <= count; k += 4) {
    FourFloats x{};
    simd::Unroll<4>([&](int j) { x[j] = nextX(); });
    weighted.Pairs(k, (a - quarter(x)) + (x * x) * b);
  }
  for (; k < count; ++k) {
    const float x = nextX();
    weighted.Pairs(k, (a - quarter(x)) + (b * x) * x);
  }
}

template <class T>
[[gnu::cold, gnu::noinline]] void WinBlackmanKernelQuarter(Windowed<T> signal, Real<T> alpha) {
  if constexpr (std::same_as<Part<T>, double>) WinBlackmanKernel_64f<T, true>(signal, alpha);
  if constexpr (std::same_as<Part<T>, float>) WinBlackmanKernel_32f<T, true>(signal, alpha);
}

template <class T, bool kLoud = false>
void WinBlackmanKernel_16s(Windowed<T, kLoud> signal, float alpha) {
  constexpr auto kSinCos = ComplexElement<T> ? VecMathDispatchSinCosHi_64f : VecMathDispatchSinCosStd_64f;
  const double angle = WindowAngle(signal.len);
  Angle<double> theta;
  kSinCos(&angle, &theta.sin, &theta.cos, 1);
  const auto weightOf = [=](Angle<FourFloats> phi) {
    const FourFloats half = Splat<FourFloats>(0.5f);
    const FourFloats weight = MulAdd(phi.sin * phi.sin, Splat<FourFloats>(alpha), MulAdd(half, phi.cos, half));
    if constexpr (!kLoud) return weight;
    // The rotated sin²φ may round above 1, and a weight of a huge alpha then overflow to ∞, whose product with a zero
    // sample is a NaN, which would saturate to 32767. From 2^16 on every nonzero sample saturates alike, so a weight
    // is limited there.
    const FourFloats limit = Splat<FourFloats>(0x1p16f);
    return simd::Min(simd::Max(weight, -limit), limit);
  };
  signal.ZeroEnds();
  WalkOutward(signal, theta, weightOf);
}

// A weight lies within 1 + |alpha|: from 2^15 on, a product may pass the range of int32. An infinite alpha keeps the
// plain walk, whose flags it has always raised.
template <class T>
[[gnu::cold, gnu::noinline]] void WinBlackmanKernelLoud_16s(Windowed<T> signal, float alpha) {
  WinBlackmanKernel_16s(Windowed<T, true>{signal.src, signal.dst, signal.len}, alpha);
}

template <class T>
VekResult WinBlackman(const T* src, T* dst, int len, Real<T> alpha) {
  if (VekResult error = CheckWindow(src, dst, len)) return error;
  // Any alpha but a NaN, which would make every weight inside the ends NaN. It is found by its bits alone: clang
  // widens a float alpha for an ordered compare before any test of its bits, and widening a signalling NaN raises
  // invalid.
  if (IsNanArgument(alpha)) return vekResultBadArgument;
  const Windowed<T> signal{src, dst, len};
  if (len == kMinWindowLength) {
    signal.ZeroEnds();
    signal.CopyCentre();
  } else if constexpr (std::floating_point<Part<T>>) {
    if (MagnitudeBits(alpha) > MagnitudeBits(kLargestFourfoldAlpha<Real<T>>) && IsFiniteArgument(alpha)) [[unlikely]] {
      WinBlackmanKernelQuarter(signal, alpha);
    } else if constexpr (std::same_as<Part<T>, double>) {
      WinBlackmanKernel_64f(signal, alpha);
    } else {
      WinBlackmanKernel_32f(signal, alpha);
    }
  } else if (std::abs(alpha) < 0x1p15f || std::isinf(alpha)) {
    WinBlackmanKernel_16s(signal, alpha);
  } else {
    WinBlackmanKernelLoud_16s(signal, alpha);
  }
  return vekResultOk;
}

template <class T>
VekResult WinBlackmanStd(const T* src, T* dst, int len) {
  // Pinned, so that the window's own sums of alpha round in the caller's mode in every build, as for any alpha: clang
  // would otherwise fold them in round to nearest.
  return WinBlackman(src, dst, len, simd::Pin(static_cast<Real<T>>(kStandardAlpha)));
}

// alpha = -(1/(2cos(θ/2)))² puts a zero on the second sample too.
template <class T>
VekResult WinBlackmanOpt(const T* src, T* dst, int len) {
  if (len < kMinOptimalLength) return vekResultBadLength;
  constexpr auto kCos = std::same_as<Part<T>, double> ? VecMathDispatchCosHi_64f : VecMathDispatchCosStd_64f;
  double cosine = WindowAngle(len) / 2;
  kCos(&cosine, &cosine, 1);
  const double root = 0.5 / cosine;
  // The square is rounded before it is negated: clang would otherwise square -root, which rounds the other way in
  // the directed modes.
  return WinBlackman(src, dst, len, static_cast<Real<T>>(-simd::Pin(root * root)));
}

}  // namespace
}  // namespace vek::gen

VekResult veksWinBlackman_16s(const int16_t* src, int16_t* dst, int len, float alpha) {
  return vek::gen::WinBlackman(src, dst, len, alpha);
}
VekResult veksWinBlackman_16sc(const Vek16sc* src, Vek16sc* dst, int len, float alpha) {
  return vek::gen::WinBlackman(src, dst, len, alpha);
}
VekResult veksWinBlackman_32f(const float* src, float* dst, int len, float alpha) {
  return vek::gen::WinBlackman(src, dst, len, alpha);
}
VekResult veksWinBlackman_32fc(const Vek32fc* src, Vek32fc* dst, int len, float alpha) {
  return vek::gen::WinBlackman(src, dst, len, alpha);
}
VekResult veksWinBlackman_64f(const double* src, double* dst, int len, double alpha) {
  return vek::gen::WinBlackman(src, dst, len, alpha);
}
VekResult veksWinBlackman_64fc(const Vek64fc* src, Vek64fc* dst, int len, double alpha) {
  return vek::gen::WinBlackman(src, dst, len, alpha);
}
VekResult veksWinBlackman_16s_I(int16_t* srcDst, int len, float alpha) {
  return vek::gen::WinBlackman(srcDst, srcDst, len, alpha);
}
VekResult veksWinBlackman_16sc_I(Vek16sc* srcDst, int len, float alpha) {
  return vek::gen::WinBlackman(srcDst, srcDst, len, alpha);
}
VekResult veksWinBlackman_32f_I(float* srcDst, int len, float alpha) {
  return vek::gen::WinBlackman(srcDst, srcDst, len, alpha);
}
VekResult veksWinBlackman_32fc_I(Vek32fc* srcDst, int len, float alpha) {
  return vek::gen::WinBlackman(srcDst, srcDst, len, alpha);
}
VekResult veksWinBlackman_64f_I(double* srcDst, int len, double alpha) {
  return vek::gen::WinBlackman(srcDst, srcDst, len, alpha);
}
VekResult veksWinBlackman_64fc_I(Vek64fc* srcDst, int len, double alpha) {
  return vek::gen::WinBlackman(srcDst, srcDst, len, alpha);
}

VekResult veksWinBlackmanStd_16s(const int16_t* src, int16_t* dst, int len) {
  return vek::gen::WinBlackmanStd(src, dst, len);
}
VekResult veksWinBlackmanStd_16sc(const Vek16sc* src, Vek16sc* dst, int len) {
  return vek::gen::WinBlackmanStd(src, dst, len);
}
VekResult veksWinBlackmanStd_32f(const float* src, float* dst, int len) {
  return vek::gen::WinBlackmanStd(src, dst, len);
}
VekResult veksWinBlackmanStd_32fc(const Vek32fc* src, Vek32fc* dst, int len) {
  return vek::gen::WinBlackmanStd(src, dst, len);
}
VekResult veksWinBlackmanStd_64f(const double* src, double* dst, int len) {
  return vek::gen::WinBlackmanStd(src, dst, len);
}
VekResult veksWinBlackmanStd_64fc(const Vek64fc* src, Vek64fc* dst, int len) {
  return vek::gen::WinBlackmanStd(src, dst, len);
}
VekResult veksWinBlackmanStd_16s_I(int16_t* srcDst, int len) { return vek::gen::WinBlackmanStd(srcDst, srcDst, len); }
VekResult veksWinBlackmanStd_16sc_I(Vek16sc* srcDst, int len) { return vek::gen::WinBlackmanStd(srcDst, srcDst, len); }
VekResult veksWinBlackmanStd_32f_I(float* srcDst, int len) { return vek::gen::WinBlackmanStd(srcDst, srcDst, len); }
VekResult veksWinBlackmanStd_32fc_I(Vek32fc* srcDst, int len) { return vek::gen::WinBlackmanStd(srcDst, srcDst, len); }
VekResult veksWinBlackmanStd_64f_I(double* srcDst, int len) { return vek::gen::WinBlackmanStd(srcDst, srcDst, len); }
VekResult veksWinBlackmanStd_64fc_I(Vek64fc* srcDst, int len) { return vek::gen::WinBlackmanStd(srcDst, srcDst, len); }

VekResult veksWinBlackmanOpt_16s(const int16_t* src, int16_t* dst, int len) {
  return vek::gen::WinBlackmanOpt(src, dst, len);
}
VekResult veksWinBlackmanOpt_16sc(const Vek16sc* src, Vek16sc* dst, int len) {
  return vek::gen::WinBlackmanOpt(src, dst, len);
}
VekResult veksWinBlackmanOpt_32f(const float* src, float* dst, int len) {
  return vek::gen::WinBlackmanOpt(src, dst, len);
}
VekResult veksWinBlackmanOpt_32fc(const Vek32fc* src, Vek32fc* dst, int len) {
  return vek::gen::WinBlackmanOpt(src, dst, len);
}
VekResult veksWinBlackmanOpt_64f(const double* src, double* dst, int len) {
  return vek::gen::WinBlackmanOpt(src, dst, len);
}
VekResult veksWinBlackmanOpt_64fc(const Vek64fc* src, Vek64fc* dst, int len) {
  return vek::gen::WinBlackmanOpt(src, dst, len);
}
VekResult veksWinBlackmanOpt_16s_I(int16_t* srcDst, int len) { return vek::gen::WinBlackmanOpt(srcDst, srcDst, len); }
VekResult veksWinBlackmanOpt_16sc_I(Vek16sc* srcDst, int len) { return vek::gen::WinBlackmanOpt(srcDst, srcDst, len); }
VekResult veksWinBlackmanOpt_32f_I(float* srcDst, int len) { return vek::gen::WinBlackmanOpt(srcDst, srcDst, len); }
VekResult veksWinBlackmanOpt_32fc_I(Vek32fc* srcDst, int len) { return vek::gen::WinBlackmanOpt(srcDst, srcDst, len); }
VekResult veksWinBlackmanOpt_64f_I(double* srcDst, int len) { return vek::gen::WinBlackmanOpt(srcDst, srcDst, len); }
VekResult veksWinBlackmanOpt_64fc_I(Vek64fc* srcDst, int len) { return vek::gen::WinBlackmanOpt(srcDst, srcDst, len); }
