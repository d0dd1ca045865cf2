// Scaled products of real integers of 8, 16 and 32 bits.
#include "arith/mul_int.h"

#include "arith/int_product.h"
#include "core/checks.h"
#include "core/convert_scaling.h"
#include "core/copy.h"
#include "core/fp_env.h"
#include "veks/mul.h"

namespace vek {
namespace {

using namespace simd;

// The exact products of two vectors, in lanes of twice the size and in the order of Unpack. The 16-bit operands are
// pinned: g++ read one of them from memory for each of the low and the high product, which took its Mul_16s 1.2 to
// 1.3 times as long as clang's on an AMD EPYC of family 26.
struct ExactProduct {
  // The lanes are taken as unsigned for the multiplication because 255·255 = 65025 fits 16
  // unsigned bits but not 16 signed ones.
  VEK_INLINE auto operator()(Vec<uint8_t> a, Vec<uint8_t> b) const {
    const auto x = Unpack(a), y = Unpack(b);
    return std::array{AsUnsigned(x[0]) * AsUnsigned(y[0]), AsUnsigned(x[1]) * AsUnsigned(y[1])};
  }
  // The low 16 bits of a product are the same for signed and unsigned operands, so only the high
  // half needs the signed instruction. For -2·3 the halves are 65530 and -1, which join to -6.
  VEK_INLINE auto operator()(Vec<int16_t> a, Vec<int16_t> b) const {
    a = Pin(a), b = Pin(b);
    return FromHalves<int32_t>(AsUnsigned(a) * AsUnsigned(b), _mm256_mulhi_epi16(Raw(a), Raw(b)));
  }
  // Here a * b keeps the product modulo 2^16 and the high half supplies the rest: 300·300 = 90000
  // is 24464 and 1.
  VEK_INLINE auto operator()(Vec<uint16_t> a, Vec<uint16_t> b) const {
    a = Pin(a), b = Pin(b);
    return FromHalves<uint32_t>(a * b, _mm256_mulhi_epu16(Raw(a), Raw(b)));
  }
  VEK_INLINE auto operator()(Vec<uint16_t> a, Vec<int16_t> b) const {
    // The multiply-add takes signed operands, so with h = a >> 1 and l = a & 1: a·b = 2·(h·b + l·(b >> 1)) + (l & b).
    const Vec<int16_t> half = AsSigned(a >> 1), lowBit = AsSigned(a & 1), halfOfB = b >> 1;
    // This is 1 where both a and b are odd and 0 elsewhere, the unit that the doubled sum cannot
    // hold.
    const auto odd = Unpack(AsUnsigned(lowBit & b));
    // For a = 65535 and b = -3, h = 32767, l = 1 and b >> 1 = -2, so 2·(-98301 - 2) + 1 = -196605.
    // The largest magnitude, 65535·32768 = 2147450880, still fits a signed 32-bit lane.
    return std::array{2 * SumOfProducts(UnpackLow(half, lowBit), UnpackLow(b, halfOfB)) + odd[0],
                      2 * SumOfProducts(UnpackHigh(half, lowBit), UnpackHigh(b, halfOfB)) + odd[1]};
  }
  // Unpacking a vector with itself puts a copy of each element in an even lane, the ones that the
  // widening multiplication reads.
  VEK_INLINE auto operator()(Vec<int32_t> a, Vec<int32_t> b) const {
    return std::array{ProductOfEvenLanes(UnpackLow(a, a), UnpackLow(b, b)),
                      ProductOfEvenLanes(UnpackHigh(a, a), UnpackHigh(b, b))};
  }

