#include <immintrin.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "tests/support/sweep.h"
#include "veks/div.h"

namespace vek::test {
namespace {

const SweepOptions kWarns{.allowWarnings = true, .offsetsPerLength = 8};

float Estimate(float b) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(b))); }
int Offset(const void* address, int alignment) { return reinterpret_cast<uintptr_t>(address) % alignment; }

// Awkward values are rare enough that most vectors have none.
template <class T>
T MostlyOrdinary(Random& random) {
  return random() % 8 ? Uniform<T>(-100, 100)(random) : random() % 8 ? Mixed<T>(random) : T{};
}

template <class T>
T OverZero(T a) {
  return a == 0 || std::isnan(a) ? NAN : std::copysign(INFINITY, a);
}

float Mended(float q, float a, float b) { return Estimate(b) == 0 || !std::isfinite(q) ? a / b : q; }

void Model32f(const float* divisors, const float* dividends, float* dst, int len) {
  const int head = std::min(Offset(dst, 32) < 4 ? 0 : 8 - Offset(dst, 32) / 4, len);
  for (int n = 0; n < len; ++n) {
    const float a = dividends[n], b = divisors[n], r = Estimate(b), e = std::fma(-r, b, 1.0f);
    const auto series = [=](float x) { return std::fma(e, std::fma(e, x, x), x); };
    const bool inBlock = n >= head && n < len - (len - head) % 16;
    dst[n] = b == 0 ? OverZero(a) : Mended(inBlock ? series(r) * a : series(r * a), a, b);
  }
}

void ModelReversed(const float* src, float val, float* dst, int len) {
  int n = 0;
  const auto hasZero = [&](int count) { return std::count(src + n, src + n + count, 0.0f) > 0; };
  const auto take = [&](int count) {
    const bool divide = hasZero(count);
    for (const int end = n + count; n < end; ++n) {
      const float b = src[n], r = Estimate(b), e = 1 - b * r, q0 = r * val;
      const float q = count == 8 ? q0 + (e * q0 + q0) * e : val * (r + (e * r + r) * e);
      dst[n] = b == 0 ? OverZero(val) : divide ? val / b : Mended(q, val, b);
    }
  };
  if (Offset(dst, 8) == 4) take(1);
  if (Offset(dst + n, 16) == 8 && len - n >= 2) take(2);
  while (len - n >= 8) hasZero(8) ? (take(4), take(4)) : take(8);
  for (int count : {4, 2, 1})
    if (len - n >= count) take(count);
}

void Model64f(const double* divisors, const double* dividends, double* dst, int len) {
  const auto single = [&](int n) { dst[n] = divisors[n] == 0 ? OverZero(dividends[n]) : dividends[n] / divisors[n]; };
  int n = 0;
  if (Offset(dst, 16) == 8) single(n++);
  for (; len - n >= 8; n += 8) {
    const double *a = dividends + n, *b = divisors + n;
    const auto product = [=](int i) { return b[i] * b[i ^ 4] * (b[i ^ 2] * b[i ^ 6]); };
    for (int i = 0; i < 8; ++i) {
      if (!std::isnormal(product(0)) || !std::isnormal(product(1))) {
        single(n + i);
        continue;
      }
      // A reciprocal that is not normal, as that of a divisor from 2^1022 up, leaves its element to a true division.
      const double reciprocal = b[i ^ 4] * (b[i ^ 2] * b[i ^ 6] * (1 / product(i))), q = a[i] * reciprocal;
      const double rounded = std::bit_cast<double>((std::bit_cast<uint64_t>(q) + 2) / 4 * 4);
      const bool normal = std::isnormal(reciprocal) && std::abs(reciprocal) < DBL_MAX;
      dst[n + i] = std::isfinite(rounded) && normal ? rounded : a[i] / b[i];
    }
  }
  while (n < len) single(n++);
}

template <class T>
void ModelComplex(const T* divisors, const T* dividends, T* dst, int len) {
  const auto square = [=](int n) { return divisors[n].re * divisors[n].re + divisors[n].im * divisors[n].im; };
  for (int n = 0; n < len; ++n) {
    const T a = dividends[n], b = divisors[n];
    const auto m = square(n);
    auto y = 1 / m;
    if constexpr (std::same_as<T, Vek32fc>) {
      y = (2 - m * Estimate(m)) * Estimate(m);
    } else if ((n ^ 1) < len && std::isnormal(m * square(n ^ 1))) {
      y = square(n ^ 1) * (1 / (m * square(n ^ 1)));
    }
    if (m == 0) y = NAN;
    dst[n] = {(b.re * a.re + a.im * b.im) * y, (b.re * a.im - b.im * a.re) * y};
  }
}

