/*
 * Tests polyphase filters that raise the rate by `up` and lower it by `down`, for seven pairs of
 * tap and sample types. Multirate computes the expected outputs for a whole stream, and
 * CheckStream cuts the stream into calls, handing each the history before it and comparing its
 * outputs and its new delay line. Further tests cover arrays shared in place, infinities near a
 * window's edge, counts around INT_MAX and refused arguments. Another group opens the setup's
 * record through Built to check its tables, and runs the kernels directly against scalar models of
 * their summation order, bit for bit.
 */
#include "filter/fir/multirate.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

#include "core/record_layout.h"
#include "filter/fir/multirate_kernels.h"
#include "tests/filter/fir/defining_sums.h"
#include "tests/support/in_place.h"
#include "tests/support/zero_pages.h"
#include "veks/fir.h"
#include "veks/fir_multirate.h"

namespace vek::test {
namespace {

// Binds one pair of tap and sample types to the library's calls, so that the typed tests are
// written once. The size query depends on the tap type, which is why the 16-bit kinds below pass a
// floating-point element type and share the float Init.
template <class TapType, class SampleType, VekElementType kType, auto kInitFunction, auto kFilterFunction>
struct Kind {
  using Tap = TapType;
  using T = SampleType;
  static constexpr auto kInit = kInitFunction;
  static constexpr auto kFilter = kFilterFunction;

  static VekResult GetSize(int tapsLen, int up, int down, int* spec, int* buffer) {
    // Real taps on complex samples have a size query of their own, and kType plays no part there.
    if (kParts<Tap> != kParts<T>) return veksFIRMRGetSize32f_32fc(tapsLen, up, down, spec, buffer);
    return veksFIRMRGetSize(tapsLen, up, down, kType, spec, buffer);
  }
};
struct Real32 : Kind<float, float, vekElementType32f, veksFIRMRInit_32f, veksFIRMR_32f> {};
struct Real64 : Kind<double, double, vekElementType64f, veksFIRMRInit_64f, veksFIRMR_64f> {};
struct Complex32 : Kind<Vek32fc, Vek32fc, vekElementType32fc, veksFIRMRInit_32fc, veksFIRMR_32fc> {};
struct Complex64 : Kind<Vek64fc, Vek64fc, vekElementType64fc, veksFIRMRInit_64fc, veksFIRMR_64fc> {};
struct RealTaps : Kind<float, Vek32fc, vekElementType32f, veksFIRMRInit32f_32fc, veksFIRMR32f_32fc> {};
struct Real16 : Kind<float, int16_t, vekElementType32f, veksFIRMRInit_32f, veksFIRMR_16s> {};
struct Complex16 : Kind<Vek32fc, Vek16sc, vekElementType32fc, veksFIRMRInit_32fc, veksFIRMR_16sc> {};

struct Rates {
  int up, upPhase, down, downPhase;
};

// y[j] = sum of h[jD + Q - P - kU]·x[k], where x holds the L history samples and then the inputs.
Signal Multirate(const Signal& taps, const Signal& x, int delay, Rates rates, int64_t outputs) {
  const int64_t tapsLen = taps.size(), up = rates.up, down = rates.down;
  Signal y(outputs);
  for (int64_t j = 0; j < outputs; ++j) {
    // The position on the raised grid, where input k lies at k * up. It is negative when upPhase
    // outweighs the first steps, and such outputs draw on history alone. `last` is the floor of
    // its quotient by up, which plain division does not give below zero: with up 3, positions -1
    // and -3 give -1, and -4 gives -2.
    const int64_t at = j * down + rates.downPhase - rates.upPhase;
    // The k of the taps: at - T < kU <= at.
    const int64_t last = at >= 0 ? at / up : -((-at + up - 1) / up);
    // The loop may start one k too early, and the test on the index drops it. With 10 taps, up 3
    // and position 9 it runs from k = -1, which asks for tap 12, to k = 3; the rest take taps 9,
    // 6, 3 and 0. The bound -delay keeps k + delay from going negative.
    for (int64_t k = std::max<int64_t>(last - (tapsLen - 1) / up - 1, -delay); k <= last; ++k) {
      const int64_t index = at - k * up;
      if (index >= 0 && index < tapsLen && k + delay < std::ssize(x)) y[j] += taps[index] * x[k + delay];
    }
  }
  return y;
}

// The taps over `up`, rounded up, which is the most samples one output can take: 10 taps at up 3
// need 4.
int DelayLength(int tapsLen, int up) { return (tapsLen + up - 1) / up; }

// A setup over memory of exactly the queried size, at the worst alignment; bufferSize gets the work buffer's size.
template <class K>
GuardedBytes BuildSetup(const std::vector<typename K::Tap>& taps, Rates rates, int& bufferSize) {
  const int tapsLen = taps.size();
  int specSize = 0;
  EXPECT_EQ(K::GetSize(tapsLen, rates.up, rates.down, &specSize, &bufferSize), vekResultOk);
  GuardedBytes spec(specSize, kWorstAlignment);
  // The guarded copy of the taps lives only until this statement ends, so the setup has to hold
  // what it needs of them for the filter calls that follow.
  EXPECT_EQ(
      K::kInit(GuardedArray(taps).data(), tapsLen, rates.up, rates.upPhase, rates.down, rates.downPhase, spec.data()),
      vekResultOk);
  return spec;
}

// How a call shares its arrays.
enum class Sharing { kApart, kInPlace, kOneLine };

// The fixture for all seven kinds. CheckStream gives each call its history from the stream, not
// from the call before, so a wrong delay line fails its own comparison instead of showing up as
// wrong outputs one call later.
template <class K>
class MultirateFilter : public testing::Test {
 protected:
  using Tap = K::Tap;
  using T = K::T;
  static constexpr bool kInteger = std::integral<Part<T>>;