 private:
  template <class Wide>
  VEK_INLINE static std::array<Vec<Wide>, 2> FromHalves(Vec<uint16_t> low, Vec<long long> highBits) {
    // The high halves are only reinterpreted here. Interleaved after the low ones, they form the
    // upper 16 bits of each little-endian 32-bit lane.
    const auto high = As<Vec<uint16_t>>(highBits);
    return {As<Vec<Wide>>(UnpackLow(low, high)), As<Vec<Wide>>(UnpackHigh(low, high))};
  }
};

// No product of an A and a B has a magnitude above 2 to this power.
template <class A, class B>
constexpr int kProductBits = std::numeric_limits<A>::digits + std::numeric_limits<B>::digits;

// This serves the 8-bit and 16-bit types, and the result has the second source's type. Calls with
// int32_t throughout prefer the non-template overload below.
template <class A, class B>
VekResult MulSfs(const A* src1, const B* src2, B* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  // The bound is fixed at compile time: 16 bits for two uint8_t, 30 for two int16_t, 31 for the
  // mixed pair and 32 for two uint16_t.
  MulScaled<kProductBits<A, B>>(dst, len, scaleFactor, ExactProduct{}, src1, src2);
  return vekResultOk;
}

// Products beyond 2^53 are rounded twice: to a double, and then to an integer.
void MulThroughDouble(const int32_t* src1, const int32_t* src2, int32_t* dst, ptrdiff_t len, double scale) {
  const auto product = [=](Vec<int32_t, 4> a, Vec<int32_t, 4> b) VEK_INLINE_LAMBDA {
    // Multiplying a by the power of two first is exact, which leaves the product with b as the
    // only rounding before the one to an integer. The clamp comes while the value is still a
    // double, where both bounds are exact.
    return RoundToInt32(Clamp(Convert<double>(a) * scale * Convert<double>(b), INT32_MIN, INT32_MAX));
  };
  MapEach<kWidth<double>>(dst, len, product, src1, src2);
}

VekResult MulSfs(const int32_t* src1, const int32_t* src2, int32_t* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src1, src2, dst)) return error;
  constexpr int kBits = kLaneBits<int32_t>;
  // The largest product is 2^62, so from a scaleFactor of 63 on no result exceeds one half, and
  // that tie goes to the even 0.
  if (scaleFactor > kProductBits<int32_t, int32_t>) {
    Zero(dst, len);
  } else if (scaleFactor <= -kBits) {
    // A nonzero product times 2^32 is already out of range, so larger shifts would give the same
    // results and the count stops at 32.
    MapProducts(dst, len, ExactProduct{}, ScaleUp<int32_t>{kBits}, src1, src2);
  } else if (scaleFactor == 0) {
    // Whatever is rounded here saturates, so the rounding mode does not matter.
    MulThroughDouble(src1, src2, dst, len, 1);
  } else {
    // Scaling down can leave halves, which must not follow the caller's rounding mode: with a
    // scaleFactor of 1, products of 3 and 5 give 2 and 2.
    RunGuarded<Restore::kControl>(mxcsr::kNearest, mxcsr::kRounding, [=] {
      // The branches above leave exponents from -62 to 31 here, well inside the normal doubles.
      MulThroughDouble(src1, src2, dst, len, NormalPowerOfTwo<double>(-scaleFactor));
    });
  }
  return vekResultOk;
}

// Shortcuts for simple constants come first, and what remains takes the general path. The caller
// has already checked the arguments.
template <class T>
void MulCSfsKernel(const T* src, T val, T* dst, ptrdiff_t len, int scaleFactor) {
  if (val == 0) return Zero(dst, len);
  // An even constant halves every product exactly.
  if (scaleFactor == 1 && val % 2 == 0) val /= 2, scaleFactor = 0;
  // Tested after the halving, so that a val of 2 with a scaleFactor of 1 ends here as well. In
  // place there is nothing to do.
  if (val == 1 && scaleFactor == 0) return src == dst ? void() : Copy(src, dst, len);
  // Constants of 32 bits also go through the exact 64-bit products, not through doubles as two
  // int32_t vectors mostly do.
  MulScaled<kProductBits<T, T>>(dst, len, scaleFactor, ExactProduct{}, src, val);
}

template <class T>
VekResult MulCSfs(const T* src, T val, T* dst, int len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  MulCSfsKernel(src, val, dst, len, scaleFactor);
  return vekResultOk;
}

}  // namespace

void MulCSfsKernel_16u(const uint16_t* src, uint16_t val, uint16_t* dst, ptrdiff_t len, int scaleFactor) {
  MulCSfsKernel(src, val, dst, len, scaleFactor);
}

}  // namespace vek