template <class T>
using Division = VekResult (*)(const T*, const T*, T*, int);

template <class T>
void SweepDivision(Division<T> outOfPlace, VekResult (*inPlace)(const T*, T*, int),
                   void (*model)(const T*, const T*, T*, int)) {
  const auto inPlaceModel = [=](const T* src, T* srcDst, int len) { model(src, srcDst, srcDst, len); };
  SWEEP_WITH(kWarns, outOfPlace, WholeArrays{model}, In(MostlyOrdinary<T>), In(MostlyOrdinary<T>), Out(), Len());
  SWEEP(inPlace, WholeArrays{inPlaceModel}, In(Uniform<T>(1, 1000)), InOut(), Len());
}

TEST(DivFloat, FollowsItsProcedureToTheLastBit) {
  SweepDivision(veksDiv_32f, veksDiv_32f_I, Model32f);
  SweepDivision(veksDiv_64f, veksDiv_64f_I, Model64f);
  SweepDivision(veksDiv_32fc, veksDiv_32fc_I, ModelComplex<Vek32fc>);
  SweepDivision(veksDiv_64fc, veksDiv_64fc_I, ModelComplex<Vek64fc>);
  for (float val : {1.7f, -3e38f, 0.0f, NAN})
    SWEEP_WITH(kWarns, veksDivCRev_32f, WholeArrays{&ModelReversed}, In(MostlyOrdinary<float>), val, Out(), Len());
  const auto inPlace = [](float val, float* srcDst, int len) { ModelReversed(srcDst, val, srcDst, len); };
  SWEEP(veksDivCRev_32f_I, WholeArrays{inPlace}, 0.3f, InOut(Uniform<float>(1, 1000)), Len());
}

template <class T>
bool Close(T got, T want) {
  using Limits = std::numeric_limits<T>;
  if (!std::isfinite(want)) return SameValue(got, want);
  return std::abs(static_cast<long double>(got) - want) <=
         8 * (Limits::epsilon() * std::abs(want) + Limits::denorm_min());
}

TEST(DivFloat, IsAccurateOverTheWholeRange) {
  const SweepOptions options{.moreLengths = {20000}, .anyByteOffset = true, .allowWarnings = true};
  const auto quotient = [](auto b, auto a) { return b == 0 ? OverZero(a) : a / b; };
  SWEEP_WITH(options, veksDiv_32f, quotient, In(), In(), Out(Close<float>), Len());
  SWEEP_WITH(options, veksDiv_64f, quotient, In(MostlyOrdinary<double>), In(), Out(Close<double>), Len());
  for (float val : {3.0f, 1e38f, 1e-40f, INFINITY})
    SWEEP_WITH(
        options, veksDivCRev_32f, [=](float b) { return quotient(b, val); }, In(), val, Out(Close<float>), Len());
}

// Every length to 64 and every offset of dst: the ends of a call are read and written in whole vectors and in pieces
// from both ends, none of which may reach past the arrays or see a source that the call has overwritten. The sources
// end at an unreadable page; dst lies between two; in place, the array is at a page's end or at the offset. Ordinary
// values take the way without a test of their range, and a few awkward ones the way with it.
TEST(DivFloat, EndsStayWithinTheArrays) {
  for (const bool awkward : {false, true}) {
    Random random(awkward);
    for (int len = 1; len <= 64; ++len) {
      std::vector<float> a(len), b(len);
      for (int n = 0; n < len; ++n) {
        a[n] = awkward ? MostlyOrdinary<float>(random) : Uniform<float>(-100, 100)(random);
        b[n] = awkward ? MostlyOrdinary<float>(random) : Uniform<float>(0.5, 9)(random);
      }
      const VekResult code = std::count(b.begin(), b.end(), 0.0f) ? vekResultZeroDivisorMet : vekResultOk;
      const GuardedArray<float> divisors(b), dividends(a);
      const auto expect = [&](const GuardedArray<float>& got, const char* how) {
        const GuardedArray<float> want(len, AtOffset(Offset(got.data(), 4096)));
        Model32f(b.data(), a.data(), want.data(), len);
        EXPECT_TRUE(SameValues(got.Values(), want.Values())) << how << ", length " << len << ", at " << got.data();
      };
      for (int offset = 0; offset < 8; ++offset) {
        const GuardedArray<float> dst(len, AtOffset(4 * offset)), srcDst(a, AtOffset(4 * offset));
        EXPECT_EQ(veksDiv_32f(divisors.data(), dividends.data(), dst.data(), len), code);
        EXPECT_EQ(veksDiv_32f_I(divisors.data(), srcDst.data(), len), code);
        expect(dst, "out of place");
        expect(srcDst, "in place");
      }
      const GuardedArray<float> atEnd(a);
      EXPECT_EQ(veksDiv_32f_I(divisors.data(), atEnd.data(), len), code);
      expect(atEnd, "in place at a page's end");
    }
  }
}

