// The frame, around kernels simple enough to predict: a negative element is special.
#include "vecmath/frame.h"

#include <cfenv>

#include "tests/support/fp_state.h"
#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "vecmath/lanes.h"

namespace vek::test {
namespace {

using namespace vecmath;

template <class V>
VEK_INLINE Computed<V> Third(V x) {
  return {x / 3, x < 0};
}
// -12 and -17 report themselves, and -1 keeps the kernel's value.
template <class T>
VecMathErrorClass NegateCallout(T x, T& result) {
  // Leaving result alone works only if Run has put the kernel's value there first: for -1 that is
  // -1/3.
  if (x != -1) result = -x;
  return x == -12 ? VecMathErrorOverflow : x == -17 ? VecMathErrorUnderflow : VecMathErrorNone;
}
template <class T>
VekResult RunThird(const T* src, T* dst, int len) {
  return Run<Third<Vec<T>>, NegateCallout<T>>(dst, len, src);
}

template <class T>
void ExpectSpecialsAnywhere() {
  for (int len = 1; len <= 50; ++len) {
    for (int at = 0; at < len; ++at) {
      std::vector<T> values = Generate(len, Uniform<T>(1, 2), len), want;
      // The order settles collisions: -12 is written last and survives. For len 5 and at 4, -1
      // goes to index 4, -17 to index 2, then -12 replaces the -1. No -17 stands after the -12, so
      // Overflow is the last error.
      values[len - 1] = -1, values[at / 2] = -17, values[at] = -12;
      for (T x : values) want.push_back(x < -1 ? -x : x / 3);
      const GuardedArray<T> src(values, at % 2 ? kAtPageEnd : AtOffset(at)), dst(len);
      ASSERT_EQ(RunThird(src.data(), dst.data(), len), VecMathErrorOverflow);
      ASSERT_TRUE(SameValues(dst.Values(), want)) << len << " " << at;
      // Running in place has to come second, since it overwrites the source that the first call
      // reads.
      ASSERT_EQ(RunThird(src.data(), src.data(), len), VecMathErrorOverflow);
      ASSERT_TRUE(SameValues(src.Values(), want)) << len << " " << at;
    }
  }
}

TEST(Frame, HandsOverSpecialLanesAnywhereAndReturnsTheLastClass) {
  ExpectSpecialsAnywhere<float>();
  ExpectSpecialsAnywhere<double>();
}

VEK_INLINE ComputedPair<Doubles> SumAndDifference(Doubles a, Doubles b) { return {{a + b, a - b}, a < 0}; }
VecMathErrorClass PassCallout(double a, double b, double& first, double& second) {
  first = a, second = b;
  return VecMathErrorDomain;
}
VEK_INLINE Computed<Doubles> RealPart(std::array<Doubles, 2> z) {
  const Doubles re = simd::Deinterleave(z[0], z[1])[0];
  return {re, re < 0};
}
VecMathErrorClass ImagCallout(Vek64fc z, double& result) {
  result = z.im;
  return VecMathErrorNone;
}

TEST(Frame, TakesTwoSourcesTwoDestinationsAndComplexElements) {
  for (int len = 1; len <= 30; ++len) {
    std::vector<double> a = Generate(len, Uniform<double>(-1, 9), len), b = Noise<double>(len);
    // The random values may hold no negative element; without one no lane would reach the callout
    // and Domain would not come back.
    a[len / 2] = -1;
    std::vector<double> sums, differences, parts;
    std::vector<Vek64fc> z;
    for (int i = 0; i < len; ++i) {
      sums.push_back(a[i] < 0 ? a[i] : a[i] + b[i]), differences.push_back(a[i] < 0 ? b[i] : a[i] - b[i]);
      z.push_back({a[i], b[i]}), parts.push_back(a[i] < 0 ? b[i] : a[i]);
    }
    const GuardedArray<double> first(a), second(b), dst(len);
    // Each destination is the other argument's source, so storing one result before both sources
    // are read would spoil the other. With a = -1 and b = 0.5, second must end as -1 and first as
    // 0.5.
    const std::pair swapped(second.data(), first.data());
    EXPECT_EQ((vecmath::Run<SumAndDifference, PassCallout>(swapped, len, first.data(), second.data())),
              VecMathErrorDomain);
    EXPECT_TRUE(SameValues(second, sums));
    EXPECT_TRUE(SameValues(first, differences));
    EXPECT_EQ((vecmath::Run<RealPart, ImagCallout>(dst.data(), len, GuardedArray(z).data())), vekResultOk);
    EXPECT_TRUE(SameValues(dst, parts));
  }
}

TEST(Frame, ChecksTheLengthFirst) {
  double x = 1, *const none = nullptr;
  // Both pointers are null here as well, so the result shows that the length is judged before
  // them.
  EXPECT_EQ(RunThird(none, none, 0), vekResultBadLength);
  EXPECT_EQ(RunThird(none, &x, 1), vekResultNullPointer);
  EXPECT_EQ(RunThird(&x, none, 1), vekResultNullPointer);
  EXPECT_EQ(CheckArguments(std::pair(&x, none), 1, &x), vekResultNullPointer);
}

TEST(Frame, RunsInItsOwnEnvironment) {
  constexpr uint32_t kPrecisionFlag = 0x20;
  // 2^-1060 and its third are subnormal, so flushing would turn them to zero, and 1/3 rounds down
  // in the nearest mode but up in the upward one.
  const std::vector<double> src = {0x1p-1060, 1, 5}, want = {0x1p-1060 / 3, 1.0 / 3, 5.0 / 3};
  std::vector<double> dst(src.size());
  const auto call = [&] { RunThird(src.data(), dst.data(), src.size()); };

  EXPECT_EQ(MxcsrAfter(mxcsr::kDefault | mxcsr::kOverflowFlag, call), mxcsr::kDefault | kPrecisionFlag);
  // The whole register has to come back as it was, old overflow flag included. This call fills dst
  // last, so the comparison below judges results computed under these modes.
  const uint32_t hostile = mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero | mxcsr::kUpward | mxcsr::kOverflowFlag;
  EXPECT_EQ(MxcsrAfter(hostile, call), hostile);
  EXPECT_TRUE(SameValues(dst, want));
}

TEST(Frame, ClearsTheX87FlagsAndKeepsItsControlWord) {
  constexpr uint32_t kX87ZeroDivideMask = 0x4;
  for (const uint32_t masks : {kX87ZeroDivideMask, 0u}) {
    // volatile keeps the overflowing product at run time, so that the x87 overflow flag is up
    // before the call.
    volatile long double huge = std::numeric_limits<long double>::max();
    huge = huge * huge;
    const uint32_t saved = SetX87ControlBits(masks, kX87ZeroDivideMask);
    double x = 3;
    RunThird(&x, &x, 1);
    // One call both restores the saved bit and returns the control word as RunThird left it.
    EXPECT_EQ(SetX87ControlBits(saved, kX87ZeroDivideMask), (saved & ~kX87ZeroDivideMask) | masks);
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW)) << masks;
  }
}

}  // namespace
}  // namespace vek::test
