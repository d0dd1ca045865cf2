// The cosine transforms: the dispatch, the direct sums, and the paths through the FFT.
//
// fma(a, b, c) is MulAdd; a product passed to it as c is rounded first, and which one that is decides the last bit.
#include "transform/other/dct.h"

#include "core/checks.h"
#include "simd/loop.h"
#include "simd/nan_order.h"
#include "transform/other/dct_passes.h"
#include "veks/copy.h"
#include "veks/mul.h"

namespace vek::dct {
namespace {

using simd::MulAdd;
using simd::MulSub;
using simd::Vec;

// Single precision rounds the other product of some twiddles; double precision rounds the same one throughout.
template <class T>
constexpr bool kRoundsOther = std::same_as<T, float>;

// ---- The even and odd samples ----------------------------------------------------------------------------------

// w[n] = x[2n] and w[len-1-n] = x[2n+1]: the even samples ascending, the odd ones descending from the end.
template <class T>
void Reorder(const T* x, T* w, ptrdiff_t len) {
  InBlocks<T>(0, len / 2, [&]<class V>(ptrdiff_t n, V) VEK_INLINE_LAMBDA {
    const Parts<V> pair = ComplexAhead<V>(x + 2 * n);
    StoreAhead(w + n, pair.re);
    StoreBehind(w + len - 1 - n, pair.im);
  });
}

// The inverse: x[2n] = w[n] and x[2n+1] = w[len-1-n].
template <class T>
void Interleave(const T* w, T* x, ptrdiff_t len) {
  InBlocks<T>(0, len / 2, [&]<class V>(ptrdiff_t n, V) VEK_INLINE_LAMBDA {
    StoreComplexAhead<V>(x + 2 * n, {Ahead<V>(w + n), Behind<V>(w + len - 1 - n)});
  });
}

// ---- Direct sums -------------------------------------------------------------------------------------------------

template <class T>
using Indices = Vec<int32_t, simd::kWidth<T>>;

// The masked forms, since g++ takes the plain ones to read an uninitialised register.
VEK_INLINE Vec<double> Gather(const double* table, Vec<int32_t, 4> at) {
  const Vec<double> all = simd::As<Vec<double>>(simd::Splat<Vec<int64_t, 4>>(-1));
  return _mm256_mask_i32gather_pd(Vec<double>{}, table, simd::Raw(at), all, 8);
}
VEK_INLINE Vec<float> Gather(const float* table, Vec<int32_t, 8> at) {
  const Vec<float> all = simd::As<Vec<float>>(simd::Splat<Vec<int32_t>>(-1));
  return _mm256_mask_i32gather_ps(Vec<float>{}, table, simd::Raw(at), all, 4);
}

// The cosine table's index (factor·k) mod 4N, walked in steps of k.
template <class T>
struct CosineIndex {
  Indices<T> at, step;
  int32_t period;

