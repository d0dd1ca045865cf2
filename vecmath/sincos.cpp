// The sine, the cosine and the two together.
//
// An ordinary argument is reduced by a multiple of π, or for the cosine of π/2, and the sine of the rest is an odd
// polynomial. Larger ones go by the table of a turn, or in the fast double routines one by one, and are within 1 ulp.
// The routines of one accuracy differ slightly in their coefficients, limits and order of products, and so in their
// last bits. Each names its bound, which vecmath/accuracy.h states with the argument that reaches it, and each has its
// numbers in one record: a Scheme below, or for the high doubles the record above their kernel.
#include <cmath>
#include <numbers>
#include <tuple>

#include "vecmath/float_format.h"
#include "vecmath/frame.h"
#include "vecmath/routines.h"
#include "vecmath/scalar_sincos.h"
#include "vecmath/turn.h"

namespace vek::vecmath {
namespace {

using simd::SignBit, simd::Xor;

enum Wave { kSine, kCosine, kBoth };

// A polynomial's last step is (r²·tail)·r + linear·r, or tail·r³ + linear·r.
enum LastStep { kTailFirst, kCubeFirst };

template <class T, size_t kParts, size_t kTerms>
struct Scheme {
  std::array<T, kParts> pi;
  T linear;
  std::array<T, kTerms> tail;  // In r², from the coefficient of r³.
  LastStep lastStep;
  T limit;
};
template <class T, size_t kParts, size_t kTerms>
Scheme(std::array<T, kParts>, T, std::array<T, kTerms>, LastStep, T) -> Scheme<T, kParts, kTerms>;

constexpr std::array<float, 3> kPi_32f{0x1.921fb6p1f, -0x1.777a5cp-24f, -0x1.ee59dap-49f};
constexpr std::array<double, 3> kPi_64f{0x1.921fb54442d18p1, 0x1.1a62633145c06p-53, 0x1.c1cd129024e09p-106};
constexpr std::array<float, 2> kShortPi_32f{kPi_32f[0], kPi_32f[1]};
constexpr std::array<double, 2> kShortPi_64f{kPi_64f[0], kPi_64f[1]};
constexpr float kLimit_32f = 10000;

// sin r on |r| <= π/2, as linear·r + tail(r²)·r³: in degree 9 for the standard floats and the widened ones of the high
// accuracy, 5 for the fast floats, 15 for the standard doubles and 9 for the fast ones. Bounds:
// VecMath{Sin,Cos,SinCos}{Std,Hi,Fast}Bound_32f, and the same _64f but for the high doubles, which go by the turn
// table.
constexpr Scheme kSinStd_32f{kPi_32f, 0x1p0f,
                             std::array{-0x1.55554cp-3f, 0x1.110eccp-7f, -0x1.9f6ffep-13f, 0x1.5dbdfp-19f}, kTailFirst,
                             kLimit_32f};
constexpr Scheme kCosStd_32f{kPi_32f, 0x1p0f,
                             std::array{-0x1.55554cp-3f, 0x1.110ec8p-7f, -0x1.9f6d9ep-13f, 0x1.5d866ap-19f}, kCubeFirst,
                             kLimit_32f};
constexpr Scheme kSinCosStd_32f{kPi_32f, 0x1p0f,
                                std::array{-0x1.55554ep-3f, 0x1.110edp-7f, -0x1.9f6d9ep-13f, 0x1.5d866ap-19f},
                                kTailFirst, kLimit_32f};
constexpr Scheme kSinFast_32f{kShortPi_32f, 0x1.fff0f8p-1f, std::array{-0x1.53ce5ep-3f, 0x1.f08a48p-8f}, kTailFirst,
                              kLimit_32f};
constexpr Scheme kCosFast_32f{kShortPi_32f, 0x1.fff0f8p-1f, std::array{-0x1.53ce7ep-3f, 0x1.f08a48p-8f}, kCubeFirst,
                              kLimit_32f};

// The high-accuracy floats are worked in doubles.
constexpr Scheme kWidened{
    std::array{0x1.921fb5444p1, 0x1.68c234c4c6629p-38}, 0x1p0,
    std::array{-0x1.55554bc836587p-3, 0x1.110ed3804ca96p-7, -0x1.9f6ffeea73463p-13, 0x1.5dbdf0e4c7deep-19}, kTailFirst,
    double{kLimit_32f}};

constexpr Scheme kSinStd_64f{
    kPi_64f, 0x1p0,
    std::array{-0x1.55555555554a8p-3, 0x1.111111110a573p-7, -0x1.a01a019a659ddp-13, 0x1.71de3806add1ap-19,
               -0x1.ae6355aaa4a53p-26, 0x1.60e6bee01d83ep-33, -0x1.9f1517e9f65fp-41},
    kTailFirst, 0x1p24};
constexpr Scheme kCosStd_64f{
    kPi_64f, 0x1p0,
    std::array{-0x1.55555555554a7p-3, 0x1.111111110a4a8p-7, -0x1.a01a019a5b87bp-13, 0x1.71de38030feap-19,
               -0x1.ae63546002231p-26, 0x1.60e6857a2f22p-33, -0x1.9f0d60811aac8p-41},
    kCubeFirst, 0x1p23};
constexpr Scheme kSinCosStd_64f{
    kPi_64f, 0x1p0,
    std::array{-0x1.55555555554a7p-3, 0x1.111111110a4a6p-7, -0x1.a01a019a5b86dp-13, 0x1.71de38030feap-19,
               -0x1.ae63546002231p-26, 0x1.60e6857a2f22p-33, -0x1.9f0d60811aac8p-41},
    kTailFirst, 0x1p23};

constexpr std::array<double, 4> kFastTail_64f{-0x1.55554ad3eaf1fp-3, 0x1.110ea968a0185p-7, -0x1.9f67d9395d587p-13,
                                              0x1.5d4567512bbd5p-19};
constexpr Scheme kSinFast_64f{kShortPi_64f, 0x1p0, kFastTail_64f, kTailFirst, 0x1p24};
constexpr Scheme kCosFast_64f{kShortPi_64f, 0x1p0, kFastTail_64f, kCubeFirst, 0x1p23};
constexpr Scheme kSinCosFast_64f{kShortPi_64f, 0x1p0, kFastTail_64f, kTailFirst, 0x1p23};

// A lane is beyond a limit if it is larger or a NaN.
template <class V>
VEK_INLINE Signed<V> Beyond(V magnitude, Lane<V> limit) {
  return ~(magnitude <= limit);
}

// The integer nearest to a·scale, as a number and in the low bits of a word.
template <class V>
struct Multiple {
  V count;
  Unsigned<V> bits;

