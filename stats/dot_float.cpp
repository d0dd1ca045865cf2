// Dot products of floating-point vectors. The order of the additions is part of each result: the kernels below fix
// which lane takes which product, and the folds at their ends.
#include "core/checks.h"
#include "simd/complex.h"
#include "simd/memory.h"
#include "simd/nan_order.h"
#include "stats/dot_kernels.h"
#include "stats/reduction.h"
#include "veks/dot.h"

namespace vek {
namespace {

using simd::At;
using simd::Vec;

// The step that adds the product of elements i to s, the product rounded on its own.
template <class T, class U>
VEK_INLINE auto AddProduct(const T* src1, const U* src2) {
  return [=]<class S>(S s, ptrdiff_t i) VEK_INLINE_LAMBDA -> S {
    const auto x = At(src1, i);
    const auto y = At(src2, i);
    if constexpr (ComplexElement<U>) {
      return {s.re + x * y.re, s.im + x * y.im};
    } else {
      return s + x * y;
    }
  };
}

// Where the fused main part of a single-sum form runs: [start, end). It aligns `aligned` to 32 bytes from n = kFrom
// elements on, when that address is a multiple of its element; elsewhere end = start and there is no main part.
struct MainPart {
  ptrdiff_t start = 0, end = 0;
};
template <class T>
VEK_INLINE MainPart FindMainPart(const T* aligned, ptrdiff_t n, ptrdiff_t kFrom, ptrdiff_t kBlock) {
  if (n < kBlock) return {};
  ptrdiff_t p = 0;
  if (n >= kFrom) {
    if (!simd::IsAligned(aligned, sizeof(T))) return {};
    p = simd::HeadToAlignment(aligned);
    if (n < p + kBlock) return {};
  }
  return {p, n - (n - p) % kBlock};
}

// The folds of the real and the imaginary sums, held as (re, im) pairs: low holds lanes 0 to 3 of each and high lanes
// 4 to 7, folded as SumOfHalves; or, in double precision, low lanes 0 and 1 and high lanes 2 and 3, folded as
// (v0 + v2) + (v1 + v3).
VEK_INLINE Vek32fc FoldPairs(Vec<float> low, Vec<float> high) {
  const Vec<float> u = low + high;
  const Vec<float, 4> w = simd::LowHalf(u) + simd::HighHalf(u);
  return {w[0] + w[2], w[1] + w[3]};
}
VEK_INLINE Vek64fc FoldPairs(Vec<double> low, Vec<double> high) {
  const Vec<double> w = low + high;
  return {w[0] + w[2], w[1] + w[3]};
}

}  // namespace

// ---- Sums in the sources' precision ----

float DotProdKernel_32f(const float* src1, const float* src2, ptrdiff_t n) {
  using V = Vec<float>;
  const MainPart main = FindMainPart(src2, n, 57, 16);
  if (main.end == main.start) return OneByOne(0.0f, 0, n, AddProduct(src1, src2));
  V a{OneByOne(0.0f, 0, main.start, AddProduct(src1, src2))}, b{};
  // Under clang each sum is fused in place: from the plain intrinsic clang 16 wrote each step's sums to other
  // registers and copied them back (vmovaps), one more instruction in each chain. The operands keep their NaN order.
  // g++ keeps the intrinsic, since the form of its code decides which NaN its one-by-one ends give.
  const auto fused = [](V x, V y, V s) VEK_INLINE_LAMBDA {
    if constexpr (simd::kBuiltByClang) return simd::nan_order::MulAdd(x, y, s);
    return simd::MulAdd(x, y, s);
  };
  const auto block = [&](ptrdiff_t i) VEK_INLINE_LAMBDA {
    a = fused(simd::Load<V>(src2 + i), simd::Load<V>(src1 + i), a);
    b = fused(simd::Load<V>(src2 + i + 8), simd::Load<V>(src1 + i + 8), b);
  };
  // Two blocks a step, the sums in the same order: at one block a step the loop took 10 % longer wherever it
  // straddled a 64-byte line, and at two it takes as long wherever it lies.
  ptrdiff_t i = main.start;
  for (; i < main.end - 16; i += 32) block(i), block(i + 16);
  if (i < main.end) block(i);
  // Where both sums hold a NaN, b's comes through.
  return OneByOne(simd::SumOfHalves(simd::nan_order::Add(b, a)), main.end, n, AddProduct(src1, src2));
}

namespace {

// The real lanes of 8 consecutive elements, each twice: elements 0 to 3, then 4 to 7. x is held in a register, which
// g++ otherwise loads again for each permutation.
VEK_INLINE std::array<Vec<float>, 2> EachTwice(Vec<float> x) {
  x = simd::Pin(x);
  return {_mm256_permutevar8x32_ps(x, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3)),
          _mm256_permutevar8x32_ps(x, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7))};
}
VEK_INLINE std::array<Vec<double>, 2> EachTwice(Vec<double> x) {
  x = simd::Pin(x);
  return {_mm256_permute4x64_pd(x, 0x50), _mm256_permute4x64_pd(x, 0xfa)};
}

