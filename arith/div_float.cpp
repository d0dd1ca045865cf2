// Quotients of real floats, from the processor's reciprocal estimate. With r that estimate of 1/b and e = 1 - b·r,
// 1/b is r·(1 + e + e²) to within e³. The variants order this sum differently, and callers can see the last bit.
#include "arith/zero_divisors.h"
#include "core/checks.h"
#include "core/normal_range.h"
#include "simd/loop.h"
#include "veks/div.h"

namespace vek {
namespace {

using namespace simd;
using Floats = Vec<float>;
using Group = Vec<float, 4>;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kLargest = std::numeric_limits<float>::max();
constexpr float kQuietNan = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kZeroByZeroBits = 0x7fbfffff;

// Whether the series is applied to r, which then multiplies the dividend, or to r times the dividend.
enum class Refine { kReciprocal, kQuotient };

// The lanes that are finite, by a quiet compare: a quiet NaN operand gives a quiet NaN, which a division would not
// flag.
template <Vector V>
VEK_INLINE auto IsFiniteQuietly(V v) {
  return QuietLess(Abs(v), Splat<V>(kInfinity));
}

template <Refine kRefine, bool kFused>
struct Refinement {
  static constexpr Refine kHow = kRefine;
  static constexpr bool kFusedSteps = kFused;

  // Below this magnitude of the refined value x, r or r·a, a step of the series can fall below the normal range, where
  // a flush would drop it while it still counts for the last bits. Without fusing, the steps e·x and (e·x + x)·e may
  // fall there from x = 2^-101 down; above it such a step is less than half a unit of x, and the sum rounds to x with
  // it or without it (from 2^-104 they count for many units). The fused series rounds x·(1 + e) alone: in the quotient
  // form x = r·a is a rounded step too, and |e| < 2^-11 keeps x·(1 + e) normal from 2^-125; an estimate r is 0 or
  // normal, and r·(1 + e) stays normal for every divisor from 2^125 to 2^126, the only ones whose r lies below 2^-125.
  static constexpr float kLeastRefined =
      kFused ? (kRefine == Refine::kQuotient ? 0x1p-125f : std::numeric_limits<float>::min()) : 0x1p-101f;
  static constexpr bool kMeetsFlushes = kLeastRefined > std::numeric_limits<float>::min();

  // Whether the series can refine a lane without meeting an infinity, which it would turn into a NaN with invalid: the
  // estimate is infinite for a subnormal divisor, and where the series refines r times the dividend, that product
  // may overflow. A zero dividend, or a subnormal one under denormals-are-zero, would meet an infinite estimate as ∞·0
  // in this test itself: where one may come, a dividend with no exponent is tested as 1, which tells the same of r. It
  // is found by its bits, since a compare would raise the denormal flag.
  template <bool kZeroDividends, Vector V>
  VEK_INLINE static auto Refinable(V a, V r) {
    if constexpr (kRefine == Refine::kReciprocal) return IsFiniteQuietly(r);
    if constexpr (kRefine == Refine::kQuotient) return IsFiniteQuietly(r * Tested<kZeroDividends>(a));
  }

  // Whether every lane is refinable and its refined value x nonzero, where the series refines r, or below 2^127 as
  // well, where it refines r times the dividend, so that the refined quotient, which is within 2^-11 of it, is finite
  // too. Where the caller may flush, x must be at least kLeastRefined, and a subnormal dividend, which Tested takes as
  // 1, is not safe: r times it may be small. Otherwise the bounds are those that the loops' constants give, which keeps
  // the loops from holding one more. The tests are of the bits, which raise no flag, where a compare would raise
  // invalid for a NaN.
  template <bool kZeroDividends, bool kMayFlush, Vector V>
  VEK_INLINE static bool AllSafe(V a, V r) {
    constexpr float kLeast = kMayFlush                        ? kLeastRefined
                             : kRefine == Refine::kReciprocal ? std::numeric_limits<float>::min()
                                                              : std::numeric_limits<float>::denorm_min();
    if constexpr (kRefine == Refine::kReciprocal) return All(MagnitudesIn(r, kLeast, kInfinity));
    if constexpr (kRefine == Refine::kQuotient) {
      auto safe = MagnitudesIn(r * Tested<kZeroDividends>(a), kLeast, 0x1p127f);
      if constexpr (kZeroDividends && kMayFlush)
        safe &= ~MagnitudesIn(a, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min());
      return All(safe);
    }
  }

