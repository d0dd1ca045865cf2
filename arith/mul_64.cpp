// 64-bit integers times a constant, through exact 128-bit products. A constant in floating point, and the reciprocal
// of a divisor, become an integer and a scale factor first.
#include "core/checks.h"
#include "core/fill.h"
#include "core/normal_range.h"
#include "simd/loop.h"
#include "simd/scale.h"
#include "veks/div.h"
#include "veks/mul.h"

namespace vek {
namespace {

using namespace simd;
using Words = Vec<uint64_t>;
using Longs = Vec<int64_t>;

constexpr int kProductBits = 126;
constexpr int kResultBits = 63;
constexpr uint64_t kLow32 = UINT32_MAX;

// The magnitude of a product, and that of a result with a mask of the lanes that have overflowed.
struct Product {
  Words high, low;
};
struct Magnitude {
  Words value;
  Longs overflow;
};

uint64_t MagnitudeOf(int64_t val) { return val < 0 ? -AsUnsigned(val) : AsUnsigned(val); }

VEK_INLINE Words ProductOfLowHalves(Words a, Words b) { return As<Words>(_mm256_mul_epu32(Raw(a), Raw(b))); }

// These give 0 for a count outside 0 to 63.
VEK_INLINE Words ShiftRight(Words v, int64_t count) {
  return As<Words>(_mm256_srlv_epi64(Raw(v), Raw(Splat<Longs>(count))));
}
VEK_INLINE Words ShiftLeft(Words v, int64_t count) {
  return As<Words>(_mm256_sllv_epi64(Raw(v), Raw(Splat<Longs>(count))));
}

// A factor below 2^32 needs only two of the four partial products. Its lanes are pinned: knowing the factor short,
// clang 16 took each product of low halves for a whole 64-bit product, of three.
template <bool kShortFactor>
VEK_INLINE Product LongProduct(Words x, Words factor) {
  const Words lowest = ProductOfLowHalves(x, factor);
  Words middle = ProductOfLowHalves(x >> 32, factor) + (lowest >> 32);
  Words high = middle >> 32;
  if constexpr (!kShortFactor) {
    middle = ProductOfLowHalves(x, factor >> 32) + (middle & kLow32);
    high += ProductOfLowHalves(x >> 32, factor >> 32) + (middle >> 32);
  }
  return {high, middle << 32 | (lowest & kLow32)};
}

// For a count from 0 to 62.
VEK_INLINE Magnitude ShiftedLeft(Product p, int count) {
  return {ShiftLeft(p.low, count), (p.high | ShiftRight(p.low, kResultBits - count)) != 0};
}

// Rounds half to even, for a count from 1 to 126.
VEK_INLINE Magnitude ShiftedRight(Product p, int count) {
  const int below = count - 1;  // The bits below the one that is worth a half.
  const Words halves = ShiftRight(p.low, below) | ShiftLeft(p.high, 64 - below) | ShiftRight(p.high, below - 64);
  const Words rest = (p.low & ~ShiftLeft(~Words{}, below)) | ShiftLeft(p.high, 128 - below);
  const Words kept = halves >> 1, rounded = kept + (halves & (kept | AsUnsigned(rest != 0)) & 1);
  return {rounded, (ShiftRight(p.high, below) | rounded >> kResultBits) != 0};
}

// The bound on the side of a mask of negative lanes.
VEK_INLINE Longs Bound(Longs negative) { return negative ^ INT64_MAX; }

template <bool kShortFactor, auto kShifted>
void MapProducts(int64_t val, int64_t* srcDst, ptrdiff_t len, int count) {
  const Words factor = Pin(Splat<Words>(MagnitudeOf(val)));
  const auto negatedWhere = [](Longs mask, Words v)
                                VEK_INLINE_LAMBDA { return (v ^ AsUnsigned(mask)) - AsUnsigned(mask); };
  const auto op = [=](Longs x) VEK_INLINE_LAMBDA {
    const Magnitude result = kShifted(LongProduct<kShortFactor>(negatedWhere(x < 0, AsUnsigned(x)), factor), count);
    const Longs negative = (x ^ val) < 0;
    return result.overflow ? Bound(negative) : AsSigned(negatedWhere(negative, result.value));
  };
  MapEach<0, 1>(srcDst, len, op, srcDst);
}

template <auto kShifted>
void MapProducts(int64_t val, int64_t* srcDst, ptrdiff_t len, int count) {
  if (MagnitudeOf(val) <= kLow32) return MapProducts<true, kShifted>(val, srcDst, len, count);
  MapProducts<false, kShifted>(val, srcDst, len, count);
}

// Takes every element but zero to the bound that has the sign of its product with val.
void SaturateBySign(int64_t val, int64_t* srcDst, ptrdiff_t len) {
  MapEach(
      srcDst, len, [=](Longs x) VEK_INLINE_LAMBDA { return Bound((x ^ val) < 0) & (x != 0); }, srcDst);
}

// The scale factor is the sum of the caller's and the constant's, and so may not fit an int.
VekResult MulC(int64_t val, int64_t* srcDst, uint32_t len, int64_t scaleFactor) {
  if (VekResult error = CheckVectors(len, srcDst)) return error;
  if (scaleFactor > kProductBits || val == 0) {
    Zero(srcDst, len);
  } else if (scaleFactor <= -kResultBits) {
    SaturateBySign(val, srcDst, len);
  } else if (scaleFactor > 0) {
    MapProducts<ShiftedRight>(val, srcDst, len, scaleFactor);
  } else if (scaleFactor == 0 && val == -1) {
    MapEach(
        srcDst, len, [](Longs x) VEK_INLINE_LAMBDA { return SubSaturated(Longs{}, x); }, srcDst);
  } else if (scaleFactor < 0 || val != 1) {
    MapProducts<ShiftedLeft>(val, srcDst, len, -scaleFactor);
  }
  return vekResultOk;
}

// val is significand·2^(exponent - kUnitExponent), exactly. A NaN counts as negative. The sign is read from the bits,
// since the caller's denormals-are-zero would take a positive subnormal for a zero, which is not above zero.
VekResult MulByDouble(double val, int64_t* srcDst, uint32_t len, int scaleFactor) {
  constexpr int kFractionBits = 52, kUnitExponent = 1023 + kFractionBits;
  constexpr int64_t kLeadingBit = int64_t{1} << kFractionBits;
  const int64_t bits = AsSigned(Abs(val)), exponent = BiasedExponent(val);
  const int64_t significand = bits % kLeadingBit + (exponent > 0 ? kLeadingBit : 0);
  const bool positive = AsSigned(val) > 0 && !IsNanArgument(val);
  return MulC(positive ? significand : -significand, srcDst, len,
              int64_t{scaleFactor} + kUnitExponent - std::max<int64_t>(exponent, 1));
}

// 2^(log + 63)/divisor, rounded, where 2^log < divisor <= 2^(log + 1). It lies in [2^62, 2^63).
// The remainder's next value is chosen from two that are both formed from it in one step (2·remainder - 2·divisor
// wraps as 2·(remainder - divisor) does): subtracting first and doubling after made g++ chain a subtraction, a
// selection and an addition on each bit, 1.3 times clang's time at 7 elements on an AMD EPYC of family 26. clang 16
// branched on each bit of that form: on one of family 25, DivC_64s_ISfs of 13 elements took 66 ns when called again
// and again with one divisor, whose bits the branches learn, and 258 ns with a new divisor each call; with the choice
// here, 81 and 82 ns.
int64_t FixedPointReciprocal(uint64_t divisor, int log) {
  const uint64_t minusTwoDivisors = Pin(0 - 2 * divisor);
  uint64_t remainder = uint64_t{2} << log, quotient = 0;
  for (int bit = 0; bit < 64; ++bit) {
    const bool fits = remainder >= divisor;
    const uint64_t doubled = 2 * remainder, reduced = minusTwoDivisors + 2 * Pin(remainder);
    quotient = 2 * quotient + fits;
    remainder = fits ? reduced : doubled;
  }
  return quotient / 2 + quotient % 2;
}

VekResult DivC(int64_t val, int64_t* srcDst, uint32_t len, int scaleFactor) {
  if (VekResult error = CheckVectors(len, srcDst)) return error;
  if (val == 0) {
    SaturateBySign(1, srcDst, len);
    return vekResultZeroDivisorMet;
  }
  const uint64_t divisor = MagnitudeOf(val);
  if (divisor == 1) return MulC(val, srcDst, len, scaleFactor);
  const int log = std::bit_width(divisor - 1) - 1;
  const int64_t reciprocal = FixedPointReciprocal(divisor, log);
  return MulC(val > 0 ? reciprocal : -reciprocal, srcDst, len, int64_t{scaleFactor} + log + kResultBits);
}

}  // namespace
}  // namespace vek

VekResult veksMulC_64s_ISfs(int64_t val, int64_t* srcDst, uint32_t len, int scaleFactor) {
  return vek::MulC(val, srcDst, len, scaleFactor);
}
VekResult veksMulC_64f64s_ISfs(double val, int64_t* srcDst, uint32_t len, int scaleFactor) {
  return vek::MulByDouble(val, srcDst, len, scaleFactor);
}
VekResult veksDivC_64s_ISfs(int64_t val, int64_t* srcDst, uint32_t len, int scaleFactor) {
  return vek::DivC(val, srcDst, len, scaleFactor);
}