  // Filters a stream in calls of the given iteration counts and checks each call's outputs and delay line. Exact
  // means small integers, whose sums every order gives exactly.
  static void CheckStream(int tapsLen, Rates rates, const std::vector<int>& calls, bool exact,
                          std::span<const Sharing> sharings) {
    const int delay = DelayLength(tapsLen, rates.up);
    const int64_t iters = std::reduce(calls.begin(), calls.end());
    const auto taps = exact ? Generate(tapsLen, SmallIntegers<Tap>(), tapsLen) : Noise<Tap>(tapsLen, 2);
    // The first `delay` samples serve as history, so even the first call starts from a line that
    // is not all zeros.
    const auto stream = Generate(delay + iters * rates.down, exact ? SmallIntegers<T>() : Uniform<T>(-kReach, kReach),
                                 rates.up * 7 + rates.down);
    Signal want = Multirate(ToSignal(taps), ToSignal(stream), delay, rates, iters * rates.up);
    // 16-bit outputs may be off by 0.5 from rounding to an integer, and 0.1 is left for the error
    // of the float sums.
    const long double tolerance = exact ? 0 : kInteger ? 0.6 : Tolerance<T>(want);
    for (Precise& z : want) z = {Saturate(z.real()), Saturate(z.imag())};

    int bufferSize = 0;
    const GuardedBytes spec = BuildSetup<K>(taps, rates, bufferSize);
    if (testing::Test::HasFailure()) return;
    int64_t at = 0, turn = 0;
    for (int count : calls) {
      // The ways of sharing take turns, so with four calls and three ways the fourth call is apart
      // again.
      const Sharing sharing = sharings[turn++ % sharings.size()];
      const int64_t inputs = int64_t{count} * rates.down, outputs = int64_t{count} * rates.up;
      SCOPED_TRACE(testing::Message() << tapsLen << " taps, up " << rates.up << " phase " << rates.upPhase << ", down "
                                      << rates.down << " phase " << rates.downPhase << ", " << count
                                      << " iterations, sharing " << int(sharing));
      GuardedBytes buffer(bufferSize, kWorstAlignment);
      std::vector<T> input = Slice(stream, delay + at, inputs);
      // In place, one array holds the inputs and then the outputs, so it needs the larger of the
      // two counts: with up 3, down 2 and 17 iterations, 51 elements for 34 inputs.
      input.resize(std::max(inputs, outputs));
      GuardedArray<T> src(sharing == Sharing::kInPlace ? input : Slice(stream, delay + at, inputs));
      // Input `at` lies at stream[delay + at], so the `delay` samples before it start at
      // stream[at].
      GuardedArray<T> apart(outputs), before(Slice(stream, at, delay)), other(delay);
      const auto& dst = sharing == Sharing::kInPlace ? src : apart;
      // With one line the filter writes the new history over the old, so it must be done with the
      // old samples by then.
      const auto& after = sharing == Sharing::kOneLine ? before : other;
      ASSERT_EQ(K::kFilter(src.data(), dst.data(), count, spec.data(), before.data(), after.data(), buffer.data()),
                vekResultOk);
      std::vector<T> got = dst.Values();
      got.resize(outputs);
      // `at` counts inputs: 34 inputs at down 2 are 17 iterations, so at up 3 the slice starts at
      // output 51.
      ASSERT_TRUE(Near(got, Slice(want, at / rates.down * rates.up, outputs), tolerance));
      at += inputs;
      // The line must end with the last input. After a call of fewer inputs than `delay`, its
      // front still holds older history.
      std::vector<T> line = Slice(stream, at, delay);
      // The single-rate line lies at positions 1 to L - 1, and position 0 repeats position 1.
      if (rates.up == 1 && rates.down == 1) line[0] = delay > 1 ? line[1] : after.Values()[0];
      ASSERT_TRUE(SameValues(after.Values(), line));
    }
  }

  static constexpr double kReach = kInteger ? 8000 : 1;

  // Parts from -3 to 3, whose sums of products are exact in any order.
  template <class V>
  static Generator<V> SmallIntegers() {
    return [](Random& random) {
      // The remainder, 0 to 6, is made signed before 3 is taken off; in unsigned arithmetic 0 - 3
      // would wrap.
      const auto part = [&] { return static_cast<Part<V>>(static_cast<int>(random() % 7) - 3); };
      if constexpr (ComplexElement<V>) {
        return V{part(), part()};
      } else {
        return part();
      }
    };
  }