  template <bool kZeroDividends, Vector V>
  VEK_INLINE static V Tested(V a) {
    if constexpr (!kZeroDividends) return a;
    return (AsSigned(a) & AsSigned(Splat<V>(kInfinity))) == 0 ? Splat<V>(1) : a;
  }

  // e = 1 - b·r, and the series x·(1 + e + e²) in this variant's order.
  template <Vector V>
  VEK_INLINE static V Error(V b, V r) {
    const V one = Splat<V>(1);
    return kFused ? NegMulAdd(r, b, one) : one - b * r;
  }
  template <Vector V>
  VEK_INLINE static V Series(V e, V x) {
    return kFused ? MulAdd(e, MulAdd(e, x, x), x) : x + (e * x + x) * e;
  }

  template <Vector V>
  VEK_INLINE V operator()(V a, V b, V r) const {
    const V e = Error(b, r);
    return kRefine == Refine::kReciprocal ? Series(e, r) * a : Series(e, r * a);
  }

  // The lanes among `lanes` whose refined value lies below kLeastRefined, and their quotients, refined at 2^64 times
  // that value, where every step stays normal, and scaled back. The estimate of b·2^-64 would be r·2^64 to the bit, and
  // the product b·r is the same, so this is the series that a larger divisor or dividend would take. `lanes` are
  // refinable, with a nonzero r; a lane left out gives 0 meanwhile. Each operand is selected, and pinned, before it
  // meets arithmetic: clang would otherwise form the products of the lanes left out too, which may overflow.
  template <class Mask, Vector V>
  VEK_INLINE static auto Small(Mask lanes, V a, V b, V r) {
    constexpr float kScale = 0x1p64f;
    const auto only = [](auto mask, V v) VEK_INLINE_LAMBDA { return Pin(mask ? v : V{}); };
    const V someA = only(lanes, a), someR = only(lanes, r);
    const auto low = MagnitudesIn(kRefine == Refine::kReciprocal ? someR : someR * someA, 0, kLeastRefined);
    // r·a below 2^-101 keeps a below 2^25, so that a·2^64 is finite.
    const V lowR = only(low, someR);
    const V scaled = kRefine == Refine::kReciprocal ? lowR * kScale : lowR * (only(low, someA) * kScale);
    const auto small = MagnitudesIn(scaled, std::numeric_limits<float>::min(), kLeastRefined * kScale);
    const V refined = Series(Error(only(small, b), only(small, someR)), only(small, scaled));
    return std::pair{small, (kRefine == Refine::kReciprocal ? refined * only(small, someA) : refined) * (1 / kScale)};
  }
};

// The quotients of a vector with a lane that AllSafe does not take: the lanes that the series can refine are refined as
// they would be, any other refines 0 by 0 meanwhile, and where a lane is left unrefined or its quotient is infinite,
// the whole vector is divided. Two kinds of lane that the caller's mode leads astray are mended:
// - In a directed rounding, r times the dividend may overflow to the greatest finite value, which the series would
//   then refine to a quotient thousands of units below it: a lane where that product reaches it is divided.
// - Under a flush, a refined value below kLeastRefined loses steps of the series: the lane is refined at 2^64 times
//   that value, and its quotient scaled back (Small).
// The second is left out where kMayFlush is false, for a loop that has read the caller's mode once.
// Inline, in blocks of its caller that the loops jump over: as a call of its own, it made clang 16 save six registers
// on entry to DivCRev's walk and keep the loops' constants on the stack, which took DivCRev_32f a sixth longer at 23
// elements; g++ 12 runs it as fast inline.
template <class Refined, bool kZeroDividends, bool kMayFlush, Vector V>
VEK_INLINE V QuotientOfSomeLanes(V a, V b, V r) {
  const auto refinable = Refined::template Refinable<kZeroDividends>(a, r);
  const V refinedA = refinable ? a : V{}, refinedR = refinable ? r : V{};
  V q = Refined{}(refinedA, (refinable & (r != 0)) ? b : V{}, refinedR);
  auto usable = refinable & (r != 0) & IsFiniteQuietly(q);
  if constexpr (Refined::kHow == Refine::kQuotient) {
    const auto atTheLargest = AsSigned(Abs(refinedR * refinedA)) >= Splat<Signed<V>>(std::bit_cast<int32_t>(kLargest));
    if (Any(usable & atTheLargest) && CallerRoundsDirected()) usable &= ~atTheLargest;
  }
  if (Refined::kMeetsFlushes && kMayFlush && CallerFlushes()) {
    const auto [small, mended] = Refined::Small(refinable & (r != 0), a, b, r);
    if (Any(small)) {
      q = small ? mended : q;
      usable = small ? IsFiniteQuietly(q) : usable;
    }
  }
  return All(usable) ? q : usable ? q : a / b;
}

// a/b for nonzero b. The estimate is zero for a huge divisor and infinite for a subnormal one, and the series turns an
// infinity into a NaN: such lanes get a true division. kZeroDividends is false where no dividend is zero, kMayFlush
// where the caller's mode is known to flush nothing.
template <class Refined, bool kZeroDividends = true, bool kMayFlush = true, Vector V>
VEK_INLINE V QuotientInAnyRange(V a, V b) {
  const V r = ReciprocalEstimate(b);
  if (!Refined::template AllSafe<kZeroDividends, kMayFlush>(a, r)) [[unlikely]]
    return QuotientOfSomeLanes<Refined, kZeroDividends, kMayFlush>(a, b, r);
  const V q = Refined{}(a, b, r);
  if constexpr (Refined::kHow == Refine::kQuotient) return q;
  const auto usable = IsFiniteQuietly(q);
  return All(usable) ? q : usable ? q : a / b;
}

// How far AreModerate looks: at the range that the refinement needs, or at that of the quotients as well.
enum class Moderate { kOperands, kQuotients };

// Whether every divisor has a magnitude from 2^-63 up to 2^65, and every dividend one below 2^63. Then the estimates
// are normal and nothing overflows, so the refinement needs no further test. With kQuotients every dividend is also
// 2^-60 or more, so that no quotient is subnormal either: DivideAny's tests would raise no flag on such operands, and
// the refinement alone gives all that DivideAny would.
template <Moderate kHow = Moderate::kOperands, size_t kVectors>
VEK_INLINE bool AreModerate(const std::array<Floats, kVectors>& a, const std::array<Floats, kVectors>& b) {
  using Bits = Vec<uint32_t>;
  // Adding 64 to an exponent field of 64 to 191, and to no other, leaves its top bit set.
  constexpr uint32_t kExponent64 = 64 << 23;
  Bits inRange = ~Bits{};
  Vec<int32_t> largest{}, smallest{};
  Unroll<kVectors>([&](auto i) VEK_INLINE_LAMBDA {
    inRange &= AsUnsigned(b[i]) + kExponent64;
    largest = i == 0 ? AsSigned(Abs(a[i])) : Max(largest, AsSigned(Abs(a[i])));
    if constexpr (kHow == Moderate::kQuotients)
      smallest = i == 0 ? AsSigned(Abs(a[i])) : Min(smallest, AsSigned(Abs(a[i])));
  });
  auto moderate = AsSigned(inRange << 1) & (largest - AsSigned(0x1p63f));
  if constexpr (kHow == Moderate::kQuotients) moderate &= AsSigned(0x1p-60f) - 1 - smallest;
  return All(moderate);
}

template <Moderate kHow = Moderate::kOperands>
VEK_INLINE bool AreModerate(Floats a, Floats b) {
  return AreModerate<kHow>(std::array{a}, std::array{b});
}

// An infinity with the dividend's sign, or the given NaN if the dividend is zero or a NaN.
template <Vector V>
VEK_INLINE V OverZero(V a, V nan) {
  return ((a == 0) | (a != a)) ? nan : CopySign(Splat<V>(kInfinity), a);
}

// Div's walk. dst's alignment splits a call into a head, groups of 16 refined as InGroups, and a tail; the head and
// the tail are refined as OutsideGroups, and a call with no group is one run of them. Three things shape the walk:
// - Where AreModerate holds, the refinement needs no test of its range; DivideAny takes the other operands.
// - DivideAny gives a whole vector a true division when one of its lanes needs it, and tests every quotient, and so
//   raises flags for the lanes beside the one that needs it. It therefore sees the vectors of a plain walk from the
//   start of each run: whole vectors, then one for the rest; in the groups, steps of four vectors, and one vector at a
//   time for the last two.
// - No masked store: a run outside the groups goes in whole vectors and in pieces from both ends (EndPieces), all
//   computed before any is stored, so that dst may be the dividends.
using OutsideGroups = Refinement<Refine::kQuotient, true>;
using InGroups = Refinement<Refine::kReciprocal, true>;
constexpr int kGroup = 16;

// One vector of quotients of any operands. A zero divisor is noted, and gets the infinity or the NaN of OverZero.
template <class Refined>
VEK_INLINE Floats DivideAny(Floats b, Floats a, ZeroDivisors& zeros) {
  const auto zero = zeros.Note(b == 0);
  const Floats q = QuotientInAnyRange<Refined>(a, zero ? 1.0f : b);
  if (!Any(zero)) [[likely]]
    return q;
  return zero ? OverZero(a, As<Floats>(Splat<Vec<int32_t>>(kZeroByZeroBits))) : q;
}

// Calls ends(EndPieces) for a run of 1 to 32 floats, in as many vectors as the two pieces fill: 8 floats make one, not
// the same one twice, and pieces that make less than a vector are repeated to fill one.
template <class Ends>
VEK_INLINE void ForFloatEnds(ptrdiff_t count, Ends ends) {
  ForTwoEnds<2 * kWidth<float>, kWidth<float> / 2>(count, [&](auto piece) VEK_INLINE_LAMBDA {
    ends(EndPieces<std::max<int>(2 * piece, kWidth<float>), piece>{count - piece});
  });
}

// f(a, b) on each vector of two operands' lanes: one vector, or an array of them.
template <class L, class F>
VEK_INLINE L EachVector(L a, L b, F f) {
  if constexpr (Vector<L>) {
    return f(a, b);
  } else {
    L results;
    Unroll<results.size()>([&](auto i) VEK_INLINE_LAMBDA { results[i] = f(a[i], b[i]); });
    return results;
  }
}

// The quotients of a run outside the groups, 1 to 22, each by DivideAny, in the vectors of a plain walk: whole vectors
// from the run's start, then the two pieces of EndPieces for the rest. Returns whether a divisor was zero; a
// ZeroDivisors passed in would have to live in memory, in the caller's fast way as well.
[[gnu::noinline]] bool DivOutsideInAnyRange(const float* divisors, const float* dividends, float* dst,
                                            ptrdiff_t count) {
  ZeroDivisors zeros;
  ptrdiff_t at = 0;
  for (; count - at >= kWidth<float>; at += kWidth<float>)
    Store(dst + at, DivideAny<OutsideGroups>(Load<Floats>(divisors + at), Load<Floats>(dividends + at), zeros));
  if (at < count) {
    ForEndPieces<kWidth<float>>(count - at, [&](auto ends) VEK_INLINE_LAMBDA {
      ends.Store(dst + at, DivideAny<OutsideGroups>(ends.Load(divisors + at), ends.Load(dividends + at), zeros));
    });
  }
  return zeros.Met();
}

// The quotients of a run outside the groups, 1 to 22: where every operand is moderate, from the lanes of
// ForFloatEnds, and otherwise from DivOutsideInAnyRange. Returns whether a divisor was zero.
VEK_INLINE bool DivOutside(const float* divisors, const float* dividends, float* dst, ptrdiff_t count) {
  bool met = false;
  ForFloatEnds(count, [&](auto ends) VEK_INLINE_LAMBDA {
    const auto b = ends.Load(divisors), a = ends.Load(dividends);
    if (!AreModerate<Moderate::kQuotients>(a, b)) [[unlikely]] {
      met = DivOutsideInAnyRange(divisors, dividends, dst, count);
      return;
    }
    ends.Store(dst, EachVector(a, b, [](Floats x, Floats y) VEK_INLINE_LAMBDA {
                 return OutsideGroups{}(x, y, ReciprocalEstimate(y));
               }));
  });
  return met;
}

// A call without a group, and at most 22 elements. Out of line, as DivGroups is, so that the export's own code is a
// few tests and a jump: inlined, g++ 12 saves five registers and aligns the stack on every path first (bench_veks
// Div_32f/1 and Div_32f/7 show the difference).
[[gnu::noinline]] VekResult DivRun(const float* divisors, const float* dividends, float* dst, ptrdiff_t len) {
  return WarnIf(DivOutside(divisors, dividends, dst, len));
}

// A call with groups, from head to tail, and the runs before and after them. A step of four vectors that are not all
// moderate goes to DivideAny; of the last two, so does every vector from the first that is not moderate on.
[[gnu::noinline]] VekResult DivGroups(const float* divisors, const float* dividends, float* dst, ptrdiff_t len,
                                      ptrdiff_t head, ptrdiff_t tail) {
  bool met = head > 0 && DivOutside(divisors, dividends, dst, head);
  // Zero divisors are noted vector by vector, where they can be met at all, so that the moderate way keeps no
  // vector of them, which g++ 12 would keep on the stack.
  const auto divide = [&](const auto& a, const auto& b, bool moderate, ptrdiff_t at, auto i) VEK_INLINE_LAMBDA {
    Floats q;
    if (moderate) [[likely]] {
      q = InGroups{}(a[i], b[i], ReciprocalEstimate(b[i]));
    } else {
      ZeroDivisors zeros;
      q = DivideAny<InGroups>(b[i], a[i], zeros);
      met |= zeros.Met();
    }
    Store(dst + at + i * kWidth<float>, q);
  };
  const auto load = [&](const float* array, ptrdiff_t at, auto vectors) VEK_INLINE_LAMBDA {
    std::array<Floats, vectors> v;
    Unroll<vectors>([&](auto i) VEK_INLINE_LAMBDA { v[i] = Load<Floats>(array + at + i * kWidth<float>); });
    return v;
  };
  ptrdiff_t at = head;
  for (; tail - at >= 4 * kWidth<float>; at += 4 * kWidth<float>) {
    const auto a = load(dividends, at, Index<4>{}), b = load(divisors, at, Index<4>{});
    const bool moderate = AreModerate(a, b);
    Unroll<4>([&](auto i) VEK_INLINE_LAMBDA { divide(a, b, moderate, at, i); });
  }
  if (at < tail) {
    const auto a = load(dividends, at, Index<2>{}), b = load(divisors, at, Index<2>{});
    const bool both = AreModerate(a, b), first = both || AreModerate(std::array{a[0]}, std::array{b[0]});
    divide(a, b, first, at, Index<0>{});
    divide(a, b, both, at, Index<1>{});
  }
  if (tail < len) met |= DivOutside(divisors + tail, dividends + tail, dst + tail, len - tail);
  return WarnIf(met);
}

// A call shorter than a group has none; the groups begin where dst is aligned.
VekResult Div(const float* divisors, const float* dividends, float* dst, int len) {
  if (VekResult error = CheckVectors(len, divisors, dividends, dst)) return error;
  if (len < kGroup) return DivRun(divisors, dividends, dst, len);
  const auto [head, tail] = BoundsOfGroups(len, HeadToAlignment<Unaligned::kRoundDown>(dst), kGroup);
  if (head == tail) return DivRun(divisors, dividends, dst, len);
  return DivGroups(divisors, dividends, dst, len, head, tail);
}

// A constant over a vector. It takes the vector's pieces in order.
class ReversedDivision {
 public:
  ReversedDivision(const float* src, float val, float* dst, ptrdiff_t len)
      : src_(src), left_(len), dst_(dst), val_(val) {}