TEST(DivFloat, OneExtremeElementAmongOrdinaryOnes) {
  constexpr int kLen = 64;
  const float pairs[][2] = {{1e38f, 1e38f},  {1e-40f, 1e-40f}, {INFINITY, 3},        {-3, INFINITY},
                            {-1e38f, 1e-3f}, {1, 0},           {0x1.fp62f, 0x1p-63f}};
  for (const auto& [dividend, divisor] : pairs) {
    for (int at = 0; at < kLen; at += 7) {
      auto a = Noise<float>(kLen), b = Generate(kLen, Uniform<float>(1, 9));
      a[at] = dividend, b[at] = divisor;
      const GuardedArray<float> dst(kLen);
      EXPECT_EQ(veksDiv_32f(b.data(), a.data(), dst.data(), kLen),
                divisor == 0 ? vekResultZeroDivisorMet : vekResultOk);
      for (int n = 0; n < kLen; ++n) EXPECT_TRUE(Close(dst[n], a[n] / b[n])) << a[n] << '/' << b[n];
    }
  }
}

// Blocks that the shared division does not finish alone: pairs b0·b4 that underflow and b2·b6 that overflow, beside a
// dividend of DBL_MAX in one; subnormal divisors whose huge partners keep every pair in range, one of them under a zero
// dividend, so that their reciprocals overflow; quiet NaN dividends, over ordinary divisors and over those; and a quiet
// NaN divisor. Each gives the model's bits without raising invalid: not at 0·∞, nor in the test that a quotient is
// finite.
TEST(DivFloat, SharedDivisionOutOfRange) {
  struct Block {
    double dividends[8], divisors[8];
  };
  const Block blocks[] = {
      {{1, DBL_MAX, 1, 1, 0, 1, 1, 1}, {1e-160, 1, 1e100, 1, 1e-160, 1, 1e100, 1}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, {1e-200, 1, 1e300, 3, 1e-200, 5, 1e100, 7}},
      {{1, 1, 1, 1, 1, 0, 1, 1},
       {1, -0x1.eafdd2f26859ap+927, 0x0.000005c04a27bp-1022, 0x0.000399130ec6ep-1022, 1, 0x0.0000000874e5dp-1022,
        0x1.cb09ae85454d1p+977, -0x1.286717c120a14p+981}},
      {{1, 2, NAN, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, NAN, 5, 6, 7, 8}},
      {{NAN, 1, 1, 1, 1, 0, 1, 1},
       {1, -0x1.eafdd2f26859ap+927, 0x0.000005c04a27bp-1022, 0x0.000399130ec6ep-1022, 1, 0x0.0000000874e5dp-1022,
        0x1.cb09ae85454d1p+977, -0x1.286717c120a14p+981}},
  };
  for (const auto& [a, b] : blocks) {
    alignas(32) double dst[8], inPlace[8], want[8];
    std::copy(a, a + 8, inPlace);
    const uint32_t after = MxcsrAfter(mxcsr::kDefault, [&] { EXPECT_EQ(veksDiv_64f(b, a, dst, 8), vekResultOk); });
    const uint32_t afterInPlace =
        MxcsrAfter(mxcsr::kDefault, [&] { EXPECT_EQ(veksDiv_64f_I(b, inPlace, 8), vekResultOk); });
    EXPECT_FALSE(after & mxcsr::kInvalidFlag) << b[0];
    EXPECT_FALSE(afterInPlace & mxcsr::kInvalidFlag) << b[0];
    Model64f(b, a, want, 8);
    for (int n = 0; n < 8; ++n) {
      EXPECT_TRUE(Close(dst[n], a[n] / b[n])) << n;
      EXPECT_EQ(std::bit_cast<uint64_t>(dst[n]), std::bit_cast<uint64_t>(want[n])) << n;
      EXPECT_EQ(std::bit_cast<uint64_t>(inPlace[n]), std::bit_cast<uint64_t>(want[n])) << n;
    }
  }
}

// Pairs of divisors b0·b4 and b2·b6 that both equal `pair`, on either side of the magnitudes whose products are sure to
// be normal: the block shares its division only where the product of the two is normal.
TEST(DivFloat, SharedDivisionAtTheEdgesOfNormalProducts) {
  for (const double pair : {0x1p-513, 0x1p-512, 0x1.fffffffffffffp-512, 0x1p-511, 0x1.fffffffffffffp510, 0x1p511,
                            0x1.0000000000001p511, 0x1p512, -0x1p512}) {
    alignas(32) double dst[8], want[8];
    const double a[] = {1, 2, 3, 4, 5, 6, 7, 8}, b[] = {pair, 3, pair, 5, 1, 7, 1, 9};
    EXPECT_EQ(veksDiv_64f(b, a, dst, 8), vekResultOk);
    Model64f(b, a, want, 8);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(std::bit_cast<uint64_t>(dst[n]), std::bit_cast<uint64_t>(want[n])) << pair;
  }
}

