// Arguments whose result and class are fixed to the bit.
#pragma once

#include <functional>
#include <vector>

#include "tests/support/values.h"
#include "vecmath/error_class.h"

namespace vek::test {

template <class T>
struct Known {
  T x, want;
  VecMathErrorClass error = VecMathErrorNone;
};

// A negative signalling NaN with a payload, the same made quiet, and the NaN of a domain error.
template <class T>
inline constexpr T kSignalling = std::bit_cast<double>(0xfff0000000000123);
template <>
inline constexpr float kSignalling<float> = std::bit_cast<float>(0xff800123);
template <class T>
inline constexpr T kQuieted = std::bit_cast<double>(0xfff8000000000123);
template <>
inline constexpr float kQuieted<float> = std::bit_cast<float>(0xffc00123);
template <class T>
inline constexpr T kInvalid = std::bit_cast<double>(0xfff8000000000000);
template <>
inline constexpr float kInvalid<float> = std::bit_cast<float>(0xffc00000);

template <class T>
inline constexpr T kInf = std::numeric_limits<T>::infinity();
template <class T>
inline constexpr T kMax = std::numeric_limits<T>::max();
template <class T>
inline constexpr T kMin = std::numeric_limits<T>::min();
template <class T>
inline constexpr T kTiniest = std::numeric_limits<T>::denorm_min();

// Each argument fills an array that is long enough for both the unrolled loop and the tail.
template <class T>
void ExpectKnown(const std::vector<std::function<VekResult(const T*, T*, int)>>& routines,
                 const std::vector<Known<T>>& cases) {
  for (size_t variant = 0; variant < routines.size(); ++variant) {
    for (const auto& [x, want, error] : cases) {
      SCOPED_TRACE("variant " + std::to_string(variant) + " of " + Describe(x));
      std::vector<T> values(35, x);
      EXPECT_EQ(routines[variant](values.data(), values.data(), values.size()), error);
      for (T got : {values.front(), values.back()})
        EXPECT_TRUE(SameBits(got, want)) << Describe(got) << ", not " << Describe(want);
    }
  }
}

}  // namespace vek::test
