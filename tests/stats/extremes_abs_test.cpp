/*
 * Compares element-wise maxima and minima, and the extremes of magnitudes, with simple scalar
 * models. The element-wise part hands two comparison lambdas to a sweep, then pins down ties, NaNs
 * and a very large count with literal arrays. The magnitude part generates a vector, finds the
 * expected value and first index with Scan, and runs the value and index forms on the same
 * elements at many placements in memory. The remaining tests fix what generated data may miss:
 * saturation of the lowest integer, NaNs whose effect depends on alignment, and the order of the
 * argument checks.
 */
#include "veks/extremes_abs.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/stats/placements.h"
#include "tests/support/sweep.h"
#include "tests/support/values.h"

namespace vek::test {
namespace {

// ---- Element-wise ----

const auto kMax = [](auto a, auto b) { return a > b ? a : b; };
// Like kMax, this yields b whenever the comparison is false, so ties and NaNs go to the second
// operand: kMin(-0.0f, 0.0f) is 0.0f, and a NaN in a gives b. The operand order is thus part of
// the expected result.
const auto kMin = [](auto a, auto b) { return a < b ? a : b; };

TEST(ExtremesEvery, SignedLengths) {
  SWEEP(veksMaxEvery_8u_I, kMax, In(), InOut(), Len());
  SWEEP(veksMinEvery_8u_I, kMin, In(), InOut(), Len());
  SWEEP(veksMaxEvery_16u_I, kMax, In(), InOut(), Len());
  SWEEP(veksMinEvery_16u_I, kMin, In(), InOut(), Len());
  SWEEP(veksMaxEvery_16s_I, kMax, In(), InOut(), Len());
  SWEEP(veksMinEvery_16s_I, kMin, In(), InOut(), Len());
  SWEEP(veksMaxEvery_32s_I, kMax, In(), InOut(), Len());
  SWEEP(veksMinEvery_32s_I, kMin, In(), InOut(), Len());
  SWEEP(veksMaxEvery_32f_I, kMax, In(), InOut(), Len());
  SWEEP(veksMinEvery_32f_I, kMin, In(), InOut(), Len());
}

TEST(ExtremesEvery, UnsignedLengths) {
  // A length of -1 is 2^32 - 1 here, which the sweep cannot give arrays for.
  const SweepOptions options{.checkErrors = false};
  SWEEP_WITH(options, veksMaxEvery_8u, kMax, In(), In(), Out(), Len());
  SWEEP_WITH(options, veksMinEvery_8u, kMin, In(), In(), Out(), Len());
  SWEEP_WITH(options, veksMaxEvery_16u, kMax, In(), In(), Out(), Len());
  SWEEP_WITH(options, veksMinEvery_16u, kMin, In(), In(), Out(), Len());
  SWEEP_WITH(options, veksMaxEvery_32f, kMax, In(), In(), Out(), Len());
  SWEEP_WITH(options, veksMinEvery_32f, kMin, In(), In(), Out(), Len());
  SWEEP_WITH(options, veksMaxEvery_64f, kMax, In(), In(), Out(), Len());
  SWEEP_WITH(options, veksMinEvery_64f, kMin, In(), In(), Out(), Len());
  // The 64f in-place forms stand here, apart from the other in-place forms above, because their
  // length is unsigned too.
  SWEEP_WITH(options, veksMaxEvery_64f_I, kMax, In(), InOut(), Len());
  SWEEP_WITH(options, veksMinEvery_64f_I, kMin, In(), InOut(), Len());

  float f[1] = {};
  EXPECT_EQ(veksMaxEvery_32f(f, f, f, 0), vekResultBadLength);
  // Both arguments are bad here, and the null pointer is reported ahead of the zero length.
  EXPECT_EQ(veksMaxEvery_32f(f, nullptr, f, 0), vekResultNullPointer);
  double d[1] = {};
  EXPECT_EQ(veksMinEvery_64f_I(d, d, 0), vekResultBadLength);
  EXPECT_EQ(veksMinEvery_64f_I(nullptr, d, 1), vekResultNullPointer);
}

TEST(ExtremesEvery, TiesAndNans) {
  const float nan = NAN;
  // The pairs cover NaN second, NaN first, a tie and zeros of opposite sign. The second operand
  // wins when neither is greater, so maximum and minimum give the same four results: NaN, 2, 3 and
  // +0.
  const float a[] = {1, nan, 3, -0.0f}, b[] = {nan, 2, 3, 0.0f};
  float dst[4];
  ASSERT_EQ(veksMaxEvery_32f(a, b, dst, 4), vekResultOk);
  EXPECT_TRUE(std::isnan(dst[0]) && dst[1] == 2 && dst[2] == 3 && !std::signbit(dst[3]));
  ASSERT_EQ(veksMinEvery_32f(a, b, dst, 4), vekResultOk);
  EXPECT_TRUE(std::isnan(dst[0]) && dst[1] == 2 && dst[2] == 3 && !std::signbit(dst[3]));
  const double src[] = {NAN, 2};
  // In place, the old content of srcDst is the second operand: NaN against 1 leaves 1, and 2
  // against NaN leaves the NaN.
  double srcDst[] = {1, NAN};
  ASSERT_EQ(veksMaxEvery_64f_I(src, srcDst, 2), vekResultOk);
  EXPECT_TRUE(srcDst[0] == 1 && std::isnan(srcDst[1]));
}

// An unsigned count of 2^31 and more is taken whole. Two arrays of 2 GB.
TEST(LargeExtremesEvery, CountsFrom2To31) {
  // Read as a signed 32-bit int this count would be negative. The extra 37 also keeps it from
  // being a multiple of a vector width, so a tail remains.
  const uint32_t len = (uint32_t{1} << 31) + 37;
  std::vector<uint8_t> a(len, 7), b(len, 3);
  // The last element is the one place where b holds the larger value, so 200 there and 7 elsewhere
  // tells the tail from the body. The output is b itself, which spares a third array.
  a[len - 1] = 1, b[len - 1] = 200;
  ASSERT_EQ(veksMaxEvery_8u(a.data(), b.data(), b.data(), len), vekResultOk);
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(b[len - 2], 7);
  EXPECT_EQ(b[len - 1], 200);
  // Elements that were skipped would still hold 3, so the count of sevens shows that all but the
  // last were written.
  EXPECT_EQ(std::count(b.begin(), b.end(), 7), int64_t{len} - 1);
}

// ---- Magnitudes ----

template <class T>
double MagnitudeOf(T x) {
  if constexpr (std::floating_point<T>) return std::fabs(x);
  // The lowest integer has no positive counterpart in its own type, so its magnitude saturates:
  // -32768 becomes 32768 as a double and is then cut to 32767. Doubles hold 32-bit integers
  // exactly, so nothing is rounded.
  if constexpr (!std::floating_point<T>)
    return std::min<double>(std::fabs(static_cast<double>(x)), std::numeric_limits<T>::max());
}

// The value and first index by a plain scan, NaN elements left out.
template <class T>
std::pair<T, int> Scan(const std::vector<T>& x, bool max) {
  // These starting values are also the answer when every element is NaN: 0 for the maximum,
  // infinity for the minimum, both at index 0.
  double best = max ? 0 : INFINITY;
  int index = -1;
  for (size_t i = 0; i < x.size(); ++i) {
    const double m = MagnitudeOf(x[i]);
    if (std::isnan(m)) continue;
    // The index < 0 test takes the first number even if it equals the starting value: for the
    // maximum of {NaN, 0} it gives index 1, where m > best alone would leave the fallback 0. After
    // that the strict comparison keeps the first of equal magnitudes.
    if (index < 0 || (max ? m > best : m < best)) best = m, index = static_cast<int>(i);
  }
  return {static_cast<T>(best), std::max(index, 0)};
}

template <class T>
using ValueForm = VekResult (*)(const T*, int, T*);
// The last argument receives the index and may be null, in which case the value alone is returned.
template <class T>
using IndexForm = VekResult (*)(const T*, int, T*, int*);

template <class T>
void CheckExtremes(ValueForm<T> maxAbs, ValueForm<T> minAbs, IndexForm<T> maxIndx, IndexForm<T> minIndx,
                   const Generator<T>& make, const std::vector<int>& lengths, int step) {
  // One vector of the greatest length is generated, and the shorter lengths are prefixes of it.
  // The list of lengths must not be empty, since the result of max_element is dereferenced.
  const auto x = Generate<T>(*std::max_element(lengths.begin(), lengths.end()), make, 11);
  for (int len : lengths) {
    const std::vector<T> xs(x.begin(), x.begin() + len);
    for (bool max : {true, false}) {
      const auto [value, index] = Scan(xs, max);
      // Lengths above 5000 use a coarser step than the caller's, as the work grows with length
      // times placements.
      for (Placement p : Placements(len > 5000 ? 17 : step)) {
        const GuardedArray<T> src(xs, p);
        T got, gotWithIndex;
        int gotIndex;
        ASSERT_EQ((max ? maxIndx : minIndx)(src.data(), len, &gotWithIndex, &gotIndex), vekResultOk);
        ASSERT_TRUE(SameValue(gotWithIndex, value) && gotIndex == index)
            << Describe(gotWithIndex) << " at " << gotIndex << ", not " << Describe(value) << " at " << index
            << (max ? " max" : " min") << ", len " << len << ", " << p.Describe();
        // Without NaN the value forms agree, and so do the index forms given no index.
        if constexpr (std::floating_point<T>)
          if (std::any_of(xs.begin(), xs.end(), [](T v) { return std::isnan(v); })) continue;
        ASSERT_EQ((max ? maxAbs : minAbs)(src.data(), len, &got), vekResultOk);
        ASSERT_TRUE(SameValue(got, value)) << Describe(got) << ", len " << len << ", " << p.Describe();
        ASSERT_EQ((max ? maxIndx : minIndx)(src.data(), len, &got, nullptr), vekResultOk);
        ASSERT_TRUE(SameValue(got, value));
      }
    }
  }
}

// Lengths 1 to 140 cover the mixes of head, full registers and tail. The long ones sit on both
// sides of 4096 and 65536, the latter being where a 16-bit index would wrap.
std::vector<int> ExtremeLengths() {
  std::vector<int> lengths;
  for (int len = 1; len <= 140; ++len) lengths.push_back(len);
  for (int len : {4095, 4097, 65535, 65537, 70001}) lengths.push_back(len);
  return lengths;
}

// Few distinct values, so that ties are many; one time in a thousand a larger one.
template <class T>
Generator<T> Tied(T low, T high) {
  // The bounds are captured by value because the generator outlives this call. The remainder
  // becomes an int before 4 is subtracted, giving -4 to 4 and so just five magnitudes.
  return [=](Random& random) {
    if (random() % 1000 == 0) return random() % 2 ? high : low;
    return static_cast<T>(static_cast<int>(random() % 9) - 4);
  };
}

TEST(ExtremesAbs, AgainstAScan) {
  CheckExtremes<int16_t>(veksMaxAbs_16s, veksMinAbs_16s, veksMaxAbsIndx_16s, veksMinAbsIndx_16s, Mixed<int16_t>,
                         ExtremeLengths(), 1);
  // Both rare values have the magnitude 32767 once -32768 saturates, so they tie with each other
  // and the earlier one must be reported.
  CheckExtremes<int16_t>(veksMaxAbs_16s, veksMinAbs_16s, veksMaxAbsIndx_16s, veksMinAbsIndx_16s,
                         Tied<int16_t>(-32768, 32767), ExtremeLengths(), 3);
  CheckExtremes<int32_t>(veksMaxAbs_32s, veksMinAbs_32s, veksMaxAbsIndx_32s, veksMinAbsIndx_32s, Mixed<int32_t>,
                         ExtremeLengths(), 1);
  CheckExtremes<int32_t>(veksMaxAbs_32s, veksMinAbs_32s, veksMaxAbsIndx_32s, veksMinAbsIndx_32s,
                         Tied<int32_t>(INT32_MIN, INT32_MAX), ExtremeLengths(), 3);
  CheckExtremes<float>(veksMaxAbs_32f, veksMinAbs_32f, veksMaxAbsIndx_32f, veksMinAbsIndx_32f, Mixed<float>,
                       ExtremeLengths(), 1);
  CheckExtremes<float>(veksMaxAbs_32f, veksMinAbs_32f, veksMaxAbsIndx_32f, veksMinAbsIndx_32f,
                       Tied<float>(-INFINITY, 1e30f), ExtremeLengths(), 3);
  CheckExtremes<double>(veksMaxAbs_64f, veksMinAbs_64f, veksMaxAbsIndx_64f, veksMinAbsIndx_64f, Mixed<double>,
                        ExtremeLengths(), 1);
  CheckExtremes<double>(veksMaxAbs_64f, veksMinAbs_64f, veksMaxAbsIndx_64f, veksMinAbsIndx_64f,
                        Tied<double>(-1e300, INFINITY), ExtremeLengths(), 3);
}

TEST(ExtremesAbs, Cases) {
  int16_t v16;
  int index;
  // The two orders show that 32767 and saturated -32768 tie exactly: index 0 is expected both
  // ways, for the maximum and the minimum.
  const int16_t lowest[] = {-32768}, both[] = {32767, -32768}, reversed[] = {-32768, 32767};
  ASSERT_EQ(veksMaxAbs_16s(lowest, 1, &v16), vekResultOk);
  EXPECT_EQ(v16, 32767);
  for (const int16_t* x : {both, reversed}) {
    ASSERT_EQ(veksMaxAbsIndx_16s(x, 2, &v16, &index), vekResultOk);
    EXPECT_EQ(v16, 32767);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(veksMinAbsIndx_16s(x, 2, &v16, &index), vekResultOk);
    EXPECT_EQ(index, 0);
  }
  // Negating INT32_MIN with wraparound would leave it negative and make it the minimum. Saturated
  // to 2147483647 it loses to 5.
  const int32_t mixed[] = {INT32_MIN, 5};
  int32_t v32;
  ASSERT_EQ(veksMinAbsIndx_32s(mixed, 2, &v32, &index), vekResultOk);
  EXPECT_EQ(v32, 5);
  EXPECT_EQ(index, 1);
  float f;
  const float zeros[] = {-0.0f, 0.0f};
  ASSERT_EQ(veksMinAbsIndx_32f(zeros, 2, &f, &index), vekResultOk);
  // The element at index 0 is -0.0f, but its magnitude has the sign bit cleared, hence the
  // comparison of bits.
  EXPECT_TRUE(SameBits(f, 0.0f));
  EXPECT_EQ(index, 0);
  // The minimum equals the value Scan starts from, and still has to come with the index of a real
  // element.
  const float infinities[] = {INFINITY, -INFINITY};
  ASSERT_EQ(veksMinAbsIndx_32f(infinities, 2, &f, &index), vekResultOk);
  EXPECT_EQ(f, INFINITY);
  EXPECT_EQ(index, 0);
  // A NaN is left out of the index forms.
  const float withNan[] = {1, NAN, 4, -4};
  ASSERT_EQ(veksMaxAbsIndx_32f(withNan, 4, &f, &index), vekResultOk);
  EXPECT_EQ(f, 4);
  // 4 and -4 tie, so the earlier index 2 stands.
  EXPECT_EQ(index, 2);
}

TEST(ExtremesAbs, NansOfTheValueForms) {
  const float nan = NAN;
  const auto value = [](ValueForm<float> form, std::vector<float> x, int offset) {
    const GuardedArray<float> src(x, AtOffset(offset));
    float r;
    EXPECT_EQ(form(src.data(), static_cast<int>(x.size()), &r), vekResultOk);
    return r;
  };
  for (ValueForm<float> form : {veksMaxAbs_32f, veksMinAbs_32f}) {
    EXPECT_TRUE(std::isnan(value(form, {nan}, 0)));
    EXPECT_TRUE(std::isnan(value(form, {nan, 1}, 0)));
    // In these short arrays a leading NaN survives and a trailing one is dropped, so the value
    // forms do not treat NaN symmetrically.
    EXPECT_EQ(value(form, {1, nan}, 0), 1);
  }
  // The last element of 64 is a NaN: paired away in the aligned groups, alone in its lane otherwise.
  std::vector<float> x(64, 2);
  x[10] = -5, x[63] = nan;
  EXPECT_EQ(value(veksMaxAbs_32f, x, 0), 5);
  // An offset of 2 is half a float, so no whole number of elements reaches an aligned address and
  // the NaN comes through. At offset 4, one whole float, the result is 5 again.
  EXPECT_TRUE(std::isnan(value(veksMaxAbs_32f, x, 2)));
  EXPECT_EQ(value(veksMaxAbs_32f, x, 4), 5);
  std::vector<double> y(32, 2);
  y[31] = nan;
  double r;
  // Four bytes is half a double, the same situation as offset 2 for floats.
  const GuardedArray<double> unaligned(y, AtOffset(4));
  ASSERT_EQ(veksMinAbs_64f(unaligned.data(), 32, &r), vekResultOk);
  EXPECT_TRUE(std::isnan(r));
  const GuardedArray<double> aligned(y, AtOffset(0));
  ASSERT_EQ(veksMinAbs_64f(aligned.data(), 32, &r), vekResultOk);
  EXPECT_EQ(r, 2);
}

TEST(ExtremesAbs, OrderOfChecks) {
  float f = 3;
  int index = 7;
  // A null source with length 0 reports the null pointer, so pointers are checked before the
  // length.
  EXPECT_EQ(veksMaxAbsIndx_32f(nullptr, 0, &f, &index), vekResultNullPointer);
  EXPECT_EQ(veksMaxAbsIndx_32f(&f, 1, nullptr, &index), vekResultNullPointer);
  EXPECT_EQ(veksMaxAbsIndx_32f(&f, 0, &f, &index), vekResultBadLength);
  EXPECT_EQ(veksMinAbs_32f(&f, -1, &f), vekResultBadLength);
  // None of the failed calls may have written to its outputs.
  EXPECT_EQ(f, 3);
  EXPECT_EQ(index, 7);
}

}  // namespace
}  // namespace vek::test