// Finite operands that the series cannot take: a subnormal divisor, whose estimate is infinite, a quotient that
// overflows, and zero over a subnormal divisor. Each goes to a true division, among ordinary elements at every place
// and alignment, and the series raises no invalid on the way.
TEST(DivFloat, FiniteOperandsOutOfTheSeriesRangeRaiseNoInvalid) {
  constexpr int kLen = 40;
  const float pairs[][2] = {{-0x1.09418p-131f, -0x1.e8abp-131f},
                            {0x1.808f6ap+45f, -0x1.05dac8p-92f},
                            {0x1p-20f, 0x1p-140f},
                            {0, 0x1p-140f},
                            {-0.0f, -1e-40f}};
  for (const auto& [dividend, divisor] : pairs) {
    for (int at = 0; at < kLen; at += 3) {
      SCOPED_TRACE(testing::Message() << dividend << " / " << divisor << " at " << at);
      std::vector<float> a = Generate(kLen, Uniform<float>(1, 9)), b = Generate(kLen, Uniform<float>(1, 9));
      a[at] = dividend, b[at] = divisor;
      for (const int offset : {0, 1, 3, 6}) {
        alignas(32) float dst[kLen + 8], want[kLen + 8], reversed[kLen + 8], wantReversed[kLen + 8];
        float *out = dst + offset, *outReversed = reversed + offset;
        const uint32_t after = MxcsrAfter(mxcsr::kDefault, [&] {
          EXPECT_EQ(veksDiv_32f(b.data(), a.data(), out, kLen), vekResultOk);
          EXPECT_EQ(veksDivCRev_32f(b.data(), dividend, outReversed, kLen), vekResultOk);
        });
        EXPECT_FALSE(after & mxcsr::kInvalidFlag) << offset;
        Model32f(b.data(), a.data(), want + offset, kLen);
        ModelReversed(b.data(), dividend, wantReversed + offset, kLen);
        EXPECT_TRUE(std::equal(out, out + kLen, want + offset, SameBits<float>)) << offset;
        EXPECT_TRUE(std::equal(outReversed, outReversed + kLen, wantReversed + offset, SameBits<float>)) << offset;
        EXPECT_EQ(std::bit_cast<uint32_t>(out[at]), std::bit_cast<uint32_t>(float(double(dividend) / divisor)));

        std::copy(a.begin(), a.end(), out), std::copy(b.begin(), b.end(), outReversed);
        const uint32_t inPlace = MxcsrAfter(mxcsr::kDefault, [&] {
          EXPECT_EQ(veksDiv_32f_I(b.data(), out, kLen), vekResultOk);
          EXPECT_EQ(veksDivCRev_32f_I(dividend, outReversed, kLen), vekResultOk);
        });
        EXPECT_FALSE(inPlace & mxcsr::kInvalidFlag) << offset;
        EXPECT_TRUE(std::equal(out, out + kLen, want + offset, SameBits<float>)) << offset;
        EXPECT_TRUE(std::equal(outReversed, outReversed + kLen, wantReversed + offset, SameBits<float>)) << offset;
      }
    }
  }
}

