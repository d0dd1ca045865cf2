/*
 * Checks the transform that turns a real float signal into its complex analytic signal. The calls
 * follow a fixed path: the size query gives the lengths of the record and the buffer, Init fills
 * the record, and the transform uses both. HilbertMemory runs the first two steps and owns the
 * blocks; the accuracy tests then compare the output with a long double reference, hand-worked
 * values or a closed form. The other tests concern sizes and refusals: which result comes back,
 * what has been written by then, and whether the record can still be used.
 */
#include "veks/hilbert.h"

#include <algorithm>
#include <climits>
#include <numbers>
#include <vector>

#include "tests/support/fourier.h"
#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "veks/dft.h"

namespace vek::test {
namespace {

// The analytic signal by its definition: the spectrum weighted 1 at bin 0 and an even N's middle bin, 2 below the
// middle and 0 above, and transformed back.
Signal Analytic(const std::vector<float>& x) {
  const size_t len = x.size();
  Signal spectrum = ReferenceDft(ToSignal(x), kForwardSign);
  // Comparing 2 * k with len finds the middle without rounding. The weights for N = 4 are 1, 2, 1,
  // 0; for N = 5, which has no middle bin, they are 1, 2, 2, 0, 0. Bin 0 keeps its weight of 1
  // because the loop starts after it.
  for (size_t k = 1; k < len; ++k) spectrum[k] *= 2 * k < len ? 2.0L : 2 * k == len ? 1.0L : 0.0L;
  Signal y = ReferenceDft(spectrum, kInverseSign);
  // The two reference transforms are unscaled, so the division by N completes the inverse.
  for (Precise& z : y) z /= len;
  return y;
}

// Holds an initialized record and its buffer, so it must outlive the pointers that it hands out.
// The constructor checks with EXPECT because a failed ASSERT returns from the function, which a
// constructor does not allow.
struct HilbertMemory {
  explicit HilbertMemory(int len) {
    EXPECT_EQ(veksHilbertGetSize_32f32fc(len, vekHintDefault, &specSize, &bufferSize), vekResultOk);
    // The blocks can be made only once the query has given their sizes, so each sits in a vector
    // that starts empty and receives one element.
    spec.emplace_back(specSize, kWorstAlignment);
    buffer.emplace_back(bufferSize, kWorstAlignment);
    EXPECT_EQ(veksHilbertInit_32f32fc(len, vekHintDefault, Spec(), Buffer()), vekResultOk);
  }
  // The pointer is writable although the method is const, which lets a test run Init again over
  // the record of a const object.
  VekHilbertSetup* Spec() const { return reinterpret_cast<VekHilbertSetup*>(spec[0].data()); }
  uint8_t* Buffer() const { return buffer[0].data(); }