  // The sign bit of (-1)^count.
  VEK_INLINE V Parity() const { return As<V>(bits << (8 * sizeof(Lane<V>) - 1)); }
};

template <class V>
VEK_INLINE Multiple<V> NearestMultiple(V a, Lane<V> scale = std::numbers::inv_pi_v<Lane<V>>) {
  const V shifted = MulAdd(a, Splat<V>(scale), Splat<V>(kShifter<V>));
  return {shifted - kShifter<V>, AsUnsigned(shifted)};
}

// a - count·π, with the parts of π from kFirst to before kEnd.
template <auto& kScheme, int kFirst = 0, int kEnd = kScheme.pi.size(), class V>
VEK_INLINE V Remainder(V a, V count) {
  simd::Unroll<kEnd - kFirst>([&](auto i)
                                  VEK_INLINE_LAMBDA { a = NegMulAdd(count, Splat<V>(kScheme.pi[kFirst + i]), a); });
  return a;
}

// sin r, for |r| up to about π/2.
template <auto& kScheme, class V>
VEK_INLINE V Polynomial(V r) {
  const V z = r * r, tail = Horner(z, kScheme.tail), linear = r * kScheme.linear;
  return kScheme.lastStep == kTailFirst ? MulAdd(z * tail, r, linear) : MulAdd(tail, r * z, linear);
}

template <auto& kScheme, class V>
VEK_INLINE Computed<V> Sine(V x) {
  const V a = Abs(x);
  auto k = NearestMultiple(a);
  const V value = Polynomial<kScheme>(Remainder<kScheme>(a, k.count));
  return {Xor(value, Xor(k.Parity(), SignBit(x))), Beyond(a, kScheme.limit)};
}

// cos a = sin(a + π/2). The rounded sum only chooses the multiple.
template <auto& kScheme>
VEK_INLINE Computed<Floats> ShiftedCosine(Floats x) {
  const Floats a = Abs(x), shifted = a + kHalfPi<float>;
  auto k = NearestMultiple(shifted);
  const Floats value = Xor(Polynomial<kScheme>(Remainder<kScheme>(a, k.count - 0.5f)), k.Parity());
  return {shifted == kHalfPi<float> ? Splat<Floats>(1) : value, Beyond(a, kScheme.limit)};
}

// cos a = sin(π/2 - a), likewise.
template <auto& kScheme>
VEK_INLINE Computed<Doubles> ReflectedCosine(Doubles x) {
  const Doubles a = Abs(x), reflected = kHalfPi<double> - a;
  auto k = NearestMultiple(reflected);
  const Doubles value = Xor(Polynomial<kScheme>(Remainder<kScheme>(-a, k.count - 0.5)), k.Parity());
  return {reflected == kHalfPi<double> ? Splat<Doubles>(1) : value, Beyond(-reflected, kScheme.limit)};
}

// With a = k·π + r, cos a = (-1)^k·cos r, and cos r = ∓sin(r ∓ π/2) for r of either sign.
template <auto& kScheme, class V>
VEK_INLINE ComputedPair<V> SineAndCosine(V x) {
  const V a = Abs(x);
  auto k = NearestMultiple(a);
  const V r = Remainder<kScheme, 0, 2>(a, k.count), side = SignBit(r);
  const V sine = Polynomial<kScheme>(Remainder<kScheme, 2>(r, k.count));
  const V cosine = Polynomial<kScheme>(Remainder<kScheme>(a, k.count + Xor(Splat<V>(0.5), side)));
  return {{Xor(sine, Xor(k.Parity(), SignBit(x))), x == 0 ? Splat<V>(1) : Xor(cosine, Xor(k.Parity(), -side))},
          Beyond(a, kScheme.limit)};
}

// function(a - count·π) in doubles, rounded to floats.
template <class Function>
VEK_INLINE Floats OfWideRemainder(Floats a, Floats count, Function function) {
  const auto half = [&](Vec<float, 4> aHalf, Vec<float, 4> countHalf) VEK_INLINE_LAMBDA {
    return simd::Convert<float>(
        function(Remainder<kWidened>(simd::Convert<double>(aHalf), simd::Convert<double>(countHalf))));
  };
  return simd::Join(half(simd::LowHalf(a), simd::LowHalf(count)), half(simd::HighHalf(a), simd::HighHalf(count)));
}

constexpr auto kWideSine = [](Doubles r) VEK_INLINE_LAMBDA { return Polynomial<kWidened>(r); };
constexpr auto kWideCosine = [](Doubles r) VEK_INLINE_LAMBDA {
  return Xor(Polynomial<kWidened>(r - simd::CopySign(Splat<Doubles>(kHalfPi<double>), r)), -SignBit(r));
};

template <Wave kWave>
VEK_INLINE auto Widened(Floats x) {
  const Floats a = Abs(x);
  auto k = NearestMultiple(kWave == kCosine ? a + kHalfPi<float> : a);
  const auto large = Beyond(a, kWidened.limit);
  if constexpr (kWave == kCosine) {
    return Computed<Floats>{Xor(OfWideRemainder(a, k.count - 0.5f, kWideSine), k.Parity()), large};
  } else {
    const Floats sine = Xor(OfWideRemainder(a, k.count, kWideSine), Xor(k.Parity(), SignBit(x)));
    if constexpr (kWave == kSine) return Computed<Floats>{sine, large};
    if constexpr (kWave == kBoth)
      return ComputedPair<Floats>{{sine, Xor(OfWideRemainder(a, k.count, kWideCosine), k.Parity())}, large};
  }
}

// The wave at the angle, or at its negative where `sign` is -0.
template <Wave kWave, class V>
VEK_INLINE auto FromTurnTable(TurnAngle<V> angle, V sign = V{}) {
  constexpr Summation kOrder = kWave == kBoth ? Summation::kPaired : Summation::kSingle;
  const auto sine = [&]() VEK_INLINE_LAMBDA { return Xor(VecMathTurnEval<kOrder>(angle), sign); };
  const auto cosine = [&]() VEK_INLINE_LAMBDA { return VecMathTurnEval<kOrder>(QuarterTurnOn(angle)); };
  if constexpr (kWave == kSine) return sine();
  if constexpr (kWave == kCosine) return cosine();
  if constexpr (kWave == kBoth) return std::pair{sine(), cosine()};
}

// The high-accuracy doubles: the table's step, π/256, in three parts, and the kernel's limit, the first multiple of
// the step above 2^16.
constexpr struct {
  std::array<double, 3> step = {0x1.921fb544p-7, 0x1.0b4611a6p-41, 0x1.3198a2e037073p-76};
  double limit = 0x1.000000e4db24cp16;
} kTabulated_64f;

// The angle of a, by the nearest multiple of the table's step.
VEK_INLINE TurnAngle<Doubles> VecMathMainReduce_64f(Doubles a) {
  constexpr std::array kStep = kTabulated_64f.step;
  auto k = NearestMultiple(a, kTurnPoints<double> / 2 * std::numbers::inv_pi);
  const auto less = [&](Doubles v, int part)
                        VEK_INLINE_LAMBDA { return NegMulAdd(k.count, Splat<Doubles>(kStep[part]), v); };
  const Doubles exact = less(a, 0), hi = less(exact, 1);
  return {k.bits, hi, less(less(exact - hi, 1), 2)};
}

// sin r and cos r on |r| <= π/512 by the polynomials of vecmath/turn.h. Bounds: VecMathSinHiBound_64f,
// VecMathCosHiBound_64f and VecMathSinCosHiBound_64f.
template <Wave kWave>
VEK_INLINE auto Tabulated(Doubles x) {
  constexpr double kLimit = kTabulated_64f.limit;
  auto value = FromTurnTable<kWave>(VecMathMainReduce_64f(Abs(x)), SignBit(x));
  return Computed<decltype(value)>{value, Beyond(Abs(x), kLimit)};
}

// Mends the lanes that are beyond a kernel's limit, and leaves special only the infinities and NaNs.
template <Wave kWave, auto kKernel, class V>
VEK_INLINE auto WithLargeArguments(V x) {
  auto computed = kKernel(x);
  auto& [value, large] = computed;
  if (!simd::Any(large)) return computed;
  auto mended = FromTurnTable<kWave>(VecMathTurnReduce(x));
  if constexpr (kWave == kBoth) {
    value = {large ? mended.first : value.first, large ? mended.second : value.second};
  } else {
    value = large ? mended : value;
  }
  large = Beyond(Abs(x), simd::kHighest<Lane<V>>);
  return computed;
}

constexpr auto kNonFiniteAngle = []<class T>(T x, auto&... results) {
  ((results = std::isinf(x) ? kDomainNan<T> : x * x), ...);
  return std::isinf(x) ? VecMathErrorDomain : VecMathErrorNone;
};

template <Wave kWave>
constexpr auto kScalarCallout = [](double x, auto&... results) {
  if (!std::isfinite(x)) return kNonFiniteAngle(x, results...);
  const QuadrantAngle angle = VecMathSinCosReduce_64f(x);
  if constexpr (kWave == kBoth) {
    std::tie(results...) = std::pair{ScalarSine(angle), ScalarCosine(angle)};
  } else {
    ((results = kWave == kSine ? ScalarSine(angle) : ScalarCosine(angle)), ...);
  }
  return VecMathErrorNone;
};

template <Wave kWave, auto kKernel, class T, class Dst>
VekResult RunWave(const T* src, Dst dst, int len) {
  return Run<kKernel, kNonFiniteAngle, 2, WithLargeArguments<kWave, kKernel, Vec<T>>>(dst, len, src);
}

template <Wave kWave, auto kKernel, class Dst>
VekResult RunFastWave(const double* src, Dst dst, int len) {
  return Run<kKernel, kScalarCallout<kWave>>(dst, len, src);
}

}  // namespace
}  // namespace vek::vecmath