// Quotients near the bottom of the normal range under a flush, among them a subnormal dividend that FTZ alone reads as
// a number: the series refines r times the dividend, or r, whose steps would fall below the normal range there and be
// dropped, and r·a itself may; the last case lies just above where a dropped step could count. Each comes out within a
// few units of the quotient as the mode reads the operands, at every length to 40 and every offset of dst, so that
// every piece of both walks meets it, out of place and in place.
TEST(DivFloat, QuotientsAtTheBottomOfTheNormalRangeUnderAFlush) {
  struct Case {
    float dividend, divisor;
  };
  const Case cases[] = {
      {-0x1.f8da8ep-118f, 1},         {2.5f, 0x1.b5545p+122f},        {0x1p-126f, 1},
      {0x1.8p-127f, 0.75f},           {-0x1p-149f, -0x1.f316cap-27f}, {3, -0x1.7p+124f},
      {-0x1.0624dep-100f, 0x1.3p+1f},
  };
  const auto read = [](float x, uint32_t mode) {
    return (mode & mxcsr::kDenormalsAreZero) && std::fpclassify(x) == FP_SUBNORMAL ? std::copysign(0.0f, x) : x;
  };
  constexpr int kLen = 40;
  for (const uint32_t mode : kCallerModes) {
    for (const auto& [dividend, divisor] : cases) {
      const float want = static_cast<float>(double(read(dividend, mode)) / read(divisor, mode));
      const std::vector<float> a(kLen, dividend), b(kLen, divisor);
      for (int len = 1; len <= kLen; ++len) {
        for (int offset = 0; offset < 8; ++offset) {
          alignas(32) float dst[4][kLen + 8];
          float* q[4] = {dst[0] + offset, dst[1] + offset, dst[2] + offset, dst[3] + offset};
          std::copy_n(a.data(), len, q[1]), std::copy_n(b.data(), len, q[3]);
          RunUnderMxcsr(mode, [&] {
            veksDiv_32f(b.data(), a.data(), q[0], len);
            veksDiv_32f_I(b.data(), q[1], len);
            veksDivCRev_32f(b.data(), dividend, q[2], len);
            veksDivCRev_32f_I(dividend, q[3], len);
          });
          for (int form = 0; form < 4; ++form)
            for (int n = 0; n < len; ++n)
              ASSERT_TRUE(Close(q[form][n], want))
                  << (form < 2 ? "Div" : "DivCRev") << (form % 2 ? "_I" : "") << ", mode " << std::hex << mode
                  << std::dec << ": " << std::hexfloat << dividend << " / " << divisor << ", len " << len << ", offset "
                  << offset << ", element " << n << " gives " << q[form][n] << ", not " << want;
        }
      }
    }
  }
}

// A quiet NaN dividend or divisor gives a NaN and, as a division would, raises nothing: not in the test that the
// series can refine a lane, nor in the test that its quotient is finite. Every place and alignment, in every mode.
TEST(DivFloat, QuietNansRaiseNoInvalid) {
  constexpr int kLen = 40;
  for (const uint32_t mode : kCallerModes) {
    for (const bool nanDivisor : {false, true}) {
      for (int at = 0; at < kLen; at += 3) {
        SCOPED_TRACE(testing::Message() << "mode " << std::hex << mode << std::dec << ", NaN "
                                        << (nanDivisor ? "divisor" : "dividend") << " at " << at);
        std::vector<float> a = Generate(kLen, Uniform<float>(1, 9)), b = Generate(kLen, Uniform<float>(1, 9));
        (nanDivisor ? b : a)[at] = NAN;
        for (const int offset : {0, 1, 3, 6}) {
          alignas(32) float dst[kLen + 8], inPlace[kLen + 8], reversed[kLen + 8];
          float *out = dst + offset, *outInPlace = inPlace + offset, *outReversed = reversed + offset;
          std::copy(a.begin(), a.end(), outInPlace);
          const uint32_t after = MxcsrAfter(mode, [&] {
            veksDiv_32f(b.data(), a.data(), out, kLen);
            veksDiv_32f_I(b.data(), outInPlace, kLen);
            veksDivCRev_32f(b.data(), nanDivisor ? 3.0f : NAN, outReversed, kLen);
          });
          EXPECT_FALSE(after & mxcsr::kInvalidFlag) << offset;
          EXPECT_TRUE(std::isnan(out[at]) && std::isnan(outInPlace[at]) && std::isnan(outReversed[at])) << offset;
        }
      }
    }
  }
}

template <class T>
void ExpectWarningAtEveryPlace(Division<T> divide) {
  constexpr int kLen = 47;
  for (int zeroAt = 0; zeroAt < kLen; ++zeroAt) {
    auto divisors = Generate(kLen, Uniform<T>(1, 9));
    divisors[zeroAt] = {};
    GuardedArray<T> dst(kLen, AtOffset(8));
    EXPECT_EQ(divide(divisors.data(), Noise<T>(kLen).data(), dst.data(), kLen), vekResultZeroDivisorMet) << zeroAt;
  }
}

TEST(DivFloat, ZeroDivisorWarns) {
  ExpectWarningAtEveryPlace(veksDiv_32f);
  ExpectWarningAtEveryPlace(veksDiv_64f);
  ExpectWarningAtEveryPlace(veksDiv_32fc);
  ExpectWarningAtEveryPlace(veksDiv_64fc);
  ExpectWarningAtEveryPlace<float>(
      [](auto* src, auto*, auto* dst, int len) { return veksDivCRev_32f(src, 1, dst, len); });
}