  VekResult Run() {
    if (IsAligned(src_, sizeof(float)) && IsAligned(dst_, sizeof(float))) {
      if (!IsAligned(dst_, 2 * sizeof(float))) TakeGroups(1);
      if (!IsAligned(dst_, 4 * sizeof(float)) && left_ >= 2) TakeGroups(2);
      // A zero or subnormal constant may meet an infinite estimate as ∞·0 in the test of the quotients' range.
      if ((std::bit_cast<uint32_t>(val_) & std::bit_cast<uint32_t>(kInfinity)) == 0)
        TakeBlocks<true>(left_ - left_ % kWidth<float>);
      else
        TakeBlocks<false>(left_ - left_ % kWidth<float>);
    }
    TakeGroups(left_ - left_ % 4);
    TakeGroups(left_ & 2);
    TakeGroups(left_);
    return WarnIf(met_);
  }

 private:
  // One zero divisor sends its whole group to a true division.
  VEK_INLINE Group OverGroup(Group b, Group a) {
    const auto zero = b == 0;
    if (!Any(zero)) return QuotientInAnyRange<Refinement<Refine::kReciprocal, false>>(a, b);
    met_ = true;
    const Group nan = Splat<Group>(kQuietNan), q = a / (zero ? 1.0f : b);
    return zero ? OverZero(a, nan) : b != b ? nan : q;
  }

