// Squares, real and complex.
#include "arith/int_product.h"
#include "arith/saturate_nonzero.h"
#include "core/checks.h"
#include "math/kernels.h"
#include "veks/powers.h"

namespace vek {
namespace {

using namespace simd;
using Bytes = Vec<uint8_t>;
using Words = Vec<uint16_t>;
using Shorts = Vec<int16_t>;

// Squares real and complex vectors, in floating point or in integers scaled by 2^-scaleFactor.
// Floating-point exports go through Sqr, and integer ones through SqrScaled, which checks the
// vectors and then calls the SqrSfsDriver overload for the element type. The signed drivers hand
// 32-bit products to MulScaled; the unsigned ones split the scale factors into ranges, each with
// the cheapest arithmetic that still rounds half to even and saturates.
template <class T>
VekResult Sqr(const T* src, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  // A plain x * x would square the real and imaginary lanes separately, so complex elements need
  // the complex product.
  const auto square = [](auto x)
                          VEK_INLINE_LAMBDA { return ComplexElement<T> ? nan_order::ComplexProduct(x, x) : x * x; };
  MapEach(dst, len, square, src);
  return vekResultOk;
}

template <class Z>
void SqrUnfused(const Z* src, Z* dst, ptrdiff_t len) {
  // For 3 + 4i the products are (9, 12) and (16, 12); subtracting in the real lane and adding in
  // the imaginary one gives -7 + 24i.
  const auto square = [](auto z) VEK_INLINE_LAMBDA { return SubAdd(RealTwice(z) * z, ImagTwice(z) * SwapParts(z)); };
  MapEach(dst, len, square, src);
}

void SqrSfsDriver(const int16_t* src, int16_t* dst, ptrdiff_t len, int scaleFactor) {
  const auto square = [](Shorts x, Shorts) VEK_INLINE_LAMBDA {
    // Pairing each element with a zero makes the sum of products x·x + 0·0, the whole square in 32
    // bits.
    const Shorts low = UnpackLow(x, Shorts{}), high = UnpackHigh(x, Shorts{});
    return std::array{SumOfProducts(low, low), SumOfProducts(high, high)};
  };
  MulScaled<30>(dst, len, scaleFactor, square, src, src);
}

void SqrSfsDriver(const Vek16sc* src, Vek16sc* dst, ptrdiff_t len, int scaleFactor) {
  const auto square = [](Shorts z, Shorts) VEK_INLINE_LAMBDA {
    // The real part stays within ±2^30, but the imaginary part 2·re·im reaches 2^31 when both
    // parts are -32768, one past int32_t; hence Unwrapped.
    const auto re = DifferenceOfProducts(z, z), im = Unwrapped(SumOfProducts(z, SwapParts(z)));
    return std::array{UnpackLow(re, im), UnpackHigh(re, im)};
  };
  MulScaled<31>(dst, len, scaleFactor, square, src, src);
}

// The unsigned forms stay in 16-bit lanes. An odd square is 1 modulo 8, so a square is a tie only at an odd shift, and
// then the even neighbour is the lower one: adding this and truncating rounds half to even.
constexpr uint16_t RoundingTerm(int count) { return (1 << (count - 1)) - count % 2; }

// (v + term) >> count, with the sum in 17 bits. term and count are 1 or more.
VEK_INLINE Words AddAndShift(Words v, uint16_t term, int count) {
  // The average is (a + b + 1) >> 1 with the carry kept, so its own 1 makes up for term - 1. For v
  // = 65025, term = 32768 and count = 16 it gives 48896, and the remaining 15 places give 1. A
  // term of 0 would wrap.
  return ShiftRight(As<Words>(_mm256_avg_epu16(Raw(v), Raw(Splat<Words>(term - 1)))), count - 1);
}

// dst = scale(min(src, limit)²), saturated.
template <class Scale>
void MapByteSquares(const uint8_t* src, uint8_t* dst, ptrdiff_t len, uint8_t limit, Scale scale) {
  const auto op = [=](Bytes x) VEK_INLINE_LAMBDA {
    auto wide = Unpack(Min(x, Splat<Bytes>(limit)));
    const Words low = AsUnsigned(wide[0]), high = AsUnsigned(wide[1]);
    // The lanes are packed as signed numbers, so scale must return less than 2^15; a larger value
    // would count as negative.
    return Pack<uint8_t>(AsSigned(scale(low * low)), AsSigned(scale(high * high)));
  };
  MapEach<0, 2>(dst, len, op, src);
}

void SqrSfsDriver(const uint8_t* src, uint8_t* dst, ptrdiff_t len, int scaleFactor) {
  // Even 255² / 2^17 is below one half. At the other end, 1 << 8 already exceeds 255, so only zero
  // stays unsaturated.
  if (scaleFactor > 16) return Zero(dst, len);
  if (scaleFactor <= -8) return SaturateNonzero(src, dst, len);
  if (scaleFactor <= 0) {
    // The limit saturates, yet keeps the lane positive.
    const auto up = [=](Words square) VEK_INLINE_LAMBDA { return ShiftLeft(square, -scaleFactor); };
    // 16² << 6 is 16384, but one place more would set the sign bit. At -7 a limit of 8 gives at
    // most 8192, and 2² << 7 saturates already.
    return MapByteSquares(src, dst, len, scaleFactor == -7 ? 8 : 16, up);
  }
  const auto truncated = [=](Words square) VEK_INLINE_LAMBDA { return ShiftRight(square, scaleFactor); };
  // Truncation is exact rounding here: squares leave remainders of 0 or 1 modulo 2 and 4, and 0, 1
  // or 4 modulo 8, and the ties among these have their even neighbour below. At 4 places 9/16 must
  // round up, so a term is needed.
  if (scaleFactor <= 3) return MapByteSquares(src, dst, len, UINT8_MAX, truncated);
  const uint16_t term = RoundingTerm(scaleFactor);
  const auto rounded = [=](Words square) VEK_INLINE_LAMBDA { return AddAndShift(square, term, scaleFactor); };
  MapByteSquares(src, dst, len, UINT8_MAX, rounded);
}

VEK_INLINE Words HighHalfOfSquare(Words x) { return As<Words>(_mm256_mulhi_epu16(Raw(x), Raw(x))); }

void SqrSfsDriver(const uint16_t* src, uint16_t* dst, ptrdiff_t len, int scaleFactor) {
  const auto map = [=](auto op) VEK_INLINE_LAMBDA { MapEach<0, 2>(dst, len, op, src); };
  if (scaleFactor > 32) return Zero(dst, len);
  if (scaleFactor <= -16) return map([](Words x) VEK_INLINE_LAMBDA { return AsUnsigned(x != 0); });
  if (scaleFactor <= 0) {
    const int count = -scaleFactor;
    // The largest x whose shifted square fits in 16 bits. For count = 3 it is 90, since 90²·8 =
    // 64800 and 91²·8 = 66248. Above it the comparison mask sets every bit, which hides the
    // wrapped shift.
    const uint16_t largestUnsaturated = (count % 2 ? 181 : 255) >> count / 2;
    return map([=](Words x) VEK_INLINE_LAMBDA { return ShiftLeft(x * x, count) | AsUnsigned(x > largestUnsaturated); });
  }
  if (scaleFactor < 16) {
    const Words term = Splat<Words>(RoundingTerm(scaleFactor));
    return map([=](Words x) VEK_INLINE_LAMBDA {
      // The mask is -1 where the low half carried, so subtracting it adds 1. For x = 300 and a
      // scale factor of 4 the halves are 1 and 24472, and 4096 | 1529 gives 5625.
      const Words low = x * x + term, high = HighHalfOfSquare(x) - AsUnsigned(low < term);
      return ShiftLeft(high, 16 - scaleFactor) | ShiftRight(low, scaleFactor) |
             AsUnsigned(ShiftRight(high, scaleFactor) != 0);
    });
  }
  // Bit 15 of the low half rounds to nearest; a tie cannot occur, as the shift is even.
  if (scaleFactor == 16) return map([](Words x) VEK_INLINE_LAMBDA { return HighHalfOfSquare(x) + (x * x >> 15); });
  // From here on the low half matters only at a tie, where it is zero.
  const int count = scaleFactor - 16;
  const Words tieBreak = Splat<Words>(count % 2);
  map([=](Words x) VEK_INLINE_LAMBDA {
    // Taking 1 off a high half whose low half is zero makes a tie round down and changes no other
    // result: 768² / 2^17 = 4.5 goes from 9 to 8, then (8 + 1) >> 1 = 4. The saturated subtraction
    // keeps x = 0 from wrapping.
    return AddAndShift(SubSaturated(HighHalfOfSquare(x), AsUnsigned(x * x == 0) & tieBreak), 1 << (count - 1), count);
  });
}

template <class T>
VekResult SqrScaled(const T* src, T* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  SqrSfsDriver(src, dst, len, scaleFactor);
  return vekResultOk;
}

}  // namespace

// These call the kernel without CheckVectors, so the caller must already have checked the pointers
// and length.
void SqrKernelUnused_32fc(const Vek32fc* src, Vek32fc* dst, ptrdiff_t len) { SqrUnfused(src, dst, len); }
void SqrKernelUnused_64fc(const Vek64fc* src, Vek64fc* dst, ptrdiff_t len) { SqrUnfused(src, dst, len); }

}  // namespace vek