// A zero divisor is met without dividing by it: neither the elements divided one at a time nor a block's shared
// division raise divide-by-zero, wherever the zero lies.
TEST(DivFloat, ZeroDivisorsRaiseNoDivideByZero) {
  for (int len = 1; len <= 24; ++len) {
    for (int zero = 0; zero < len; ++zero) {
      std::vector<double> b(len), a(len, 1.5), dst(len);
      std::vector<Vek64fc> bc(len), ac(len, {1.5, -2}), dstc(len);
      for (int n = 0; n < len; ++n) b[n] = n + 1, bc[n] = {n + 1.0, 0.5};
      b[zero] = 0, bc[zero] = {0, 0};
      SCOPED_TRACE(testing::Message() << "len " << len << ", zero at " << zero);
      EXPECT_EQ(
          ResultAndFlags([&] { return veksDiv_64f(b.data(), a.data(), dst.data(), len); }, mxcsr::kZeroDivideFlag),
          std::pair(vekResultZeroDivisorMet, 0u));
      EXPECT_EQ(
          ResultAndFlags([&] { return veksDiv_64fc(bc.data(), ac.data(), dstc.data(), len); }, mxcsr::kZeroDivideFlag),
          std::pair(vekResultZeroDivisorMet, 0u));
    }
  }
}

// A complex constant is squared part by part: a subnormal real part beside a NaN imaginary part makes a NaN square, and
// no underflow, denormal or inexact flag, since the real part's square is fused into the sum and never rounded alone.
TEST(DivFloat, ComplexConstantSquaresOnlyWhatItAdds) {
  const std::vector<Vek32fc> src(8, Vek32fc{1, 2});
  std::vector<Vek32fc> dst(8);
  const Vek32fc val{std::bit_cast<float>(0x000116c2u), NAN};
  EXPECT_EQ(ResultAndFlags([&] { return veksDivC_32fc(src.data(), val, dst.data(), 8); }), std::pair(vekResultOk, 0u));
  for (const Vek32fc z : dst) EXPECT_TRUE(std::isnan(z.re) && std::isnan(z.im));
}

TEST(DivFloat, NansOfZeroOverZero) {
  const float zero = -0.0f;
  float q;
  veksDiv_32f(&zero, &zero, &q, 1);
  EXPECT_EQ(std::bit_cast<uint32_t>(q), 0x7fbfffffu);
  veksDivCRev_32f(&zero, zero, &q, 1);
  EXPECT_EQ(std::bit_cast<uint32_t>(q), 0x7fc00000u);

  // In a block the NaN has the dividend's sign.
  const std::vector<double> zeros(9, -0.0);
  alignas(16) double dst[9];
  veksDiv_64f(zeros.data(), zeros.data(), dst, 9);
  EXPECT_EQ(std::bit_cast<uint64_t>(dst[0]), 0xfff8000000000000u);
  EXPECT_EQ(std::bit_cast<uint64_t>(dst[8]), 0x7ff8000000000000u);
}

// The imaginary part of the numerator is a subtraction, which passes a NaN on with its sign: 1 - NaN is NaN, not -NaN.
template <class T>
void ExpectNanSignsKept() {
  using P = Part<T>;
  const P nan = std::numeric_limits<P>::quiet_NaN();
  for (const T divisor : {T{1, 1}, T{0, 0}}) {
    // Pairs and lone elements are taken apart in double precision.
    for (int len : {1, 2}) {
      const std::vector<T> divisors(len, divisor), dividends(len, T{nan, 1});
      std::vector<T> q(len);
      if constexpr (std::same_as<T, Vek32fc>) veksDiv_32fc(divisors.data(), dividends.data(), q.data(), len);
      if constexpr (std::same_as<T, Vek64fc>) veksDiv_64fc(divisors.data(), dividends.data(), q.data(), len);
      for (const T z : q) {
        EXPECT_TRUE(SameBits(z.re, nan)) << divisor.re << ", length " << len;
        EXPECT_TRUE(SameBits(z.im, nan)) << divisor.re << ", length " << len;
      }
    }
  }
}

TEST(DivFloat, ComplexKeepsTheSignOfANan) {
  ExpectNanSignsKept<Vek32fc>();
  ExpectNanSignsKept<Vek64fc>();
}

// Dividends whose numerator has a part of two products that overflow alike, beside a part that stays a number: the
// real part's two products are infinite with one sign, or the imaginary part's with opposite signs. The quotient is
// infinite, and forming the other part's sum or difference in that lane too would meet ∞ - ∞ and raise invalid.
template <class T>
void ExpectOverflowedNumeratorsRaiseNoInvalid(VekResult (*divide)(const T*, const T*, T*, int), T divisor,
                                              std::array<T, 2> dividends) {
  const auto inf = std::numeric_limits<Part<T>>::infinity();
  const T wants[] = {{inf, inf}, {inf, -inf}};
  for (int c = 0; c < 2; ++c) {
    for (int len = 1; len <= 9; ++len) {
      for (int at = 0; at < len; ++at) {
        std::vector<T> b(len, T{1, 2}), a(len, T{3, 4}), q(len);
        b[at] = divisor, a[at] = dividends[c];
        const auto [result, flags] =
            ResultAndFlags([&] { return divide(b.data(), a.data(), q.data(), len); }, mxcsr::kInvalidFlag);
        EXPECT_EQ(result, vekResultOk);
        EXPECT_EQ(flags, 0u) << "case " << c << ", length " << len << ", at " << at;
        EXPECT_TRUE(SameValue(q[at], wants[c])) << "case " << c << ", length " << len << ", at " << at;
      }
    }
  }
}

