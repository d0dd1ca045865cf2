// Stateful filters in place and out of place: the same stream, cut the same way, must give the same bits.
#pragma once

#include <span>
#include <vector>

#include "tests/support/values.h"

namespace vek::test {

// Uneven calls: single samples, short and long ones, and one past the staging blocks that the filters work in.
inline constexpr int kUnevenCalls[] = {1, 7, 300, 2, 1000, 41, 9000, 3};

// Noise in [-reach, reach], with an infinity (for integers the largest value) at sample `at`.
template <class T>
std::vector<T> StreamWithInfinity(size_t count, size_t at, double reach, uint64_t seed = 1) {
  std::vector<T> stream = Generate(count, Uniform<T>(-reach, reach), seed);
  const Part<T> huge = std::numeric_limits<Part<T>>::has_infinity ? std::numeric_limits<Part<T>>::infinity()
                                                                  : std::numeric_limits<Part<T>>::max();
  if constexpr (ComplexElement<T>) {
    stream[at] = {huge, 0};
  } else {
    stream[at] = huge;
  }
  return stream;
}

// Feeds the stream in calls of these many samples (each times `step`), once out of place and once in place, through
// call(input, inPlace), which makes one call on a filter of its own for each way and returns what it wants compared:
// the outputs, and the delay line if the call gives one. compare(inPlace, apart, at) judges the results of the call
// that begins at sample `at`; by default they must be the same bits, and any NaN matches any other.
template <class T, class Call, class Compare>
testing::AssertionResult SameInPlace(const std::vector<T>& stream, std::span<const int> calls, int step, Call call,
                                     Compare compare) {
  size_t at = 0;
  for (size_t c = 0; c < calls.size() && at < stream.size(); ++c) {
    const size_t count = std::min(size_t(calls[c]) * step, stream.size() - at);
    const std::vector<T> input(stream.begin() + at, stream.begin() + at + count);
    const auto apart = call(input, false), inPlace = call(input, true);
    if (testing::AssertionResult same = compare(inPlace, apart, at); !same)
      return same << " in call " << c << " of " << count << " samples, from sample " << at;
    at += count;
  }
  return testing::AssertionSuccess();
}

// What one call of a filter leaves: its outputs, and its delay line afterwards.
template <class Data, class Line>
struct Filtered {
  std::vector<Data> outputs;
  std::vector<Line> line;

  friend testing::AssertionResult IdenticalBits(const Filtered& got, const Filtered& want) {
    if (testing::AssertionResult same = IdenticalBits(got.outputs, want.outputs); !same)
      return same << " of the outputs";
    if (testing::AssertionResult same = IdenticalBits(got.line, want.line); !same) return same << " of the delay line";
    return testing::AssertionSuccess();
  }
};

template <class T, class Call>
testing::AssertionResult SameInPlace(const std::vector<T>& stream, std::span<const int> calls, int step, Call call) {
  return SameInPlace(stream, calls, step, call,
                     [](const auto& inPlace, const auto& apart, size_t) { return SameValues(inPlace, apart); });
}

}  // namespace vek::test
