// Running a generator or a window on guarded memory, and reading what it wrote as plain numbers.
#pragma once

#include <numbers>

#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "veks/types.h"

namespace vek::test {

using Numbers = std::vector<long double>;

inline constexpr long double kPi = std::numbers::pi_v<long double>;

template <class T>
Numbers PartsOf(const std::vector<T>& elements) {
  const Part<T>* parts = AsParts(elements.data());
  return Numbers(parts, parts + elements.size() * kParts<T>);
}

// The parts that fill(dst) leaves in an array of len elements.
template <class T, class Fill>
Numbers Filled(int len, Placement placement, Fill fill) {
  GuardedArray<T> dst(len, placement);
  EXPECT_EQ(fill(dst.data()), vekResultOk);
  return PartsOf(dst.Values());
}

// Whether each got[i] is within tolerance of want(i).
inline testing::AssertionResult Follows(const Numbers& got, const std::function<long double(int)>& want,
                                        long double tolerance) {
  for (size_t i = 0; i < got.size(); ++i)
    if (!(std::abs(got[i] - want(i)) <= tolerance))
      return testing::AssertionFailure() << "part " << i << " of " << got.size() << " is " << Describe(got[i])
                                         << ", not " << Describe(want(i));
  return testing::AssertionSuccess();
}

// One value for each precision of parts.
template <class T>
constexpr double ByPart(double integer, double single, double wide) {
  return std::integral<Part<T>> ? integer : sizeof(Part<T>) == 4 ? single : wide;
}

}  // namespace vek::test
