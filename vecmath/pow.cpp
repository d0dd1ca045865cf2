// x^c for one exponent c. The common exponents have routines of their own, whose results and classes then apply; the
// others go through a logarithm and an exponential. Each kernel's numbers are in one record above it, and its comment
// names its bound, which vecmath/accuracy.h states with the argument that reaches it.
#include "vecmath/exp_tables.h"
#include "vecmath/frame.h"
#include "vecmath/ln_kernel.h"
#include "vecmath/routines.h"
#include "vecmath/scalar_pow.h"
#include "vecmath/two_part.h"

namespace vek::vecmath {
namespace {

// The standard and high routines: (log2(p + w) - log2 p)/w - 1 on |w| <= 2^-10 about the pivot p, in degree 5, and
// the significand from which the table's logarithms are less by 1; (2^r - 1)/r on |r| <= 1/256, where c·log2 x less
// the nearest multiple of 1/128 leaves it, in degree 4; and the c·log2 x from which a result may not be normal.
constexpr struct {
  std::array<double, 6> log2Series = {0x1.9c3a6966457eep-24, -0x1.62e4346694107p-2, 0x1.47fd462b3b816p-3,
                                      -0x1.550472a8bb463p-4, 0x1.7a334ddfc9f86p-5,  -0x1.b4ea0e9419f52p-6};
  double firstHalved = 0x1.7fep0;
  std::array<double, 5> exp2Series = {0x1.62e42fefa39efp-1, 0x1.ebfbdff82c58ep-3, 0x1.c6b08d704a0bfp-5,
                                      0x1.3b2ab6fba4e77p-7, 0x1.5d87fe78a6731p-10};
  double limit = 0x1.fefffp9;
} kPowx;

// log2 x to 2^-73, and to 2^-63 of itself. A table's factor brings the significand within 2^-10 of the pivot.
VEK_INLINE HiLo<Doubles> Log2(Doubles x) {
  constexpr std::array kSeries = kPowx.log2Series;
  constexpr double kFirstHalved = kPowx.firstHalved;
  const Unsigned<Doubles> row = (LeadingBits<11>(x) + 1) / 2;
  const Doubles e = ToDoubles(BiasedExponent(As<Doubles>(AsUnsigned(x) + (AsUnsigned(2.0) - AsUnsigned(kFirstHalved)))),
                              kExponentBias<double>);
  const Doubles m = Significand(x), factor = LookUp(PowxRcpTable_64f.data(), row);
  const HiLo<Doubles> log = LookUp(PowxLog2Table_64f.data(), row);

  const Doubles product = m * factor, missed = MulSub(m, factor, product), u = product - kPowxPivot, w = u + missed;
  const HiLo<Doubles> linear = OrderedSum(e + log.hi, u), mended = OrderedSum(linear.hi, missed);
  return OrderedSum(mended.hi, MulAdd(Horner(w, kSeries), w, log.lo + (linear.lo + mended.lo)));
}

// Into 26 bits and the rest.
VEK_INLINE HiLo<Doubles> Cut(Doubles x) {
  const Doubles hi = As<Doubles>(AsUnsigned(x) & ~uint64_t{0} << 27);
  return {hi, x - hi};
}

// y is the logarithm of the result, which is a normal number while y is below the limit.
VEK_INLINE Signed<Doubles> BeyondKernel(Doubles x, Doubles c, Doubles y, double limit) {
  return NotPositiveNormal(x) | Reaches(c, 0x1p1017) | Reaches(y, limit);
}

// c·log2 x = exponent + index/128 + r.
struct Reduced {
  Doubles r;
  Unsigned<Doubles> index, exponent;
  Signed<Doubles> special;
};

VEK_INLINE Reduced Reduce(Doubles x, Doubles c) {
  const HiLo<Doubles> log = Log2(x), a = Cut(log.hi), b = Cut(c);
  const Doubles hi = a.hi * b.hi, lo = MulAdd(log.lo, c, MulAdd(a.hi, b.lo, MulAdd(a.lo, b.hi, a.lo * b.lo)));
  const Doubles shifted = hi + kPowxShifter;
  return {(hi - (shifted - kPowxShifter)) + lo, AsUnsigned(shifted) % 128, AsUnsigned(shifted) / 128,
          BeyondKernel(x, c, hi, kPowx.limit)};
}

// Bounds: VecMathPowxStdBound_64f, and VecMathPowxStdLargeBound_64f for a huge c or a result near 2^-1022.
VEK_INLINE Computed<Doubles> PowxStd(Doubles x, Doubles c) {
  const Reduced a = Reduce(x, c);
  const Doubles power = AddToExponent(LookUp(PowxExp2Table_64f.data(), a.index).hi, a.exponent);
  return {MulAdd(Horner(a.r, kPowx.exp2Series), a.r * power, power), a.special};
}

// Bounds: VecMathPowxHiBound_64f, and VecMathPowxHiLargeBound_64f for a huge c. The terms are added from the smallest
// up.
VEK_INLINE Computed<Doubles> PowxHi(Doubles x, Doubles c) {
  const Reduced a = Reduce(x, c);
  const auto [hi, lo] = LookUp(PowxExp2Table_64f.data(), a.index);
  const auto& k = kPowx.exp2Series;
  const Doubles square = a.r * a.r, first = a.r * k[0], middle = square * Horner(a.r, std::array{k[1], k[2]});
  const Doubles last = square * square * Horner(a.r, std::array{k[3], k[4]});
  return {AddToExponent(hi + MulAdd(first, hi, MulAdd(middle, hi, MulAdd(last, hi, lo))), a.exponent), a.special};
}

// The fast routine: the table's steps in a unit of c·ln x, the growth of e^y along one step, and the c·ln x from which
// a result may not be normal.
constexpr struct {
  double stepsPerUnit = 0x1.71547652b82fep11, growthPerStep = 0x1.62f3904051fa1p-12, limit = 0x1.6232bp9;
} kPowxFast;

// e^(c·ln x), along straight lines between the points of a table, with ln x as the fast logarithm's. Bound:
// VecMathPowxFastBound_64f, which grows with |c|.
VEK_INLINE Computed<Doubles> PowxFast(Doubles x, Doubles c) {
  constexpr unsigned kSteps = PowxFastExp2Table_64f.size();
  constexpr double kStepsPerUnit = kPowxFast.stepsPerUnit, kGrowthPerStep = kPowxFast.growthPerStep;
  const Doubles y = c * FoldedLn<LnShortSeries>(x), steps = y * kStepsPerUnit;
  const Doubles shifted = (steps - 0.5) + kShifter<double>, fraction = steps - (shifted - kShifter<double>);
  const Doubles power = LookUp(PowxFastExp2Table_64f.data(), AsUnsigned(shifted) % kSteps);
  return {AddToExponent(MulAdd(power, fraction * kGrowthPerStep, power), AsUnsigned(shifted) / kSteps),
          BeyondKernel(x, c, y, kPowxFast.limit)};
}

// ((x·x)·x)·..., each product rounded. The first power is x bit for bit, and the zeroth is 1 whatever x is.
template <int N>
VEK_INLINE Computed<Doubles> Product(Doubles x) {
  Doubles product = N ? x : Splat<Doubles>(1);
  for (int i = 1; i < N; ++i) product *= x;
  return {product};
}

using Routine = VecMathUnary<double>;

template <int N>
VekResult Power(const double* src, double* dst, int len) {
  return Run<Product<N>, kNoCallout>(dst, len, src);
}
template <int N, Routine kInv>
VekResult InversePower(const double* src, double* dst, int len) {
  if (VekResult error = Power<N>(src, dst, len)) return error;
  return kInv(dst, dst, len);
}

// The routine for an exponent, if it has one. These run in the caller's environment, so they compare bits.
template <Routine kInv, Routine kSqrt, Routine kInvSqrt, Routine kPow3o2>
Routine* CommonShortcut(double c) {
  // clang-format off
  switch (AsUnsigned(c)) {
    case AsUnsigned(0.0):
    case AsUnsigned(-0.0): return Power<0>;
    case AsUnsigned(1.0): return Power<1>;
    case AsUnsigned(2.0): return Power<2>;
    case AsUnsigned(-1.0): return kInv;
    case AsUnsigned(0.5): return kSqrt;
    case AsUnsigned(-0.5): return kInvSqrt;
    case AsUnsigned(1.5): return kPow3o2;
    default: return nullptr;
  }
  // clang-format on
}

// Repeated products round too often for high accuracy.
template <Routine kInv, Routine... kRoots>
Routine* StdShortcut(double c) {
  // clang-format off
  switch (AsUnsigned(c)) {
    case AsUnsigned(3.0): return Power<3>;
    case AsUnsigned(4.0): return Power<4>;
    case AsUnsigned(5.0): return Power<5>;
    case AsUnsigned(6.0): return Power<6>;
    case AsUnsigned(7.0): return Power<7>;
    case AsUnsigned(8.0): return Power<8>;
    case AsUnsigned(9.0): return Power<9>;
    case AsUnsigned(-2.0): return InversePower<2, kInv>;
    case AsUnsigned(-3.0): return InversePower<3, kInv>;
    case AsUnsigned(-4.0): return InversePower<4, kInv>;
    default: return CommonShortcut<kInv, kRoots...>(c);
  }
  // clang-format on
}

// The doubles nearest to thirds are taken for the thirds themselves, so a negative x has a real power.
Routine* FastShortcut(double c) {
  if (AsUnsigned(c) == AsUnsigned(1.0 / 3)) return VecMathCbrtFast_64f;
  if (AsUnsigned(c) == AsUnsigned(-1.0 / 3)) return VecMathInvCbrtFast_64f;
  if (AsUnsigned(c) == AsUnsigned(2.0 / 3)) return VecMathPow2o3Fast_64f;
  return StdShortcut<VecMathInvFast_64f, VecMathSqrtFast_64f, VecMathInvSqrtFast_64f, VecMathPow3o2Fast_64f>(c);
}

template <auto kKernel>
VekResult Powx(Routine* shortcut, const double* src, double* dst, int len, double c) {
  return shortcut ? shortcut(src, dst, len) : Run<kKernel, PowxSpecial>(dst, len, src, c);
}

}  // namespace
}  // namespace vek::vecmath

namespace vek {

using namespace vecmath;

VekResult VecMathPowxStd_64f(const double* src, double* dst, int len, double c) {
  Routine* shortcut =
      StdShortcut<VecMathInvStd_64f, VecMathSqrtStd_64f, VecMathInvSqrtStd_64f, VecMathPow3o2Std_64f>(c);
  return Powx<PowxStd>(shortcut, src, dst, len, c);
}
VekResult VecMathPowxHi_64f(const double* src, double* dst, int len, double c) {
  Routine* shortcut = CommonShortcut<VecMathInvHi_64f, VecMathSqrtHi_64f, VecMathInvSqrtHi_64f, VecMathPow3o2Hi_64f>(c);
  return Powx<PowxHi>(shortcut, src, dst, len, c);
}
VekResult VecMathPowxFast_64f(const double* src, double* dst, int len, double c) {
  return Powx<PowxFast>(FastShortcut(c), src, dst, len, c);
}

}  // namespace vek