VekResult veksMul_8u_Sfs(const uint8_t* src1, const uint8_t* src2, uint8_t* dst, int len, int scaleFactor) {
  return vek::MulSfs(src1, src2, dst, len, scaleFactor);
}
VekResult veksMul_16u_Sfs(const uint16_t* src1, const uint16_t* src2, uint16_t* dst, int len, int scaleFactor) {
  return vek::MulSfs(src1, src2, dst, len, scaleFactor);
}
VekResult veksMul_16s_Sfs(const int16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor) {
  return vek::MulSfs(src1, src2, dst, len, scaleFactor);
}
VekResult veksMul_32s_Sfs(const int32_t* src1, const int32_t* src2, int32_t* dst, int len, int scaleFactor) {
  return vek::MulSfs(src1, src2, dst, len, scaleFactor);
}
// In place, srcDst is both the second source and the destination.
VekResult veksMul_8u_ISfs(const uint8_t* src, uint8_t* srcDst, int len, int scaleFactor) {
  return vek::MulSfs(src, srcDst, srcDst, len, scaleFactor);
}
VekResult veksMul_16u_ISfs(const uint16_t* src, uint16_t* srcDst, int len, int scaleFactor) {
  return vek::MulSfs(src, srcDst, srcDst, len, scaleFactor);
}
VekResult veksMul_16s_ISfs(const int16_t* src, int16_t* srcDst, int len, int scaleFactor) {
  return vek::MulSfs(src, srcDst, srcDst, len, scaleFactor);
}
VekResult veksMul_32s_ISfs(const int32_t* src, int32_t* srcDst, int len, int scaleFactor) {
  return vek::MulSfs(src, srcDst, srcDst, len, scaleFactor);
}
VekResult veksMul_16s(const int16_t* src1, const int16_t* src2, int16_t* dst, int len) {
  return vek::MulSfs(src1, src2, dst, len, 0);
}
VekResult veksMul_16s_I(const int16_t* src, int16_t* srcDst, int len) {
  return vek::MulSfs(src, srcDst, srcDst, len, 0);
}
// The one mixed pair: the unsigned operand must come first, as ExactProduct has no overload for
// the opposite order.
VekResult veksMul_16u16s_Sfs(const uint16_t* src1, const int16_t* src2, int16_t* dst, int len, int scaleFactor) {
  return vek::MulSfs(src1, src2, dst, len, scaleFactor);
}

VekResult veksMulC_8u_Sfs(const uint8_t* src, uint8_t val, uint8_t* dst, int len, int scaleFactor) {
  return vek::MulCSfs(src, val, dst, len, scaleFactor);
}
VekResult veksMulC_16u_Sfs(const uint16_t* src, uint16_t val, uint16_t* dst, int len, int scaleFactor) {
  return vek::MulCSfs(src, val, dst, len, scaleFactor);
}
VekResult veksMulC_16s_Sfs(const int16_t* src, int16_t val, int16_t* dst, int len, int scaleFactor) {
  return vek::MulCSfs(src, val, dst, len, scaleFactor);
}
VekResult veksMulC_32s_Sfs(const int32_t* src, int32_t val, int32_t* dst, int len, int scaleFactor) {
  return vek::MulCSfs(src, val, dst, len, scaleFactor);
}
VekResult veksMulC_8u_ISfs(uint8_t val, uint8_t* srcDst, int len, int scaleFactor) {
  return vek::MulCSfs(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksMulC_16u_ISfs(uint16_t val, uint16_t* srcDst, int len, int scaleFactor) {
  return vek::MulCSfs(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksMulC_16s_ISfs(int16_t val, int16_t* srcDst, int len, int scaleFactor) {
  return vek::MulCSfs(srcDst, val, srcDst, len, scaleFactor);
}
VekResult veksMulC_32s_ISfs(int32_t val, int32_t* srcDst, int len, int scaleFactor) {
  return vek::MulCSfs(srcDst, val, srcDst, len, scaleFactor);
}
// With a val of 1 this returns after the checks without writing to srcDst.
VekResult veksMulC_16s_I(int16_t val, int16_t* srcDst, int len) { return vek::MulCSfs(srcDst, val, srcDst, len, 0); }
