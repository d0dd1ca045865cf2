// Real square roots from the processor's estimate, within 2 ulp. Which elements share a group, and so fall back to the
// correctly rounded root together, depends on the address of the destination.
#include "core/checks.h"
#include "math/kernels.h"
#include "math/root_estimate.h"
#include "simd/convert.h"
#include "simd/loop.h"
#include "veks/powers.h"

namespace vek {
namespace {

using namespace simd;
using Doubles = Vec<double>;

// A subnormal either takes the correctly rounded root alone, or takes its group along.
enum class Subnormals { kMended, kFallBack };

// Groups of 16 from the first element; the last may be short. Returns whether an element was negative.
template <Subnormals kSubnormals>
bool SqrtGroups(const float* src, float* dst, ptrdiff_t len) {
  bool negative = false;
  const auto roots = [&](RootGroup<2> x) VEK_INLINE_LAMBDA {
    if (AllFiniteFrom(kSmallestNormalBits, x)) [[likely]]
      return ApproximateRoots(x);
    negative |= Any((x[0] < 0) | (x[1] < 0));
    return kSubnormals == Subnormals::kMended ? RootsMendingSubnormals(x) : ExactRoots(x);
  };
  Map<16, 1>(dst, len, roots, src);
  return negative;
}

template <Subnormals kSubnormals>
bool SqrtKernel_32f(const float* src, float* dst, ptrdiff_t len) {
  const ptrdiff_t head = std::min(len, HeadToAlignment<Unaligned::kRoundDown>(dst));
  bool negative = false;
  RunRootKernel(mxcsr::kFlags, [=, &negative] {
    negative = SqrtGroups<kSubnormals>(src, dst, head);
    negative |= SqrtGroups<kSubnormals>(src + head, dst + head, len - head);
  });
  return negative;
}

// One Newton step from y toward 1/√x.
template <Vector V>
VEK_INLINE V RefineRsqrt(V x, V y) {
  return ((y * y) * x - 3) * (y * Lane<V>{-0.5});
}

// √x = √m·2^k for a normal x = m·4^k with m in [1/2, 2): a step in single precision, then two in double.
VEK_INLINE Doubles ApproximateRoot(Doubles x) {
  const Doubles m = As<Doubles>((AsUnsigned(x) & 0x001fffffffffffff) | As<uint64_t>(0.5));
  const auto f = Convert<float>(m);
  const Doubles y = RefineRsqrt(m, Convert<double>(RefineRsqrt(f, RsqrtEstimate(f))));
  const Doubles s = m * y, root = (y * s - 3) * (s * -0.5);
  const auto k = (As<Vec<int32_t>>(x) - As<Vec<int32_t>>(m)) >> 1;
  return As<Doubles>(As<Vec<int32_t>>(root) + k);
}

template <auto kKernel, class T>
VekResult SqrtReal(const T* src, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  return kKernel(src, dst, len) ? vekResultNegativeSqrtArg : vekResultOk;
}

}  // namespace

bool SqrtKernel_64f(const double* src, double* dst, ptrdiff_t len) {
  using Limits = std::numeric_limits<double>;
  return RunGuarded<Restore::kControlAndInvalid>(0, 0, [=] {
    bool negative = false;
    const auto exact = [&](Doubles x) VEK_INLINE_LAMBDA {
      negative |= Any(x < 0);
      return Sqrt(x);
    };
    const auto approximate = [&](Doubles x) VEK_INLINE_LAMBDA {
      const auto bits = AsSigned(x);
      if (All((bits > As<int64_t>(Limits::min())) & (bits < As<int64_t>(Limits::infinity())))) [[likely]]
        return ApproximateRoot(x);
      return exact(x);
    };
    const auto ends = [&](ptrdiff_t i, ptrdiff_t count) { MapEach<0, 1>(dst + i, count, exact, src + i); };
    const auto groups = [&](ptrdiff_t i, ptrdiff_t count) { Map<0, 1>(dst + i, count, approximate, src + i); };
    ForHeadGroupsTail(len, HeadToAlignment<Unaligned::kRoundDown>(dst, 16), 4, ends, groups);
    return negative;
  });
}

bool SqrtInPlaceKernel_32f(float* srcDst, ptrdiff_t len) {
  return SqrtKernel_32f<Subnormals::kFallBack>(srcDst, srcDst, len);
}

}  // namespace vek

VekResult veksSqrt_32f(const float* src, float* dst, int len) {
  return vek::SqrtReal<vek::SqrtKernel_32f<vek::Subnormals::kMended>>(src, dst, len);
}
VekResult veksSqrt_64f(const double* src, double* dst, int len) {
  return vek::SqrtReal<vek::SqrtKernel_64f>(src, dst, len);
}
VekResult veksSqrt_32f_I(float* srcDst, int len) {
  return vek::SqrtReal<[](const float*, float* dst, ptrdiff_t len) { return vek::SqrtInPlaceKernel_32f(dst, len); }>(
      srcDst, srcDst, len);
}
VekResult veksSqrt_64f_I(double* srcDst, int len) { return vek::SqrtReal<vek::SqrtKernel_64f>(srcDst, srcDst, len); }