VekResult veksSqr_32f(const float* src, float* dst, int len) { return vek::Sqr(src, dst, len); }
VekResult veksSqr_64f(const double* src, double* dst, int len) { return vek::Sqr(src, dst, len); }
VekResult veksSqr_32fc(const Vek32fc* src, Vek32fc* dst, int len) { return vek::Sqr(src, dst, len); }
VekResult veksSqr_64fc(const Vek64fc* src, Vek64fc* dst, int len) { return vek::Sqr(src, dst, len); }
VekResult veksSqr_32f_I(float* srcDst, int len) { return vek::Sqr(srcDst, srcDst, len); }
VekResult veksSqr_64f_I(double* srcDst, int len) { return vek::Sqr(srcDst, srcDst, len); }
VekResult veksSqr_32fc_I(Vek32fc* srcDst, int len) { return vek::Sqr(srcDst, srcDst, len); }
VekResult veksSqr_64fc_I(Vek64fc* srcDst, int len) { return vek::Sqr(srcDst, srcDst, len); }

VekResult veksSqr_8u_Sfs(const uint8_t* src, uint8_t* dst, int len, int scaleFactor) {
  return vek::SqrScaled(src, dst, len, scaleFactor);
}
VekResult veksSqr_16s_Sfs(const int16_t* src, int16_t* dst, int len, int scaleFactor) {
  return vek::SqrScaled(src, dst, len, scaleFactor);
}
VekResult veksSqr_16u_Sfs(const uint16_t* src, uint16_t* dst, int len, int scaleFactor) {
  return vek::SqrScaled(src, dst, len, scaleFactor);
}
VekResult veksSqr_16sc_Sfs(const Vek16sc* src, Vek16sc* dst, int len, int scaleFactor) {
  return vek::SqrScaled(src, dst, len, scaleFactor);
}
// The in-place forms pass one pointer as both source and destination, so a driver must allow the
// two to coincide.
VekResult veksSqr_8u_ISfs(uint8_t* srcDst, int len, int scaleFactor) {
  return vek::SqrScaled(srcDst, srcDst, len, scaleFactor);
}
VekResult veksSqr_16s_ISfs(int16_t* srcDst, int len, int scaleFactor) {
  return vek::SqrScaled(srcDst, srcDst, len, scaleFactor);
}
VekResult veksSqr_16u_ISfs(uint16_t* srcDst, int len, int scaleFactor) {
  return vek::SqrScaled(srcDst, srcDst, len, scaleFactor);
}
VekResult veksSqr_16sc_ISfs(Vek16sc* srcDst, int len, int scaleFactor) {
  return vek::SqrScaled(srcDst, srcDst, len, scaleFactor);
}
