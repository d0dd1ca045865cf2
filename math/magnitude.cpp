// Magnitudes. In single precision the head up to a 32-byte boundary of the destination, the groups after it and the
// tail each have their own sum of squares or their own fallback, so the last bit depends on where a result lies.
#include "core/checks.h"
#include "core/convert.h"
#include "math/chunks.h"
#include "math/integer_root.h"
#include "math/kernels.h"
#include "vecmath/dispatch.h"
#include "veks/polar.h"

namespace vek {
namespace {

using namespace simd;
using Floats = Vec<float>;
using Doubles = Vec<double>;

constexpr uint32_t kFlagsThatStay = mxcsr::kOverflowFlag | mxcsr::kPrecisionFlag;

// The roots of consecutive groups of kPerGroup vectors, each group all approximated or all correctly rounded. One test
// serves all the groups unless one of them fails it.
template <size_t kPerGroup, size_t kVectors>
VEK_INLINE RootGroup<kVectors> RootsOfGroups(RootGroup<kVectors> sums) {
  constexpr int32_t kSmallestApproximatedBits = 0x00d9c7dd;  // 2e-38
  if (AllFiniteFrom(kSmallestApproximatedBits, sums)) [[likely]]
    return ApproximateRoots(sums);
  if constexpr (kVectors == kPerGroup) {
    return ExactRoots(sums);
  } else {
    constexpr size_t kHalf = kVectors / 2;
    RootGroup<kHalf> first, second;
    std::copy_n(sums.begin(), kHalf, first.begin());
    std::copy_n(sums.begin() + kHalf, kHalf, second.begin());
    first = RootsOfGroups<kPerGroup>(first);
    second = RootsOfGroups<kPerGroup>(second);
    std::copy_n(first.begin(), kHalf, sums.begin());
    std::copy_n(second.begin(), kHalf, sums.begin() + kHalf);
    return sums;
  }
}

// The sums of squares of 8 interleaved numbers per vector of sums.
template <size_t kVectors, class Power>
VEK_INLINE RootGroup<kVectors / 2> SumsOf(std::array<Floats, kVectors> z, Power power) {
  RootGroup<kVectors / 2> sums;
  Unroll<kVectors / 2>([&](auto i) VEK_INLINE_LAMBDA { sums[i] = power(std::array{z[2 * i], z[2 * i + 1]}); });
  return sums;
}

// Runs `ends` on the head and on the tail and `groups` on the groups of 16 between, kPerCall elements a call where
// there are enough, else 16. If the destination can never be aligned, `unaligned` takes everything after the head.
template <int kPerCall, class Ends, class Groups, class Unaligned, class... Sources>
void MapInGroups(float* dst, ptrdiff_t len, Ends ends, Groups groups, Unaligned unaligned, Sources... sources) {
  static_assert(kPerCall == 16 || kPerCall == 32);
  RunRootKernel(kFlagsThatStay, [=] {
    // By reference: copied by value, g++ 12 stored dst beside an empty lambda and read the two back by one 16-byte
    // load that the 8-byte store could not forward, which took Magnitude_16s32f 1.3 to 1.5 times as long as clang's
    // build from 7 to 48 elements on an AMD EPYC of family 26; by reference it ran 1.2 to 1.45 times as fast there.
    const auto mapEnd = [&](ptrdiff_t i, ptrdiff_t count) { Map<16, 1>(dst + i, count, ends, sources + i...); };
    const auto mapGroups = [&](ptrdiff_t i, ptrdiff_t count) {
      const ptrdiff_t whole = count - count % kPerCall;
      Map<kPerCall, 32 / kPerCall>(dst + i, whole, groups, sources + i...);
      if constexpr (kPerCall > 16) Map<16, 1>(dst + i + whole, count - whole, groups, sources + i + whole...);
    };
    const ptrdiff_t head = std::min(len, HeadToAlignment<simd::Unaligned::kRoundDown>(dst));
    if (IsAligned(dst, sizeof(float))) return ForHeadGroupsTail(len, head, 16, mapEnd, mapGroups);
    mapEnd(0, head);
    MapEach<16, 1>(dst + head, len - head, unaligned, sources + head...);
  });
}

void MagnitudeKernel(float* dst, ptrdiff_t len, const Vek32fc* src) {
  const auto ends = [](auto z) VEK_INLINE_LAMBDA {
    const auto flush = [](Floats x) VEK_INLINE_LAMBDA { return AsUnsigned(x) < kSmallestNormalBits ? Floats{} : x; };
    return RootsMendingSubnormals(EachVector(SumsOf(z, FusedPower{}), flush));
  };
  // Two groups a call where there are two. The roots are taken lane by lane, so the sums can stay in the order of their
  // halves until the roots are stored.
  const auto groups = [](auto z) VEK_INLINE_LAMBDA {
    const auto sums = [](std::array<Floats, 2> pair) VEK_INLINE_LAMBDA {
      auto parts = SplitInHalves(pair);
      return RoundedPower{}(parts.re, parts.im);
    };
    return EachVector(RootsOfGroups<2>(SumsOf(z, sums)), [](Floats x) VEK_INLINE_LAMBDA { return InOrder(x); });
  };
  const auto unaligned = [](auto z) VEK_INLINE_LAMBDA { return ExactRoots(SumsOf(z, FusedPower{})); };
  MapInGroups<32>(dst, len, ends, groups, unaligned, src);
}

VEK_INLINE Floats FusedPowerOf(ShortPairs z) {
  auto parts = FloatPartsOf(z);
  return FusedPower{}(parts.re, parts.im);
}

void MagnitudeKernel(float* dst, ptrdiff_t len, const int16_t* srcRe, const int16_t* srcIm) {
  const auto exactSums = [](auto re, auto im) VEK_INLINE_LAMBDA {
    auto z = PairsOf(re, im);
    return RootGroup<2>{PowerToFloat(ExactPower(z[0])), PowerToFloat(ExactPower(z[1]))};
  };
  const auto ends = [=](auto re, auto im) VEK_INLINE_LAMBDA { return RootsMendingSubnormals(exactSums(re, im)); };
  const auto groups = [](auto re, auto im) VEK_INLINE_LAMBDA {
    auto z = PairsOf(re, im);
    const auto root = [](Floats x) VEK_INLINE_LAMBDA { return SecondOrderRoot(x, RsqrtOfWhole(x)); };
    return RootGroup<2>{root(FusedPowerOf(z[0])), root(FusedPowerOf(z[1]))};
  };
  const auto unaligned = [=](auto re, auto im) VEK_INLINE_LAMBDA { return ExactRoots(exactSums(re, im)); };
  MapInGroups<16>(dst, len, ends, groups, unaligned, srcRe, srcIm);
}

void MagnitudeKernel(float* dst, ptrdiff_t len, const float* srcRe, const float* srcIm) {
  RunRootKernel(kFlagsThatStay, [=] {
    const auto sums = [](Floats re, Floats im) VEK_INLINE_LAMBDA { return RootGroup<1>{FusedPower{}(re, im)}; };
    const auto end = [=](Floats re, Floats im) VEK_INLINE_LAMBDA { return RootsMendingSubnormals(sums(re, im))[0]; };
    const auto group = [=](Floats re, Floats im) VEK_INLINE_LAMBDA { return RootsOfGroups<1>(sums(re, im))[0]; };
    const auto ends = [=](ptrdiff_t i, ptrdiff_t count) { Map<8, 1>(dst + i, count, end, srcRe + i, srcIm + i); };
    const auto groups = [=](ptrdiff_t i, ptrdiff_t count) { Map(dst + i, count, group, srcRe + i, srcIm + i); };
    ForHeadGroupsTail(len, HeadToAlignment<Unaligned::kPastBoundary>(dst), 8, ends, groups);
  });
}

void MagnitudeKernel(float* dst, ptrdiff_t len, const Vek16sc* src) {
  const auto power = [](ShortPairs z) VEK_INLINE_LAMBDA { return FusedPowerOf(z); };
  ForEachChunk(len, 1024, [=](ptrdiff_t i, int count) {
    MapPairs(dst + i, count, power, src + i);
    SqrtInPlaceKernel_32f(dst + i, count);
  });
}

void MagnitudeKernel(double* dst, ptrdiff_t len, const double* srcRe, const double* srcIm) {
  // Every root is correctly rounded, except that a head may be approximated if dst is not aligned to its elements.
  const ptrdiff_t head = IsAligned(dst, sizeof(double)) ? 0 : std::min(len, 4 - Misalignment(dst, 32) / 16);
  if (head > 0) {
    MapEach<0, 1>(dst, head, FusedPower{}, srcRe, srcIm);
    SqrtKernel_64f(dst, dst, head);
  }
  const auto magnitude = [](Doubles re, Doubles im) VEK_INLINE_LAMBDA { return Sqrt(FusedPower{}(re, im)); };
  MapEach(dst + head, len - head, magnitude, srcRe + head, srcIm + head);
}

template <class Dst, class... Sources>
VekResult Magnitude(Dst* dst, int len, Sources... sources) {
  if (VekResult error = CheckVectors(len, sources..., dst)) return error;
  MagnitudeKernel(dst, len, sources...);
  return vekResultOk;
}

template <class... Sources>
VekResult MagnitudeScaled(int16_t* dst, int len, int scaleFactor, Sources... sources) {
  if (VekResult error = CheckVectors(len, sources..., dst)) return error;
  WithRootScale<int16_t, 16>(scaleFactor, [=](auto root) VEK_INLINE_LAMBDA {
    const auto magnitude = [=](ShortPairs z) VEK_INLINE_LAMBDA { return root(ExactPower(z)); };
    MapPairs(dst, len, magnitude, sources...);
  });
  return vekResultOk;
}

VekResult MagnitudeScaled(int32_t* dst, int len, int scaleFactor, const Vek32sc* src) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  constexpr int kBlock = 128;
  alignas(32) double roots[kBlock];
  const auto power = [](Vec<int32_t> z) VEK_INLINE_LAMBDA {
    return FusedPower{}(std::array{Convert<double>(LowHalf(z)), Convert<double>(HighHalf(z))});
  };
  ForEachChunk(len, kBlock, [&](ptrdiff_t i, int count) {
    MapEach<0, 2>(+roots, count, power, src + i);
    SqrtKernel_64f(roots, roots, count);
    ConvertToInteger(+roots, dst + i, count, vekRoundingNearestEven, scaleFactor);
  });
  return vekResultOk;
}

// Groups of 8, which take the Newton step if all their sums are finite and at least lowestBits.
void NewtonMagnitudes(const Vek32fc* src, float* dst, ptrdiff_t len, int32_t lowestBits) {
  const auto magnitude = [=](auto z) VEK_INLINE_LAMBDA {
    const Floats q = RoundedPower{}(z);
    return AllFiniteFrom(lowestBits, RootGroup<1>{q}) ? NewtonRoot(q, RsqrtEstimate(q)) : Sqrt(q);
  };
  Map<8, 1>(dst, len, magnitude, src);
}

}  // namespace