TEST(DivFloat, ComplexOverflowedNumeratorsRaiseNoInvalid) {
  ExpectOverflowedNumeratorsRaiseNoInvalid<Vek32fc>(veksDiv_32fc, {0x1p58f, 0x1p38f},
                                                    {{{0x1p75f, 0x1p100f}, {0x1p100f, -0x1p75f}}});
  ExpectOverflowedNumeratorsRaiseNoInvalid<Vek64fc>(veksDiv_64fc, {0x1p460, 0x1p300},
                                                    {{{0x1p600, 0x1p800}, {0x1p800, -0x1p600}}});
}

// A divisor whose square overflows gives zeros or NaNs in every mode, alone or beside another, though a rounding
// down or toward zero holds the square at the greatest finite magnitude; one whose square just stays below it is
// divided. Its partner keeps its quotient.
TEST(DivFloat, ComplexSquaresThatOverflowGiveZerosOrNansInEveryMode) {
  struct Case {
    Vek64fc divisor;
    bool overflows;
  };
  const Case cases[] = {
      {{DBL_MAX, 0x1.cbb64402fe775p-3}, true},
      {{0x1p512, 0}, true},
      {{-0x1.6a09e667f3bcdp511, 0x1.6a09e667f3bcdp511}, true},
      {{0x1.fffffffffffffp511, 0}, false},
      {{0x1.6a09e667f3bccp511, -0x1.6a09e667f3bccp511}, false},
  };
  const Vek64fc dividend = {0x1.a8p+4, 0x1.38655e4f1ec55p-17}, ordinary = {3, -4}, other = {1, 2};
  for (const uint32_t mode : kCallerModes) {
    for (const auto& [divisor, overflows] : cases) {
      for (const int len : {1, 2, 3}) {
        for (int at = 0; at < len; ++at) {
          std::vector<Vek64fc> b(len, ordinary), a(len, other), q(len);
          b[at] = divisor, a[at] = dividend;
          RunUnderMxcsr(mode, [&] { EXPECT_EQ(veksDiv_64fc(b.data(), a.data(), q.data(), len), vekResultOk); });
          char where[96];
          std::snprintf(where, sizeof where, "mode %#x, divisor (%a, %a), len %d, at %d", mode, divisor.re, divisor.im,
                        len, at);
          for (int n = 0; n < len; ++n) {
            const std::complex<long double> want =
                std::complex<long double>(a[n].re, a[n].im) / std::complex<long double>(b[n].re, b[n].im);
            if (n == at && overflows) {
              EXPECT_TRUE(q[n].re == 0 || std::isnan(q[n].re)) << where << ": " << q[n].re;
              EXPECT_TRUE(q[n].im == 0 || std::isnan(q[n].im)) << where << ": " << q[n].im;
              continue;
            }
            // Within a few units of the quotient, or of the least normal where that lies below the normal range.
            const long double slack = 8 * std::max<long double>(std::abs(want) * DBL_EPSILON, DBL_MIN);
            EXPECT_LE(std::abs(q[n].re - want.real()), slack) << where << ", element " << n << ": " << q[n].re;
            EXPECT_LE(std::abs(q[n].im - want.imag()), slack) << where << ", element " << n << ": " << q[n].im;
          }
        }
      }
    }
  }
}

template <class T>
T OverConstant(T x, T val) {
  if constexpr (ComplexElement<T>) {
    const auto r = 1 / std::fma(val.re, val.re, val.im * val.im);
    T p{r * val.re, -(r * val.im)};
    if (std::same_as<T, Vek64fc>) std::swap(p, x);
    return {std::fma(p.re, x.re, -(p.im * x.im)), std::fma(p.re, x.im, p.im * x.re)};
  } else {
    return std::isinf(val) ? 0 : std::isinf(1 / val) ? x / val : x * (1 / val);
  }
}