// The products of elements first to last - 1 added one by one to s, both parts at once: (re, im) in the low lanes of
// a register, each lane adding its own rounded product as the parts do apart. Above them the single-precision form
// repeats the pair, so that its spare lanes raise no flag that the parts do not: written on the parts, clang 16 put
// zeros there, and an infinite real element times them raised invalid. Summed as two scalars, g++ 12's loop took a
// third longer at 7 elements than the same instructions in an earlier build, whose last byte did not fall in the next
// 64-byte line.
template <class T>
VEK_INLINE Complex<T> OneByOnePairs(Complex<T> s, const T* src1, const Complex<T>* src2, ptrdiff_t first,
                                    ptrdiff_t last) {
  using P = Vec<T, 16 / sizeof(T)>;
  P sum = simd::Repeat<P>(s);
  for (ptrdiff_t i = first; i < last; ++i) sum = sum + simd::Splat<P>(At(src1, i)) * simd::Repeat<P>(At(src2, i));
  return {sum[0], sum[1]};
}

// Real by complex. The accumulators hold (re, im) pairs, so lane k of a part's sum is pair k of a and then of b.
template <class T>
VekResult DotProdKernelRealComplex(const T* src1, const Complex<T>* src2, ptrdiff_t n, Complex<T>* dst) {
  using V = Vec<T>;
  constexpr ptrdiff_t kBlock = 16;
  const MainPart main = FindMainPart(src1, n, std::same_as<T, float> ? 57 : 29, kBlock);
  const T* parts = AsParts(src2);
  Complex<T> s = OneByOnePairs(Complex<T>{}, src1, src2, 0, main.start);
  if (main.end > main.start) {
    // (a0, a1) and (b0, b1): the pairs of elements 0 to kWidth - 1 of each half of a block.
    std::array<V, 2> a{V{s.re, s.im}, V{}}, b{};
    if constexpr (std::same_as<T, float>) {
      for (ptrdiff_t i = main.start; i < main.end; i += kBlock) {
        const auto x = EachTwice(simd::Load<V>(src1 + i)), y = EachTwice(simd::Load<V>(src1 + i + 8));
        a[0] = simd::MulAdd(simd::Load<V>(parts + 2 * i), x[0], a[0]);
        a[1] = simd::MulAdd(simd::Load<V>(parts + 2 * i + 8), x[1], a[1]);
        b[0] = simd::MulAdd(simd::Load<V>(parts + 2 * i + 16), y[0], b[0]);
        b[1] = simd::MulAdd(simd::Load<V>(parts + 2 * i + 24), y[1], b[1]);
      }
      s = FoldPairs(a[0] + b[0], a[1] + b[1]);
    } else {
      // Elements 0-3 and 8-11 of a block go to A, 4-7 and 12-15 to B.
      for (ptrdiff_t i = main.start; i < main.end; i += kBlock) {
        for (int half = 0; half < 2; ++half) {
          const ptrdiff_t j = i + 8 * half;
          const auto x = EachTwice(simd::Load<V>(src1 + j)), y = EachTwice(simd::Load<V>(src1 + j + 4));
          a[0] = simd::MulAdd(simd::Load<V>(parts + 2 * j), x[0], a[0]);
          a[1] = simd::MulAdd(simd::Load<V>(parts + 2 * j + 4), x[1], a[1]);
          b[0] = simd::MulAdd(simd::Load<V>(parts + 2 * j + 8), y[0], b[0]);
          b[1] = simd::MulAdd(simd::Load<V>(parts + 2 * j + 12), y[1], b[1]);
        }
      }
      s = FoldPairs(a[0] + b[0], a[1] + b[1]);
    }
  }
  ptrdiff_t i = main.end;
  if constexpr (std::same_as<T, double>) {
    // Four more lanes per part, seeded with the running sum, for what whole vectors remain.
    if (n - i >= 4) {
      std::array<V, 2> c{V{s.re, s.im}, V{}};
      for (; i + 4 <= n; i += 4) {
        const auto x = EachTwice(simd::Load<V>(src1 + i));
        c[0] = simd::MulAdd(simd::Load<V>(parts + 2 * i), x[0], c[0]);
        c[1] = simd::MulAdd(simd::Load<V>(parts + 2 * i + 4), x[1], c[1]);
      }
      s = FoldPairs(c[0], c[1]);
    }
  }
  *dst = OneByOnePairs(s, src1, src2, i, n);
  return vekResultOk;
}