  // One group of 1 or 2 elements, or any number of groups of 4.
  void TakeGroups(ptrdiff_t count) {
    Map<kLanes<Group>, 1>(
        dst_, count, [this](Group b, Group a) VEK_INLINE_LAMBDA { return OverGroup(b, a); }, src_, val_);
    Skip(count);
  }

  // The divisors [low, high) whose estimates r make r·val safe to refine, with no test of the caller's mode or of the
  // product, as AllSafe would find it. From |val|·2^101, less 2^-11 of it for the estimate's error, a divisor may give
  // r·val below kLeastRefined, where a flush would take the series' steps; from 2^125 an estimate may be zero. Below
  // |val|·2^-127, raised by 2^-11 of it for the estimate's error of at most 1.5·2^-12 and the product's rounding, r·val
  // may reach 2^127. None for a zero, subnormal or not finite val, and none below the least normal.
  static std::pair<float, float> SafeDivisors(float val) {
    constexpr uint32_t kLeast = MagnitudeBits(std::numeric_limits<float>::min()), kOctaves127 = 127u << 23,
                       kOctaves101 = 101u << 23, kElevenths = 1u << 13;
    const uint32_t magnitude = MagnitudeBits(val);
    const bool normal = magnitude - kLeast < MagnitudeBits(kInfinity) - kLeast;
    const uint32_t low = std::max(magnitude + kElevenths, kOctaves127 + kLeast) - kOctaves127;
    const uint32_t high = std::min(magnitude + kOctaves101 - kElevenths, MagnitudeBits(0x1p125f));
    return {std::bit_cast<float>(normal ? low : 0), std::bit_cast<float>(normal ? high : 0)};
  }