namespace vek {

using namespace vecmath;

VekResult VecMathSinStd_32f(const float* src, float* dst, int len) {
  return RunWave<kSine, Sine<kSinStd_32f, Floats>>(src, dst, len);
}
VekResult VecMathSinHi_32f(const float* src, float* dst, int len) {
  return RunWave<kSine, Widened<kSine>>(src, dst, len);
}
VekResult VecMathSinFast_32f(const float* src, float* dst, int len) {
  return RunWave<kSine, Sine<kSinFast_32f, Floats>>(src, dst, len);
}

VekResult VecMathCosStd_32f(const float* src, float* dst, int len) {
  return RunWave<kCosine, ShiftedCosine<kCosStd_32f>>(src, dst, len);
}
VekResult VecMathCosHi_32f(const float* src, float* dst, int len) {
  return RunWave<kCosine, Widened<kCosine>>(src, dst, len);
}
VekResult VecMathCosFast_32f(const float* src, float* dst, int len) {
  return RunWave<kCosine, ShiftedCosine<kCosFast_32f>>(src, dst, len);
}

VekResult VecMathSinCosStd_32f(const float* src, float* sinDst, float* cosDst, int len) {
  return RunWave<kBoth, SineAndCosine<kSinCosStd_32f, Floats>>(src, std::pair{sinDst, cosDst}, len);
}
VekResult VecMathSinCosHi_32f(const float* src, float* sinDst, float* cosDst, int len) {
  return RunWave<kBoth, Widened<kBoth>>(src, std::pair{sinDst, cosDst}, len);
}
VekResult VecMathSinCosFast_32f(const float* src, float* sinDst, float* cosDst, int len) {
  return RunWave<kBoth, SineAndCosine<kSinFast_32f, Floats>>(src, std::pair{sinDst, cosDst}, len);
}

VekResult VecMathSinStd_64f(const double* src, double* dst, int len) {
  return RunWave<kSine, Sine<kSinStd_64f, Doubles>>(src, dst, len);
}
VekResult VecMathSinHi_64f(const double* src, double* dst, int len) {
  return RunWave<kSine, Tabulated<kSine>>(src, dst, len);
}
VekResult VecMathSinFast_64f(const double* src, double* dst, int len) {
  return RunFastWave<kSine, Sine<kSinFast_64f, Doubles>>(src, dst, len);
}

VekResult VecMathCosStd_64f(const double* src, double* dst, int len) {
  return RunWave<kCosine, ReflectedCosine<kCosStd_64f>>(src, dst, len);
}
VekResult VecMathCosHi_64f(const double* src, double* dst, int len) {
  return RunWave<kCosine, Tabulated<kCosine>>(src, dst, len);
}
VekResult VecMathCosFast_64f(const double* src, double* dst, int len) {
  return RunFastWave<kCosine, ReflectedCosine<kCosFast_64f>>(src, dst, len);
}

VekResult VecMathSinCosStd_64f(const double* src, double* sinDst, double* cosDst, int len) {
  return RunWave<kBoth, SineAndCosine<kSinCosStd_64f, Doubles>>(src, std::pair{sinDst, cosDst}, len);
}
VekResult VecMathSinCosHi_64f(const double* src, double* sinDst, double* cosDst, int len) {
  return RunWave<kBoth, Tabulated<kBoth>>(src, std::pair{sinDst, cosDst}, len);
}
VekResult VecMathSinCosFast_64f(const double* src, double* sinDst, double* cosDst, int len) {
  return RunFastWave<kBoth, SineAndCosine<kSinCosFast_64f, Doubles>>(src, std::pair{sinDst, cosDst}, len);
}

}  // namespace vek
