/*
 * Checks the real norms, plain and of a difference, for 16-bit, float and double data. The 16-bit
 * forms are compared for equality: ExactNorm sums in wide integers, Truncated or a rounded root
 * turns that into the expected result, and Sweep runs the call over lengths and placements. The
 * float forms get an error bound, and further cases place elements in chosen lanes, where the
 * order of summation shows in the result. The longest runs put extreme values at lengths where
 * 32-bit lanes would wrap.
 */
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "tests/stats/placements.h"
#include "tests/support/exact.h"
#include "tests/support/fp_state.h"
#include "tests/support/repeated.h"
#include "tests/support/values.h"
#include "veks/norm.h"

namespace vek::test {
namespace {

// ExactNorm returns the sum of squares for both kL2 and kL2Sqr. For kL2 the root is left to the
// caller.
enum Kind { kInf, kL1, kL2, kL2Sqr };

// N of 16-bit data: the largest |v|, the sum of |v| or the sum of v^2, exactly.
Exact ExactNorm(Kind kind, const std::vector<int16_t>& x, const std::vector<int16_t>* y) {
  Exact n = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    // A null y selects the plain norm. The subtraction is done in Exact, so 32767 - (-32768) gives
    // 65535 and does not wrap.
    const Exact v = Exact{x[i]} - (y ? (*y)[i] : 0), magnitude = v < 0 ? -v : v;
    n = kind == kInf ? std::max(n, magnitude) : n + (kind == kL1 ? magnitude : v * v);
  }
  return n;
}

// N·2^-scaleFactor, truncated and saturated at limit.
Exact Truncated(Exact n, int scaleFactor, Exact limit) {
  // Counts of 120 and more give 0 without shifting, since a shift by the width of the type or more
  // is undefined, and the factors go up to INT_MAX.
  if (scaleFactor >= 0) return std::min(scaleFactor >= 120 ? 0 : n >> scaleFactor, limit);
  // Doubling stops once n passes the limit, so n stays small enough to hold, and a factor of
  // INT_MIN ends after a few steps. Zero would never pass the limit and needs its own test. With n
  // = 1, factor -63 and the int64_t limit, n reaches 2^63 and is cut to 2^63 - 1.
  for (int i = 0; i > scaleFactor && n != 0 && n <= limit; --i) n *= 2;
  return std::min(n, limit);
}

// Calls norm(src1, src2, len) on the first len values at every placement, and compares with want(len).
template <class T, class Call, class Want>
void Sweep(const std::vector<T>& x, const std::vector<T>& y, const std::vector<int>& lengths, Call call, Want want) {
  // Each length must not exceed the size of x or y, as the prefixes are copied without a check.
  for (int len : lengths) {
    const std::vector<T> xs(x.begin(), x.begin() + len), ys(y.begin(), y.begin() + len);
    for (Placement px : Placements(len > 1000 ? 21 : 1)) {
      // Gives the second source another offset, such as 22 for 4, so the two are seldom aligned
      // alike. An even offset stays even, which keeps 16-bit elements aligned.
      const Placement py = px.anchor == Placement::kEnd ? px : AtOffset((px.offset * 5 + 2) % 64);
      const GuardedArray<T> src1(xs, px), src2(ys, py);
      const auto got = call(src1.data(), src2.data(), len);
      const auto expected = want(xs, ys);
      ASSERT_TRUE(SameValue(got, expected)) << Describe(got) << ", not " << Describe(expected) << ", len " << len
                                            << ", " << px.Describe() << ", " << py.Describe();
    }
  }
}

std::vector<int> Lengths16(int longest) {
  std::vector<int> lengths;
  for (int len = 1; len <= 70; ++len) lengths.push_back(len);
  // The fixed lengths lie around 2^16 and at 2^17, so the data passed along with them must have at
  // least 131072 values.
  for (int len : {65535, 65536, 65537, 131072, longest}) lengths.push_back(len);
  return lengths;
}

// Checks a scaled form and its difference form at each scale factor, including shifts around the
// widths of 32 and 64 bits and both ends of int.
template <class R, class Norm, class Diff>
void CheckScaled(Kind kind, Norm norm, Diff diff, const std::vector<int16_t>& x, const std::vector<int16_t>& y,
                 const std::vector<int>& lengths) {
  constexpr Exact kLimit = std::numeric_limits<R>::max();
  for (int sf :
       {INT_MIN, -64, -63, -62, -33, -32, -31, -30, -1, 0, 1, 2, 15, 16, 30, 31, 32, 46, 47, 48, 62, 63, 64, INT_MAX}) {
    SCOPED_TRACE("scale factor " + std::to_string(sf));
    const auto want = [&](const std::vector<int16_t>& xs, const std::vector<int16_t>* ys) {
      const Exact n = ExactNorm(kind, xs, ys);
      // The 32-bit L2 result is scaled after the root and truncated last: for {3, 4} and factor -1
      // the root 5 becomes 10. Truncating before scaling would lose bits when the factor is
      // negative.
      if (kind == kL2 && sizeof(R) == 4) {
        // The clamp comes before the minus sign because INT_MIN can't be negated. A shift of 2000
        // already takes a nonzero root to infinity or to 0, so the clamp changes no result.
        const double r = std::ldexp(std::sqrt(static_cast<double>(n)), -std::clamp(sf, -2000, 2000));
        // The comparison comes before the cast, since converting a double outside the int32_t
        // range is undefined.
        return static_cast<R>(r > 2147483647.0 ? INT32_MAX : static_cast<int32_t>(r));
      }
      return static_cast<R>(Truncated(n, sf, kLimit));
    };
    // The plain norm takes the same route with the second source ignored. The call lambdas return
    // a value, so they can use EXPECT_EQ but not ASSERT_EQ.
    Sweep(
        x, y, lengths,
        [&](auto* a, auto*, int len) {
          R r;
          EXPECT_EQ(norm(a, len, &r, sf), vekResultOk);
          return r;
        },
        [&](const auto& xs, const auto&) { return want(xs, nullptr); });
    Sweep(
        x, y, lengths,
        [&](auto* a, auto* b, int len) {
          R r;
          EXPECT_EQ(diff(a, b, len, &r, sf), vekResultOk);
          return r;
        },
        [&](const auto& xs, const auto& ys) { return want(xs, &ys); });
  }
}

template <class Norm, class Diff>
void CheckToFloat(Kind kind, Norm norm, Diff diff, const std::vector<int16_t>& x, const std::vector<int16_t>& y,
                  const std::vector<int>& lengths) {
  const auto want = [&](const std::vector<int16_t>& xs, const std::vector<int16_t>* ys) {
    const Exact n = ExactNorm(kind, xs, ys);
    // At the lengths used with this check the sum of squares stays below 2^53, so it converts to
    // double exactly, and rounding starts at the root.
    if (kind == kL2) return static_cast<float>(std::sqrt(static_cast<double>(n)));
    return static_cast<float>(static_cast<int64_t>(n));
  };
  Sweep(
      x, y, lengths,
      [&](auto* a, auto*, int len) {
        float r;
        EXPECT_EQ(norm(a, len, &r), vekResultOk);
        return r;
      },
      [&](const auto& xs, const auto&) { return want(xs, nullptr); });
  Sweep(
      x, y, lengths,
      [&](auto* a, auto* b, int len) {
        float r;
        EXPECT_EQ(diff(a, b, len, &r), vekResultOk);
        return r;
      },
      [&](const auto& xs, const auto& ys) { return want(xs, &ys); });
}

// The scaled forms repeat each length for every scale factor, so they take a shorter list of their
// own. The 64-bit results exist for L1 and for the squared L2 norm, which outgrow 32 bits soonest.
void CheckAll16(const std::vector<int16_t>& x, const std::vector<int16_t>& y, const std::vector<int>& lengths,
                const std::vector<int>& scaledLengths) {
  CheckToFloat(kInf, veksNorm_Inf_16s32f, veksNormDiff_Inf_16s32f, x, y, lengths);
  CheckToFloat(kL1, veksNorm_L1_16s32f, veksNormDiff_L1_16s32f, x, y, lengths);
  CheckToFloat(kL2, veksNorm_L2_16s32f, veksNormDiff_L2_16s32f, x, y, lengths);
  CheckScaled<int32_t>(kInf, veksNorm_Inf_16s32s_Sfs, veksNormDiff_Inf_16s32s_Sfs, x, y, scaledLengths);
  CheckScaled<int32_t>(kL1, veksNorm_L1_16s32s_Sfs, veksNormDiff_L1_16s32s_Sfs, x, y, scaledLengths);
  CheckScaled<int32_t>(kL2, veksNorm_L2_16s32s_Sfs, veksNormDiff_L2_16s32s_Sfs, x, y, scaledLengths);
  CheckScaled<int64_t>(kL1, veksNorm_L1_16s64s_Sfs, veksNormDiff_L1_16s64s_Sfs, x, y, scaledLengths);
  CheckScaled<int64_t>(kL2Sqr, veksNorm_L2Sqr_16s64s_Sfs, veksNormDiff_L2Sqr_16s64s_Sfs, x, y, scaledLengths);
}

TEST(NormReal, SixteenBitAgainstExactArithmetic) {
  // Lengths16 asks for up to 131072 values and for this length, so it must not drop below that.
  const int longest = 140000;
  const std::vector<int> scaledLengths = {1, 2, 15, 16, 17, 33, 65537};
  CheckAll16(Generate<int16_t>(longest, Mixed<int16_t>, 1), Generate<int16_t>(longest, Mixed<int16_t>, 2),
             Lengths16(longest), scaledLengths);
  // The extremes, in a run longer than any block.
  CheckAll16(std::vector<int16_t>(longest, -32768), std::vector<int16_t>(longest, 32767), Lengths16(longest),
             scaledLengths);
}

TEST(NormReal, SixteenBitCases) {
  // 65536 magnitudes of 32768 sum to 2^31, one more than INT32_MAX, so factor 0 saturates and
  // factor 1 gives exactly 2^30.
  const std::vector<int16_t> lowest(65536, -32768);
  int32_t r;
  int64_t r64;
  ASSERT_EQ(veksNorm_L1_16s32s_Sfs(lowest.data(), 65536, &r, 0), vekResultOk);
  EXPECT_EQ(r, INT32_MAX);
  ASSERT_EQ(veksNorm_L1_16s32s_Sfs(lowest.data(), 65536, &r, 1), vekResultOk);
  EXPECT_EQ(r, 1 << 30);
  const int16_t ones[] = {1, 1}, threeFour[] = {3, 4};
  // The root of 2 is truncated to 1, not rounded. With factor -1 the root 5 of {3, 4} is doubled
  // to 10.
  ASSERT_EQ(veksNorm_L2_16s32s_Sfs(ones, 2, &r, 0), vekResultOk);
  EXPECT_EQ(r, 1);
  ASSERT_EQ(veksNorm_L2_16s32s_Sfs(threeFour, 2, &r, -1), vekResultOk);
  EXPECT_EQ(r, 10);
  // 1 · 2^63 is one past INT64_MAX and saturates.
  ASSERT_EQ(veksNorm_L1_16s64s_Sfs(ones, 1, &r64, -63), vekResultOk);
  EXPECT_EQ(r64, INT64_MAX);
  ASSERT_EQ(veksNorm_L2Sqr_16s64s_Sfs(lowest.data(), 80, &r64, 0), vekResultOk);
  EXPECT_EQ(r64, int64_t{80} << 30);
  // L1 converts in the caller's mode: 2^24 + 1 rounds up.
  std::vector<int16_t> sum(513, 32767);
  sum[512] = 513;  // 512·32767 + 513 = 2^24 + 1.
  float f;
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kUpward, [&] {
    ASSERT_EQ(veksNorm_L1_16s32f(sum.data(), 513, &f), vekResultOk);
    // Floats are 2 apart just above 2^24, so rounding up gives 2^24 + 2 where the default mode
    // would give 2^24.
    EXPECT_EQ(f, 0x1p24f + 2);
  });
}