  static long double Saturate(long double part) { return kInteger ? std::clamp(part, -32768.0L, 32767.0L) : part; }
};
using Kinds = testing::Types<Real32, Real64, Complex32, Complex64, RealTaps, Real16, Complex16>;
TYPED_TEST_SUITE(MultirateFilter, Kinds);

constexpr Sharing kAllSharings[] = {Sharing::kApart, Sharing::kInPlace, Sharing::kOneLine};

// There are 225 combinations of factors and phases for each length. Lengths below `up` are among
// them, where some outputs take no tap and have to be exactly zero.
TYPED_TEST(MultirateFilter, MatchesTheDefinitionExactlyForEveryPhase) {
  for (int tapsLen : {1, 2, 3, 4, 5, 7, 9})
    for (int up = 1; up <= 5; ++up)
      for (int down = 1; down <= 5; ++down)
        for (int upPhase = 0; upPhase < up; ++upPhase)
          for (int downPhase = 0; downPhase < down; ++downPhase)
            this->CheckStream(tapsLen, {up, upPhase, down, downPhase}, {1, 3, 17, 40}, true, kAllSharings);
}

TYPED_TEST(MultirateFilter, FiltersNoisyStreamsInUnevenCalls) {
  for (int tapsLen : {5, 16, 33, 64, 101})
    for (Rates rates : {Rates{1, 0, 4, 1}, Rates{4, 3, 1, 0}, Rates{3, 1, 2, 1}, Rates{2, 0, 3, 2}, Rates{5, 2, 7, 6},
                        Rates{1, 0, 2, 0}, Rates{1, 0, 1, 0}})
      this->CheckStream(tapsLen, rates, {1, 7, 300, 2, 1000, 41}, false, kAllSharings);
}

TYPED_TEST(MultirateFilter, RunsInPlaceOverSeveralBlocks) {
  for (Rates rates : {Rates{3, 0, 2, 1}, Rates{2, 1, 3, 0}, Rates{1, 0, 1, 0}})
    this->CheckStream(24, rates, {3000, 5000}, false, std::array{Sharing::kInPlace});
}

// Factors past the staging blocks: one iteration at a time.
TYPED_TEST(MultirateFilter, TakesFactorsBeyondTheBlocks) {
  for (Rates rates : {Rates{5000, 4321, 1, 0}, Rates{1, 0, 5000, 17}, Rates{3000, 1, 2100, 2}})
    this->CheckStream(7, rates, {1, 2, 5}, true, kAllSharings);
}

TYPED_TEST(MultirateFilter, TakesNullDelayLinesAsZerosAndAsUnwanted) {
  using K = TypeParam;
  using T = typename K::T;
  for (Rates rates : {Rates{3, 1, 2, 0}, Rates{1, 0, 1, 0}}) {
    const int tapsLen = 11, iters = 50, delay = DelayLength(tapsLen, rates.up);
    const auto taps = Noise<typename K::Tap>(tapsLen);
    const auto src = Generate(iters * rates.down, Uniform<T>(-100, 100));
    int specSize = 0, bufferSize = 0;
    ASSERT_EQ(K::GetSize(tapsLen, rates.up, rates.down, &specSize, &bufferSize), vekResultOk);
    GuardedBytes spec(specSize, kAtPageEnd), buffer(bufferSize, kAtPageEnd);
    ASSERT_EQ(K::kInit(taps.data(), tapsLen, rates.up, rates.upPhase, rates.down, rates.downPhase, spec.data()),
              vekResultOk);
    GuardedArray<T> zeros{std::vector<T>(delay)}, withLine(iters * rates.up), withNull(iters * rates.up);
    // This call already passes a null output line; the next one drops the input line too, and the
    // outputs must agree bit for bit.
    ASSERT_EQ(K::kFilter(src.data(), withLine.data(), iters, spec.data(), zeros.data(), nullptr, buffer.data()),
              vekResultOk);
    ASSERT_EQ(K::kFilter(src.data(), withNull.data(), iters, spec.data(), nullptr, nullptr, buffer.data()),
              vekResultOk);
    EXPECT_TRUE(SameValues(withNull.Values(), withLine.Values()));
  }
}

// With an odd delay length the complex kernels pad each window to an even count with a zero tap. An infinity just
// past a window must leave that output finite: only the outputs whose windows hold it are not.
template <class K>
class MultirateComplexFilter : public testing::Test {};
using ComplexKinds = testing::Types<Complex32, Complex64, RealTaps>;
TYPED_TEST_SUITE(MultirateComplexFilter, ComplexKinds);

TYPED_TEST(MultirateComplexFilter, ReadsNoSamplePastAnOddWindow) {
  using K = TypeParam;
  using T = typename K::T;
  constexpr int kIters = 200;
  // T = U·L, so that every position of a window takes a tap.
  for (Rates rates : {Rates{1, 0, 2, 1}, Rates{3, 1, 2, 0}, Rates{5, 2, 3, 1}}) {
    // Gives 5 taps for up 1, 9 for up 3 and 15 for up 5, so delays of 5, 3 and 3 samples, all odd.
    const int tapsLen = 3 * rates.up + (rates.up == 1 ? 2 : 0), delay = DelayLength(tapsLen, rates.up);
    ASSERT_EQ(delay % 2, 1);
    const auto taps = Noise<typename K::Tap>(tapsLen, 8);
    int bufferSize = 0;
    const GuardedBytes spec = BuildSetup<K>(taps, rates, bufferSize);
    if (testing::Test::HasFailure()) return;
    // Early inputs go through the buffered work area, later ones are read in place.
    for (int at : {2, 3, 4, 5, 150, 151, 152, 153}) {
      SCOPED_TRACE(testing::Message() << "up " << rates.up << ", down " << rates.down << ", infinity at " << at);
      auto input = Generate(kIters * rates.down, Uniform<T>(-1, 1), at);
      // Zero times infinity is NaN, so even a padding tap of zero would spoil an output that read
      // this sample.
      input[at] = T{std::numeric_limits<Part<T>>::infinity(), 0};
      // A delay of 0 makes x start at the first input, so k stops at 0 and the history counts as
      // zeros, like the null line given to the filter below.
      const Signal want = Multirate(ToSignal(taps), ToSignal(input), 0, rates, int64_t{kIters} * rates.up);
      GuardedBytes buffer(bufferSize, kWorstAlignment);
      GuardedArray<T> src(input), dst(kIters * rates.up);
      ASSERT_EQ(K::kFilter(src.data(), dst.data(), kIters, spec.data(), nullptr, nullptr, buffer.data()), vekResultOk);
      const std::vector<T> got = dst.Values();
      for (size_t j = 0; j < got.size(); ++j) {
        const bool finite = std::isfinite(got[j].re) && std::isfinite(got[j].im);
        // Checked both ways: outputs whose window holds the infinity must show it, and the others
        // must be finite.
        ASSERT_EQ(finite, std::isfinite(want[j].real()) && std::isfinite(want[j].imag())) << "output " << j;
      }
    }
  }
}

TYPED_TEST(MultirateFilter, ChecksArgumentsInOrder) {
  using K = TypeParam;
  typename K::Tap tap{};
  typename K::T sample{};
  uint8_t byte = 0;
  int size = -1;
  // A bad tap count and negative factors are reported before null pointers, but a factor of 0 only
  // after them.
  EXPECT_EQ(K::GetSize(0, -1, 1, nullptr, nullptr), vekResultBadTapCount);
  EXPECT_EQ(K::GetSize(1, -1, 1, nullptr, nullptr), vekResultBadMultirateFactor);
  EXPECT_EQ(K::GetSize(1, 1, -1, nullptr, nullptr), vekResultBadMultirateFactor);
  EXPECT_EQ(K::GetSize(1, 0, 1, &size, nullptr), vekResultNullPointer);
  EXPECT_EQ(K::GetSize(1, 0, 1, &size, &size), vekResultBadMultirateFactor);
  EXPECT_EQ(K::GetSize(1, 2, 0, &size, &size), vekResultBadMultirateFactor);
  // The sizes are counted in 64 bits.
  EXPECT_EQ(K::GetSize(INT_MAX / 2, 2, 1, &size, &size), vekResultSizeOverflow);
  EXPECT_EQ(K::GetSize(5, 2, 1 << 29, &size, &size), vekResultSizeOverflow);
  EXPECT_EQ(size, -1);

  EXPECT_EQ(K::kInit(nullptr, 0, -1, 0, 1, 0, nullptr), vekResultBadTapCount);
  EXPECT_EQ(K::kInit(nullptr, 1, 1, 0, -1, 0, nullptr), vekResultBadMultirateFactor);
  // A factor of 0 leaves no valid phase, since 0 is not below 0, so Init answers with the phase
  // code.
  EXPECT_EQ(K::kInit(nullptr, 1, 0, 0, 1, 0, nullptr), vekResultBadMultiratePhase);
  EXPECT_EQ(K::kInit(nullptr, 1, 2, 2, 1, 0, nullptr), vekResultBadMultiratePhase);
  EXPECT_EQ(K::kInit(nullptr, 1, 2, 0, 3, -1, nullptr), vekResultBadMultiratePhase);
  // The largest valid phases, up - 1 and down - 1, pass, and the null setup is what gets reported.
  EXPECT_EQ(K::kInit(&tap, 1, 2, 1, 3, 2, nullptr), vekResultNullPointer);
  EXPECT_EQ(K::kInit(&tap, 1, 1 << 15, 0, 1 << 14, 0, &byte), vekResultIndexOverflow);
  EXPECT_EQ(K::kInit(&tap, INT_MAX / 2, 2, 0, 1, 0, &byte), vekResultSizeOverflow);
  EXPECT_EQ(byte, 0);

  EXPECT_EQ(K::kFilter(&sample, &sample, 0, &byte, nullptr, nullptr, nullptr), vekResultNullPointer);
  EXPECT_EQ(K::kFilter(nullptr, &sample, 0, &byte, nullptr, nullptr, &byte), vekResultNullPointer);
  EXPECT_EQ(K::kFilter(&sample, &sample, 0, &byte, nullptr, nullptr, &byte), vekResultBadLength);
}

// The first count whose inputs or outputs pass INT_MAX is refused before anything is written: with U = 65536, 32768
// iterations would ask for 2^31 outputs.
TYPED_TEST(MultirateFilter, RefusesCountsWhoseSamplesPassIntMax) {
  using K = TypeParam;
  using T = typename K::T;
  for (Rates rates : {Rates{65536, 0, 1, 0}, Rates{1, 0, 65536, 13}, Rates{4, 3, 1, 0}, Rates{3, 0, 7, 6}}) {
    SCOPED_TRACE(testing::Message() << "up " << rates.up << ", down " << rates.down);
    const int tapsLen = 4;
    int bufferSize = 0;
    const GuardedBytes spec = BuildSetup<K>(Noise<typename K::Tap>(tapsLen), rates, bufferSize);
    GuardedBytes buffer(bufferSize, kAtPageEnd);
    // INT_MAX / 7 is 306783378, and one iteration more asks for 2147483653 inputs, the first total
    // past INT_MAX.
    const int first = INT_MAX / std::max(rates.up, rates.down) + 1;
    for (int count : {first, first + 1, INT_MAX}) {
      // The arrays hold 64 elements, far fewer than the count asks for, so the refusal must come
      // before the samples are processed.
      GuardedArray<T> src(64), dst(64), line(DelayLength(tapsLen, rates.up));
      const std::vector<T> before = dst.Values(), lineBefore = line.Values();
      EXPECT_EQ(K::kFilter(src.data(), dst.data(), count, spec.data(), nullptr, line.data(), buffer.data()),
                vekResultSizeOverflow);
      EXPECT_EQ(K::kFilter(src.data(), src.data(), count, spec.data(), nullptr, line.data(), buffer.data()),
                vekResultSizeOverflow);
      EXPECT_TRUE(SameValues(dst.Values(), before));
      EXPECT_TRUE(SameValues(line.Values(), lineBefore));
    }
  }
}

// A short last block of an in-place call reads past its inputs, where the taps are zero: an infinity that an earlier
// block left there must not reach its outputs. Out of place the output after it is 3, as the defining sum says. Only
// floating-point samples hold an infinity; a 16-bit one times a zero tap is zero.
template <class K>
class MultirateFloatFilter : public testing::Test {};
using FloatKinds = testing::Types<Real32, Real64, Complex32, Complex64, RealTaps>;
TYPED_TEST_SUITE(MultirateFloatFilter, FloatKinds);

template <class T>
T OfReal(double value) {
  if constexpr (ComplexElement<T>) {
    return {static_cast<Part<T>>(value), 0};
  } else {
    return static_cast<T>(value);
  }
}

TYPED_TEST(MultirateFloatFilter, InPlaceBlocksDoNotSeeEarlierInputs) {
  using K = TypeParam;
  using T = typename K::T;
  const Rates rates{3, 0, 2, 0};
  const int tapsLen = 10;
  int bufferSize = 0;
  const GuardedBytes spec = BuildSetup<K>(std::vector(tapsLen, OfReal<typename K::Tap>(1)), rates, bufferSize);
  GuardedBytes buffer(bufferSize, kAtPageEnd);
  // Counts whose last block is short by a few iterations, which read past its inputs.
  for (int count : {1369, 1365, 1366, 1367, 1368, 2733}) {
    SCOPED_TRACE(count);
    const int outputs = 3 * count;
    std::vector<T> input(outputs, OfReal<T>(1));
    input[8] = OfReal<T>(INFINITY);
    // `inPlace` has ones behind its 2 * count inputs, where `src` ends, so a tap laid over them by
    // mistake would change a sum.
    GuardedArray<T> src(std::vector(input.begin(), input.begin() + 2 * count)), apart(outputs), inPlace(input);
    ASSERT_EQ(K::kFilter(src.data(), apart.data(), count, spec.data(), nullptr, nullptr, buffer.data()), vekResultOk);
    ASSERT_EQ(K::kFilter(inPlace.data(), inPlace.data(), count, spec.data(), nullptr, nullptr, buffer.data()),
              vekResultOk);
    // Four from the end the position is 6 * count - 8, which leaves taps 1, 4 and 7: three inputs
    // of 1 under taps of 1. The infinity at input 8 is far outside that window.
    EXPECT_TRUE(SameValues(std::vector{apart[outputs - 4]}, std::vector{OfReal<T>(3)}));
    EXPECT_TRUE(SameValues(inPlace.Values(), apart.Values()));
  }
}

// A stream with an infinity early in it, cut unevenly, gives the same outputs and lines in place as out of place, also
// where an in-place call works in blocks. With up = down = 1 the single-rate filter runs, whose own test covers it.
TYPED_TEST(MultirateFilter, GivesTheSameBitsInPlace) {
  using K = TypeParam;
  using T = typename K::T;
  for (Rates rates : {Rates{3, 0, 2, 0}, Rates{2, 1, 5, 3}, Rates{1, 0, 3, 2}, Rates{5, 4, 1, 0}, Rates{4100, 7, 3, 1},
                      Rates{1500, 0, 1, 0}}) {
    for (int tapsLen : {10, 37}) {
      SCOPED_TRACE(testing::Message() << tapsLen << " taps, up " << rates.up << ", down " << rates.down);
      int bufferSize = 0;
      const GuardedBytes spec = BuildSetup<K>(Noise<typename K::Tap>(tapsLen, 3), rates, bufferSize);
      const int delay = DelayLength(tapsLen, rates.up);
      // One history for each mode, picked by the flag as 0 or 1, so neither stream continues from
      // the other's line.
      std::vector<T> lines[2] = {std::vector<T>(delay), std::vector<T>(delay)};
      // Runs one call and returns its outputs with the new delay line appended, so one comparison
      // covers both. It carries the line over in `lines`, so the calls of a mode must come in
      // stream order.
      const auto call = [&](const std::vector<T>& input, bool inPlace) {
        const int count = input.size() / rates.down, outputs = count * rates.up;
        std::vector<T> in = input;
        in.resize(std::max<size_t>(in.size(), outputs));
        GuardedArray<T> src(in), apart(outputs), line(lines[inPlace]);
        GuardedBytes buffer(bufferSize, kWorstAlignment);
        const auto& dst = inPlace ? src : apart;
        EXPECT_EQ(K::kFilter(src.data(), dst.data(), count, spec.data(), line.data(), line.data(), buffer.data()),
                  vekResultOk);
        lines[inPlace] = line.Values();
        std::vector<T> got = dst.Values();
        got.resize(outputs);
        got.insert(got.end(), lines[inPlace].begin(), lines[inPlace].end());
        return got;
      };
      const int calls = rates.up > 4096 ? 4 : std::size(kUnevenCalls);
      const auto stream = StreamWithInfinity<T>(rates.down * 20000, 3, std::integral<Part<T>> ? 8000 : 1);
      EXPECT_TRUE(SameInPlace(stream, std::span(kUnevenCalls, calls), rates.down, call));
    }
  }
}

// Output j of the defining sum, over inputs of which only those that `at` holds are not zero.
template <class T>
Precise OneOutput(const Signal& taps, const std::function<T(int64_t)>& at, Rates rates, int64_t j) {
  // Goes over the taps instead of the inputs, so the cost does not grow with a stream of 2^31
  // samples, and no long double copy of it is needed. `at` is asked only for k of 0 and up;
  // earlier inputs count as zeros.
  const int64_t tapsLen = taps.size(), position = j * rates.down + rates.downPhase - rates.upPhase;
  Precise sum = 0;
  for (int64_t index = 0; index < tapsLen; ++index)
    if ((position - index) % rates.up == 0 && position >= index)
      sum += taps[index] * ToSignal(std::vector{at((position - index) / rates.up)})[0];
  return sum;
}

// The last count below the limit, with data at both ends of the stream and zeros between.
template <class K>
class LargeMultirateFilter : public testing::Test {};
TYPED_TEST_SUITE(LargeMultirateFilter, Kinds);

TYPED_TEST(LargeMultirateFilter, TakesTheLastCountBelowIntMax) {
  using K = TypeParam;
  using T = typename K::T;
  constexpr bool kInteger = std::integral<Part<T>>;
  constexpr int64_t kEnds = 1 << 20, kChecked = 48;
  std::vector<Rates> cases{{1, 0, 65536, 13}};
  // The dense kernel over 2^31 - 4 inputs, and 2^31 - 4 outputs: gigabytes, so for one kind each.
  if (std::same_as<K, Real32>) cases.push_back({1, 0, 4, 3});
  if (std::same_as<K, Real16>) cases.push_back({4, 1, 1, 0});
  for (Rates rates : cases) {
    SCOPED_TRACE(testing::Message() << "up " << rates.up << ", down " << rates.down);
    const int tapsLen = rates.down == 4 ? 16 : 5, delay = DelayLength(tapsLen, rates.up);
    const int count = INT_MAX / std::max(rates.up, rates.down);
    const int64_t inputs = int64_t{count} * rates.down, outputs = int64_t{count} * rates.up;
    const auto taps = Noise<typename K::Tap>(tapsLen, 5);
    int bufferSize = 0;
    const GuardedBytes spec = BuildSetup<K>(taps, rates, bufferSize);
    GuardedBytes buffer(bufferSize, kAtPageEnd);
    ZeroPages src(inputs * sizeof(T)), dst(outputs * sizeof(T));
    // The halving keeps the head and the tail from overlapping in a shorter stream.
    const int64_t ends = std::min(kEnds, inputs / 2);
    const auto head = Generate(ends, Uniform<T>(-100, 100), 1), tail = Generate(ends, Uniform<T>(-100, 100), 2);
    std::copy(head.begin(), head.end(), src.As<T>());
    std::copy(tail.begin(), tail.end(), src.As<T>() + inputs - ends);
    // Mirrors what was written to src, so OneOutput sees the same stream, with zeros before it as
    // the null line gives.
    const std::function<T(int64_t)> at = [&](int64_t k) {
      return k < 0 ? T{} : k < ends ? head[k] : k >= inputs - ends ? tail[k - (inputs - ends)] : T{};
    };
    std::vector<T> line(delay);
    ASSERT_EQ(K::kFilter(src.As<T>(), dst.As<T>(), count, spec.data(), nullptr, line.data(), buffer.data()),
              vekResultOk);
    // Runs of 48 outputs: two at the start, one from the middle and one at the very end. With down
    // 65536 only the first 16 and the last 16 outputs of the stream meet data. In a run of zeros
    // the tolerance is 0 for floating-point kinds, so those outputs must be exactly zero.
    for (int64_t j : {int64_t{0}, kChecked, outputs / 2, outputs - kChecked}) {
      Signal want;
      for (int64_t m = j; m < j + kChecked; ++m) {
        const Precise sum = OneOutput<T>(ToSignal(taps), at, rates, m);
        want.push_back(
            kInteger ? Precise{std::clamp(sum.real(), -32768.0L, 32767.0L), std::clamp(sum.imag(), -32768.0L, 32767.0L)}
                     : sum);
      }
      const std::vector<T> got(dst.As<T>() + j, dst.As<T>() + j + kChecked);
      EXPECT_TRUE(Near(got, want, kInteger ? 0.6 : Tolerance<T>(want))) << "outputs from " << j;
    }
    // The new line must be the end of the tail, so the input position has to be right even this
    // close to 2^31.
    EXPECT_TRUE(SameValues(line, Slice(tail, ends - delay, delay)));
  }
}

TEST(MultirateFilterRecord, RejectsAnUnknownKernel) {
  const float taps[5] = {1, 2, 3, 4, 5};
  int specSize = 0, bufferSize = 0;
  ASSERT_EQ(veksFIRMRGetSize(5, 3, 7, vekElementType32f, &specSize, &bufferSize), vekResultOk);
  GuardedBytes spec(specSize, kAtPageEnd), buffer(bufferSize, kAtPageEnd);
  ASSERT_EQ(veksFIRMRInit_32f(taps, 5, 3, 0, 7, 0, spec.data()), vekResultOk);
  // The record lies at an aligned address inside the caller's memory, and AlignUp finds it there
  // again. The filter has to refuse the selector 4 before it writes an output.
  AlignUp<fir::VekFirMrSetup>(spec.data())->object->kernelSelector = 4;
  float src[7] = {}, dst[3] = {-1, -1, -1};
  EXPECT_EQ(veksFIRMR_32f(src, dst, 1, spec.data(), nullptr, nullptr, buffer.data()), vekResultRecordMismatch);
  EXPECT_EQ(dst[0], -1);
}

// The object of a setup that Init built over caller memory of the queried size.
template <class Tap, class T = Tap>
class Built {
 public:
  // Init builds in memory that memory_ owns, and Object refers into it, so the reference and its
  // table pointers last only as long as this instance. Table copies its entries.
  Built(std::vector<Tap> taps, Rates rates) {
    const int tapsLen = taps.size();
    int bufferSize = 0;
    if constexpr (std::same_as<Tap, T>) {
      EXPECT_EQ(veksFIRMRGetSize(tapsLen, rates.up, rates.down, kTypeOf, &specSize, &bufferSize), vekResultOk);
    } else {
      EXPECT_EQ(veksFIRMRGetSize32f_32fc(tapsLen, rates.up, rates.down, &specSize, &bufferSize), vekResultOk);
    }
    bufferBytes = bufferSize;
    memory_ = std::make_unique<GuardedBytes>(specSize, kWorstAlignment);
    EXPECT_EQ(Init(taps.data(), tapsLen, rates, memory_->data()), vekResultOk);
  }

