/*
 * Checks the one-level Haar transform in both directions, for float and double samples and for
 * 16-bit integers with a scale factor. ExpectHaar carries the sweep over lengths and placements:
 * it generates input, calls both directions and compares the outputs with models passed in as
 * lambdas. The float tests supply models that repeat the arithmetic step by step, the integer
 * sweep supplies exact sums that Scaled brings back to 16 bits. The other tests call the functions
 * directly with picked values, range limits and bad arguments. The inverse is not fed the
 * forward's output, so an error in one direction cannot cancel one in the other.
 */
#include <climits>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/exact.h"
#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "veks/wavelet.h"

namespace vek::test {
namespace {

// Lengths 1 to 40 leave every possible remainder for any block size up to 40, and 1001 adds a long
// odd run.
std::vector<int> Lengths() {
  std::vector<int> lengths;
  for (int len = 1; len <= 40; ++len) lengths.push_back(len);
  lengths.push_back(1001);
  return lengths;
}

// Runs both directions of one type over every length, with each array ending at an unreadable page and again at a
// few offsets, and compares them with the models element by element.
template <class T, class Fwd, class Inv, class FwdModel, class InvModel, class LastModel>
void ExpectHaar(Fwd fwd, Inv inv, FwdModel fwdModel, InvModel invModel, LastModel lastModel, uint64_t seed) {
  for (int len : Lengths()) {
    // An odd length gives the low band one value more than the high band: 5 samples make 3 low and
    // 2 high.
    const int lowLen = (len + 1) / 2, highLen = len / 2;
    for (int offset : {-1, 0, 1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "len " << len << ", offset " << offset);
      // Multiplying by count asks for different offsets within one call: for floats at offset 1
      // they are 4, 8 and 12. The remainder keeps them below 32, so offset 3 with count 3 gives 36
      // % 32 = 4.
      const auto place = [&](int count) { return offset < 0 ? kAtPageEnd : AtOffset(offset * sizeof(T) * count % 32); };
      const std::vector<T> x = Generate<T>(len, Mixed<T>, seed + len);
      const std::vector<T> low = Generate<T>(lowLen, Mixed<T>, seed + 2 * len);
      // Length 1 has no high values, but the functions still want a pointer for them that is not
      // null, hence at least one element.
      const std::vector<T> high = Generate<T>(std::max(highLen, 1), Mixed<T>, seed + 3 * len);
      const GuardedArray<T> src(x, place(1)), srcLow(low, place(2)), srcHigh(high, place(3));
      GuardedArray<T> dstLow(lowLen, place(3)), dstHigh(std::max(highLen, 1), place(2)), dst(len, place(1));
      // Copied before the calls, so that the length 1 case below can tell whether the high array
      // was written.
      const std::vector<T> untouched = dstHigh.Values();
      ASSERT_EQ(fwd(src.data(), len, dstLow.data(), dstHigh.data()), vekResultOk);
      ASSERT_EQ(inv(srcLow.data(), srcHigh.data(), dst.data(), len), vekResultOk);
      for (int k = 0; k < highLen; ++k) {
        const auto [l, h] = fwdModel(x[2 * k], x[2 * k + 1]);
        ASSERT_TRUE(SameValue(dstLow[k], l) && SameValue(dstHigh[k], h))
            << "pair " << k << ": " << Describe(x[2 * k]) << ", " << Describe(x[2 * k + 1]);
        const auto [e, o] = invModel(low[k], high[k]);
        ASSERT_TRUE(SameValue(dst[2 * k], e) && SameValue(dst[2 * k + 1], o))
            << "pair " << k << ": " << Describe(low[k]) << ", " << Describe(high[k]);
      }
      // The unpaired sample uses the final low slot, at index highLen. At length 5 the forward
      // takes x[4] to dstLow[2], and the inverse takes low[2] to dst[4].
      if (len % 2) {
        ASSERT_TRUE(SameValue(dstLow[highLen], lastModel(x[len - 1]))) << Describe(x[len - 1]);
        ASSERT_TRUE(SameValue(dst[len - 1], lastModel(low[highLen]))) << Describe(low[highLen]);
      }
      // A single sample has no difference to store. Bytes are compared instead of values, so a NaN
      // that stayed in place still counts as unchanged.
      if (len == 1) {
        ASSERT_TRUE(std::memcmp(dstHigh.data(), untouched.data(), sizeof(T)) == 0);
      }
    }
  }
}

template <class T>
void ExpectFloatHaar(VekResult (*fwd)(const T*, int, T*, T*), VekResult (*inv)(const T*, const T*, T*, int)) {
  // The low value is built from the already rounded high value, not from a halved sum. Each step
  // rounds, so the two formulas can differ in the last bits, and the model has to use the same one
  // as the library.
  const auto fwdModel = [](T x0, T x1) {
    const T high = (x1 - x0) * T{0.5};
    return std::pair(x0 + high, high);
  };
  // The low value is the mean and the high value half the difference, so no factor is needed on
  // the way back. From 3 and 7 come high 2 and low 5, and then 5 - 2 = 3 and 5 + 2 = 7.
  const auto invModel = [](T low, T high) { return std::pair(low - high, low + high); };
  // The last sample of an odd length passes unchanged both ways.
  ExpectHaar<T>(
      fwd, inv, fwdModel, invModel, [](T last) { return last; }, 1);
}

TEST(Haar, FloatsByTheirTwoOperations) {
  ExpectFloatHaar<float>(veksWTHaarFwd_32f, veksWTHaarInv_32f);
  ExpectFloatHaar<double>(veksWTHaarFwd_64f, veksWTHaarInv_64f);
}

TEST(Haar, LowIsTheFirstPlusTheHalfDifference) {
  // The exact difference 2 + 2^-23 lies halfway between two floats and rounds to the even one, 2.
  // So high is 1 and low is -1 + 1 = 0, where a halved sum would give 2^-24. The doubles do the
  // same with 2^-52.
  const float x32[2] = {-1.0f, 1.0f + 0x1p-23f};
  const double x64[2] = {-1.0, 1.0 + 0x1p-52};
  float low32, high32;
  double low64, high64;
  ASSERT_EQ(veksWTHaarFwd_32f(x32, 2, &low32, &high32), vekResultOk);
  ASSERT_EQ(veksWTHaarFwd_64f(x64, 2, &low64, &high64), vekResultOk);
  EXPECT_EQ(high32, 1.0f);
  EXPECT_EQ(low32, 0.0f);
  EXPECT_EQ(high64, 1.0);
  EXPECT_EQ(low64, 0.0);
}

// Sums and differences of 16-bit values stay within 65536 in magnitude. At factor 18 the largest
// becomes 0.25 and rounds to 0, and at -18 even a 1 saturates, so the range covers the whole
// transition. The four factors at the limits of int show that arithmetic on the factor itself does
// not overflow.
std::vector<int> HaarScaleFactors() {
  std::vector<int> factors = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX};
  for (int sf = -18; sf <= 18; ++sf) factors.push_back(sf);
  return factors;
}

TEST(Haar, IntegersAgainstExactArithmetic) {
  for (int sf : HaarScaleFactors()) {
    SCOPED_TRACE(testing::Message() << "scale factor " << sf);
    // The halving of the forward joins the scale factor: exact sums and differences, scaled by one more.
    const int halved = sf == INT_MAX ? INT_MAX : sf + 1;
    const auto fwdModel = [&](int16_t x0, int16_t x1) {
      return std::pair(Scaled<int16_t>(Exact{x0} + x1, halved), Scaled<int16_t>(Exact{x1} - x0, halved));
    };
    const auto invModel = [&](int16_t low, int16_t high) {
      return std::pair(Scaled<int16_t>(Exact{low} - high, sf), Scaled<int16_t>(Exact{low} + high, sf));
    };
    // The last sample of an odd length has no partner and is not halved, so its model uses sf and
    // not halved. The seed varies with the factor from -4 to 8; a negative one wraps in the
    // unsigned parameter.
    ExpectHaar<int16_t>(
        [&](const int16_t* s, int n, int16_t* l, int16_t* h) { return veksWTHaarFwd_16s_Sfs(s, n, l, h, sf); },
        [&](const int16_t* l, const int16_t* h, int16_t* d, int n) { return veksWTHaarInv_16s_Sfs(l, h, d, n, sf); },
        fwdModel, invModel, [&](int16_t last) { return Scaled<int16_t>(last, sf); }, 2 + sf % 7);
  }
}

// Every pair of values at the edges of the range, both ways, and one left over.
TEST(Haar, IntegerExtremes) {
  // Nine edge values make 81 pairs, or 162 samples, and the one pushed after them makes the length
  // odd at 163.
  const int16_t edges[] = {INT16_MIN, INT16_MIN + 1, -2, -1, 0, 1, 2, INT16_MAX - 1, INT16_MAX};
  std::vector<int16_t> x;
  for (int16_t a : edges) {
    for (int16_t b : edges) x.insert(x.end(), {a, b});
  }
  x.push_back(INT16_MIN);
  const int len = static_cast<int>(x.size()), pairs = len / 2;
  for (int sf : HaarScaleFactors()) {
    SCOPED_TRACE(testing::Message() << "scale factor " << sf);
    const int halved = sf == INT_MAX ? INT_MAX : sf + 1;
    // The inverse reads bands cut from the same samples: low takes the first 82, one more than the
    // pairs because the length is odd, and high takes the 81 that start at index 81.
    const GuardedArray<int16_t> src(x), low(std::vector<int16_t>(x.begin(), x.begin() + pairs + 1)),
        high(std::vector<int16_t>(x.begin() + pairs, x.end() - 1));
    GuardedArray<int16_t> dstLow(pairs + 1), dstHigh(pairs), dst(len);
    ASSERT_EQ(veksWTHaarFwd_16s_Sfs(src.data(), len, dstLow.data(), dstHigh.data(), sf), vekResultOk);
    ASSERT_EQ(veksWTHaarInv_16s_Sfs(low.data(), high.data(), dst.data(), len, sf), vekResultOk);
    for (int k = 0; k < pairs; ++k) {
      ASSERT_EQ(dstLow[k], Scaled<int16_t>(Exact{x[2 * k]} + x[2 * k + 1], halved)) << x[2 * k] << ", " << x[2 * k + 1];
      ASSERT_EQ(dstHigh[k], Scaled<int16_t>(Exact{x[2 * k + 1]} - x[2 * k], halved))
          << x[2 * k] << ", " << x[2 * k + 1];
      ASSERT_EQ(dst[2 * k], Scaled<int16_t>(Exact{low[k]} - high[k], sf)) << low[k] << ", " << high[k];
      ASSERT_EQ(dst[2 * k + 1], Scaled<int16_t>(Exact{low[k]} + high[k], sf)) << low[k] << ", " << high[k];
    }
    ASSERT_EQ(dstLow[pairs], Scaled<int16_t>(x[len - 1], sf));
    ASSERT_EQ(dst[len - 1], Scaled<int16_t>(low[pairs], sf));
  }
}

TEST(Haar, IntegerExamples) {
  // Ties round to even: 3 and 4 sum to 7, whose half 3.5 becomes 4, while half of their
  // difference, 0.5, becomes 0. Results then saturate: 32767 + 32768 = 65535 halves to 32767.5 and
  // ends at 32767.
  const struct {
    int16_t a, b;
    int sf;
    int16_t low, high;
  } fwd[] = {{3, 4, 0, 4, 0},
             {1, 2, 0, 2, 0},
             {-32768, 32767, 0, 0, 32767},
             {1, 2, 1, 1, 0},
             {20000, 20000, -1, 32767, 0},
             {5, -7, INT_MAX, 0, 0},
             {7, 5, INT_MIN, 32767, -32768}},
    inv[] = {{30000, -10000, 0, 32767, 20000}, {32767, -32768, 1, 32767, 0}, {0, 0, INT_MIN, 0, 0}};
  for (const auto& c : fwd) {
    const int16_t x[2] = {c.a, c.b};
    int16_t low, high;
    ASSERT_EQ(veksWTHaarFwd_16s_Sfs(x, 2, &low, &high, c.sf), vekResultOk);
    EXPECT_EQ(low, c.low) << c.a << ", " << c.b << " by " << c.sf;
    EXPECT_EQ(high, c.high) << c.a << ", " << c.b << " by " << c.sf;
  }
  // In these rows a and b are the low and high inputs, while the fields low and high hold the
  // expected even and odd outputs. In the last row zero stays zero even under the strongest
  // scaling up.
  for (const auto& c : inv) {
    int16_t x[2];
    ASSERT_EQ(veksWTHaarInv_16s_Sfs(&c.a, &c.b, x, 2, c.sf), vekResultOk);
    EXPECT_EQ(x[0], c.low);
    EXPECT_EQ(x[1], c.high);
  }
  // An odd last sample is scaled alone: 3 and 5 both halve to 2.
  for (int16_t last : {3, 5}) {
    // The 99 marks the high slot, which a single sample must leave as it was.
    int16_t low = 0, high = 99;
    ASSERT_EQ(veksWTHaarFwd_16s_Sfs(&last, 1, &low, &high, 1), vekResultOk);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 99);
  }
}

