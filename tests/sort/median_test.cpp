#include "veks/median.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <gtest/gtest.h>

#include "sort/median_window.h"
#include "tests/support/fp_state.h"
#include "tests/support/guarded.h"
#include "tests/support/in_place.h"
#include "tests/support/values.h"

namespace vek::test {
namespace {

template <class T>
struct Filters {
  VekElementType type;
  VekResult (*outOfPlace)(const T*, T*, int, int, const T*, T*, uint8_t*);
  VekResult (*inPlace)(T*, int, int, const T*, T*, uint8_t*);
};

// Filters a signal in uneven blocks, every other one in place, over one array for both delay lines.
template <class T>
std::vector<T> FilterInBlocks(Filters<T> filters, const std::vector<T>& signal, int maskSize) {
  const VekResult expected = maskSize % 2 ? vekResultOk : vekResultEvenMaskReduced;
  int size = 0;
  EXPECT_EQ(veksFilterMedianGetBufferSize(maskSize, filters.type, &size), expected);
  const GuardedBytes buffer(size, kWorstAlignment);
  const GuardedArray<T> line((maskSize - 1) / 2 * 2);
  std::vector<T> output;
  for (int round = 0; output.size() < signal.size(); ++round) {
    const int len = std::min<int>(round * round % 101 + 1, signal.size() - output.size());
    const GuardedArray<T> src(std::vector(&signal[output.size()], &signal[output.size()] + len)), dst(len);
    const T* history = round ? line.data() : nullptr;
    EXPECT_EQ(round % 2
                  ? filters.inPlace(src.data(), len, maskSize, history, line.data(), buffer.data())
                  : filters.outOfPlace(src.data(), dst.data(), len, maskSize, history, line.data(), buffer.data()),
              expected);
    std::ranges::copy(round % 2 ? src : dst, std::back_inserter(output));
  }
  return output;
}

// Windows that hold a NaN have no median to compare with.
template <class T>
void CheckSignal(Filters<T> filters, const std::vector<T>& signal, int maskSize) {
  const auto got = FilterInBlocks(filters, signal, maskSize);
  std::vector<T> window((maskSize - 1) / 2 * 2 + 1);
  for (int n = 0; n < std::ssize(signal); ++n) {
    for (int k = 0; k < std::ssize(window); ++k) window[k] = signal[std::max(n - k, 0)];
    if (std::ranges::any_of(window, [](T x) { return std::isnan(x); })) continue;
    const auto middle = window.begin() + window.size() / 2;
    std::ranges::nth_element(window, middle);
    ASSERT_EQ(got[n], *middle) << "type " << filters.type << ", mask " << maskSize << ", sample " << n;
  }
}

template <class T>
void CheckType(Filters<T> filters) {
  for (int maskSize : {1, 2, 3, 4, 5, 7, 9, 11, 12, 31}) CheckSignal(filters, Generate<T>(3000, Mixed<T>), maskSize);
  // A network that is right on every window of zeros and ones is right on all.
  for (int mask : {3, 5, 7, 9}) {
    std::vector<T> allWindows;
    for (int bits = 0; bits < 1 << mask; ++bits)
      for (int k = 0; k < mask; ++k) allWindows.push_back(bits >> k & 1);
    CheckSignal(filters, allWindows, mask);
  }
}

template <class Check>
void ForEachType(Check check) {
  check(Filters<uint8_t>{vekElementType8u, veksFilterMedian_8u, veksFilterMedian_8u_I});
  check(Filters<int16_t>{vekElementType16s, veksFilterMedian_16s, veksFilterMedian_16s_I});
  check(Filters<int32_t>{vekElementType32s, veksFilterMedian_32s, veksFilterMedian_32s_I});
  check(Filters<float>{vekElementType32f, veksFilterMedian_32f, veksFilterMedian_32f_I});
  check(Filters<double>{vekElementType64f, veksFilterMedian_64f, veksFilterMedian_64f_I});
}

TEST(Median, EveryType) {
  ForEachType([](auto filters) { CheckType(filters); });
}

// A stream cut unevenly, with an infinity early in it, gives the same outputs and delay lines in place.
template <class T>
void CheckInPlace(Filters<T> filters) {
  for (int maskSize : {3, 9, 31}) {
    SCOPED_TRACE(testing::Message() << "type " << filters.type << ", mask " << maskSize);
    int size = 0;
    ASSERT_EQ(veksFilterMedianGetBufferSize(maskSize, filters.type, &size), vekResultOk);
    std::vector<T> lines[2];
    const auto call = [&](const std::vector<T>& input, bool inPlace) {
      const GuardedBytes buffer(size, kWorstAlignment);
      const GuardedArray<T> src(input), apart(input.size()), line(maskSize - 1);
      const T* history = lines[inPlace].empty() ? nullptr : lines[inPlace].data();
      EXPECT_EQ(inPlace ? filters.inPlace(src.data(), input.size(), maskSize, history, line.data(), buffer.data())
                        : filters.outOfPlace(src.data(), apart.data(), input.size(), maskSize, history, line.data(),
                                             buffer.data()),
                vekResultOk);
      lines[inPlace] = line.Values();
      std::vector<T> got = (inPlace ? src : apart).Values();
      got.insert(got.end(), lines[inPlace].begin(), lines[inPlace].end());
      return got;
    };
    const auto stream = StreamWithInfinity<T>(12000, 3, std::is_unsigned_v<T> ? 255 : 1000);
    EXPECT_TRUE(SameInPlace(stream, kUnevenCalls, 1, call));
  }
}

TEST(Median, InPlaceGivesTheSameBits) {
  ForEachType([](auto filters) { CheckInPlace(filters); });
}

// The sort that starts a window from a delay line gives, bit for bit, what an exchange of out-of-order neighbours
// gives: numbers ascending, then the NaNs, zeros of either sign and NaNs of any payload keeping the order of arrival.
template <class W>
void CheckWindowSort(const std::vector<W>& pool) {
  const auto before = [](W a, W b) {
    if constexpr (std::integral<W>)
      return a < b;
    else
      return std::isnan(b) ? !std::isnan(a) : a < b;
  };
  Random random(27);
  for (int count : {1, 2, 3, 11, 31, 32, 33, 100, 1023, 1025}) {
    std::vector<W> window(count), scratch(count);
    for (W& x : window) x = pool[random() % pool.size()];
    std::vector<W> want = window;
    for (int pass = 0; pass + 1 < count; ++pass)
      for (int j = 0; j + 1 < count - pass; ++j)
        if (before(want[j + 1], want[j])) std::swap(want[j], want[j + 1]);
    sort::SortWindow(sort::UnalignedArray<W>(window.data()), sort::UnalignedArray<W>(scratch.data()), count);
    EXPECT_EQ(std::memcmp(window.data(), want.data(), count * sizeof(W)), 0) << "count " << count;
  }
}

TEST(Median, WindowSortMatchesTheExchangeSort) {
  CheckWindowSort<int32_t>({-32768, -1, 0, 0, 1, 255, 32767, INT32_MAX, INT32_MIN});
  const auto floats = [](auto nan) {
    using W = decltype(nan);
    using Bits = std::conditional_t<sizeof(W) == 4, uint32_t, uint64_t>;
    const W quiet = std::bit_cast<W>(std::bit_cast<Bits>(nan) | 1), negative = -nan, inf = INFINITY;
    return std::vector<W>{0, -W{0}, 0, -W{0}, 1, -1, 1, nan, quiet, negative, inf, -inf, std::nextafter(W{0}, W{1})};
  };
  CheckWindowSort(floats(std::numeric_limits<float>::quiet_NaN()));
  CheckWindowSort(floats(std::numeric_limits<double>::quiet_NaN()));
}

TEST(Median, NanInAWindowOfThree) {
  std::vector<float> x = {1, 2, NAN, 7, 5, 6, 6, 6};
  uint8_t buffer[48];
  veksFilterMedian_32f_I(x.data(), x.size(), 3, nullptr, nullptr, buffer);
  EXPECT_TRUE(SameValues(x, std::vector<float>{1, 1, NAN, 2, 5, 6, 6, 6}));
}

// A quiet NaN raises invalid in the networks' Min and Max, and must in the sorted window of the larger masks too,
// whichever compiler built it.
TEST(Median, QuietNanRaisesInvalidInEveryMask) {
  const auto check = [](auto nan, auto filter) {
    using T = decltype(nan);
    for (const int mask : {3, 9, 11, 17}) {
      std::vector<T> x(40, T{1});
      x[20] = nan;
      int size = 0;
      ASSERT_EQ(veksFilterMedianGetBufferSize(mask, sizeof(T) == 4 ? vekElementType32f : vekElementType64f, &size),
                vekResultOk);
      std::vector<uint8_t> buffer(size);
      const auto [result, flags] =
          ResultAndFlags([&] { return filter(x.data(), int(x.size()), mask, nullptr, nullptr, buffer.data()); });
      EXPECT_EQ(result, vekResultOk);
      EXPECT_EQ(flags, mxcsr::kInvalidFlag) << "mask " << mask << ", " << sizeof(T) * 8 << " bits";
    }
  };
  check(std::numeric_limits<float>::quiet_NaN(), veksFilterMedian_32f_I);
  check(std::numeric_limits<double>::quiet_NaN(), veksFilterMedian_64f_I);
}

// Windows of zeros of both signs and of subnormals, which denormals-are-zero compares as zeros: every output is one of
// its window's samples, bit for bit, and as the mode compares them the middle one. A sample that leaves the sorted
// window of the larger masks takes its own bits with it: a +0 that left while a -0 stayed came back as the median.
template <class T>
void ExpectSamplesOfTheWindow(VekResult (*filter)(const T*, T*, int, int, const T*, T*, uint8_t*)) {
  const T tiny = std::numeric_limits<T>::denorm_min() * 3;
  const T values[] = {T{0}, -T{0}, tiny, -tiny, T{1}, T{-1}};
  Random random(67);
  std::vector<T> src(300);
  for (T& x : src) x = values[random() % std::size(values)];
  std::vector<uint8_t> buffer(16 * 13);
  for (const uint32_t mode : {mxcsr::kDefault, mxcsr::kDefault | mxcsr::kDenormalsAreZero | mxcsr::kFlushToZero}) {
    const bool asZero = mode & mxcsr::kDenormalsAreZero;
    const auto key = [&](T x) { return asZero && std::fpclassify(x) == FP_SUBNORMAL ? T{0} : x; };
    for (const int mask : {3, 5, 7, 9, 11, 13}) {
      std::vector<T> dst(src.size());
      RunUnderMxcsr(mode,
                    [&] { filter(src.data(), dst.data(), int(src.size()), mask, nullptr, nullptr, buffer.data()); });
      for (int n = 0; n < std::ssize(src); ++n) {
        std::vector<T> window(mask);
        for (int k = 0; k < mask; ++k) window[k] = src[std::max(n - k, 0)];
        const bool inWindow = std::ranges::any_of(window, [&](T x) { return SameBits(x, dst[n]); });
        std::ranges::nth_element(window, window.begin() + mask / 2, [&](T a, T b) { return key(a) < key(b); });
        ASSERT_TRUE(inWindow && key(dst[n]) == key(window[mask / 2]))
            << sizeof(T) * 8 << " bits, mask " << mask << ", mode " << std::hex << mode << ", sample " << std::dec << n
            << ": " << Describe(dst[n]);
      }
    }
  }
}

TEST(Median, OutputsAreSamplesOfTheWindow) {
  ExpectSamplesOfTheWindow<float>(veksFilterMedian_32f);
  ExpectSamplesOfTheWindow<double>(veksFilterMedian_64f);
}

// A short call looks for subnormals among its samples and its delay line before it reads the caller's mode. One
// subnormal among samples of -1 and +1 keeps its place in the order under denormals-are-zero, so each call gives the
// bits that it gives in the default mode: the subnormal as itself, wherever it lies, where a network by the
// processor's min and max would give a zero.
template <class T>
void ExpectOneSubnormalAsItself(VekResult (*filter)(const T*, T*, int, int, const T*, T*, uint8_t*)) {
  const T tiny = std::numeric_limits<T>::denorm_min() * 5;
  std::vector<uint8_t> buffer(16 * 13);
  const auto run = [&](uint32_t mode, const std::vector<T>& src, int mask, const std::vector<T>& history) {
    std::vector<T> dst(src.size());
    RunUnderMxcsr(
        mode, [&] { filter(src.data(), dst.data(), int(src.size()), mask, history.data(), nullptr, buffer.data()); });
    return dst;
  };
  int calls = 0, shown = 0;
  for (const int mask : {3, 5, 9}) {
    for (const int len : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 40, 64, 65, 128, 129}) {
      // The subnormal in the delay line at each place, then among the samples at each.
      for (int at = -(mask - 1); at < len; ++at) {
        std::vector<T> src(len), history(mask - 1, T{-1});
        for (int n = 0; n < len; ++n) src[n] = n < at ? T{-1} : T{1};
        (at < 0 ? history[mask - 1 + at] : src[at]) = tiny;
        const auto want = run(mxcsr::kDefault, src, mask, history);
        shown += std::ranges::count(want, tiny) > 0, ++calls;
        const auto got = run(mxcsr::kDefault | mxcsr::kDenormalsAreZero | mxcsr::kFlushToZero, src, mask, history);
        ASSERT_TRUE(IdenticalBits(got, want))
            << sizeof(T) * 8 << " bits, mask " << mask << ", length " << len << ", subnormal at " << at;
      }
    }
  }
  // Most calls give the subnormal as a median.
  EXPECT_GT(shown, calls * 3 / 4);
}

TEST(Median, OneSubnormalComesOutAsItselfUnderDaz) {
  ExpectOneSubnormalAsItself<float>(veksFilterMedian_32f);
  ExpectOneSubnormalAsItself<double>(veksFilterMedian_64f);
}

TEST(Median, SizesAndErrors) {
  int size = 0;
  EXPECT_EQ(veksFilterMedianGetBufferSize(4, vekElementType8u, &size), vekResultEvenMaskReduced);
  EXPECT_EQ(veksFilterMedianGetBufferSize(0, vekElementType16u, &size), vekResultBadMaskSize);
  EXPECT_EQ(veksFilterMedianGetBufferSize(3, vekElementType16u, &size), vekResultBadElementType);
  EXPECT_EQ(veksFilterMedianGetBufferSize((1 << 27) + 1, vekElementType8u, &size), vekResultSizeOverflow);
  EXPECT_EQ(size, 48);

  uint8_t x = 0;
  EXPECT_EQ(veksFilterMedian_8u(&x, nullptr, 0, 0, nullptr, nullptr, &x), vekResultNullPointer);
  EXPECT_EQ(veksFilterMedian_8u(&x, &x, 0, 0, nullptr, nullptr, nullptr), vekResultBadLength);
  EXPECT_EQ(veksFilterMedian_8u(&x, &x, 1, 0, nullptr, nullptr, nullptr), vekResultBadMaskSize);
  EXPECT_EQ(veksFilterMedian_8u(&x, &x, 1, 1, nullptr, nullptr, nullptr), vekResultNullPointer);
}

}  // namespace
}  // namespace vek::test