// Complex by complex: blocks of 8 elements, the first half into one set of sums and the second into the other.
template <class T>
VekResult DotProdKernelComplex(const Complex<T>* src1, const Complex<T>* src2, ptrdiff_t n, Complex<T>* dst) {
  using V = Vec<T>;
  constexpr int kPerVector = simd::kWidth<T> / 2;
  const T *x = AsParts(src1), *y = AsParts(src2);
  const ptrdiff_t end = n - n % 8;
  Complex<T> s{};
  if (end > 0) {
    std::array<V, 8 / kPerVector> r{};
    // Each vector pinned, and so loaded once: g++ otherwise read each again for each of its shuffles, 1.2 to 1.3
    // times as slow as with this from 48 elements on, on an AMD EPYC of family 26.
    for (ptrdiff_t i = 0; i < 2 * end; i += 16)
      simd::Unroll<8 / kPerVector>([&](auto k) VEK_INLINE_LAMBDA {
        const ptrdiff_t at = i + 2 * kPerVector * k;
        r[k] = r[k] + simd::ComplexProduct(simd::Pin(simd::Load<V>(x + at)), simd::Pin(simd::Load<V>(y + at)));
      });
    if constexpr (std::same_as<T, float>) {
      s = FoldPairs(r[0], r[1]);
    } else {
      s = FoldPairs(r[0] + r[2], r[1] + r[3]);
    }
  }
  // The last n mod 8 products, an element to a vector: its parts in the low lanes and, for floats, zeros above, whose
  // products raise no flag. Written on the parts, g++ passed each element of src2 through the stack, and clang formed
  // a.re·b.re beside a.im·b.im in one multiplication, which underflowed where the fused product does not.
  using Element = Vec<T, 16 / sizeof(T)>;
  const auto load = [](const T* parts)
                        VEK_INLINE_LAMBDA { return simd::LoadPartial<Element>(parts, 2, simd::spare::Zero{}); };
  Element sum{s.re, s.im};
  for (ptrdiff_t i = end; i < n; ++i) sum = sum + simd::ComplexProduct(load(x + 2 * i), load(y + 2 * i));
  *dst = {sum[0], sum[1]};
  return vekResultOk;
}

VekResult DotProdKernel_64f(const double* src1, const double* src2, ptrdiff_t n, double* dst) {
  using V = Vec<double>;
  std::array<V, 4> acc{};
  ptrdiff_t i = 0;
  for (; i + 16 <= n; i += 16)
    simd::Unroll<4>([&](auto k) VEK_INLINE_LAMBDA {
      acc[k] = simd::MulAdd(simd::Load<V>(src1 + i + 4 * k), simd::Load<V>(src2 + i + 4 * k), acc[k]);
    });
  if (n - i >= 8) {
    simd::Unroll<2>([&](auto k) VEK_INLINE_LAMBDA {
      acc[k] = simd::MulAdd(simd::Load<V>(src1 + i + 4 * k), simd::Load<V>(src2 + i + 4 * k), acc[k]);
    });
    i += 8;
  }
  acc[0][0] = OneByOne(acc[0][0], i, n, AddProduct(src1, src2));
  *dst = SumOfNeighbours(((acc[0] + acc[1]) + acc[2]) + acc[3]);
  return vekResultOk;
}

}  // namespace

// ---- Sums in double precision of exact products ----

double DotProdKernel_32f64f(const float* src1, const float* src2, ptrdiff_t n) {
  using V = Vec<double>;
  const auto product = [&](ptrdiff_t i) VEK_INLINE_LAMBDA {
    return std::array{_mm256_cvtps_pd(simd::Load<Vec<float, 4>>(src1 + i)),
                      _mm256_cvtps_pd(simd::Load<Vec<float, 4>>(src2 + i))};
  };
  V a{}, b{};
  ptrdiff_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const auto x = product(i), y = product(i + 4);
    a = simd::MulAdd(x[0], x[1], a);
    b = simd::MulAdd(y[0], y[1], b);
  }
  if (n - i >= 4) {
    const auto x = product(i);
    a = simd::MulAdd(x[0], x[1], a);
    i += 4;
  }
  double rest = 0;
  for (; i < n; ++i) rest += double{At(src1, i)} * double{At(src2, i)};
  b[0] += rest;
  return SumOfNeighbours(a + b);
}