  VEK_INLINE void Advance() {
    at += step;
    at -= (at >= period) & period;
  }
};

// acc + Σ terms(i)·c[index], the index advancing between terms, for i from first to last in steps of stride.
template <class T, class Term>
VEK_INLINE Vec<T> SumTerms(Vec<T> acc, const T* table, CosineIndex<T> index, ptrdiff_t first, ptrdiff_t last,
                           ptrdiff_t stride, Term term) {
  for (ptrdiff_t i = first; i <= last; i += stride, index.Advance())
    acc = MulAdd(term(i), Gather(table, index.at), acc);
  return acc;
}

// Outputs first to first + lanes - 1, of which those from `count` on are spare: they repeat the last real one.
template <class T>
VEK_INLINE Indices<T> Outputs(ptrdiff_t first, ptrdiff_t count) {
  return simd::Min(static_cast<int32_t>(first) + simd::Iota<Indices<T>>(),
                   simd::Splat<Indices<T>>(static_cast<int32_t>(count - 1)));
}

template <class T>
VEK_INLINE Vec<T> Splat(T value) {
  return simd::Splat<Vec<T>>(value);
}

// The lanes of yes where the mask of the indices is set, and those of no elsewhere.
template <class T>
VEK_INLINE Vec<T> Select(Indices<T> mask, Vec<T> yes, Vec<T> no) {
  return __builtin_convertvector(mask, simd::Signed<Vec<T>>) ? yes : no;
}

// Stores the first `count` lanes of v from p backwards: lane i at p - i.
template <class T, class V>
VEK_INLINE void StoreSomeBehind(T* p, V v, ptrdiff_t count) {
  alignas(32) T lanes[simd::kWidth<T>];
  simd::Store(lanes, v);
  for (ptrdiff_t i = 0; i < count; ++i) p[-i] = lanes[i];
}

// X[k] = Σ x[n]·c[(2n+1)·k mod 4N], scaled, for every k at once in each lane. Mirrored samples are folded first, into
// pairs (s, d) that w holds interleaved; even k sum the s and odd k the d.
template <class T>
void DirectForward(const Record<T>& record, const T* x, T* y, T* w) {
  constexpr int kLanes = simd::kWidth<T>;
  const ptrdiff_t len = record.length, half = len / 2;
  for (ptrdiff_t n = 0; n < half; ++n) {
    w[2 * n] = x[n] + x[len - 1 - n];
    w[2 * n + 1] = x[n] - x[len - 1 - n];
  }
  const bool odd = len % 2;
  const T middle = odd ? x[half] : T{0};
  const T* const c = record.cosTable;
  const auto pairs = [w](ptrdiff_t n)
                         VEK_INLINE_LAMBDA { return simd::Repeat<Vec<T>>(simd::Load<Complex<T>>(w + 2 * n)); };
  for (ptrdiff_t first = 0; first < len; first += kLanes) {
    const Indices<T> k = Outputs<T>(first, len);
    // Odd N: the even k begin with the middle sample, added where k is a multiple of 4 and subtracted elsewhere.
    Vec<T> acc{};
    if (odd) acc = Select<T>((k & 1) == 0, Select<T>((k & 3) == 0, Splat(middle), Splat(-middle)), acc);
    acc = SumTerms(acc, c, CosineIndex<T>{k, k + k, int32_t(4 * len)}, 0, half - 1, 1, pairs);
    const Vec<T> scale = Select<T>(k == 0, Splat(record.scale0), Splat(record.scaleK));
    const ptrdiff_t count = std::min<ptrdiff_t>(kLanes, len - first);
    if (count == kLanes) {
      simd::Store(y + first, acc * scale);
    } else {
      simd::StorePartial(y + first, acc * scale, count);
    }
  }
  if (odd) {
    // The even pairs and the odd ones in two sums, and the last pair of an odd count after them.
    T sum = middle;
    if (half >= 2) {
      T oddSum = w[2];
      sum = sum + w[0];
      for (ptrdiff_t n = 2; n + 1 < half; n += 2) sum = sum + w[2 * n], oddSum = oddSum + w[2 * n + 2];
      sum = sum + oddSum;
    }
    if (half % 2) sum = sum + w[2 * (half - 1)];
    y[0] = sum * record.scale0;
  }
}

// The middle output of an odd inverse: (y0 + y4 + ...) + y[4q] - (y2 + y6 + ...), four terms apart.
template <class T>
T MiddleOutput(const T* y, ptrdiff_t len) {
  const ptrdiff_t q = (len + 1) / 4;
  const auto sum = [&](ptrdiff_t from) {
    T total = 0;
    ptrdiff_t i = 0;
    if (std::same_as<T, double> && q >= 4) {
      T partial[4] = {0, 0, 0, 0};
      for (; i < q / 4 * 4; ++i) partial[i % 4] = partial[i % 4] + y[from + 4 * i];
      total = (partial[0] + partial[2]) + (partial[1] + partial[3]);
    }
    for (; i < q; ++i) total = total + y[from + 4 * i];
    return total;
  };
  const T even = sum(0), odd = sum(2);
  return 4 * q < len ? (even + y[4 * q]) - odd : even - odd;
}

// x[n] = Σ y[k]·c[(2n+1)·k mod 4N] as an even sum E and an odd one O, x[n] = E + O and x[N-1-n] = E - O, for
// several n at once. y is the scaled input, in w.
template <class T>
void DirectInverse(const Record<T>& record, const T* y, T* x) {
  constexpr int kLanes = simd::kWidth<T>;
  const ptrdiff_t len = record.length, half = len / 2;
  const int32_t period = 4 * len;
  const T* const c = record.cosTable;
  const auto coefficient = [y](ptrdiff_t k) VEK_INLINE_LAMBDA { return simd::Splat<Vec<T>>(y[k]); };
  const auto reduce = [period](Indices<T> at) VEK_INLINE_LAMBDA { return at - ((at >= period) & period); };
  for (ptrdiff_t first = 0; first < half; first += kLanes) {
    const Indices<T> factor = 2 * Outputs<T>(first, half) + 1, step = 2 * factor;
    Vec<T> even = coefficient(0), odd{};
    even = SumTerms(even, c, CosineIndex<T>{reduce(step), step, period}, 2, len - 1, 2, coefficient);
    if (len % 2) {
      odd = SumTerms(odd, c, CosineIndex<T>{factor, step, period}, 1, len - 2, 2, coefficient);
    } else {
      odd = coefficient(1) * Gather(c, factor);
      odd = SumTerms(odd, c, CosineIndex<T>{reduce(factor + step), step, period}, 3, len - 1, 2, coefficient);
    }
    // Where both sums are NaN, the sum passes on the even one in double precision and the odd one in single.
    const Vec<T> sum = std::same_as<T, double> ? simd::nan_order::Add(even, odd) : simd::nan_order::Add(odd, even);
    const ptrdiff_t count = std::min<ptrdiff_t>(kLanes, half - first);
    if (count == kLanes) {
      StoreAhead(x + first, sum);
      StoreBehind(x + len - 1 - first, even - odd);
    } else {
      simd::StorePartial(x + first, sum, count);
      StoreSomeBehind(x + len - 1 - first, even - odd, count);
    }
  }
  if (len % 2) x[half] = MiddleOutput(y, len);
}

template <class T, Direction kDirection>
void Direct(const Record<T>& record, const T* src, T* dst, T* w) {
  if constexpr (kDirection == Direction::kForward) {
    DirectForward(record, src, dst, w);
  } else {
    const T scale = record.scaleK;
    simd::MapEach(
        w, record.length, [scale](auto v) VEK_INLINE_LAMBDA { return v * scale; }, src);
    w[0] = src[0] * record.scale0;
    DirectInverse(record, w, dst);
  }
}

// ---- Powers of two -----------------------------------------------------------------------------------------------

// y[k] and y[N-k] from bin k = (R, I) of the spectrum in Perm layout, and (tr, ti) = T[k].
template <bool kOther, class V>
VEK_INLINE std::array<V, 2> PostTwiddle(Parts<V> bin, Parts<V> t) {
  const V low = MulSub(bin.im, t.im, bin.re * t.re);
  const V high = kOther ? MulAdd(bin.re, t.im, bin.im * t.re) : MulAdd(bin.im, t.re, bin.re * t.im);
  return {low, high};
}

// Bin k of the inverse's spectrum from Y[k] and Y[N-k].
template <bool kOther, class V>
VEK_INLINE Parts<V> PreTwiddle(V low, V high, Parts<V> t) {
  return {MulSub(high, t.im, low * t.re), kOther ? MulAdd(t.re, high, low * t.im) : MulAdd(t.im, low, t.re * high)};
}

template <class T, Direction kDirection>
VekResult PowerOfTwo(const Record<T>& record, const T* src, T* dst, T* w) {
  const ptrdiff_t len = record.length, half = len / 2;
  const T* const twiddles = AsParts(record.twiddles);
  const T scale0 = record.twiddles[0].re;
  uint8_t* const fftWork = reinterpret_cast<uint8_t*>(w + len);
  // Single precision rounds the other product for every k but 1: in the forward's high output from k = 2 on, and in
  // the inverse's at k = 1 alone.
  const ptrdiff_t firstRegular = kRoundsOther<T> ? 2 : 1;
  if constexpr (kDirection == Direction::kForward) {
    Reorder(src, w, len);
    if (VekResult error = Fft<T>::FwdToPerm(w, w, record.fftSetup, fftWork)) return error;
    dst[0] = w[0] * scale0;
    dst[half] = w[1] * scale0;
    const auto pass = [&]<bool kOther>(ptrdiff_t begin, ptrdiff_t end) VEK_INLINE_LAMBDA {
      InBlocks<T>(begin, end, [&]<class V>(ptrdiff_t k, V) VEK_INLINE_LAMBDA {
        const auto [low, high] = PostTwiddle<kOther>(ComplexAhead<V>(w + 2 * k), ComplexAhead<V>(twiddles + 2 * k));
        StoreAhead(dst + k, low);
        StoreBehind(dst + len - k, high);
      });
    };
    pass.template operator()<false>(1, firstRegular);
    pass.template operator()<kRoundsOther<T>>(firstRegular, half);
    return vekResultOk;
  } else {
    w[0] = src[0] * scale0;
    w[1] = src[half] * scale0;
    const auto pass = [&]<bool kOther>(ptrdiff_t begin, ptrdiff_t end) VEK_INLINE_LAMBDA {
      InBlocks<T>(begin, end, [&]<class V>(ptrdiff_t k, V) VEK_INLINE_LAMBDA {
        const Parts<V> bin =
            PreTwiddle<kOther>(Ahead<V>(src + k), Behind<V>(src + len - k), ComplexAhead<V>(twiddles + 2 * k));
        StoreComplexAhead<V>(w + 2 * k, bin);
      });
    };
    pass.template operator()<kRoundsOther<T>>(1, firstRegular);
    pass.template operator()<false>(firstRegular, half);
    if (VekResult error = Fft<T>::InvFromPerm(w, w, record.fftSetup, fftWork)) return error;
    Interleave(w, dst, len);
    return vekResultOk;
  }
}

// ---- The chirp path ----------------------------------------------------------------------------------------------

// The DFT of the L values that w holds, times the chirp, as a circular convolution of m points.
template <class T>
VekResult Convolve(const Record<T>& record, Complex<T>* w, ptrdiff_t points) {
  const ptrdiff_t fftLen = record.chirpFftLength;
  uint8_t* const fftWork = reinterpret_cast<uint8_t*>(w + fftLen);
  if (VekResult error = Fft<Complex<T>>::Fwd(w, w, record.fftSetup, fftWork)) return error;
  Exported<T>::MulInPlace(record.chirpFilter, w, fftLen);
  if (VekResult error = Fft<Complex<T>>::Inv(w, w, record.fftSetup, fftWork)) return error;
  Exported<T>::MulInPlace(record.chirp, w, points);
  return vekResultOk;
}

// The pairs j and L - j of the split, for 1 <= j and 2j < L, from both ends.
template <class T, class Split>
VEK_INLINE void SplitPairs(const Record<T>& record, T* w, ptrdiff_t points, Split split) {
  const T* const coefficients = AsParts(record.splitCoeffs);
  InBlocks<T>(1, (points - 1) / 2 + 1, [&]<class V>(ptrdiff_t j, V) VEK_INLINE_LAMBDA {
    const Parts<V> front = ComplexAhead<V>(w + 2 * j), back = ComplexBehind<V>(w + 2 * (points - j));
    const auto [newFront, newBack] = split(front, back, ComplexAhead<V>(coefficients + 2 * j));
    StoreComplexAhead<V>(w + 2 * j, newFront);
    StoreComplexBehind<V>(w + 2 * (points - j), newBack);
  });
}

// From the DFT of the L values packed from 2L reals to the half spectrum of those reals.
template <class V>
VEK_INLINE std::array<Parts<V>, 2> ForwardSplit(Parts<V> front, Parts<V> back, Parts<V> c) {
  const V a = front.re, b = front.im, cc = back.re, d = back.im;
  const V sum = b + d, difference = a - cc;
  const V p = MulAdd(c.re, sum, difference * c.im), q = MulSub(c.im, sum, c.re * difference);
  return {Parts<V>{p + cc, q - d}, Parts<V>{a - p, q - b}};
}

// The inverse of that.
template <class V>
VEK_INLINE std::array<Parts<V>, 2> InverseSplit(Parts<V> front, Parts<V> back, Parts<V> c) {
  const V a = front.re, b = front.im, cc = back.re, d = back.im;
  const V difference = a - cc, sum = b + d;
  const V g = MulSub(c.im, difference, c.re * sum), h = MulAdd(c.re, difference, sum * c.im);
  return {Parts<V>{(a + cc) - g, h - (b - d)}, Parts<V>{(a + cc) + g, (b - d) + h}};
}

template <class T>
VekResult ChirpForward(const Record<T>& record, const T* x, T* y, T* w) {
  const ptrdiff_t len = record.length, points = ChirpPoints(len), fftLen = record.chirpFftLength;
  Complex<T>* const z = AsComplex(w);
  const T* const twiddles = AsParts(record.twiddles);
  if (len % 2) {
    const ptrdiff_t h = (len - 1) / 2;
    Exported<T>::Mul(record.chirp, AsComplex(x), z, h);
    z[h] = {x[len - 1] * record.chirp[h].re, x[len - 1] * record.chirp[h].im};
    Exported<T>::Zero(w + len + 1, 2 * fftLen - len - 1);
  } else {
    Reorder(x, w, len);
    Exported<T>::MulInPlace(record.chirp, z, points);
    Exported<T>::Zero(w + len, 2 * fftLen - len);
  }
  if (VekResult error = Convolve(record, z, points)) return error;

  const T a = w[0], b = w[1];
  w[0] = a + b, w[1] = a - b;
  SplitPairs(record, w, points, [](auto... parts) VEK_INLINE_LAMBDA { return ForwardSplit(parts...); });
  if (points % 2 == 0) w[points + 1] = -w[points + 1];

  // y[k] = s·Re(e^(-i·pi·k/(2N))·V[k]) = dr·R + di·I, and for even N y[N-k] from the same bin.
  const auto low = [](auto bin, auto d) VEK_INLINE_LAMBDA { return MulAdd(d.re, bin.re, bin.im * d.im); };
  if (len % 2) {
    InBlocks<T>(0, len, [&]<class V>(ptrdiff_t k, V) VEK_INLINE_LAMBDA {
      StoreAhead(y + k, low(ComplexAhead<V>(w + 2 * k), ComplexAhead<V>(twiddles + 2 * k)));
    });
  } else {
    const T scale0 = record.twiddles[0].re;
    const T re0 = w[0] * scale0, im0 = w[1] * scale0;
    InBlocks<T>(1, points, [&]<class V>(ptrdiff_t k, V) VEK_INLINE_LAMBDA {
      const Parts<V> bin = ComplexAhead<V>(w + 2 * k), d = ComplexAhead<V>(twiddles + 2 * k);
      StoreAhead(y + k, low(bin, d));
      StoreBehind(y + len - k, MulSub(d.im, bin.re, bin.im * d.re));
    });
    y[0] = re0, y[points] = im0;
  }
  return vekResultOk;
}

template <class T>
VekResult ChirpInverse(const Record<T>& record, const T* y, T* x, T* w) {
  const ptrdiff_t len = record.length, points = ChirpPoints(len), fftLen = record.chirpFftLength;
  const T* const twiddles = AsParts(record.twiddles);
  T a0, b0;
  if (len % 2) {
    InBlocks<T>(0, len, [&]<class V>(ptrdiff_t k, V) VEK_INLINE_LAMBDA {
      const V value = Ahead<V>(y + k);
      const Parts<V> d = ComplexAhead<V>(twiddles + 2 * k);
      StoreComplexAhead<V>(w + 2 * k, {value * d.re, value * d.im});
    });
    a0 = w[0], b0 = w[1];
  } else {
    const T scale0 = record.twiddles[0].re;
    a0 = y[0] * scale0, b0 = y[points] * scale0;
    InBlocks<T>(1, points, [&]<class V>(ptrdiff_t k, V) VEK_INLINE_LAMBDA {
      const V low = Ahead<V>(y + k), high = Behind<V>(y + len - k);
      const Parts<V> d = ComplexAhead<V>(twiddles + 2 * k);
      StoreComplexAhead<V>(w + 2 * k,
                           {MulAdd(d.re, low, high * d.im), MulSub(d.im, low, simd::SubtractedProduct(high * d.re))});
    });
  }
  w[0] = a0 + b0, w[1] = a0 - b0;
  SplitPairs(record, w, points, [](auto... parts) VEK_INLINE_LAMBDA { return InverseSplit(parts...); });
  if (points % 2 == 0) w[points] = 2 * w[points], w[points + 1] = -2 * w[points + 1];

  Complex<T>* const z = AsComplex(w);
  Exported<T>::MulInPlace(record.chirp, z, points);
  Exported<T>::Zero(w + 2 * points, 2 * (fftLen - points));
  if (VekResult error = Convolve(record, z, points)) return error;
  if (len % 2) {
    Exported<T>::Copy(w, x, len);
  } else {
    Interleave(w, x, len);
  }
  return vekResultOk;
}

template <class T, Direction kDirection>
VekResult Chirp(const Record<T>& record, const T* src, T* dst, T* w) {
  if constexpr (kDirection == Direction::kForward) {
    return ChirpForward(record, src, dst, w);
  } else {
    return ChirpInverse(record, src, dst, w);
  }
}

// ---- Dispatch ----------------------------------------------------------------------------------------------------

template <class T, Direction kDirection>
VekResult Transform(const T* src, T* dst, const VekDctSetup* setup, uint8_t* work) {
  if (VekResult error = CheckPointers(setup, src, dst)) return error;
  if (IdentifierOf(setup) != RecordId<T, kDirection>()) return vekResultRecordMismatch;
  const Record<T>& record = RecordOf<T>(setup);
  if (!work && record.workBytes) return vekResultNullPointer;
  if (record.useSmallKernel) {
    SmallKernelOf<T, kDirection>(record.length)(src, dst);
    return vekResultOk;
  }
  T* const w = AlignUp<T>(work);
  if (record.usePow2) return PowerOfTwo<T, kDirection>(record, src, dst, w);
  if (record.useChirp) return Chirp<T, kDirection>(record, src, dst, w);
  Direct<T, kDirection>(record, src, dst, w);
  return vekResultOk;
}

using enum Direction;

}  // namespace
}  // namespace vek::dct