TEST(Haar, OrderOfChecks) {
  float f[2] = {};
  double d[2] = {};
  int16_t s[2] = {};
  // Null pointers are reported before a bad length, as the calls with both faults show. A null
  // high pointer is refused even at length 1, where no high value would be written.
  EXPECT_EQ(veksWTHaarFwd_32f(nullptr, 2, f, f), vekResultNullPointer);
  EXPECT_EQ(veksWTHaarFwd_32f(f, 1, f, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksWTHaarFwd_64f(d, 0, d, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksWTHaarFwd_64f(d, 0, d, d), vekResultBadLength);
  EXPECT_EQ(veksWTHaarFwd_16s_Sfs(s, 1, nullptr, s, 0), vekResultNullPointer);
  EXPECT_EQ(veksWTHaarFwd_16s_Sfs(s, -1, s, s, 0), vekResultBadLength);
  EXPECT_EQ(veksWTHaarInv_32f(f, nullptr, f, 1), vekResultNullPointer);
  EXPECT_EQ(veksWTHaarInv_32f(f, f, f, 0), vekResultBadLength);
  EXPECT_EQ(veksWTHaarInv_64f(d, d, nullptr, 0), vekResultNullPointer);
  EXPECT_EQ(veksWTHaarInv_16s_Sfs(nullptr, s, s, 2, 3), vekResultNullPointer);
  EXPECT_EQ(veksWTHaarInv_16s_Sfs(s, s, s, 0, 3), vekResultBadLength);
}

}  // namespace
}  // namespace vek::test
