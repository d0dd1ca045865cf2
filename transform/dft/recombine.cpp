#include "transform/dft/recombine.h"

#include <array>

#include "simd/complex.h"
#include "simd/memory.h"

namespace vek {
namespace {

using namespace simd;

template <class T>
constexpr bool kSingle = sizeof(T) == sizeof(float);

// Where a table keeps the first (part 0) or the second coefficient of position k >= 1. Single precision alternates
// them; double precision has the first ones of two positions, and then their second ones.
template <class T>
constexpr ptrdiff_t TableIndex(ptrdiff_t k, int part) {
  const ptrdiff_t entry = k - 1;
  return kSingle<T> ? 2 * entry + part : entry / 2 * 4 + entry % 2 + 2 * part;
}

// The coefficients of a vector of positions from k, each position's side by side. In double precision k is odd.
template <class T>
VEK_INLINE Vec<T> LoadCoefficients(const T* table, ptrdiff_t k) {
  const Vec<T> stored = Load<Vec<T>>(table + 2 * (k - 1));
  if constexpr (kSingle<T>) {
    return stored;
  } else {
    return __builtin_shufflevector(stored, stored, 0, 2, 1, 3);
  }
}

// The same for any k.
template <class T>
VEK_INLINE Vec<T> GatherCoefficients(const T* table, ptrdiff_t k) {
  if constexpr (kSingle<T>) return LoadCoefficients(table, k);
  return MakeVec<Vec<T>>([=](int lane) VEK_INLINE_LAMBDA { return table[TableIndex<T>(k + lane / 2, lane % 2)]; });
}

// The new values of positions k and h - k, from the old ones (a, b) and (c, d), with s = a - c and t = b + d. The two
// precisions fuse different products.
template <class V>
VEK_INLINE std::array<V, 2> ForwardPair(V ab, V cd, V coefficients) {
  // (A·t + B·s, B·t - A·s)
  const V st = SubAdd(ab, cd);
  const V turned = kSingle<Lane<V>> ? MulAddSub(ImagTwice(coefficients), st, RealTwice(coefficients) * SwapParts(st))
                                    : MulAddSub(coefficients, ImagTwice(st), SwapParts(coefficients) * RealTwice(st));
  return {turned + Conj(cd), Conj(ab) - Conj(turned)};
}

template <class V>
VEK_INLINE std::array<V, 2> InversePair(V ab, V cd, V coefficients) {
  // (D·s - C·t, C·s + D·t)
  const V st = SubAdd(ab, cd), sum = ab + Conj(cd);
  const V turned = kSingle<Lane<V>> ? MulSubAdd(ImagTwice(coefficients), st, RealTwice(coefficients) * SwapParts(st))
                                    : MulSubAdd(SwapParts(coefficients), RealTwice(st), coefficients * ImagTwice(st));
  return {sum + turned, Conj(sum) - Conj(turned)};
}

template <Direction kDir, class T>
VEK_INLINE void Recombine(const Complex<T>* src, Complex<T>* dst, ptrdiff_t half, const T* table) {
  using V = Vec<T>;
  constexpr int kStep = kWidth<Complex<T>>;
  const auto compute = [=](ptrdiff_t k, V coefficients) VEK_INLINE_LAMBDA {
    const V low = LoadPinned<V>(src + k), high = Reverse<2>(Load<V>(src + half - k - (kStep - 1)));
    return kDir == kForward ? ForwardPair(low, high, coefficients) : InversePair(low, high, coefficients);
  };
  const auto store = [=](ptrdiff_t k, std::array<V, 2> pair) VEK_INLINE_LAMBDA {
    Store(dst + k, pair[0]);
    Store(dst + half - k - (kStep - 1), Reverse<2>(pair[1]));
  };

  // The innermost step may overlap the one before it, so it is computed while its inputs are still there.
  const ptrdiff_t innermost = (half - 1) / 2 - (kStep - 1);
  auto innermostPair = compute(innermost, GatherCoefficients(table, innermost));
  for (ptrdiff_t k = 1; k < innermost; k += kStep) store(k, compute(k, LoadCoefficients(table, k)));
  store(innermost, innermostPair);

  const auto ends = Load<Complex<T>>(src);
  Store(dst, Complex<T>{ends.re + ends.im, ends.re - ends.im});
  if (half % 2 == 0) {
    const auto middle = Load<Complex<T>>(src + half / 2);
    Store(dst + half / 2,
          kDir == kForward ? Complex<T>{middle.re, -middle.im} : Complex<T>{2 * middle.re, -2 * middle.im});
  }
}

}  // namespace

// Forward, (A, B) = (w^k + i)/2; inverse, (C, D) = w^k.
template <class T, Direction kDir>
const T* DftRealRecombineTable(int len, const Complex<T>* roots, RecordLayout& layout) {
  T* const table = layout.Take<T>(DftRealRecombineSize<T>(len) / sizeof(T));
  const int entries = RoundUp(DivideRoundingUp(len, 4), kSingle<T> ? 1 : 2);
  for (int k = 1; k <= entries; ++k) {
    const Complex<T> root = roots[k];
    table[TableIndex<T>(k, 0)] = kDir == kForward ? root.re / 2 : root.re;
    table[TableIndex<T>(k, 1)] = kDir == kForward ? static_cast<T>(MulAdd(0.5, double{root.im}, 0.5)) : root.im;
  }
  return table;
}

template <class T>
void DftRealRecombineFwd(T* data, int half, const T* table) {
  Recombine<kForward>(AsComplex(data), AsComplex(data), half, table);
}

template <class T>
void DftRealRecombineInv(const T* src, T* dst, int half, const T* table) {
  Recombine<kInverse>(AsComplex(src), AsComplex(dst), half, table);
}

template const float* DftRealRecombineTable<float, kForward>(int, const Vek32fc*, RecordLayout&);
template const float* DftRealRecombineTable<float, kInverse>(int, const Vek32fc*, RecordLayout&);
template const double* DftRealRecombineTable<double, kForward>(int, const Vek64fc*, RecordLayout&);
template const double* DftRealRecombineTable<double, kInverse>(int, const Vek64fc*, RecordLayout&);
template void DftRealRecombineFwd(float*, int, const float*);
template void DftRealRecombineFwd(double*, int, const double*);
template void DftRealRecombineInv(const float*, float*, int, const float*);
template void DftRealRecombineInv(const double*, double*, int, const double*);

}  // namespace vek
