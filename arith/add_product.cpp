// srcDst += src1·src2.
#include "arith/scaled_sum.h"
#include "core/checks.h"
#include "core/fill.h"
#include "core/fp_env.h"
#include "simd/complex.h"
#include "simd/loop.h"
#include "simd/memory.h"
#include "simd/nan_order.h"
#include "veks/add.h"

namespace vek {
namespace {

using namespace simd;

// c + a·b. Of a complex a, the real part enters fused and the imaginary part through rounded products. Where several
// real operands are NaNs, a's comes through before b's and b's before c's, but a constant b's before all.
template <class T, bool kConstantB, class V>
VEK_INLINE V Accumulated(V a, V b, V c) {
  if constexpr (ComplexElement<T>) {
    // Each loaded once: g++ otherwise read a and b from memory again for each shuffle of them, which took it 1.4 to
    // 1.6 times as long as clang from 48 elements on, on an AMD EPYC of family 26.
    a = Pin(a), b = Pin(b);
    return SubAdd(MulAdd(RealTwice(a), b, c), ImagTwice(a) * SwapParts(b));
  }
  if constexpr (kConstantB) return nan_order::MulAdd(b, a, c);
  return nan_order::MulAdd(a, b, c);
}

template <bool kPrefetch, class T, class Factor>
void AddProductKernel(const T* src1, Factor src2, T* srcDst, ptrdiff_t len) {
  ForEachBlock<kWidth<T>>(len, [=](auto block, auto slot) {
    if constexpr (kPrefetch && slot % 2 == 0) {
      constexpr int kAhead = 256 / sizeof(T);
      const auto prefetch = [&](auto... arrays) { (__builtin_prefetch(arrays + block.offset + kAhead), ...); };
      prefetch(src1, src2, srcDst);
    }
    block.Store(srcDst,
                Accumulated<T, !std::is_pointer_v<Factor>>(block.Load(src1), block.Load(src2), block.Load(srcDst)));
  });
}

template <class T, class Factor>
VekResult AddProduct(const T* src1, Factor src2, T* srcDst, int len) {
  if (VekResult error = CheckVectors(len, src1, src2, srcDst)) return error;
  constexpr size_t kPrefetchAboveBytes = 32 << 10;
  if (3 * sizeof(T) * len > kPrefetchAboveBytes) {
    AddProductKernel<std::is_pointer_v<Factor>>(src1, src2, srcDst, len);
  } else {
    AddProductKernel<false>(src1, src2, srcDst, len);
  }
  return vekResultOk;
}

// x0·y0 + x1·y1 of each pair of lanes, exactly.
VEK_INLINE Vec<int32_t> PairProducts(Vec<int16_t> x, Vec<int16_t> y) {
  return As<Vec<int32_t>>(_mm256_madd_epi16(Raw(x), Raw(y)));
}

void AddProductScaled(const int16_t* src1, const int16_t* src2, int16_t* srcDst, ptrdiff_t len, int scaleFactor) {
  // The sum can pass 2^30 by a little.
  WithScale<int16_t, 31>(scaleFactor, [=](auto scale) {
    const auto accumulate = [scale](Vec<int16_t> a, Vec<int16_t> b, Vec<int16_t> c) {
      const auto one = Splat<Vec<int16_t>>(1);
      return Pack<int16_t>(scale(PairProducts(UnpackLow(a, one), UnpackLow(b, c))),
                           scale(PairProducts(UnpackHigh(a, one), UnpackHigh(b, c))));
    };
    MapEach(srcDst, len, accumulate, src1, src2, srcDst);
  });
}

// The product fits 32 bits, so this is a scaled sum.
void AddProductScaled(const int16_t* src1, const int16_t* src2, int32_t* srcDst, ptrdiff_t len, int scaleFactor) {
  const auto loop = [=](auto scaledSum) {
    const auto accumulate = [scaledSum](Vec<int16_t, 8> a, Vec<int16_t, 8> b, Vec<int32_t> c) {
      const auto besideZeros = [](auto x) { return As<Vec<int16_t>>(Convert<uint32_t>(AsUnsigned(x))); };
      return scaledSum(PairProducts(besideZeros(a), besideZeros(b)), c);
    };
    MapEach(srcDst, len, accumulate, src1, src2, srcDst);
  };
  WithScaledSum<Plus, int32_t>(scaleFactor, loop, [=] { Zero(srcDst, len); });
}

// In double precision, where the sum is exact up to 2^53.
void AddProductScaled(const int32_t* src1, const int32_t* src2, int32_t* srcDst, ptrdiff_t len, int scaleFactor) {
  if (scaleFactor > 63) return Zero(srcDst, len);
  // From 2^31 on, only the sum's sign is left.
  const double factor = As<double>(int64_t{1023 - std::max(scaleFactor, -31)} << 52);
  const auto accumulate = [factor](auto a, auto b, auto c) {
    const Vec<double> sum = MulAdd(Convert<double>(a), Convert<double>(b), Convert<double>(c));
    return RoundToInt32(Clamp(sum * factor, kLowest<int32_t>, kHighest<int32_t>));
  };
  RunGuarded<Restore::kControl>(mxcsr::kNearest, mxcsr::kRounding,
                                [=] { MapEach<kWidth<double>>(srcDst, len, accumulate, src1, src2, srcDst); });
}

template <class T, class Sum>
VekResult AddProduct(const T* src1, const T* src2, Sum* srcDst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src1, src2, srcDst)) return error;
  AddProductScaled(src1, src2, srcDst, len, scaleFactor);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksAddProduct_32f(const float* src1, const float* src2, float* srcDst, int len) {
  return vek::AddProduct(src1, src2, srcDst, len);
}
VekResult veksAddProduct_64f(const double* src1, const double* src2, double* srcDst, int len) {
  return vek::AddProduct(src1, src2, srcDst, len);
}
VekResult veksAddProduct_32fc(const Vek32fc* src1, const Vek32fc* src2, Vek32fc* srcDst, int len) {
  return vek::AddProduct(src1, src2, srcDst, len);
}
VekResult veksAddProduct_64fc(const Vek64fc* src1, const Vek64fc* src2, Vek64fc* srcDst, int len) {
  return vek::AddProduct(src1, src2, srcDst, len);
}
VekResult veksAddProductC_32f(const float* src, float val, float* srcDst, int len) {
  return vek::AddProduct(src, val, srcDst, len);
}
VekResult veksAddProductC_64f(const double* src, double val, double* srcDst, int len) {
  return vek::AddProduct(src, val, srcDst, len);
}

VekResult veksAddProduct_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* srcDst, int len, int scaleFactor) {
  return vek::AddProduct(src1, src2, srcDst, len, scaleFactor);
}
VekResult veksAddProduct_16s32s_Sfs(const int16_t* src1, const int16_t* src2, int32_t* srcDst, int len,
                                    int scaleFactor) {
  return vek::AddProduct(src1, src2, srcDst, len, scaleFactor);
}
VekResult veksAddProduct_32s_Sfs(const int32_t* src1, const int32_t* src2, int32_t* srcDst, int len, int scaleFactor) {
  return vek::AddProduct(src1, src2, srcDst, len, scaleFactor);
}