  const fir::PolyphaseFirObject& Object() const { return *AlignUp<fir::VekFirMrSetup>(memory_->data())->object; }
  std::vector<int32_t> Table(int count) const { return {Object().offsetTable, Object().offsetTable + count}; }

  int specSize = 0, bufferBytes = 0;

 private:
  static constexpr VekElementType kTypeOf = std::same_as<Tap, float>     ? vekElementType32f
                                            : std::same_as<Tap, double>  ? vekElementType64f
                                            : std::same_as<Tap, Vek32fc> ? vekElementType32fc
                                                                         : vekElementType64fc;
  // The pair of different types has to be tested first: float taps on complex samples would also
  // match the float branch below.
  static VekResult Init(const Tap* taps, int tapsLen, Rates r, uint8_t* spec) {
    if constexpr (!std::same_as<Tap, T>)
      return veksFIRMRInit32f_32fc(taps, tapsLen, r.up, r.upPhase, r.down, r.downPhase, spec);
    if constexpr (std::same_as<Tap, float>)
      return veksFIRMRInit_32f(taps, tapsLen, r.up, r.upPhase, r.down, r.downPhase, spec);
    if constexpr (std::same_as<Tap, double>)
      return veksFIRMRInit_64f(taps, tapsLen, r.up, r.upPhase, r.down, r.downPhase, spec);
    if constexpr (std::same_as<Tap, Vek32fc>)
      return veksFIRMRInit_32fc(taps, tapsLen, r.up, r.upPhase, r.down, r.downPhase, spec);
    if constexpr (std::same_as<Tap, Vek64fc>)
      return veksFIRMRInit_64fc(taps, tapsLen, r.up, r.upPhase, r.down, r.downPhase, spec);
  }

