// Quotients of real floats, from the processor's reciprocal estimate. With r that estimate of 1/b and e = 1 - b·r,
// 1/b is r·(1 + e + e²) to within e³. The variants order this sum differently, and callers can see the last bit.
#include "arith/zero_divisors.h"
#include "core/checks.h"
#include "simd/loop.h"
#include "veks/div.h"

namespace vek {
namespace {

using namespace simd;
using Floats = Vec<float>;
using Group = Vec<float, 4>;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kQuietNan = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kZeroByZeroBits = 0x7fbfffff;

// Whether the series is applied to r, which then multiplies the dividend, or to r times the dividend.
enum class Refine { kReciprocal, kQuotient };

template <Refine kRefine, bool kFused>
struct Refinement {
  template <Vector V>
  VEK_INLINE V operator()(V a, V b, V r) const {
    const V one = Splat<V>(1), e = kFused ? NegMulAdd(r, b, one) : one - b * r;
    const auto series = [e](V x)
                            VEK_INLINE_LAMBDA { return kFused ? MulAdd(e, MulAdd(e, x, x), x) : x + (e * x + x) * e; };
    return kRefine == Refine::kReciprocal ? series(r) * a : series(r * a);
  }
};

// a/b for nonzero b. The estimate is zero for a huge divisor and infinite for a subnormal one, and the series turns an
// infinity into a NaN: such lanes get a true division.
template <class Refined, Vector V>
VEK_INLINE V QuotientInAnyRange(V a, V b) {
  const V r = ReciprocalEstimate(b), q = Refined{}(a, r == 0 ? V{} : b, r);
  const auto usable = (r != 0) & IsFinite(q);
  return All(usable) ? q : usable ? q : a / b;
}

// Whether every divisor has a magnitude from 2^-63 up to 2^65, and every dividend one below 2^63. Then the estimates
// are normal and nothing overflows, so the refinement needs no further test.
template <size_t kVectors>
VEK_INLINE bool AreModerate(const float* dividends, const float* divisors) {
  using Bits = Vec<uint32_t>;
  // Adding 64 to an exponent field of 64 to 191, and to no other, leaves its top bit set.
  constexpr uint32_t kExponent64 = 64 << 23;
  Bits inRange = ~Bits{};
  Vec<int32_t> largest{};
  Unroll<kVectors>([&](auto i) VEK_INLINE_LAMBDA {
    const Floats a = Load<Floats>(dividends + i * kWidth<float>), b = Load<Floats>(divisors + i * kWidth<float>);
    inRange &= AsUnsigned(b) + kExponent64;
    largest = i == 0 ? AsSigned(Abs(a)) : Max(largest, AsSigned(Abs(a)));
  });
  return All(AsSigned(inRange << 1) & (largest - AsSigned(0x1p63f)));
}

// An infinity with the dividend's sign, or the given NaN if the dividend is zero or a NaN.
template <Vector V>
VEK_INLINE V OverZero(V a, V nan) {
  return ((a == 0) | (a != a)) ? nan : CopySign(Splat<V>(kInfinity), a);
}

template <class Refined>
[[gnu::noinline]] bool DivInAnyRange(const float* divisors, const float* dividends, float* dst, ptrdiff_t len) {
  ZeroDivisors zeros;
  const auto op = [&](Floats b, Floats a) VEK_INLINE_LAMBDA {
    const auto zero = zeros.Note(b == 0);
    const Floats q = QuotientInAnyRange<Refined>(a, zero ? 1.0f : b);
    if (!Any(zero)) [[likely]]
      return q;
    return zero ? OverZero(a, As<Floats>(Splat<Vec<int32_t>>(kZeroByZeroBits))) : q;
  };
  Map<0, 1>(dst, len, op, divisors, dividends);
  return zeros.Met();
}

// Divides kVectors vectors from element `at` on, if all of them are moderate, and says whether it did.
template <int kVectors>
VEK_INLINE bool DivModerate(const float* divisors, const float* dividends, float* dst, ptrdiff_t at) {
  using Refined = Refinement<Refine::kReciprocal, true>;
  if (!AreModerate<kVectors>(dividends + at, divisors + at)) [[unlikely]]
    return false;
  Unroll<kVectors>([&](auto i) VEK_INLINE_LAMBDA {
    const Floats a = Load<Floats>(dividends + at + i * kWidth<float>),
                 b = Load<Floats>(divisors + at + i * kWidth<float>);
    Store(dst + at + i * kWidth<float>, Refined{}(a, b, ReciprocalEstimate(b)));
  });
  return true;
}

// Divides the moderate vectors from element `at` on, four at a time and single vectors where fewer than four are left
// before end, which is `at` plus a multiple of 8. Returns where the first vector that is not moderate begins, or end.
VEK_INLINE ptrdiff_t DivModerateRun(const float* divisors, const float* dividends, float* dst, ptrdiff_t at,
                                    ptrdiff_t end) {
  constexpr int kStep = 4 * kWidth<float>;
  for (; at + kStep <= end && DivModerate<4>(divisors, dividends, dst, at); at += kStep) {
  }
  if (end - at < kStep) {
    for (; at < end && DivModerate<1>(divisors, dividends, dst, at); at += kWidth<float>) {
    }
  }
  return at;
}

using HeadAndTail = Refinement<Refine::kQuotient, true>;
using InGroups = Refinement<Refine::kReciprocal, true>;
constexpr int kGroup = 16;

// What Div leaves: the head, the groups from `at` on, of which the first is not moderate, and the tail. Where a group
// is not moderate, DivInAnyRange gives the same quotients, up to four vectors at a time.
[[gnu::noinline]] VekResult DivRest(const float* divisors, const float* dividends, float* dst, ptrdiff_t len,
                                    ptrdiff_t head, ptrdiff_t at) {
  const GroupBounds groups = BoundsOfGroups(len, head, kGroup);
  bool met = false;
  if (groups.head > 0) met = DivInAnyRange<HeadAndTail>(divisors, dividends, dst, groups.head);
  while (at < groups.tail) {
    const ptrdiff_t count = std::min<ptrdiff_t>(4 * kWidth<float>, groups.tail - at);
    met |= DivInAnyRange<InGroups>(divisors + at, dividends + at, dst + at, count);
    at = DivModerateRun(divisors, dividends, dst, at + count, groups.tail);
  }
  if (groups.tail < len)
    met |= DivInAnyRange<HeadAndTail>(divisors + groups.tail, dividends + groups.tail, dst + groups.tail,
                                      len - groups.tail);
  return WarnIf(met);
}

// The moderate groups at the start are divided first, by code that calls nothing, so that an aligned call whose
// divisors are all moderate returns from there.
[[gnu::noinline]] VekResult DivGroups(const float* divisors, const float* dividends, float* dst, ptrdiff_t len,
                                      GroupBounds groups) {
  const ptrdiff_t at = DivModerateRun(divisors, dividends, dst, groups.head, groups.tail);
  if (groups.head == 0 && at == len) return vekResultOk;
  return DivRest(divisors, dividends, dst, len, groups.head, at);
}

// The groups begin where dst is aligned.
VekResult Div(const float* divisors, const float* dividends, float* dst, int len) {
  if (VekResult error = CheckVectors(len, divisors, dividends, dst)) return error;
  const GroupBounds groups = BoundsOfGroups(len, HeadToAlignment<Unaligned::kRoundDown>(dst), kGroup);
  // Without a group, the head and the tail meet, and are one run of the same quotients.
  if (groups.head == groups.tail) return WarnIf(DivInAnyRange<HeadAndTail>(divisors, dividends, dst, len));
  return DivGroups(divisors, dividends, dst, len, groups);
}

// A constant over a vector. It takes the vector's pieces in order.
class ReversedDivision {
 public:
  ReversedDivision(const float* src, float val, float* dst, ptrdiff_t len)
      : src_(src), dst_(dst), left_(len), val_(val) {}

  VekResult Run() {
    if (IsAligned(src_, sizeof(float)) && IsAligned(dst_, sizeof(float))) {
      if (!IsAligned(dst_, 2 * sizeof(float))) TakeGroups(1);
      if (!IsAligned(dst_, 4 * sizeof(float)) && left_ >= 2) TakeGroups(2);
      TakeBlocks(left_ - left_ % kWidth<float>);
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

  void TakeBlocks(ptrdiff_t count) {
    using Refined = Refinement<Refine::kQuotient, false>;
    const auto op = [this](Floats b, Floats a) VEK_INLINE_LAMBDA {
      if (!Any(b == 0)) return QuotientInAnyRange<Refined>(a, b);
      return Join(OverGroup(LowHalf(b), LowHalf(a)), OverGroup(HighHalf(b), HighHalf(a)));
    };
    Map<0, 1>(dst_, count, op, src_, val_);
    Skip(count);
  }

  void Skip(ptrdiff_t count) { src_ += count, dst_ += count, left_ -= count; }

  const float* src_;
  float* dst_;
  ptrdiff_t left_;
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
