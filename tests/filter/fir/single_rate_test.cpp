#include <climits>
#include <cstring>
#include <numeric>

#include "tests/filter/fir/defining_sums.h"
#include "tests/support/fp_state.h"
#include "tests/support/in_place.h"
#include "veks/fft.h"
#include "veks/fir.h"

namespace vek::test {
namespace {

template <class TapType, class SampleType, VekElementType kType, auto kInitFunction, auto kFilterFunction>
struct Kind {
  using Tap = TapType;
  using T = SampleType;
  static constexpr auto kInit = kInitFunction;
  static constexpr auto kFilter = kFilterFunction;

  static VekResult GetSize(int tapsLen, int* setup, int* buffer) {
    if (kParts<Tap> != kParts<T>) return veksFIRSRGetSize32f_32fc(tapsLen, setup, buffer);
    return veksFIRSRGetSize(tapsLen, kType, setup, buffer);
  }
};
struct Real32 : Kind<float, float, vekElementType32f, veksFIRSRInit_32f, veksFIRSR_32f> {};
struct Real64 : Kind<double, double, vekElementType64f, veksFIRSRInit_64f, veksFIRSR_64f> {};
struct Complex32 : Kind<Vek32fc, Vek32fc, vekElementType32fc, veksFIRSRInit_32fc, veksFIRSR_32fc> {};
struct Complex64 : Kind<Vek64fc, Vek64fc, vekElementType64fc, veksFIRSRInit_64fc, veksFIRSR_64fc> {};
struct RealTaps : Kind<float, Vek32fc, vekElementType32f, veksFIRSRInit32f_32fc, veksFIRSR32f_32fc> {};
struct Real16 : Kind<float, int16_t, vekElementType32f, veksFIRSRInit_32f, veksFIRSR_16s> {};
struct Complex16 : Kind<Vek32fc, Vek16sc, vekElementType32fc, veksFIRSRInit_32fc, veksFIRSR_16sc> {};

template <class K>
class SingleRate : public testing::Test {
 protected:
  using T = K::T;
  static constexpr bool kInteger = std::integral<Part<T>>;