  int specSize = 0, bufferSize = 0;
  std::vector<GuardedBytes> spec, buffer;
};

TEST(Hilbert, FollowsTheDefinition) {
  for (int len : {1, 2, 3, 4, 5, 17, 30, 64, 1000}) {
    SCOPED_TRACE(testing::Message() << "N = " << len);
    const HilbertMemory setup(len);
    const std::vector<float> x = Noise<float>(len, len);
    GuardedArray<float> src(x);
    GuardedArray<Vek32fc> dst(len, AtOffset(8));
    ASSERT_EQ(veksHilbert_32f32fc(src.data(), dst.data(), setup.Spec(), setup.Buffer()), vekResultOk);
    EXPECT_LE(RelativeError(ToSignal(dst.Values()), Analytic(x)), 2e-6L);
    // Below length 3 no bin lies strictly between 0 and the middle, so nothing is doubled or
    // dropped and the result is the input itself with a zero imaginary part.
    if (len < 3) {
      for (int k = 0; k < len; ++k) EXPECT_TRUE(SameValue(dst[k], Vek32fc{x[k], 0}));
    }
  }
}

TEST(Hilbert, WeighsTheBins) {
  const HilbertMemory three(3), four(4);
  const float impulse[4] = {1, 0, 0, 0};
  Vek32fc y[4];
  ASSERT_EQ(veksHilbert_32f32fc(impulse, y, four.Spec(), four.Buffer()), vekResultOk);
  // The spectrum of an impulse is 1 in every bin, so the output is the inverse transform of the
  // weights 1, 2, 1, 0. At n = 1 that is (1 + 2i - 1) / 4 = 0.5i, and at n = 2 it is (1 - 2 + 1) /
  // 4 = 0.
  const Vek32fc want4[] = {{1, 0}, {0, 0.5f}, {0, 0}, {0, -0.5f}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(y[k].re, want4[k].re, 1e-7) << k;
    EXPECT_NEAR(y[k].im, want4[k].im, 1e-7) << k;
  }
  ASSERT_EQ(veksHilbert_32f32fc(impulse, y, three.Spec(), three.Buffer()), vekResultOk);
  // With N = 3 the weights are 1, 2, 0, and at n = 1 the sum is (1 + 2·exp(2·pi·i/3)) / 3 = i /
  // sqrt(3). The point n = 2 is its conjugate.
  EXPECT_NEAR(y[1].im, 1 / std::sqrt(3.0), 1e-7);
  EXPECT_NEAR(y[2].im, -1 / std::sqrt(3.0), 1e-7);
}

TEST(Hilbert, SizesAreThoseOfItsDfts) {
  for (int len : {1, 7, 64, 1000}) {
    int specC, initC, workC, specR, initR, workR, spec, buffer;
    ASSERT_EQ(veksDFTGetSize_C_32fc(len, vekFftScaleInvByN, vekHintDefault, &specC, &initC, &workC), vekResultOk);
    ASSERT_EQ(veksDFTGetSize_R_32f(len, vekFftScaleInvByN, vekHintDefault, &specR, &initR, &workR), vekResultOk);
    ASSERT_EQ(veksHilbertGetSize_32f32fc(len, vekHintDefault, &spec, &buffer), vekResultOk);
    // The record grows with the sum of the complex and the real setup, while the buffer follows
    // the largest of the four needs for initialization and work.
    EXPECT_EQ(spec, specC + specR + 48);
    EXPECT_EQ(buffer, std::max({initC, workC, initR, workR}) + 16);
  }
}

// Two DFT setups that each fit an int can pass INT_MAX together; the query then writes nothing.
TEST(Hilbert, RefusesASizeBeyondInt) {
  const int len = (1 << 25) + 3;
  int specC, initC, workC, specR, initR, workR;
  ASSERT_EQ(veksDFTGetSize_C_32fc(len, vekFftScaleInvByN, vekHintDefault, &specC, &initC, &workC), vekResultOk);
  ASSERT_EQ(veksDFTGetSize_R_32f(len, vekFftScaleInvByN, vekHintDefault, &specR, &initR, &workR), vekResultOk);
  // Confirms the premise of the test. The sum is taken in 64 bits because it would overflow an
  // int.
  ASSERT_GT(int64_t{specC} + specR, INT_MAX);
  // The -1 is no possible size, so it shows afterwards whether the query stored anything.
  int spec = -1, buffer = -1;
  EXPECT_EQ(veksHilbertGetSize_32f32fc(len, vekHintDefault, &spec, &buffer), vekResultSizeOverflow);
  EXPECT_EQ(spec, -1);
  EXPECT_EQ(buffer, -1);
}

// Init used to build both DFT setups of such a length, whatever block it was given. Now it writes the header, which
// holds no setup, and nothing more.
void ExpectInitRefusesLikeTheQuery(int len) {
  SCOPED_TRACE(len);
  int spec, buffer;
  const VekResult refused = veksHilbertGetSize_32f32fc(len, vekHintDefault, &spec, &buffer);
  // Only a length that the query refuses makes sense here. Its result is kept, because Init has to
  // return the same one.
  ASSERT_NE(refused, vekResultOk);
  // The blocks have 4096 bytes whatever the length and end at an unreadable page, so an Init that
  // built setups beyond them would fault.
  const GuardedBytes block(4096, kAtPageEnd), scratch(4096, kAtPageEnd);
  const std::vector<uint8_t> before(block.data(), block.data() + 4096),
      scratchBefore(scratch.data(), scratch.data() + 4096);
  auto* const setup = reinterpret_cast<VekHilbertSetup*>(block.data());
  EXPECT_EQ(veksHilbertInit_32f32fc(len, vekHintDefault, setup, scratch.data()), refused);
  // The first 32 bytes may change, the rest of the record and the whole scratch block may not.
  EXPECT_TRUE(std::equal(before.begin() + 32, before.end(), block.data() + 32));
  EXPECT_TRUE(std::equal(scratchBefore.begin(), scratchBefore.end(), scratch.data()));
  // The transform takes its length from the record, so eight elements are enough only because the
  // call is refused.
  float src[8] = {};
  Vek32fc dst[8];
  EXPECT_EQ(veksHilbert_32f32fc(src, dst, setup, scratch.data()), vekResultRecordMismatch);
}

// The longest length below the DFTs' limit that the query takes; every longer one up to it is refused.
int LastAccepted() {
  // Counting down from the top makes the first accepted length the longest. The sizes themselves
  // are not used.
  int len = (1 << 26) - 1, spec, buffer;
  while (veksHilbertGetSize_32f32fc(len, vekHintDefault, &spec, &buffer) != vekResultOk) --len;
  return len;
}

TEST(Hilbert, InitRefusesWhatTheSizeQueryRefuses) {
  // One past the longest accepted length is the closest refusal, and the others lie further up, on
  // both sides of 2^26.
  for (int len : {(1 << 25) + 3, LastAccepted() + 1, (1 << 26) - 1, (1 << 26) + 1}) ExpectInitRefusesLikeTheQuery(len);
}

// The analytic signal of cos(2·pi·f·n/N) is exp(2·pi·i·f·n/N), here within single-precision rounding of the input.
TEST(LargeHilbert, TransformsTheLongestLength) {
  const int len = LastAccepted();
  const HilbertMemory setup(len);
  // The frequency lies above 0 and below N/2. The cosine has half its weight in bin f and half in
  // bin N - f; the first is doubled and the second dropped, which leaves the single exponential.
  const int64_t f = len / 5 + 1;
  std::vector<float> x(len);
  // Reducing f * n modulo N in integers keeps the angle below one turn, so that large n cost no
  // precision. The product stays near 2^50 at most and fits 64 bits.
  const auto angle = [&](int64_t n) { return 2 * std::numbers::pi_v<long double> * (f * n % len) / len; };
  for (int64_t n = 0; n < len; ++n) x[n] = static_cast<float>(std::cos(angle(n)));
  std::vector<Vek32fc> y(len);
  ASSERT_EQ(veksHilbert_32f32fc(x.data(), y.data(), setup.Spec(), setup.Buffer()), vekResultOk);
  long double error = 0;
  // The expected samples have magnitude 1, so the root of the mean squared error is also the
  // relative error.
  for (int64_t n = 0; n < len; ++n) error += std::norm(Precise(y[n].re, y[n].im) - std::polar(1.0L, angle(n)));
  EXPECT_LT(std::sqrt(error / len), 1e-5L);
}

TEST(Hilbert, ChecksArgumentsInOrder) {
  int size;
  // Length 0 is wrong as well, so this shows that null pointers are checked first.
  EXPECT_EQ(veksHilbertGetSize_32f32fc(0, vekHintDefault, &size, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksHilbertGetSize_32f32fc(0, vekHintDefault, &size, &size), vekResultBadLength);
  EXPECT_EQ(veksHilbertGetSize_32f32fc((1 << 27) + 1, vekHintDefault, &size, &size), vekResultBadLength);
  uint8_t bytes[64];
  auto* const spec = reinterpret_cast<VekHilbertSetup*>(bytes);
  EXPECT_EQ(veksHilbertInit_32f32fc(0, vekHintDefault, spec, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksHilbertInit_32f32fc(0, vekHintDefault, spec, bytes), vekResultBadLength);

  const HilbertMemory setup(8);
  float src[8] = {};
  GuardedArray<Vek32fc> dst(8);
  const std::vector<Vek32fc> before = dst.Values();
  EXPECT_EQ(veksHilbert_32f32fc(src, dst.data(), setup.Spec(), nullptr), vekResultNullPointer);
  EXPECT_EQ(veksHilbert_32f32fc(src, dst.data(), spec, setup.Buffer()), vekResultRecordMismatch);
  // The refused transforms must not have written any output.
  EXPECT_TRUE(SameValues(dst.Values(), before));
}

// An Init refused for a null pointer or its length writes nothing, so the setup that the block held still serves.
TEST(Hilbert, InitRefusedAtItsFirstChecksKeepsTheSetup) {
  const HilbertMemory setup(8);
  const std::vector<float> x = Noise<float>(8, 4);
  std::vector<Vek32fc> want(8), got(8);
  ASSERT_EQ(veksHilbert_32f32fc(x.data(), want.data(), setup.Spec(), setup.Buffer()), vekResultOk);
  // The whole record is compared, since a single changed byte could spoil a setup that is still in
  // use.
  const std::vector<uint8_t> before = setup.spec[0].Contents();
  for (int len : {0, -1})
    EXPECT_EQ(veksHilbertInit_32f32fc(len, vekHintDefault, setup.Spec(), setup.Buffer()), vekResultBadLength);
  EXPECT_EQ(veksHilbertInit_32f32fc(8, vekHintDefault, setup.Spec(), nullptr), vekResultNullPointer);
  EXPECT_EQ(setup.spec[0].Contents(), before);
  ASSERT_EQ(veksHilbert_32f32fc(x.data(), got.data(), setup.Spec(), setup.Buffer()), vekResultOk);
  EXPECT_TRUE(SameValues(got, want));
}

// A failed Init used to leave the tag of the record it replaced, with setups that it had not built.
TEST(Hilbert, RefusesARecordWhoseInitFailed) {
  const HilbertMemory setup(8);
  // The result is the same as for lengths 0 and -1, but the effect on the record is not: those
  // leave it usable, whereas this length must leave it invalid, so that the old setup of length 8
  // is not run by mistake.
  EXPECT_EQ(veksHilbertInit_32f32fc((1 << 27) + 1, vekHintDefault, setup.Spec(), setup.Buffer()), vekResultBadLength);
  float src[8] = {};
  Vek32fc dst[8];
  EXPECT_EQ(veksHilbert_32f32fc(src, dst, setup.Spec(), setup.Buffer()), vekResultRecordMismatch);
}

}  // namespace
}  // namespace vek::test