  // A block whose divisors are SafeDivisors takes the series with no other test. The test of the divisors replaces
  // that of zeros, which under denormals-are-zero the subnormal ones are; any other block tests its zeros.
  template <bool kZeroConstant>
  void TakeBlocks(ptrdiff_t count) {
    using Refined = Refinement<Refine::kQuotient, false>;
    const auto [low, high] = SafeDivisors(val_);
    const auto op = [this, low, high](Floats b, Floats a) VEK_INLINE_LAMBDA {
      if (All(MagnitudesIn(b, low, high))) [[likely]]
        return Refined{}(a, b, ReciprocalEstimate(b));
      if (!Any(b == 0)) return QuotientInAnyRange<Refined, kZeroConstant>(a, b);
      return Join(OverGroup(LowHalf(b), LowHalf(a)), OverGroup(HighHalf(b), HighHalf(a)));
    };
    Map<0, 1>(dst_, count, op, src_, val_);
    Skip(count);
  }

  void Skip(ptrdiff_t count) { src_ += count, dst_ += count, left_ -= count; }

  // The two pointers lie apart: side by side, g++ 12 moved both by one addition of a pair, whose load of the two
  // waited for the stores that had set them to retire, which took DivCRev_32f of 23 elements half as long again.
  const float* src_;
  ptrdiff_t left_;
  float* dst_;
  float val_;
  bool met_ = false;
};

VekResult DivCRev(const float* src, float val, float* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  return ReversedDivision(src, val, dst, len).Run();
}

}  // namespace
}  // namespace vek

VekResult veksDiv_32f(const float* src1, const float* src2, float* dst, int len) {
  return vek::Div(src1, src2, dst, len);
}
VekResult veksDiv_32f_I(const float* src, float* srcDst, int len) { return vek::Div(src, srcDst, srcDst, len); }

VekResult veksDivCRev_32f(const float* src, float val, float* dst, int len) { return vek::DivCRev(src, val, dst, len); }
VekResult veksDivCRev_32f_I(float val, float* srcDst, int len) { return vek::DivCRev(srcDst, val, srcDst, len); }
