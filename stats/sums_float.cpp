// Sums and means of floating-point vectors, accumulated in double precision in a fixed order.
//
// The order decides the last bits, and it depends on the address: a peel to the 32-byte boundary, or a path of its own
// when the address is no multiple of the element size. The orders are named as the header describes them.
#include "stats/reduction.h"
#include "veks/stats.h"

namespace vek {
namespace {

using namespace simd;
using Doubles = Vec<double>;
using Floats = Vec<float>;

// The real and imaginary parts of four complex elements, each in the lane order 0, 2, 1, 3; SumOfNeighbours of such
// a vector is SumOfHalves of the parts in order.
template <class P>
VEK_INLINE std::array<Doubles, 2> LoadSplit(const P* parts) {
  const Doubles low = LoadWidened(parts), high = LoadWidened(parts + 4);
  return {_mm256_unpacklo_pd(low, high), _mm256_unpackhi_pd(low, high)};
}

// Order G: from j with the running sum s, a register (s, 0, 0, 0) takes the whole groups of 4, folded by halves; the
// rest are added one at a time.
template <class P>
double OrderG(const P* x, ptrdiff_t j, ptrdiff_t len, double s) {
  if (len - j >= 4) {
    Doubles v{s, 0, 0, 0};
    for (; j + 4 <= len; j += 4) v += LoadWidened(x + j);
    s = simd::SumOfHalves(v);
  }
  for (; j < len; ++j) s += Load<P>(x + j);
  return s;
}

// Four registers, the first beginning as start and the others as 0, take groups of 16 from j up to m, 4 each.
template <class P>
VEK_INLINE std::array<Doubles, 4> Groups16(const P* x, ptrdiff_t j, ptrdiff_t m, Doubles start) {
  std::array<Doubles, 4> a{start, Doubles{}, Doubles{}, Doubles{}};
  for (; j < m; j += 16) Unroll<4>([&](auto k) VEK_INLINE_LAMBDA { a[k] += LoadWidened(x + j + 4 * k); });
  return a;
}

// Order M: the groups of 16, then ((A0 + A1) + (A2 + A3)) folded by halves.
template <class P>
double OrderM(const P* x, ptrdiff_t j, ptrdiff_t m, double s) {
  const auto a = Groups16(x, j, m, Doubles{s, 0, 0, 0});
  return simd::SumOfHalves((a[0] + a[1]) + (a[2] + a[3]));
}

// The peel of orders B and F: the values before the 32-byte boundary, added one at a time from +0 in Sum's precision.
// For complex data the even and the odd values have sums of their own, and the first register starts as (the sum of
// the parts that lanes 0 and 2 will take, that of lanes 1 and 3, 0, 0).
template <bool kComplex, class Sum, class P>
VEK_INLINE Doubles PeelSums(const P* x, ptrdiff_t peel) {
  Sum sums[2] = {0, 0};
  for (ptrdiff_t i = 0; i < peel; ++i) sums[kComplex ? i % 2 : 0] += Load<P>(x + i);
  if (!kComplex) return Doubles{double{sums[0]}, 0, 0, 0};
  return peel % 2 ? Doubles{double{sums[1]}, double{sums[0]}, 0, 0} : Doubles{double{sums[0]}, double{sums[1]}, 0, 0};
}

// The end of a blocked order. Real: (T0 + T1) + (T2 + T3). Complex: (T0 + T2, T1 + T3), exchanged after an odd peel.
template <bool kComplex>
VEK_INLINE std::array<double, 2> End(Doubles t, ptrdiff_t peel) {
  if (!kComplex) return {SumOfNeighbours(t), 0};
  const double even = t[0] + t[2], odd = t[1] + t[3];
  return peel % 2 ? std::array{odd, even} : std::array{even, odd};
}

// Order B over count values.
template <bool kComplex, class P>
std::array<double, 2> OrderB(const P* x, ptrdiff_t count) {
  const ptrdiff_t peel = PeelCount(x, count), r = count - peel;
  const Doubles start = PeelSums<kComplex, double>(x, peel);
  x += peel;
  const ptrdiff_t m = r - r % 16;
  const auto a = Groups16(x, 0, m, start);
  Doubles b = a[0] + a[2], c = a[1] + a[3];
  ptrdiff_t i = m;
  if (r % 16 >= 8) b += LoadWidened(x + i), c += LoadWidened(x + i + 4), i += 8;
  Doubles t = b + c;
  if (r & 4) t += LoadWidened(x + i), i += 4;
  if (r & 2) t[0] += x[i], t[1] += x[i + 1], i += 2;
  if (r & 1) t[0] += x[i];
  return End<kComplex>(t, peel);
}

// Order F: single-precision sums within blocks of 8192 values, gathered in double.
template <bool kComplex>
VEK_INLINE std::array<double, 2> OrderF(const float* x, ptrdiff_t count) {
  constexpr ptrdiff_t kBlock = 8192;
  const ptrdiff_t peel = PeelCount(x, count);
  Doubles d = PeelSums<kComplex, float>(x, peel);
  x += peel;
  ptrdiff_t r = count - peel;
  const auto groups = [](const float* block, ptrdiff_t end) VEK_INLINE_LAMBDA {
    std::array<Floats, 4> a{};
    for (ptrdiff_t k = 0; k < end; k += 32)
      Unroll<4>([&](auto i) VEK_INLINE_LAMBDA { a[i] += Load<Floats>(block + k + 8 * i); });
    return a;
  };
  for (; r >= kBlock; r -= kBlock, x += kBlock) {
    const auto a = groups(x, kBlock);
    d = d + WidenedHalves((a[0] + a[2]) + (a[1] + a[3]));
  }
  if (r > 0) {
    ptrdiff_t k = r - r % 32;
    const auto a = groups(x, k);
    Floats g = a[2] + a[0], h = a[3] + a[1];
    if (r % 32 >= 16) g += Load<Floats>(x + k), h += Load<Floats>(x + k + 8), k += 16;
    Floats f = h + g;
    // The lanes that take nothing add +0, which leaves every sum as it is.
    if (r & 8) f += Load<Floats>(x + k), k += 8;
    if (r & 4) f += LoadPartial<Floats>(x + k, 4, spare::Zero{}), k += 4;
    if (r & 2) f += LoadPartial<Floats>(x + k, 2, spare::Zero{}), k += 2;
    if (r & 1) f += LoadPartial<Floats>(x + k, 1, spare::Zero{});
    d = d + WidenedHalves(f);
  }
  return End<kComplex>(d, peel);
}

// Complex orders CM and CG, for addresses that are no multiple of the part size: the real and the imaginary parts in
// registers of their own, from element 0.
template <class P>
std::array<double, 2> OrderCMG(const P* parts, ptrdiff_t len) {
  double sr = 0, si = 0;
  ptrdiff_t j = 0;
  if (len >= 16) {
    Doubles r0{}, r1{}, i0{}, i1{};
    for (const ptrdiff_t m = len - len % 16; j < m; j += 16)
      for (ptrdiff_t half : {0, 8}) {
        const auto [re0, im0] = LoadSplit(parts + 2 * (j + half));
        const auto [re1, im1] = LoadSplit(parts + 2 * (j + half + 4));
        r0 += re0, i0 += im0, r1 += re1, i1 += im1;
      }
    sr = SumOfNeighbours(r0 + r1), si = SumOfNeighbours(i0 + i1);
  }
  if (len - j >= 4) {
    Doubles r{sr, 0, 0, 0}, i{si, 0, 0, 0};
    for (; j + 4 <= len; j += 4) {
      const auto [re, im] = LoadSplit(parts + 2 * j);
      r += re, i += im;
    }
    sr = SumOfNeighbours(r), si = SumOfNeighbours(i);
  }
  for (; j < len; ++j) sr += Load<P>(parts + 2 * j), si += Load<P>(parts + 2 * j + 1);
  return {sr, si};
}

double SumKernel(const double* x, ptrdiff_t len) {
  if (IsAligned(x, sizeof(double))) return OrderB<false>(x, len)[0];
  if (len < 16 || len >= 29) return OrderG(x, 0, len, 0.0);
  const ptrdiff_t m = len - len % 16;
  return OrderG(x, m, len, OrderM(x, 0, m, 0.0));
}

double SumKernel(const float* x, ptrdiff_t len, int hint) {
  if (!IsAligned(x, sizeof(float))) return OrderG(x, 0, len, 0.0);
  if (hint == vekHintSpeed) return OrderF<false>(x, len)[0];
  const ptrdiff_t peel = PeelCount(x, len);
  if (len < 16 || len < peel + 16) return OrderG(x, 0, len, 0.0);
  const ptrdiff_t m = len - (len - peel) % 16;
  double s = 0;
  for (ptrdiff_t i = 0; i < peel; ++i) s += x[i];
  return OrderG(x, m, len, OrderM(x, peel, m, s));
}

template <class P>
std::array<double, 2> SumKernel(const Complex<P>* src, ptrdiff_t len, int hint = vekHintDefault) {
  const P* parts = AsParts(src);
  if (!IsAligned(parts, sizeof(P))) return OrderCMG(parts, len);
  if constexpr (std::same_as<P, float>)
    if (hint == vekHintSpeed) return OrderF<true>(parts, 2 * len);
  return OrderB<true>(parts, 2 * len);
}

// A complex result's parts in one register, each taken from its own: g++ otherwise gathers them in memory, and the
// whole load that follows waits for both stores.
VEK_INLINE Vec<double, 2> InOneRegister(std::array<double, 2> parts) {
  return Vec<double, 2>{Pin(parts[0]), Pin(parts[1])};
}
// Rounded to single precision, as two lanes.
VEK_INLINE Vec<float, 2> Narrowed(Vec<double, 2> v) { return LowHalf(Vec<float, 4>(_mm_cvtpd_ps(v))); }

template <class T, class Finish>
VekResult Sum(const T* src, int len, T* result, Finish finish) {
  if (VekResult error = CheckVectors(len, src, result)) return error;
  finish(result);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

using vek::InOneRegister;
using vek::Narrowed;
using vek::Sum;
using vek::SumKernel;
using vek::simd::Store;

VekResult veksSum_32f(const float* src, int len, float* sum, VekHint hint) {
  return Sum(src, len, sum, [&](float* out) { *out = static_cast<float>(SumKernel(src, len, hint)); });
}
VekResult veksSum_64f(const double* src, int len, double* sum) {
  return Sum(src, len, sum, [&](double* out) { *out = SumKernel(src, len); });
}
VekResult veksSum_32fc(const Vek32fc* src, int len, Vek32fc* sum, VekHint hint) {
  return Sum(src, len, sum,
             [&](Vek32fc* out) { Store(out, Narrowed(InOneRegister(SumKernel<float>(src, len, hint)))); });
}
VekResult veksSum_64fc(const Vek64fc* src, int len, Vek64fc* sum) {
  return Sum(src, len, sum, [&](Vek64fc* out) { Store(out, InOneRegister(SumKernel<double>(src, len))); });
}

// The single-precision sum is rounded before the division, so it can overflow where the mean would not.
VekResult veksMean_32f(const float* src, int len, float* mean, VekHint hint) {
  return Sum(src, len, mean, [&](float* out) {
    const float sum = static_cast<float>(SumKernel(src, len, hint));
    *out = static_cast<float>(double{sum} / len);
  });
}
VekResult veksMean_64f(const double* src, int len, double* mean) {
  return Sum(src, len, mean, [&](double* out) { *out = SumKernel(src, len) / len; });
}
VekResult veksMean_32fc(const Vek32fc* src, int len, Vek32fc* mean, VekHint hint) {
  return Sum(src, len, mean, [&](Vek32fc* out) {
    Store(out, Narrowed(InOneRegister(SumKernel<float>(src, len, hint)) / double(len)));
  });
}
VekResult veksMean_64fc(const Vek64fc* src, int len, Vek64fc* mean) {
  return Sum(src, len, mean, [&](Vek64fc* out) {
    const double reciprocal = 1.0 / len;
    Store(out, InOneRegister(SumKernel<double>(src, len)) * reciprocal);
  });
}
