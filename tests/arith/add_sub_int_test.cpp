/*
 * Checks integer addition and subtraction against oracles that compute in a wider type and only
 * then scale or saturate. Combined is the oracle of the scaled forms; the sweeps run it over scale
 * factors and constants chosen from the width of the element's part. Bytes are also tested over
 * every pair of values, and the 64-bit constant forms over several rounding modes. The unscaled
 * and widening forms have small oracles of their own.
 */
#include <gtest/gtest.h>

#include "tests/support/exact.h"
#include "tests/support/sweep.h"
#include "veks/add.h"

namespace vek::test {
namespace {

// Used for the out-of-place vector forms and for both constant forms; the in-place vector forms
// run with the default options.
const SweepOptions kOptions{.anyByteOffset = true, .offsetsPerLength = 1};

// a + sign·b, scaled, part by part.
template <class T>
T Combined(T a, int sign, T b, int scaleFactor, VekRoundingMode mode = vekRoundingNearestEven) {
  // Each part is scaled by itself, with the default rounding mode. The sweep that passes a mode
  // uses real 64-bit types.
  if constexpr (ComplexElement<T>) {
    return {Combined(a.re, sign, b.re, scaleFactor), Combined(a.im, sign, b.im, scaleFactor)};
  } else {
    // Exact{b} widens before the sign is applied: -1 times the lowest int64_t does not fit 64
    // bits, and a uint64_t would wrap. With a = 3, b = 2, sign 1 and scale factor 1 the sum 5
    // becomes 2.5, which goes to 2 in the default mode.
    return Scaled<T>(a + sign * Exact{b}, scaleFactor, mode);
  }
}

// The second argument is one bit more than the part's width, as a sum or difference of two such
// values needs: 255 + 255 = 510 takes 9 bits. A complex element counts by its part, so Vek16sc
// gives 16 and 17.
template <class T>
std::vector<int> EdgeFactors() {
  return ScaleFactors(8 * sizeof(Part<T>), 8 * sizeof(Part<T>) + 1);
}

template <class T>
std::vector<T> EdgeConstants() {
  using Limits = std::numeric_limits<Part<T>>;
  // The two parts always differ, so a result with the parts exchanged or one part used twice can
  // be told apart.
  if constexpr (ComplexElement<T>) return {{Limits::min(), 5}, {0, Limits::max()}};
  // For an unsigned type min() is 0, so zero comes up twice. The fourth value is 128 for uint8_t
  // and 16384 for int16_t.
  if constexpr (!ComplexElement<T>) return {0, 5, Limits::max(), static_cast<T>(Limits::max() / 2 + 1), Limits::min()};
}

// inPlace may be left null, as for the 64-bit addition, and then just the out-of-place form is
// swept.
template <class T>
void SweepVectors(int sign, VekResult (*outOfPlace)(const T*, const T*, T*, int, int),
                  VekResult (*inPlace)(const T*, T*, int, int) = nullptr) {
  for (int scaleFactor : EdgeFactors<T>()) {
    SCOPED_TRACE(testing::Message() << sizeof(T) << " bytes, sign " << sign << ", scale factor " << scaleFactor);
    // As in the functions, src1 is the operand that takes the sign, so sign -1 means src2 - src1.
    const auto oracle = [=](T src1, T src2) { return Combined(src2, sign, src1, scaleFactor); };
    SWEEP_WITH(kOptions, outOfPlace, oracle, In(), In(), Out(), Len(), scaleFactor);
    // One factor is enough here to keep the sweep short, but the list from EdgeFactors has to
    // contain 2 for this form to run at all.
    if (inPlace && scaleFactor == 2) SWEEP(inPlace, oracle, In(), InOut(), Len(), scaleFactor);
  }
}

TEST(AddSubInt, TwoVectors) {
  SweepVectors(1, veksAdd_8u_Sfs, veksAdd_8u_ISfs);
  SweepVectors(1, veksAdd_16u_Sfs, veksAdd_16u_ISfs);
  SweepVectors(1, veksAdd_16s_Sfs, veksAdd_16s_ISfs);
  SweepVectors(1, veksAdd_32s_Sfs, veksAdd_32s_ISfs);
  SweepVectors(1, veksAdd_16sc_Sfs, veksAdd_16sc_ISfs);
  SweepVectors(1, veksAdd_32sc_Sfs, veksAdd_32sc_ISfs);
  SweepVectors(-1, veksSub_8u_Sfs, veksSub_8u_ISfs);
  SweepVectors(-1, veksSub_16u_Sfs, veksSub_16u_ISfs);
  SweepVectors(-1, veksSub_16s_Sfs, veksSub_16s_ISfs);
  SweepVectors(-1, veksSub_32s_Sfs, veksSub_32s_ISfs);
  SweepVectors(-1, veksSub_16sc_Sfs, veksSub_16sc_ISfs);
  SweepVectors(-1, veksSub_32sc_Sfs, veksSub_32sc_ISfs);
  SweepVectors(1, veksAdd_64s_Sfs);
}

TEST(AddSubInt, AllPairsOfBytes) {
  std::vector<uint8_t> a(65536), b(65536), got(65536), want(65536);
  // a takes the low byte of i and b the high byte, so 65536 indices cover each pair once: i =
  // 0x1234 gives a = 0x34 and b = 0x12.
  for (int i = 0; i < 65536; ++i) a[i] = i, b[i] = i >> 8;
  // The range reaches past the last change at both ends. The largest sum, 510, still rounds to 1
  // at factor 9 and to 0 at factor 10; at -8 even a sum of 1 becomes 256, above the byte limit.
  for (int scaleFactor = -9; scaleFactor <= 10; ++scaleFactor) {
    for (auto [function, sign] : {std::pair{&veksAdd_8u_Sfs, 1}, std::pair{&veksSub_8u_Sfs, -1}}) {
      function(a.data(), b.data(), got.data(), 65536, scaleFactor);
      for (int i = 0; i < 65536; ++i) want[i] = Combined(b[i], sign, a[i], scaleFactor);
      EXPECT_TRUE(SameValues(got, want)) << "sign " << sign << ", scale factor " << scaleFactor;
    }
  }
}

// Tells the oracle which operation a function performs. The functions of all three forms have the
// same type, so the compiler cannot catch a form paired with the wrong function.
enum Form { kAddC, kSubC, kSubCRev };

template <class T>
void SweepConstants(Form form, VekResult (*outOfPlace)(const T*, T, T*, int, int),
                    VekResult (*inPlace)(T, T*, int, int)) {
  for (int scaleFactor : EdgeFactors<T>()) {
    for (T val : EdgeConstants<T>()) {
      SCOPED_TRACE(testing::Message() << "form " << form << " with " << Describe(val) << " at " << scaleFactor);
      // For x = 3 and val = 10 at scale factor 0, the forms give 13, -7 and 7.
      const auto oracle = [=](T x) {
        return form == kSubCRev ? Combined(val, -1, x, scaleFactor)
                                : Combined(x, form == kAddC ? 1 : -1, val, scaleFactor);
      };
      SWEEP_WITH(kOptions, outOfPlace, oracle, In(), val, Out(), Len(), scaleFactor);
      if (scaleFactor == 2) SWEEP_WITH(kOptions, inPlace, oracle, val, InOut(), Len(), scaleFactor);
    }
  }
}

TEST(AddSubInt, Constant) {
  SweepConstants(kAddC, veksAddC_8u_Sfs, veksAddC_8u_ISfs);
  SweepConstants(kAddC, veksAddC_16u_Sfs, veksAddC_16u_ISfs);
  SweepConstants(kAddC, veksAddC_16s_Sfs, veksAddC_16s_ISfs);
  SweepConstants(kAddC, veksAddC_32s_Sfs, veksAddC_32s_ISfs);
  SweepConstants(kAddC, veksAddC_16sc_Sfs, veksAddC_16sc_ISfs);
  SweepConstants(kAddC, veksAddC_32sc_Sfs, veksAddC_32sc_ISfs);
  SweepConstants(kSubC, veksSubC_8u_Sfs, veksSubC_8u_ISfs);
  SweepConstants(kSubC, veksSubC_16u_Sfs, veksSubC_16u_ISfs);
  SweepConstants(kSubC, veksSubC_16s_Sfs, veksSubC_16s_ISfs);
  SweepConstants(kSubC, veksSubC_32s_Sfs, veksSubC_32s_ISfs);
  SweepConstants(kSubC, veksSubC_16sc_Sfs, veksSubC_16sc_ISfs);
  SweepConstants(kSubC, veksSubC_32sc_Sfs, veksSubC_32sc_ISfs);
  SweepConstants(kSubCRev, veksSubCRev_8u_Sfs, veksSubCRev_8u_ISfs);
  SweepConstants(kSubCRev, veksSubCRev_16u_Sfs, veksSubCRev_16u_ISfs);
  SweepConstants(kSubCRev, veksSubCRev_16s_Sfs, veksSubCRev_16s_ISfs);
  SweepConstants(kSubCRev, veksSubCRev_32s_Sfs, veksSubCRev_32s_ISfs);
  SweepConstants(kSubCRev, veksSubCRev_16sc_Sfs, veksSubCRev_16sc_ISfs);
  SweepConstants(kSubCRev, veksSubCRev_32sc_Sfs, veksSubCRev_32sc_ISfs);
}

// The length is a uint32_t here, unlike the int of the other forms. checkErrors is off, and the
// null pointer and zero length are checked by hand after the loops.
template <class T>
void SweepModes(VekResult (*function)(const T*, T, T*, uint32_t, int, VekRoundingMode)) {
  const SweepOptions options{.checkErrors = false, .offsetsPerLength = 1};
  for (int scaleFactor : EdgeFactors<T>()) {
    for (T val : EdgeConstants<T>()) {
      // Mode 7 is given as a bare number. The oracle receives the same value, so the function has
      // to agree with Scaled on it too.
      for (auto mode :
           {vekRoundingTowardZero, vekRoundingNearestEven, vekRoundingHalfAwayFromZero, VekRoundingMode{7}}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " with " << val << " at " << scaleFactor);
        const auto oracle = [=](T x) { return Combined(x, 1, val, scaleFactor, mode); };
        SWEEP_WITH(options, function, oracle, In(), val, Out(), Len(), scaleFactor, mode);
      }
    }
  }
  T x = 0;
  // Both arguments are bad in this call, and the null pointer must win over the zero length.
  EXPECT_EQ(function(nullptr, 1, &x, 0, 0, vekRoundingTowardZero), vekResultNullPointer);
  EXPECT_EQ(function(&x, 1, &x, 0, 0, vekRoundingTowardZero), vekResultBadLength);
}

// Two uint64_t maxima add up to 2^65 - 2, so these sums need more than 64 bits before they are
// scaled.
TEST(AddSubInt, RoundingModesOf64Bits) {
  SweepModes(veksAddC_64s_Sfs);
  SweepModes(veksAddC_64u_Sfs);
}

TEST(AddSubInt, UnscaledAndWidening) {
  // The second operand sets the result type. In veksAdd_16s32s_I that is the 32-bit accumulator,
  // so the sum saturates at 32 bits, not 16.
  const auto sum = [](auto a, auto b) { return Saturated<decltype(b)>(Exact{a} + b); };
  // The operands promote to int, so b - a cannot overflow before it is saturated: 30000 - (-30000)
  // = 60000 becomes 32767.
  const auto difference = [](int16_t a, int16_t b) { return Saturated<int16_t>(b - a); };
  SWEEP(veksAdd_16s, sum, In(), In(), Out(), Len());
  SWEEP(veksAdd_16u, sum, In(), In(), Out(), Len());
  SWEEP(veksAdd_32u, sum, In(), In(), Out(), Len());
  SWEEP(veksAdd_16s_I, sum, In(), InOut(), Len());
  SWEEP(veksAdd_32u_I, sum, In(), InOut(), Len());
  SWEEP(veksAdd_16s32s_I, sum, In(), InOut(), Len());
  SWEEP(veksSub_16s, difference, In(), In(), Out(), Len());
  SWEEP(veksSub_16s_I, difference, In(), InOut(), Len());
  SWEEP(veksAddC_16s_I, std::bind_front(sum, 900), int16_t{900}, InOut(), Len());
  // Binding 900 as the first operand makes the oracle x - 900, since difference subtracts its
  // first argument.
  SWEEP(veksSubC_16s_I, std::bind_front(difference, 900), int16_t{900}, InOut(), Len());

  // Adds a length of 262157 elements, five past a multiple of eight, for the two forms that widen
  // to float.
  const SweepOptions streaming{.moreLengths = {8 * 32769 + 5}};
  // No saturation is needed: differences of 16-bit values stay within 65535 either way, which a
  // float holds exactly.
  const auto exactDifference = [](int a, int b) { return b - a; };
  SWEEP(veksAdd_8u16u, std::plus{}, In(), In(), Out(), Len());
  SWEEP_WITH(streaming, veksAdd_16s32f, std::plus{}, In(), In(), Out(), Len());
  SWEEP_WITH(streaming, veksSub_16s32f, exactDifference, In(), In(), Out(), Len());
}

TEST(AddSubInt, OrderOfChecks) {
  EXPECT_EQ(veksAdd_16s_Sfs(nullptr, nullptr, nullptr, 0, 0), vekResultNullPointer);
  // The complex form reports the zero length first, whereas the real form above reports the null
  // pointer.
  EXPECT_EQ(veksAdd_16sc_Sfs(nullptr, nullptr, nullptr, 0, 0), vekResultBadLength);
  EXPECT_EQ(veksSubC_32sc_ISfs({}, nullptr, 0, 0), vekResultNullPointer);
}

}  // namespace
}  // namespace vek::test