VekResult veksDCTFwd_32f(const float* src, float* dst, const VekDctSetup* setup, uint8_t* work) {
  return vek::dct::Transform<float, vek::dct::kForward>(src, dst, setup, work);
}
VekResult veksDCTInv_32f(const float* src, float* dst, const VekDctSetup* setup, uint8_t* work) {
  return vek::dct::Transform<float, vek::dct::kInverse>(src, dst, setup, work);
}
VekResult veksDCTFwd_64f(const double* src, double* dst, const VekDctSetup* setup, uint8_t* work) {
  return vek::dct::Transform<double, vek::dct::kForward>(src, dst, setup, work);
}
VekResult veksDCTInv_64f(const double* src, double* dst, const VekDctSetup* setup, uint8_t* work) {
  return vek::dct::Transform<double, vek::dct::kInverse>(src, dst, setup, work);
}
VekResult veksDCTFwd_32f_I(float* srcDst, const VekDctSetup* setup, uint8_t* work) {
  return veksDCTFwd_32f(srcDst, srcDst, setup, work);
}
VekResult veksDCTInv_32f_I(float* srcDst, const VekDctSetup* setup, uint8_t* work) {
  return veksDCTInv_32f(srcDst, srcDst, setup, work);
}
VekResult veksDCTFwd_64f_I(double* srcDst, const VekDctSetup* setup, uint8_t* work) {
  return veksDCTFwd_64f(srcDst, srcDst, setup, work);
}
VekResult veksDCTInv_64f_I(double* srcDst, const VekDctSetup* setup, uint8_t* work) {
  return veksDCTInv_64f(srcDst, srcDst, setup, work);
}