template <class T>
void SweepConstants(VekResult (*outOfPlace)(const T*, T, T*, int), VekResult (*inPlace)(T, T*, int),
                    std::vector<T> values, T zero) {
  for (T val : values) {
    const auto quotient = [=](T x) { return OverConstant(x, val); };
    SWEEP(outOfPlace, quotient, In(), val, Out(), Len());
    SWEEP(inPlace, quotient, val, InOut(), Len());
  }
  T x = values[0];
  EXPECT_EQ(inPlace(zero, &x, 0), vekResultBadLength);
  EXPECT_EQ(inPlace(zero, &x, 1), vekResultZeroDivisor);
  EXPECT_TRUE(SameBits(x, values[0]));
}

TEST(DivFloat, Constant) {
  SweepConstants(veksDivC_32f, veksDivC_32f_I, {3, INFINITY, -1e-42f}, -0.0f);
  SweepConstants(veksDivC_64f, veksDivC_64f_I, {-0.7, 1, 1e-320}, 0.0);
  SweepConstants(veksDivC_32fc, veksDivC_32fc_I, {{1.3f, -7}}, {1e-30f, 0});
  SweepConstants(veksDivC_64fc, veksDivC_64fc_I, {{1.3, -7}}, {1e-200, 0});
}

// A finite constant whose reciprocal is subnormal: a flush writes that reciprocal, or reads it, as zero, and the
// quotients, all of them normal here, are not 0 for that, out of place and in place.
template <class T>
void ExpectHugeConstantsDivide(VekResult (*outOfPlace)(const T*, T, T*, int), VekResult (*inPlace)(T, T*, int),
                               std::vector<T> values) {
  using Limits = std::numeric_limits<T>;
  const std::vector<T> src = {Limits::max(), -std::ldexp(T{1}, 100), T{0.75} * Limits::max(),
                              std::ldexp(T{1}, Limits::max_exponent - 30)};
  for (const uint32_t mode : kCallerModes) {
    for (const T val : values) {
      std::vector<T> dst(src.size()), inPlaceDst = src;
      RunUnderMxcsr(mode, [&] {
        EXPECT_EQ(outOfPlace(src.data(), val, dst.data(), static_cast<int>(src.size())), vekResultOk);
        EXPECT_EQ(inPlace(val, inPlaceDst.data(), static_cast<int>(src.size())), vekResultOk);
      });
      for (size_t n = 0; n < src.size(); ++n) {
        const T want = static_cast<T>(static_cast<long double>(src[n]) / val);
        EXPECT_TRUE(Close(dst[n], want)) << "mode " << std::hex << mode << ": " << std::hexfloat << src[n] << " / "
                                         << val << " gives " << dst[n] << ", not " << want;
        EXPECT_TRUE(SameBits(inPlaceDst[n], dst[n])) << "in place, mode " << std::hex << mode << ", element " << n;
      }
    }
  }
}

TEST(DivFloat, ConstantsWhoseReciprocalIsSubnormalDivide) {
  ExpectHugeConstantsDivide<float>(veksDivC_32f, veksDivC_32f_I, {FLT_MAX, -0x1.8p126f, 0x1.000002p126f});
  ExpectHugeConstantsDivide<double>(veksDivC_64f, veksDivC_64f_I, {-DBL_MAX, 0x1.8p1022, 0x1.0000000000001p1022});
}

// A NaN constant is taken like any other, and its quotients are NaN, without a flag.
// 1/(0 + 5i) is r·(0 - 5i) with r = 1/25: rounded down, -(5r) is the negation of a product rounded toward zero, not
// the product of -r rounded away from it.
TEST(DivFloat, ComplexConstantNegatesItsRoundedPart) {
  const Vek32fc one = {1, 0};
  Vek32fc quotient = {};
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kDownward, [&] {
    EXPECT_EQ(veksDivC_32fc(&one, {0, 5}, &quotient, 1), vekResultOk);
  });
  EXPECT_EQ(std::bit_cast<uint32_t>(quotient.im), std::bit_cast<uint32_t>(-0x1.999998p-3f));
}

TEST(DivFloat, ANanConstantRaisesNothing) {
  const std::vector<float> singles = Noise<float>(40);
  const std::vector<double> doubles = Noise<double>(40);
  std::vector<float> singleQuotients(40);
  std::vector<double> doubleQuotients(40);
  const std::pair quiet(vekResultOk, 0u);
  EXPECT_EQ(ResultAndFlags([&] { return veksDivC_32f(singles.data(), NAN, singleQuotients.data(), 40); }), quiet);
  EXPECT_EQ(ResultAndFlags([&] { return veksDivC_64f(doubles.data(), NAN, doubleQuotients.data(), 40); }), quiet);
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(std::isnan(singleQuotients[i]) && std::isnan(doubleQuotients[i])) << i;
}

}  // namespace
}  // namespace vek::test