namespace {

VekResult DotProdKernel_32f32fc64fc(const float* src1, const Vek32fc* src2, ptrdiff_t n, Vek64fc* dst) {
  using V = Vec<double, 2>;
  const auto product = [&](ptrdiff_t i) VEK_INLINE_LAMBDA {
    const Vek32fc b = At(src2, i);
    return simd::Splat<V>(At(src1, i)) * V{b.re, b.im};
  };
  V a{}, b{};
  ptrdiff_t i = 0;
  if (reinterpret_cast<uintptr_t>(src1) & 4) a = product(i++);
  if (n - i >= 4) {
    // (A, B) in one register: elements i and i + 1 go to A and B at once, then i + 2 and i + 3.
    Vec<double> ab = simd::Join(a, b);
    for (; i + 4 <= n; i += 4) {
      const Vec<double> x = _mm256_cvtps_pd(simd::Load<Vec<float, 4>>(src1 + i));
      const Vec<double> y = _mm256_cvtps_pd(simd::Load<Vec<float, 4>>(src2 + i));
      const Vec<double> z = _mm256_cvtps_pd(simd::Load<Vec<float, 4>>(src2 + i + 2));
      ab = ab + _mm256_permute4x64_pd(x, 0x50) * y;
      ab = ab + _mm256_permute4x64_pd(x, 0xfa) * z;
    }
    a = simd::LowHalf(ab), b = simd::HighHalf(ab);
  }
  for (; i < n; ++i) b = b + product(i);
  const V s = a + b;
  *dst = {s[0], s[1]};
  return vekResultOk;
}

VekResult DotProdKernel_32fc64fc(const Vek32fc* src1, const Vek32fc* src2, ptrdiff_t n, Vek64fc* dst) {
  using V = Vec<double>;
  // (Srr, Sri, Sir, Sii), each in element order: (re, re, im, im) of src1 by (re, im, re, im) of src2.
  const auto step = [](V s, V x, V y, auto kHigh) VEK_INLINE_LAMBDA {
    if constexpr (kHigh) return simd::MulAdd(_mm256_permute4x64_pd(x, 0xfa), _mm256_permute4x64_pd(y, 0xee), s);
    if constexpr (!kHigh) return simd::MulAdd(_mm256_permute4x64_pd(x, 0x50), _mm256_permute4x64_pd(y, 0x44), s);
  };
  V s{};
  ptrdiff_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const V x = _mm256_cvtps_pd(simd::Load<Vec<float, 4>>(src1 + i)),
            y = _mm256_cvtps_pd(simd::Load<Vec<float, 4>>(src2 + i));
    s = step(step(s, x, y, std::false_type{}), x, y, std::true_type{});
  }
  if (i < n) {
    const Vek32fc x = At(src1, i), y = At(src2, i);
    s = simd::MulAdd(V{x.re, x.re, x.im, x.im}, V{y.re, y.im, y.re, y.im}, s);
  }
  *dst = {s[0] - s[3], s[1] + s[2]};
  return vekResultOk;
}

template <class Kernel, class T, class U, class R>
VEK_INLINE VekResult DotProd(Kernel kernel, const T* src1, const U* src2, int len, R* dst) {
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  if constexpr (std::is_invocable_v<Kernel, const T*, const U*, ptrdiff_t>) {
    *dst = kernel(src1, src2, len);
    return vekResultOk;
  } else {
    return kernel(src1, src2, len, dst);
  }
}

}  // namespace
}  // namespace vek

using vek::DotProd;

VekResult veksDotProd_32f(const float* src1, const float* src2, int len, float* dst) {
  return DotProd(vek::DotProdKernel_32f, src1, src2, len, dst);
}
VekResult veksDotProd_32f32fc(const float* src1, const Vek32fc* src2, int len, Vek32fc* dst) {
  return DotProd(vek::DotProdKernelRealComplex<float>, src1, src2, len, dst);
}
VekResult veksDotProd_32fc(const Vek32fc* src1, const Vek32fc* src2, int len, Vek32fc* dst) {
  return DotProd(vek::DotProdKernelComplex<float>, src1, src2, len, dst);
}
VekResult veksDotProd_64f(const double* src1, const double* src2, int len, double* dst) {
  return DotProd(vek::DotProdKernel_64f, src1, src2, len, dst);
}
VekResult veksDotProd_64f64fc(const double* src1, const Vek64fc* src2, int len, Vek64fc* dst) {
  return DotProd(vek::DotProdKernelRealComplex<double>, src1, src2, len, dst);
}
VekResult veksDotProd_64fc(const Vek64fc* src1, const Vek64fc* src2, int len, Vek64fc* dst) {
  return DotProd(vek::DotProdKernelComplex<double>, src1, src2, len, dst);
}
VekResult veksDotProd_32f64f(const float* src1, const float* src2, int len, double* dst) {
  return DotProd(vek::DotProdKernel_32f64f, src1, src2, len, dst);
}
VekResult veksDotProd_32f32fc64fc(const float* src1, const Vek32fc* src2, int len, Vek64fc* dst) {
  return DotProd(vek::DotProdKernel_32f32fc64fc, src1, src2, len, dst);
}
VekResult veksDotProd_32fc64fc(const Vek32fc* src1, const Vek32fc* src2, int len, Vek64fc* dst) {
  return DotProd(vek::DotProdKernel_32fc64fc, src1, src2, len, dst);
}