// Float data: whole numbers are summed exactly in any order; others within len·eps·Σ|term| of long double.
template <class T, class Norm, class Diff>
void CheckFloat(Kind kind, Norm norm, Diff diff) {
  for (bool whole : {true, false}) {
    // Whole values lie in -16 to 16, so a difference is at most 32 and 300 squares sum to at most
    // 307200. That is far below 2^24, and even float partial sums are exact.
    const auto make = whole ? Generator<T>([](Random& r) { return static_cast<T>(static_cast<int>(r() % 33) - 16); })
                            : Uniform<T>(-4, 4);
    const auto x = Generate<T>(300, make, 3), y = Generate<T>(300, make, 4);
    for (bool difference : {false, true}) {
      for (int len = 1; len <= 300; len += len < 70 ? 1 : 23) {
        long double exact = 0, magnitudes = 0;
        for (int i = 0; i < len; ++i) {
          const T v = difference ? x[i] - y[i] : x[i];
          const long double term = kind == kL2 ? static_cast<long double>(v) * v : std::fabs(v);
          exact = kind == kInf ? std::max(exact, term) : exact + term;
          magnitudes += term;
        }
        // The infinity norm only selects a value and adds nothing, so it must match exactly for
        // uniform data too.
        const long double bound = whole || kind == kInf ? 0 : len * std::numeric_limits<T>::epsilon() * magnitudes;
        if (kind == kL2) exact = std::sqrt(exact);
        for (Placement p : Placements(whole ? 1 : 4)) {
          const std::vector<T> xs(x.begin(), x.begin() + len), ys(y.begin(), y.begin() + len);
          const GuardedArray<T> src1(xs, p), src2(ys, p.anchor == Placement::kEnd ? p : AtOffset((p.offset + 8) % 64));
          T r;
          ASSERT_EQ(difference ? diff(src1.data(), src2.data(), len, &r) : norm(src1.data(), len, &r), vekResultOk);
          // A rounded square root moves by at most half an ulp more.
          const long double slack =
              kind == kL2 ? (bound / (2 * exact + 1) + exact * std::numeric_limits<T>::epsilon()) : bound;
          ASSERT_LE(std::fabs(r - exact), slack) << "len " << len << (difference ? " diff, " : ", ") << p.Describe();
        }
      }
    }
  }
}