  std::unique_ptr<GuardedBytes> memory_;
};

// Gives h[i] = i + 1, so each number in a tap table names its tap.
std::vector<float> Ramp(int count) {
  std::vector<float> ramp(count);
  std::iota(ramp.begin(), ramp.end(), 1.0f);
  return ramp;
}

TEST(MultirateSetup, HasTheSizesAndDenseTablesOfTheExample) {
  const Built<float> real32(Ramp(10), {3, 0, 2, 0});
  EXPECT_EQ(real32.specSize, 17279);
  EXPECT_EQ(real32.bufferBytes, 66047);
  const fir::PolyphaseFirObject& object = real32.Object();
  EXPECT_EQ(object.kernelSelector, fir::kSelectorDense);
  EXPECT_EQ(object.kernelTapCount, 6);
  EXPECT_EQ(object.delayLength, 4);
  EXPECT_EQ(object.bufferedInputs, 13);
  EXPECT_EQ(object.bufferedOutputs, 12);
  // The window's steps, in inputs: one before each of the three groups of four outputs, and a last
  // one to the next cycle. They add up to 8, the 4 * down inputs that 12 outputs consume.
  EXPECT_EQ(real32.Table(4), (std::vector<int32_t>{1, 3, 3, 1}));
  // Block 0, with h[i] = i + 1 and 0 for no tap: rows (h9, -, -, -), (h6, h8, -, -), ... (-, -, -, h0).
  const std::vector<float> block0{10, 0, 0, 0, 7, 9, 0, 0, 4, 6, 8, 10, 1, 3, 5, 7, 0, 0, 2, 4, 0, 0, 0, 1};
  const auto* rows = static_cast<const float*>(object.tapBlocks);
  // Six rows, one for each input from -3 to 2, and four columns, one for each output. Output 1 is
  // at position 2 and takes h8, h5 and h2, so its column reads 0, 9, 6, 3, 0, 0.
  EXPECT_EQ(std::vector<float>(rows, rows + 24), block0);
  const Built<double> real64(std::vector<double>(10, 1), {3, 0, 2, 0});
  EXPECT_EQ(real64.specSize, 34111);
  EXPECT_EQ(real64.bufferBytes, 66047);
}

TEST(MultirateSetup, HasTheSizesAndIndexTablesOfTheExample) {
  const Built<float> setup(Ramp(5), {3, 0, 7, 0});
  EXPECT_EQ(setup.specSize, 17599);
  EXPECT_EQ(setup.bufferBytes, 66623);
  const fir::PolyphaseFirObject& object = setup.Object();
  EXPECT_EQ(object.kernelSelector, fir::kSelectorTable);
  EXPECT_EQ(object.delayLength, 2);
  EXPECT_EQ(object.bufferedInputs, 50);
  EXPECT_EQ(object.bufferedOutputs, 12);
  // Where each of the 12 windows starts, counted from the oldest history sample, then the 28
  // inputs of a cycle. Output 2 is at position 14, where only tap 2 meets a sample, input 4;
  // behind two samples of history that is offset 6.
  EXPECT_EQ(setup.Table(13), (std::vector<int32_t>{1, 3, 6, 8, 10, 13, 15, 17, 20, 22, 24, 27, 28}));
}

TEST(MultirateSetup, HasTheComplexTableOfTheExample) {
  const Built<Vek32fc> setup(std::vector<Vek32fc>(5, {1, 2}), {2, 1, 3, 0});
  EXPECT_EQ(setup.Object().delayLength, 3);
  EXPECT_EQ(setup.Object().kernelTapCount, 4);
  // Steps in bytes of 8-byte samples, one before each of the 8 outputs and one to the next cycle;
  // their sum, 96, is 12 samples or 4 * down.
  EXPECT_EQ(setup.Table(9), (std::vector<int32_t>{8, 8, 16, 8, 16, 8, 16, 8, 8}));
}

TEST(MultirateSetup, ChoosesTheDenseFormByTheShareOfTaps) {
  // Four outputs span T + 3 * down positions. At down 2, 6 taps fill 6 of 12 and take the step
  // kernel, while 7 fill 7 of 13 and take the dense one.
  EXPECT_EQ(Built<float>(Ramp(6), {1, 0, 2, 0}).Object().kernelSelector, fir::kSelectorStep);
  EXPECT_EQ(Built<float>(Ramp(7), {1, 0, 2, 0}).Object().kernelSelector, fir::kSelectorDense);
  // 9 / 30 is 0.3 exactly, and its single-precision value lies above the double 0.3.
  EXPECT_EQ(Built<float>(Ramp(9), {2, 0, 7, 0}).Object().kernelSelector, fir::kSelectorDense);
  EXPECT_EQ(Built<double>(std::vector<double>(9, 1), {2, 0, 7, 0}).Object().kernelSelector, fir::kSelectorTable);
}

TEST(MultirateSetup, GivesTheSingleRateSizesForFactorsOfOne) {
  int specSize = 0, bufferSize = 0, singleSpec = 0, singleBuffer = 0;
  ASSERT_EQ(veksFIRMRGetSize(5, 1, 1, vekElementType32f, &specSize, &bufferSize), vekResultOk);
  ASSERT_EQ(veksFIRSRGetSize(5, vekElementType32f, &singleSpec, &singleBuffer), vekResultOk);
  EXPECT_EQ(specSize, singleSpec);
  EXPECT_EQ(bufferSize, singleBuffer);
  EXPECT_EQ(veksFIRMRGetSize(5, 1, 1, vekElementType16s, &specSize, &bufferSize), vekResultBadElementType);
}

// With T < U a group may begin with an output that takes no tap; its window must still reach its lanes' samples.
TEST(MultirateSetup, KeepsEveryTapOfADenseGroupWithFewerTapsThanPhases) {
  const float taps[2] = {1, 10}, src[3] = {100, 1000, 10000};
  int specSize = 0, bufferSize = 0;
  ASSERT_EQ(veksFIRMRGetSize(2, 5, 1, vekElementType32f, &specSize, &bufferSize), vekResultOk);
  GuardedBytes spec(specSize, kAtPageEnd), buffer(bufferSize, kAtPageEnd);
  ASSERT_EQ(veksFIRMRInit_32f(taps, 2, 5, 0, 1, 0, spec.data()), vekResultOk);
  ASSERT_EQ(AlignUp<fir::VekFirMrSetup>(spec.data())->object->kernelSelector, fir::kSelectorDense);
  std::vector<float> dst(15);
  ASSERT_EQ(veksFIRMR_32f(src, dst.data(), 3, spec.data(), nullptr, nullptr, buffer.data()), vekResultOk);
  // Output 4 opens the second group and takes no tap, yet outputs 5 and 6 in the same group need
  // input 1: they are 1 * 1000 and 10 * 1000.
  EXPECT_EQ(dst, (std::vector<float>{100, 1000, 0, 0, 0, 1000, 10000, 0, 0, 0, 10000, 100000, 0, 0, 0}));
}

// The kernels' orders of summation, one output at a time in scalar arithmetic, as their contracts state them.
template <class T>
T DenseSum(const T* rows, int lane, const T* x, int window) {
  // `rows` holds four taps a row, one for each output, so one output's taps lie four apart in
  // column `lane`.
  const auto q = [&](int i) { return x[i] * rows[4 * i + lane]; };
  const auto quad = [&](int i) { return (q(i) + q(i + 1)) + (q(i + 2) + q(i + 3)); };
  T sum = 0;
  int i = 0;
  // Rounding depends on the order, so the additions follow the kernel's: each quad is summed in
  // pairs and then joins the running sum, two quads to a round.
  for (; i + 8 <= window; i += 8) sum = (sum + quad(i)) + quad(i + 4);
  if (i + 4 <= window) sum = sum + quad(i), i += 4;
  if (window - i == 1) return sum + q(i);
  if (window - i == 2) return sum + (q(i) + q(i + 1));
  // For three products left over the grouping depends on the type: float adds the first to the sum
  // and then the other two as a pair, while double sums the three first.
  if (window - i == 3 && std::same_as<T, float>) return (sum + q(i)) + (q(i + 1) + q(i + 2));
  if (window - i == 3) return sum + ((q(i) + q(i + 1)) + q(i + 2));
  return sum;
}

// One output of the step or table kernel. Products go in turn to `lanes` partial sums, those after
// the last full round go where `leftover` says, and the partial sums are joined at the end. With 6
// taps, 4 lanes and {0, 1, 0}, products 4 and 5 land in lanes 0 and 1.
template <class T>
T LaneSum(const T* t, const T* x, int delay, int lanes, std::array<int, 3> leftover) {
  const auto q = [&](int i) { return x[i] * t[i]; };
  if (delay < 4) return delay == 1 ? q(0) : delay == 2 ? q(0) + q(1) : (q(0) + q(1)) + q(2);
  std::array<T, 4> lane{};
  int i = 0;
  // The first round assigns its products; adding them to 0 would turn -0 into +0, which is a
  // different bit pattern.
  for (; i + lanes <= delay; i += lanes)
    for (int k = 0; k < lanes; ++k) lane[k] = i == 0 ? q(k) : lane[k] + q(i + k);
  for (int r = 0; i + r < delay; ++r) lane[leftover[r]] = lane[leftover[r]] + q(i + r);
  return lanes == 4 ? (lane[0] + lane[2]) + (lane[1] + lane[3]) : lane[0] + lane[1];
}

// One complex output. For a tap c + di the real part needs the pair (c, -d) and the imaginary part
// (d, c), so each sample's two parts are multiplied by a pair from `first` and by one from
// `second`.
template <class T>
T ComplexSum(const Part<T>* first, const Part<T>* second, const T* x, int delay, bool upIsOne) {
  using P = Part<T>;
  constexpr int kLanes = std::same_as<P, float> ? 4 : 2;
  std::array<P, 4> re{}, im{};
  for (int k = 0; k < delay; ++k) {
    // Four float lanes take two samples at a time, and the last one of an odd window comes alone.
    // Its real products go to lanes 2 and 3 unless up is 1, its imaginary ones to lanes 0 and 1.
    const bool odd = kLanes == 4 && k == delay - 1 && delay % 2 == 1;
    const int lane = kLanes == 4 && k % 2 == 1 ? 2 : 0, reLane = odd && !upIsOne ? 2 : lane;
    const P q[4] = {x[k].re * first[2 * k], x[k].im * first[2 * k + 1], x[k].re * second[2 * k],
                    x[k].im * second[2 * k + 1]};
    re[reLane] = re[reLane] + q[0];
    re[reLane + 1] = re[reLane + 1] + q[1];
    im[lane] = im[lane] + q[2];
    im[lane + 1] = im[lane + 1] + q[3];
  }
  if (kLanes == 2) return {re[0] + re[1], im[0] + im[1]};
  return {(re[0] + re[2]) + (re[1] + re[3]), (im[0] + im[2]) + (im[1] + im[3])};
}

template <class T>
class PolyphaseKernel : public testing::Test {};
using KernelTypes = testing::Types<float, double>;
TYPED_TEST_SUITE(PolyphaseKernel, KernelTypes);

// Several cycles from a start that is not 0, against the stated orders, to the bit.
TYPED_TEST(PolyphaseKernel, SumInTheirStatedOrders) {
  using T = TypeParam;
  using C = Complex<T>;
  constexpr int kCycles = 3, kStart = 5;
  for (int tapsLen = 1; tapsLen <= 40; tapsLen += tapsLen < 12 ? 1 : 7) {
    for (Rates rates : {Rates{1, 0, 1, 0}, Rates{1, 0, 3, 1}, Rates{1, 0, 40, 3}, Rates{2, 1, 1, 0}, Rates{3, 2, 2, 1},
                        Rates{3, 0, 20, 7}}) {
      // Factors of 1 and 1 belong to the single-rate filter, so that pair is run with down 2 here.
      if (rates.up == 1 && rates.down == 1) rates.down = 2;
      SCOPED_TRACE(testing::Message() << tapsLen << " taps, up " << rates.up << ", down " << rates.down);
      // After 4 * up outputs, which consume 4 * down inputs, the pattern of phases and groups
      // repeats.
      const int cycle = 4 * rates.up, count = kCycles * cycle;
      const Built<T> real(Noise<T>(tapsLen, 3), rates);
      const Built<C> complex(Noise<C>(tapsLen, 4), rates);
      const fir::PolyphaseFirObject &object = real.Object(), &complexObject = complex.Object();
      const int delay = object.delayLength, extent = kStart + kCycles * 4 * rates.down + 2 * object.kernelTapCount + 9;
      const auto x = Noise<T>(extent, 5);
      const auto z = Noise<C>(extent, 6);
      const T* taps = static_cast<const T*>(object.tapBlocks);
      const int32_t* table = object.offsetTable;
      std::vector<T> got(count), want(count);
      int32_t end = 0;
      switch (object.kernelSelector) {
        case fir::kSelectorDense:
          end = fir::FirMrKernelDense(taps, x.data(), got.data(), count, table, table + rates.up, kStart,
                                      object.kernelTapCount);
          // `p` follows the window as the kernel does: a step before each group, and after the
          // last group of a cycle the closing step, by which p has gained 4 * down.
          for (int m = 0, p = kStart; m < count; m += 4) {
            const int g = m / 4 % rates.up;
            p += table[g];
            for (int r = 0; r < 4; ++r)
              want[m + r] = DenseSum(taps + 4 * object.kernelTapCount * g, r, x.data() + p, object.kernelTapCount);
            if (g == rates.up - 1) p += table[rates.up];
          }
          break;
        case fir::kSelectorStep:
          // With up 1 the windows are evenly spaced, so the kernel takes only the first offset and
          // the distance between two.
          end = fir::FirMrKernelStep(taps, x.data() + table[0], got.data(), count, kStart, delay, table[1] - table[0]);
          // Below four taps each of the four outputs in a group has its own row of `delay` taps;
          // from four on, all outputs share one row.
          for (int m = 0; m < count; ++m)
            want[m] = LaneSum(taps + (m % 4) * delay * (delay < 4), x.data() + table[0] + kStart + m * rates.down,
                              delay, 16 / sizeof(T), {0, 1, 0});
          break;
        default:
          end = fir::FirMrKernelTable(taps, x.data(), got.data(), count, table, table + cycle, kStart, delay);
          // Offsets here count from the start of a cycle, and the last table entry is a whole
          // cycle's inputs. Float and double differ in the lane of the second leftover product, 1
          // or 2.
          for (int m = 0; m < count; ++m)
            want[m] =
                LaneSum(taps + (m % cycle) * delay, x.data() + kStart + m / cycle * table[cycle] + table[m % cycle],
                        delay, 4, std::same_as<T, float> ? std::array{0, 1, 0} : std::array{0, 2, 0});
      }
      // The kernel returns where the next cycle would start: with down 2, that is 5 + 3 * 4 * 2 =
      // 29.
      EXPECT_EQ(end, kStart + kCycles * 4 * rates.down);
      EXPECT_TRUE(SameValues(got, want)) << "kernel " << object.kernelSelector;

      std::vector<C> gotComplex(count), wantComplex(count);
      // The tables hold an even count of taps for each output, so they are indexed by `even`,
      // while the model sums only `delay` of them.
      const int even = complexObject.kernelTapCount;
      const auto* first = static_cast<const T*>(complexObject.tapBlocks);
      // `first` holds two parts for each tap of each output in a cycle, and `second` follows right
      // behind it.
      const T* second = first + 2 * cycle * even;
      end = fir::FirMrKernelComplex(first, z.data(), gotComplex.data(), count, complexObject.offsetTable, rates.up,
                                    kStart, delay, even);
      for (int m = 0, p = kStart; m < count; ++m) {
        const int j = m % cycle;
        // The table counts bytes; int{} keeps the division signed, where sizeof alone would make
        // it unsigned.
        p += complexObject.offsetTable[j] / int{sizeof(C)};
        wantComplex[m] = ComplexSum<C>(first + 2 * j * even, second + 2 * j * even, z.data() + p, delay, rates.up == 1);
        if (j == cycle - 1) p += complexObject.offsetTable[cycle] / int{sizeof(C)};
      }
      EXPECT_EQ(end, kStart + kCycles * 4 * rates.down);
      EXPECT_TRUE(SameValues(gotComplex, wantComplex));
    }
  }
}

TEST(MultirateFilterExample, PlacesImpulsesByPhase) {
  const float taps[6] = {1, 2, 4, 8, 16, 32};
  int specSize = 0, bufferSize = 0;
  ASSERT_EQ(veksFIRMRGetSize(6, 3, 2, vekElementType32f, &specSize, &bufferSize), vekResultOk);
  GuardedBytes spec(specSize, kAtPageEnd), buffer(bufferSize, kAtPageEnd);
  ASSERT_EQ(veksFIRMRInit_32f(taps, 6, 3, 0, 2, 0, spec.data()), vekResultOk);
  std::vector<float> first(8), second(8);
  const float atZero[4] = {1, 0, 0, 0}, atOne[4] = {0, 1, 0, 0};
  ASSERT_EQ(veksFIRMR_32f(atZero, first.data(), 2, spec.data(), nullptr, nullptr, buffer.data()), vekResultOk);
  ASSERT_EQ(veksFIRMR_32f(atOne, second.data(), 2, spec.data(), nullptr, nullptr, buffer.data()), vekResultOk);
  first.resize(6);
  second.resize(6);
  // Output j is at position 2j. The impulse at input 0 meets tap 2j, giving taps 0, 2 and 4; the
  // one at input 1 lies 3 further on, so it meets tap 2j - 3 from output 2 on: taps 1, 3 and 5.
  EXPECT_EQ(first, (std::vector<float>{1, 4, 16, 0, 0, 0}));
  EXPECT_EQ(second, (std::vector<float>{0, 0, 2, 8, 32, 0}));
}

TEST(MultirateFilter16, RoundsHalfToEvenAndSaturates) {
  const float taps[2] = {0.5f, 2};
  int specSize = 0, bufferSize = 0;
  ASSERT_EQ(veksFIRMRGetSize(2, 2, 1, vekElementType32f, &specSize, &bufferSize), vekResultOk);
  GuardedBytes spec(specSize, kAtPageEnd), buffer(bufferSize, kAtPageEnd);
  ASSERT_EQ(veksFIRMRInit_32f(taps, 2, 2, 0, 1, 0, spec.data()), vekResultOk);
  const int16_t src[4] = {5, 7, 32767, -32768};
  int16_t dst[8] = {};
  ASSERT_EQ(veksFIRMR_16s(src, dst, 4, spec.data(), nullptr, nullptr, buffer.data()), vekResultOk);
  // Even outputs are half the input, odd ones twice. 2.5 goes to 2, 3.5 to 4 and 16383.5 to the
  // even 16384, while 65534 and -65536 stop at the 16-bit limits.
  EXPECT_EQ(std::vector<int16_t>(dst, dst + 8), (std::vector<int16_t>{2, 10, 4, 14, 16384, 32767, -16384, -32768}));
}

}  // namespace
}  // namespace vek::test
