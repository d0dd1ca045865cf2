// Quotients of real doubles. A block of 8 shares one division: 1/b0 is b4·b2·b6/(b0·b4·b2·b6), and so on.
#include "arith/zero_divisors.h"
#include "core/checks.h"
#include "core/double_magnitudes.h"
#include "simd/loop.h"
#include "veks/div.h"

namespace vek {
namespace {

using namespace simd;
using Doubles = Vec<double>;
using Block8 = std::array<Doubles, 2>;

constexpr int kBlock = 8;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLargest = std::numeric_limits<double>::max(), kSmallest = std::numeric_limits<double>::min();
constexpr double kQuietNan = std::numeric_limits<double>::quiet_NaN();

// A true division. A zero divisor gives an infinity with the dividend's sign, or nan for a zero or a NaN.
VEK_INLINE Doubles TrueQuotient(Doubles a, Doubles b, Doubles nan, ZeroDivisors& zeros) {
  const auto zero = zeros.Note(b == 0);
  const Doubles q = a / AfterChecks(zero ? 1.0 : b);
  return zero ? (((a == 0) | (a != a)) ? nan : CopySign(Splat<Doubles>(kInfinity), a)) : q;
}

constexpr double kRoundsToInfinity = 0x1.ffffffffffffep1023;

// The lanes where q rounds to a finite multiple of four units, by a quiet compare: a NaN dividend's quotient is a quiet
// NaN, which the division would not flag.
VEK_INLINE Vec<int64_t> RoundsToFinite(Doubles q) { return QuietLess(Abs(q), Splat<Doubles>(kRoundsToInfinity)); }

// q rounded to 51 bits, which hides most of the error of the shared division.
VEK_INLINE Doubles RoundTo51(Doubles q) {
  constexpr uint64_t kDropped = 3, kHalf = 2;
  return As<Doubles>((AsUnsigned(q) + kHalf) & ~kDropped);
}

// The upper halves of the magnitudes of two vectors, in one vector of words: a sign and an exponent lie in the upper
// half of a double's bits, so eight of them are tested at once there.
VEK_INLINE Vec<uint32_t> UpperMagnitudes(Doubles low, Doubles high) {
  const auto upper = Shuffle<8, pattern::AlternateInHalves<8, 4, 1, 1>>(As<Vec<float>>(low), As<Vec<float>>(high));
  return As<Vec<uint32_t>>(upper) & 0x7fffffffu;
}
constexpr uint32_t UpperHalf(double x) { return static_cast<uint32_t>(MagnitudeBits(x) >> 32); }

// Whether every divisor lies where any four make a product, and each a reciprocal, that are normal in every rounding
// mode and under either flush. The range's ends are powers of two, which their upper halves tell.
VEK_INLINE bool AllDivisorsInRangeOfFours(Block8 b) {
  using Range = ProductRange<double, 4>;
  return All(MagnitudeBitsIn<UpperHalf(Range::kLow), UpperHalf(Range::kHigh)>(UpperMagnitudes(b[0], b[1])));
}

// Whether all of q0 and q1 round to finite multiples of four units, by their upper halves: the few that lie just below
// the greatest such go to the rare path, which tests them in full. Integer, it raises no flag for a NaN dividend.
VEK_INLINE bool AllRoundToFinite(Doubles q0, Doubles q1) {
  constexpr auto kBelowBound = static_cast<int32_t>(UpperHalf(kRoundsToInfinity) - 1);
  return !Any(AsSigned(UpperMagnitudes(q0, q1)) > kBelowBound);
}

// a·reciprocal, rounded. The product is formed from `factor`, which is a but where a zero meets an infinite
// reciprocal. A lane that is not `sound`, or whose reciprocal is not normal, is divided singly: a reciprocal that a
// flush took to zero, or that a directed rounding held at the greatest finite magnitude, is none.
VEK_INLINE Doubles RoundedQuotient(Doubles a, Doubles b, Doubles reciprocal, Doubles factor, Vec<int64_t> sound) {
  constexpr uint64_t kDropped = 3;
  const Doubles q = factor * reciprocal, rounded = RoundTo51(q);
  const auto finite = RoundsToFinite(q) & sound &
                      MagnitudeBitsIn<MagnitudeBits(kSmallest), MagnitudeBits(kLargest)>(MagnitudeBitsOf(reciprocal));
  if (All(finite)) [[likely]]
    return rounded;
  // The reciprocal or the rounding may have overflowed where the quotient does not.
  return finite ? rounded : a != a ? As<Doubles>(AsUnsigned(q) & ~kDropped) : a / b;
}

// A zero dividend whose reciprocal is infinite, as 1: its product is then infinite, and goes to the true division as
// the NaN of 0·∞ would, without raising invalid. Both are tested as integers.
VEK_INLINE Doubles FactorBeside(Doubles a, Doubles reciprocal) {
  const auto zero = AsSigned(Abs(a)) == 0, infinite = AsSigned(Abs(reciprocal)) == AsSigned(Splat<Doubles>(kInfinity));
  return zero & infinite ? Splat<Doubles>(1) : a;
}

// The lanes below the greatest finite magnitude, which a directed rounding gives for one beyond it.
VEK_INLINE Vec<int64_t> BelowLargest(Doubles v) { return AsSigned(Abs(v)) < AsSigned(Splat<Doubles>(kLargest)); }

// A block that the common path below does not finish: a divisor outside its range, or a quotient that is not finite.
// It is computed again from the start, in the same operations, so that its flags are those of one pass. Apart, so
// that the common path keeps its vectors in registers: with these branches among its own, clang 16 kept the block's
// operands and quotients on a realigned stack, on every pass.
VEK_INLINE Block8 RareBlockQuotient(Block8 a, Block8 b, ZeroDivisors& zeros) {
  const Doubles pairs = b[0] * b[1], otherPairs = ExchangeLanes<2>(pairs);
  if (!AllInProductRange<2>(pairs)) {
    // An infinite or NaN pair would make the product infinite or NaN, so the block is divided singly without forming
    // it: a pair that underflowed to zero and one that overflowed would meet in it as 0·∞, which raises invalid on
    // finite divisors. The pairs are tested as integers, which raises no flag that the product would not. So is a
    // block whose pair or product a directed rounding held at the greatest finite magnitude.
    const bool divisible = !Any(AsSigned(Abs(pairs)) > AsSigned(Splat<Doubles>(kLargest)));
    if (!divisible || !All(IsNormal(pairs * otherPairs)) ||
        Any(HeldAtLargest(b[0], b[1], pairs) | HeldAtLargest(pairs, otherPairs, pairs * otherPairs))) {
      const Doubles quiet = Splat<Doubles>(kQuietNan);
      return {TrueQuotient(a[0], b[0], Or(a[0], quiet), zeros), TrueQuotient(a[1], b[1], Or(a[1], quiet), zeros)};
    }
  }
  // A normal product still leaves the reciprocal of a subnormal divisor infinite where its partners are large, and
  // one over a subnormal pair infinite, or in a directed rounding at the greatest finite magnitude. Under either flush,
  // a product from 2^1022 up or a divisor from 2^1022 up leaves a reciprocal that is zero.
  const Doubles overPairs = otherPairs * (1 / AfterChecks(pairs * otherPairs)), r0 = b[1] * overPairs,
                r1 = b[0] * overPairs;
  const auto sound = BelowLargest(overPairs);
  return {RoundedQuotient(a[0], b[0], r0, FactorBeside(a[0], r0), sound),
          RoundedQuotient(a[1], b[1], r1, FactorBeside(a[1], r1), sound)};
}

// Ordinary divisors pass the one test of their range, and their quotients the one that they are finite.
VEK_INLINE Block8 BlockQuotient(Block8 a, Block8 b, ZeroDivisors& zeros) {
  if (!AllDivisorsInRangeOfFours(b)) [[unlikely]]
    return RareBlockQuotient(a, b, zeros);
  const Doubles pairs = b[0] * b[1], otherPairs = ExchangeLanes<2>(pairs);
  const Doubles overPairs = otherPairs * (1 / AfterChecks(pairs * otherPairs));
  const Doubles q0 = a[0] * (b[1] * overPairs), q1 = a[1] * (b[0] * overPairs);
  if (!AllRoundToFinite(q0, q1)) [[unlikely]]
    return RareBlockQuotient(a, b, zeros);
  return {RoundTo51(q0), RoundTo51(q1)};
}

VekResult Div(const double* divisors, const double* dividends, double* dst, int len) {
  if (VekResult error = CheckVectors(len, divisors, dividends, dst)) return error;
  ZeroDivisors zeros;
  const auto singly = [&](ptrdiff_t at, ptrdiff_t count) VEK_INLINE_LAMBDA {
    const auto op = [&](Doubles b, Doubles a)
                        VEK_INLINE_LAMBDA { return TrueQuotient(a, b, Splat<Doubles>(kQuietNan), zeros); };
    MapEach<0, 1>(dst + at, count, op, divisors + at, dividends + at);
  };
  const auto inBlocks = [&](ptrdiff_t at, ptrdiff_t count) VEK_INLINE_LAMBDA {
    const auto op = [&](Block8 b, Block8 a) VEK_INLINE_LAMBDA { return BlockQuotient(a, b, zeros); };
    Map<kBlock, 1>(dst + at, count, op, divisors + at, dividends + at);
  };
  ForHeadGroupsTail(len, HeadToAlignment(dst, 2 * sizeof(double)), kBlock, singly, inBlocks);
  return WarnIf(zeros.Met());
}

}  // namespace
}  // namespace vek

VekResult veksDiv_64f(const double* src1, const double* src2, double* dst, int len) {
  return vek::Div(src1, src2, dst, len);
}
VekResult veksDiv_64f_I(const double* src, double* srcDst, int len) { return vek::Div(src, srcDst, srcDst, len); }