TEST(NormReal, FloatAgainstLongDouble) {
  CheckFloat<float>(kInf, veksNorm_Inf_32f, veksNormDiff_Inf_32f);
  CheckFloat<float>(kL1, veksNorm_L1_32f, veksNormDiff_L1_32f);
  CheckFloat<float>(kL2, veksNorm_L2_32f, veksNormDiff_L2_32f);
  CheckFloat<double>(kInf, veksNorm_Inf_64f, veksNormDiff_Inf_64f);
  CheckFloat<double>(kL1, veksNorm_L1_64f, veksNormDiff_L1_64f);
  CheckFloat<double>(kL2, veksNorm_L2_64f, veksNormDiff_L2_64f);
}

// Takes a fixed offset and not a sweep, because the offset decides which lane each element goes
// to, and the cases below depend on that.
template <class T, class Norm>
T NormAt(Norm norm, const std::vector<T>& values, int offset) {
  const GuardedArray<T> src(values, AtOffset(offset));
  T r;
  EXPECT_EQ(norm(src.data(), static_cast<int>(values.size()), &r), vekResultOk);
  return r;
}

TEST(NormReal, LanesOfTheFloatForms) {
  const float nan = NAN;
  // The NaN is in lane 0, and the later 4 in the same lane replaces it. In the next case no
  // element follows the NaN in its lane, so it remains.
  EXPECT_EQ(NormAt<float>(veksNorm_Inf_32f, {nan, 1, 2, 3, 4}, 0), 4);
  EXPECT_TRUE(std::isnan(NormAt<float>(veksNorm_Inf_32f, {1, 2, 3, 4, 5, 6, nan, 7}, 0)));
  EXPECT_TRUE(std::isnan(NormAt<float>(veksNorm_L1_32f, {nan, 1, 2, 3, 4}, 0)));
  EXPECT_TRUE(SameBits(NormAt<double>(veksNorm_Inf_64f, {-0.0}, 0), 0.0));
  EXPECT_EQ(NormAt<float>(veksNorm_L2_32f, {1e20f}, 0), INFINITY);
  // 2^24 and two ones: in lanes that meet only at the end, or one after the other in lane 0.
  const float big = 0x1p24f;
  // Added to 2^24 one at a time in single precision, both ones would be lost, as 2^24 + 1 rounds
  // back to 2^24. The result 2^24 + 2 shows that they were joined first.
  const std::vector<float> values = {big, 1, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(NormAt<float>(veksNorm_L1_32f, values, 0), big + 2);
  // 4 bytes past alignment, a head of three: the first two go to lanes 0 and 1, the third to lane 0, and the last
  // element to lane 0 as well.
  EXPECT_EQ(NormAt<float>(veksNorm_L1_32f, {big, 1, 0, 1}, 4), big);
  // The same values without an offset fall into four separate lanes, so both ones are kept.
  EXPECT_EQ(NormAt<float>(veksNorm_L1_32f, {big, 1, 0, 1}, 0), big + 2);
  // The rest after the groups goes into A alone, and its single element into lane 0.
  const std::vector<double> doubles = {0x1p53, 0, 0, 0, 1, 1, 1};
  // The group of four takes 2^53, and the three ones are the rest. Two go to lane 0 and vanish one
  // by one, and the single one from lane 1 is then rounded away as well.
  EXPECT_EQ(NormAt<double>(veksNorm_L1_64f, doubles, 0), 0x1p53);
  // At offset 8 the elements are grouped differently and two of the ones reach the total, so a
  // change in the handling of head or rest shows here.
  EXPECT_EQ(NormAt<double>(veksNorm_L1_64f, doubles, 8), 0x1p53 + 2);
}

// Of two NaNs in one lane the earlier comes through the sums: here in lane 0 of the first group and of the third.
TEST(NormReal, EarlierNaNOfALane) {
  // The second argument only carries the element type.
  const auto check = [](auto norm, auto zero) {
    using T = decltype(zero);
    // A group is 32 bytes, 8 floats or 4 doubles, so indexes 0 and 2 · kGroup share lane 0 as long
    // as the data start at offset 0.
    constexpr int kGroup = 32 / sizeof(T);
    std::vector<T> values(4 * kGroup, 1);
    values[0] = QuietNaN<T>(1);
    values[2 * kGroup] = QuietNaN<T>(2);
    // The two NaNs differ only in their payload, so the bits are compared. An x86 addition of two
    // NaNs returns the first operand's, which makes the operand order in the sums matter.
    EXPECT_TRUE(SameBits(NormAt<T>(norm, values, 0), QuietNaN<T>(1)));
  };
  check(veksNorm_L1_32f, 0.0f);
  check(veksNorm_L2_32f, 0.0f);
  check(veksNorm_L1_64f, 0.0);
  check(veksNorm_L2_64f, 0.0);
}

TEST(NormReal, OrderOfChecks) {
  float f = 7;
  const float x[1] = {1};
  EXPECT_EQ(veksNorm_L1_32f(nullptr, 0, &f), vekResultNullPointer);
  EXPECT_EQ(veksNormDiff_L1_32f(x, nullptr, 1, &f), vekResultNullPointer);
  EXPECT_EQ(veksNorm_L2_32f(x, 1, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksNorm_L2_32f(x, 0, &f), vekResultBadLength);
  // Pointer before length holds for the 16-bit form too, and f keeps its 7 through these failures.
  EXPECT_EQ(veksNorm_Inf_16s32f(nullptr, -1, &f), vekResultNullPointer);
  const int16_t s[1] = {1};
  EXPECT_EQ(veksNormDiff_Inf_16s32f(s, s, -1, &f), vekResultBadLength);
  EXPECT_EQ(f, 7);
}

// The L1 sums gather two magnitudes a step in each 32-bit lane, over runs that no magnitude of up to 65535 can fill:
// an unbroken run would first wrap at 2^15 + 1 steps, 524304 elements. The extremes there, and past two runs.
TEST(NormReal, SixteenBitExactWhereTheRunsFill) {
  // A step adds at most 2 · 65535 = 131070 to a lane. After 2^15 steps that is 4294901760, still
  // below 2^32, and one step more would wrap.
  const int longest = (1 << 20) + 19;
  const std::vector<int> lengths = {(1 << 18) + 1, 16 * ((1 << 15) + 1), longest};
  CheckAll16(std::vector<int16_t>(longest, -32768), std::vector<int16_t>(longest, 32767), lengths,
             {16 * ((1 << 15) + 1)});
}

// INT_MAX elements of the extremes, the most that any lane or run can take.
TEST(LargeNormReal, SixteenBitAtTheLongestLength) {
  const int len = INT_MAX;
  // Held as Exact so that the products below are formed without overflowing int.
  const Exact n = len;
  const RepeatedArray<int16_t> lowest({INT16_MIN}, len), highest({INT16_MAX}, len);
  int64_t wide = 0;
  int32_t narrow = 0;
  float f = 0;
  ASSERT_EQ(veksNorm_L1_16s64s_Sfs(lowest.data(), len, &wide, 0), vekResultOk);
  EXPECT_EQ(wide, n * 32768);
  ASSERT_EQ(veksNorm_L1_16s32s_Sfs(lowest.data(), len, &narrow, 16), vekResultOk);
  // The sum n · 2^15 shifted right by 16 is n / 2, truncated to 1073741823, which fits in 32 bits.
  EXPECT_EQ(narrow, n / 2);
  ASSERT_EQ(veksNorm_L1_16s32f(lowest.data(), len, &f), vekResultOk);
  EXPECT_EQ(f, static_cast<float>(n * 32768));
  ASSERT_EQ(veksNormDiff_L1_16s64s_Sfs(highest.data(), lowest.data(), len, &wide, 0), vekResultOk);
  EXPECT_EQ(wide, n * 65535);
  ASSERT_EQ(veksNormDiff_L1_16s32s_Sfs(lowest.data(), highest.data(), len, &narrow, 17), vekResultOk);
  // Multiplication binds tighter than the shift, so the full sum is formed first and then scaled
  // to just under 2^30.
  EXPECT_EQ(narrow, n * 65535 >> 17);
  ASSERT_EQ(veksNorm_L2Sqr_16s64s_Sfs(lowest.data(), len, &wide, 0), vekResultOk);
  EXPECT_EQ(wide, n << 30);
  ASSERT_EQ(veksNormDiff_L2Sqr_16s64s_Sfs(highest.data(), lowest.data(), len, &wide, 0), vekResultOk);
  // n · 65535 · 65535 lies a little below 2^63, so even the largest squared sum fits in int64_t
  // without saturating.
  EXPECT_EQ(wide, n * 65535 * 65535);
  ASSERT_EQ(veksNorm_L2_16s32s_Sfs(lowest.data(), len, &narrow, 0), vekResultOk);
  // The root is about 1.52 · 10^9, within the int32_t range, so factor 0 does not saturate.
  EXPECT_EQ(narrow, static_cast<int32_t>(std::sqrt(static_cast<double>(n << 30))));
  ASSERT_EQ(veksNormDiff_L2_16s32f(highest.data(), lowest.data(), len, &f), vekResultOk);
  EXPECT_EQ(f, static_cast<float>(std::sqrt(static_cast<double>(n * 65535 * 65535))));
}

}  // namespace
}  // namespace vek::test