  // Filters a stream in calls of the given lengths, which take turns at the ways in which arrays may be shared.
  static void CheckStream(int tapsLen, const std::vector<int>& calls, std::span<const Placement> placements) {
    const int delay = tapsLen - 1;
    const auto taps = Noise<typename K::Tap>(tapsLen, 2);
    const double reach = kInteger ? 8000 : 1;
    const auto stream = Generate(std::reduce(calls.begin(), calls.end(), delay), Uniform<T>(-reach, reach));
    Signal want = Convolution(ToSignal(taps), ToSignal(stream));
    const long double tolerance = kInteger ? 0.6 : Tolerance<T>(want);
    const auto saturate = [](long double part) { return std::clamp(part, -32768.0L, 32767.0L); };
    for (Precise& z : want) z = {saturate(z.real()), saturate(z.imag())};

    int setupSize = 0, bufferSize = 0, turn = 0;
    ASSERT_EQ(K::GetSize(tapsLen, &setupSize, &bufferSize), vekResultOk);
    for (VekComputeMethod method : kMethods) {
      for (Placement place : placements) {
        SCOPED_TRACE(testing::Message() << tapsLen << " taps, method " << method << ", " << place.Describe());
        GuardedBytes setup(setupSize, kWorstAlignment), buffer(bufferSize, place);
        ASSERT_EQ(K::kInit(GuardedArray(taps, place).data(), tapsLen, method, setup.data()), vekResultOk);
        int at = delay;
        for (int count : calls) {
          const bool inPlace = ++turn & 1, oneLine = turn & 2;
          GuardedArray<T> src(Slice(stream, at, count), place), apart(count, place);
          GuardedArray<T> before(Slice(stream, at - delay, delay), place), other(delay, place);
          const auto &dst = inPlace ? src : apart, &after = oneLine ? before : other;
          ASSERT_EQ(K::kFilter(src.data(), dst.data(), count, setup.data(), before.data(), after.data(), buffer.data()),
                    vekResultOk);
          ASSERT_TRUE(Near(dst.Values(), Slice(want, at, count), tolerance)) << count << " samples";
          at += count;
          ASSERT_TRUE(SameValues(after.Values(), Slice(stream, at - delay, delay))) << count << " samples";
        }
      }
    }
  }
};
using Kinds = testing::Types<Real32, Real64, Complex32, Complex64, RealTaps, Real16, Complex16>;
TYPED_TEST_SUITE(SingleRate, Kinds);

TYPED_TEST(SingleRate, FiltersStreamsCutIntoUnevenCalls) {
  for (int tapsLen : {1, 2, 3, 4, 6, 7, 8, 9, 18, 21, 31, 32, 34, 51, 52, 61, 63, 64, 131})
    this->CheckStream(tapsLen, {1, 5, 19, 100, 531}, kPlacements);
}

TYPED_TEST(SingleRate, FiltersCallsLongerThanABlock) {
  for (int tapsLen : {5, 53}) this->CheckStream(tapsLen, {8300, 8193, 3}, std::array{kAtPageEnd});
}

// A short call gives the bits of the same outputs at the start of a long call from the same addresses, though the
// two run their passes in different orders. (Real filters of 32 taps or more, and of doubles from 9, sum otherwise.)
TYPED_TEST(SingleRate, ShortCallsSumLikeLongOnes) {
  using K = TypeParam;
  using T = typename K::T;
  constexpr int kLonger = 100;
  for (int tapsLen : {2, 5, 8, 13, 31}) {
    if (std::same_as<typename K::Tap, double> && tapsLen >= 9) continue;
    const int delay = tapsLen - 1;
    const auto taps = Noise<typename K::Tap>(tapsLen, 5);
    const auto history = Noise<T>(delay, 6), stream = Noise<T>(64 + kLonger, 7);
    int setupSize = 0, bufferSize = 0;
    ASSERT_EQ(K::GetSize(tapsLen, &setupSize, &bufferSize), vekResultOk);
    GuardedBytes setup(setupSize, kWorstAlignment), buffer(bufferSize, AtOffset(0));
    ASSERT_EQ(K::kInit(taps.data(), tapsLen, vekComputeDirect, setup.data()), vekResultOk);
    const auto filter = [&](int count) {
      GuardedArray<T> src(Slice(stream, 0, count), AtOffset(0)), dst(count, AtOffset(0)), line(history);
      EXPECT_EQ(K::kFilter(src.data(), dst.data(), count, setup.data(), line.data(), nullptr, buffer.data()),
                vekResultOk);
      return dst.Values();
    };
    for (int count = tapsLen; count <= 64; ++count) {
      const auto shortCall = filter(count), longCall = filter(count + kLonger);
      EXPECT_TRUE(SameValues(shortCall, Slice(longCall, 0, count))) << tapsLen << " taps, " << count << " samples";
    }
  }
}

// In place the last bits may differ from out of place, as the header says, and an infinity may spoil up to seven
// outputs beside those it belongs to, and through the FFT its block. Elsewhere the two agree to the rounding of the
// sums, and their delay lines are the same.
TYPED_TEST(SingleRate, InPlaceKeepsWhatTheHeaderPromises) {
  using K = TypeParam;
  using T = typename K::T;
  constexpr bool kInteger = std::integral<Part<T>>;
  constexpr int64_t kInfinity = 3;
  for (int tapsLen : {10, 60}) {
    for (VekComputeMethod method : kMethods) {
      SCOPED_TRACE(testing::Message() << tapsLen << " taps, method " << method);
      const int delay = tapsLen - 1;
      const auto taps = Noise<typename K::Tap>(tapsLen, 4);
      int setupSize = 0, bufferSize = 0;
      ASSERT_EQ(K::GetSize(tapsLen, &setupSize, &bufferSize), vekResultOk);
      GuardedBytes setup(setupSize, kWorstAlignment);
      ASSERT_EQ(K::kInit(taps.data(), tapsLen, method, setup.data()), vekResultOk);
      std::vector<T> lines[2] = {std::vector<T>(delay), std::vector<T>(delay)};
      const auto call = [&](const std::vector<T>& input, bool inPlace) {
        GuardedArray<T> src(input), apart(input.size()), line(lines[inPlace]);
        GuardedBytes buffer(bufferSize, kWorstAlignment);
        const auto& dst = inPlace ? src : apart;
        EXPECT_EQ(
            K::kFilter(src.data(), dst.data(), input.size(), setup.data(), line.data(), line.data(), buffer.data()),
            vekResultOk);
        lines[inPlace] = line.Values();
        std::vector<T> got = dst.Values();
        got.insert(got.end(), lines[inPlace].begin(), lines[inPlace].end());
        return got;
      };
      long double reach = 0;
      for (Precise tap : ToSignal(taps)) reach += std::abs(tap.real()) + std::abs(tap.imag());
      const long double tolerance = kInteger ? 1 : (std::same_as<Part<T>, float> ? 1e-6L : 1e-15L) * 2 * reach;
      // An FFT block is at most 8·tapsLen samples.
      const int64_t spoiled = method == vekComputeDirect ? kInfinity + delay + 7 : kInfinity + delay + 16 * tapsLen;
      const auto compare = [&](const std::vector<T>& inPlace, const std::vector<T>& apart,
                               size_t at) -> testing::AssertionResult {
        const Signal a = ToSignal(apart), b = ToSignal(inPlace);
        const size_t outputs = a.size() - delay;
        for (size_t i = 0; i < a.size(); ++i) {
          const bool finite = std::isfinite(std::abs(a[i])) && std::isfinite(std::abs(b[i]));
          const int64_t n = at + i;
          if (i >= outputs ? !SameValue(inPlace[i], apart[i])
              : finite     ? std::abs(a[i] - b[i]) > tolerance
                           : n < kInfinity - 7 || n > spoiled)
            return testing::AssertionFailure()
                   << "element " << i << " is " << Describe(inPlace[i]) << ", not " << Describe(apart[i]);
        }
        return testing::AssertionSuccess();
      };
      const auto stream = StreamWithInfinity<T>(20000, kInfinity, kInteger ? 8000 : 1);
      EXPECT_TRUE(SameInPlace(stream, kUnevenCalls, 1, call, compare));
    }
  }
}

TYPED_TEST(SingleRate, ChecksArgumentsInOrder) {
  using K = TypeParam;
  int size = -1;
  typename K::Tap tap{};
  typename K::T sample{};
  uint8_t byte = 0;
  EXPECT_EQ(K::GetSize(0, nullptr, nullptr), vekResultBadLength);
  EXPECT_EQ(K::GetSize(1, &size, nullptr), vekResultNullPointer);
  EXPECT_EQ(K::GetSize(INT_MAX, &size, &size), vekResultBadFftOrder);
  EXPECT_EQ(size, -1);
  EXPECT_EQ(K::kInit(nullptr, 0, vekComputeAuto, nullptr), vekResultBadLength);
  EXPECT_EQ(K::kInit(&tap, 1, VekComputeMethod(3), nullptr), vekResultNullPointer);
  for (int method : {-1, 3, 0x100}) EXPECT_EQ(K::kInit(&tap, 1, VekComputeMethod(method), &byte), vekResultBadMethod);
  EXPECT_EQ(K::kInit(&tap, INT_MAX, vekComputeFft, &byte), vekResultBadFftOrder);
  EXPECT_EQ(K::kFilter(&sample, &sample, 0, &byte, nullptr, nullptr, nullptr), vekResultNullPointer);
  EXPECT_EQ(K::kFilter(&sample, &sample, 0, &byte, nullptr, nullptr, &byte), vekResultBadLength);
}

// The header, from the aligned start: tapsLen at 0, the taps pointer at 8, then two words. The real kinds keep their
// tap layout in the first and the method in the second; the kinds with complex data keep the method in the first and
// leave the second as it was.
TYPED_TEST(SingleRate, KeepsTheMethodInTheFieldOfItsKind) {
  using K = TypeParam;
  constexpr uint32_t kJunk = 0xa5a5a5a5;
  const auto taps = Noise<typename K::Tap>(40, 3);
  int setupSize = 0, bufferSize = 0;
  ASSERT_EQ(K::GetSize(40, &setupSize, &bufferSize), vekResultOk);
  std::vector<uint8_t> memory(setupSize);
  uint8_t* start = memory.data() + (-reinterpret_cast<uintptr_t>(memory.data()) & 63);
  const auto word = [&](int offset) {
    uint32_t value;
    std::memcpy(&value, start + offset, sizeof value);
    return value;
  };
  for (VekComputeMethod method : kMethods) {
    std::fill(memory.begin(), memory.end(), 0xa5);
    ASSERT_EQ(K::kInit(taps.data(), 40, method, memory.data()), vekResultOk);
    if (kParts<typename K::T> == 2) {
      EXPECT_EQ(word(16), uint32_t(method));
      EXPECT_EQ(word(20), kJunk);
    } else {
      EXPECT_EQ(word(16), 1u);  // 40 taps are shifted rows in either precision.
      EXPECT_EQ(word(20), uint32_t(method));
    }
  }
}

TEST(SingleRateSizes, ContainThoseOfTheFft) {
  int fftSetup = 0, fftInit = 0, fftWork = 0, setup = 0, buffer = 0;
  ASSERT_EQ(veksFFTGetSize_R_32f(4, vekFftScaleInvByN, vekHintDefault, &fftSetup, &fftInit, &fftWork), vekResultOk);
  ASSERT_EQ(veksFIRSRGetSize(5, vekElementType32f, &setup, &buffer), vekResultOk);
  EXPECT_EQ(setup, 512 + 191 + fftSetup + 64 + std::max(fftInit, fftWork));
  EXPECT_EQ(buffer, 64 + 64 + 32768 + 64 + fftWork);
  EXPECT_EQ(veksFIRSRGetSize(5, vekElementType16s, nullptr, nullptr), vekResultBadElementType);
  EXPECT_EQ(veksFIRSRGetSize((1 << 26) - 1, vekElementType32f, &setup, &buffer), vekResultSizeOverflow);
}

TEST(SingleRateDelayLines, MayBeNullOrTheDestination) {
  const float taps[] = {1, 10, 100}, src[] = {1, 2};
  int setupSize = 0, bufferSize = 0;
  ASSERT_EQ(Real32::GetSize(3, &setupSize, &bufferSize), vekResultOk);
  GuardedBytes setup(setupSize, kAtPageEnd), buffer(bufferSize, kAtPageEnd);
  for (VekComputeMethod method : kMethods) {
    ASSERT_EQ(veksFIRSRInit_32f(taps, 3, method, setup.data()), vekResultOk);
    std::vector<float> dst(2), line{3, 4};
    veksFIRSR_32f(src, dst.data(), 2, setup.data(), nullptr, nullptr, buffer.data());
    EXPECT_TRUE(Near(dst, {1, 12}, 1e-3));
    veksFIRSR_32f(src, line.data(), 2, setup.data(), line.data(), nullptr, buffer.data());
    EXPECT_TRUE(Near(line, {341, 412}, 1e-3));
  }
}

// Two complex taps h over a constant signal x: each takes x.re·h.re + x.im·(-h.im) and x.im·h.re + x.re·h.im with the
// products by the imaginary parts rounded, and x.im·(-h.im) a product by -h.im, which in the directed modes rounds the
// other way from a product by h.im negated afterwards. Past the first output, which takes the delay line, the outputs
// are running sums until the destination is aligned to 32 bytes, and then the sums of a pass, which adds the products
// by the imaginary parts first.
TEST(SingleRateRounding, ComplexProductsMultiplyByTheNegatedImaginaryTap) {
  constexpr int kLen = 24, kRunning = 4;
  const Vek32fc taps[] = {{0.3f, 0.7f}, {0.45f, -0.35f}}, x{1.1f, 1.3f};
  alignas(32) std::array<Vek32fc, kLen> src, dst;
  src.fill(x);
  int setupSize = 0, bufferSize = 0;
  ASSERT_EQ(Complex32::GetSize(2, &setupSize, &bufferSize), vekResultOk);
  GuardedBytes setup(setupSize, kWorstAlignment), buffer(bufferSize, kWorstAlignment);
  ASSERT_EQ(veksFIRSRInit_32fc(taps, 2, vekComputeDirect, setup.data()), vekResultOk);
  for (uint32_t rounding : {mxcsr::kUpward, mxcsr::kDownward}) {
    const std::vector<Vek32fc> line{x};
    Vek32fc running, pass;
    RunUnderMxcsr(mxcsr::kMasks | rounding, [&] {
      veksFIRSR_32fc(src.data(), dst.data(), kLen, setup.data(), line.data(), nullptr, buffer.data());
      // Volatile, so that nothing is folded in round to nearest or reordered.
      volatile float re0 = taps[0].re, im0 = taps[0].im, re1 = taps[1].re, im1 = taps[1].im;
      volatile float minusIm0 = -taps[0].im, minusIm1 = -taps[1].im, xRe = x.re, xIm = x.im;
      volatile float imByIm0 = xIm * minusIm0, reByIm0 = xRe * im0, imByIm1 = xIm * minusIm1, reByIm1 = xRe * im1;
      const auto fma = [](float a, float b, float c) { return std::fma(a, b, c); };
      running = {fma(xRe, re1, imByIm1) + fma(xRe, re0, imByIm0), fma(xIm, re1, reByIm1) + fma(xIm, re0, reByIm0)};
      volatile float imagSums[] = {fma(xIm, minusIm0, imByIm1), fma(xRe, im0, reByIm1)};
      pass = {fma(re0, xRe, fma(re1, xRe, imagSums[0])), fma(re0, xIm, fma(re1, xIm, imagSums[1]))};
    });
    EXPECT_TRUE(SameValues(std::vector(dst.begin() + 1, dst.begin() + kRunning), std::vector(kRunning - 1, running)))
        << rounding;
    EXPECT_TRUE(SameValues(std::vector(dst.begin() + kRunning, dst.end()), std::vector(kLen - kRunning, pass)))
        << rounding;
  }
}

// A product of +0 is +0, whichever way it rounds: an output that is one tap's products alone is not added to -0, which
// in the downward mode would give -0.
TEST(SingleRateRounding, ZeroTapGivesPositiveZeros) {
  const float tap = 0;
  for (int len : {7, 33, 64}) {
    const std::vector<Vek32fc> src(len, Vek32fc{2, 3});
    std::vector<Vek32fc> dst(len, Vek32fc{1, 1});
    int setupSize = 0, bufferSize = 0;
    ASSERT_EQ(RealTaps::GetSize(1, &setupSize, &bufferSize), vekResultOk);
    GuardedBytes setup(setupSize, kWorstAlignment), buffer(bufferSize, kWorstAlignment);
    ASSERT_EQ(veksFIRSRInit32f_32fc(&tap, 1, vekComputeDirect, setup.data()), vekResultOk);
    RunUnderMxcsr(mxcsr::kMasks | mxcsr::kDownward, [&] {
      veksFIRSR32f_32fc(src.data(), dst.data(), len, setup.data(), nullptr, nullptr, buffer.data());
    });
    EXPECT_TRUE(IdenticalBits(dst, std::vector<Vek32fc>(len))) << len << " samples";
  }
}

}  // namespace
}  // namespace vek::test