void MagnitudeKernelUnused_32fc(const Vek32fc* src, float* dst, ptrdiff_t len) {
  const ptrdiff_t head = std::min(len, HeadToAlignment<Unaligned::kRoundDown>(dst, 16));
  for (ptrdiff_t i = 0; i < head; ++i) NewtonMagnitudes(src + i, dst + i, 1, kSmallestNormalBits);
  NewtonMagnitudes(src + head, dst + head, len - head, kSmallestNormalBits + 1);
}

}  // namespace vek

VekResult veksMagnitude_32f(const float* srcRe, const float* srcIm, float* dst, int len) {
  return vek::Magnitude(dst, len, srcRe, srcIm);
}
VekResult veksMagnitude_64f(const double* srcRe, const double* srcIm, double* dst, int len) {
  return vek::Magnitude(dst, len, srcRe, srcIm);
}
VekResult veksMagnitude_32fc(const Vek32fc* src, float* dst, int len) { return vek::Magnitude(dst, len, src); }
VekResult veksMagnitude_64fc(const Vek64fc* src, double* dst, int len) {
  return vek::VecMathDispatchAbsStd_64fc(src, dst, len);
}
VekResult veksMagnitude_16s32f(const int16_t* srcRe, const int16_t* srcIm, float* dst, int len) {
  return vek::Magnitude(dst, len, srcRe, srcIm);
}
VekResult veksMagnitude_16sc32f(const Vek16sc* src, float* dst, int len) { return vek::Magnitude(dst, len, src); }

VekResult veksMagnitude_16s_Sfs(const int16_t* srcRe, const int16_t* srcIm, int16_t* dst, int len, int scaleFactor) {
  return vek::MagnitudeScaled(dst, len, scaleFactor, srcRe, srcIm);
}
VekResult veksMagnitude_16sc_Sfs(const Vek16sc* src, int16_t* dst, int len, int scaleFactor) {
  return vek::MagnitudeScaled(dst, len, scaleFactor, src);
}
VekResult veksMagnitude_32sc_Sfs(const Vek32sc* src, int32_t* dst, int len, int scaleFactor) {
  return vek::MagnitudeScaled(dst, len, scaleFactor, src);
}
