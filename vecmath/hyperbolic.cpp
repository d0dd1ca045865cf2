// The hyperbolic sine and cosine, by the addition formulas at |x| = u + r, where e^u and e^-u come from a table, and
// sinh r = r + r³·P(r²), cosh r = 1 + r²·Q(r²). The fast routines are the standard ones. Each kernel's numbers are in
// one record above it, and its comment names its bound, which vecmath/accuracy.h states with the argument that reaches
// it.
#include <cmath>
#include <numbers>

#include "vecmath/exp_tables.h"
#include "vecmath/float_format.h"
#include "vecmath/frame.h"
#include "vecmath/hyperbolic_tables.h"
#include "vecmath/routines.h"
#include "vecmath/tables.h"

namespace vek::vecmath {
namespace {

using Bits = Vec<uint64_t>;

// What most of the routines share: ln 2 in two parts, and the magnitude from which the smallest number that a kernel
// scales down would leave the normal range.
constexpr HiLo<double> kSplitLn2 = kLn2Split_64f;
constexpr double kKernelLimit = 0x1.61d9ap9;

// a = (m + row / kRows)·ln 2 + r.
template <int kRows>
struct Reduced {
  static constexpr double kShifter = vecmath::kShifter<double> / kRows;

  Bits row, exponent;  // The exponent is m, in its field.
  Doubles r;

  VEK_INLINE static Doubles Shifted(Doubles a) {
    return MulAdd(a, Splat<Doubles>(std::numbers::log2e), Splat<Doubles>(kShifter));
  }

  VEK_INLINE Reduced(Doubles a, Doubles shifted, HiLo<double> ln2)
      : row(AsUnsigned(shifted) % kRows), exponent(AsUnsigned(shifted) / kRows << kFractionBits<double>) {
    const Doubles octaves = shifted - kShifter;
    r = NegMulAdd(octaves, Splat<Doubles>(ln2.lo), NegMulAdd(octaves, Splat<Doubles>(ln2.hi), a));
  }
  VEK_INLINE Reduced(Doubles a, HiLo<double> ln2) : Reduced(a, Shifted(a), ln2) {}

  // v·2^m and v·2^-m. A zero goes up to 2^(m - 1023), which is too small to show.
  VEK_INLINE Doubles Up(Doubles v) const { return As<Doubles>(AsUnsigned(v) + exponent); }
  VEK_INLINE Doubles Down(Doubles v) const { return As<Doubles>(AsUnsigned(v) - exponent); }

  // sinh r and cosh r - 1, from their coefficients of r³, r⁵, ... and of r², r⁴, ...
  template <size_t kTerms>
  VEK_INLINE Doubles Sinh(const std::array<double, kTerms>& c) const {
    return MulAdd(r * r * Horner(r * r, c), r, r);
  }
  template <size_t kTerms>
  VEK_INLINE Doubles CoshTail(const std::array<double, kTerms>& c) const {
    return r * r * Horner(r * r, c);
  }
};

// Q of degree 1, which the standard sine and cosine share.
constexpr std::array kStdCoshTail = {0x1.ffffffffffdbdp-2, 0x1.55555cf16d299p-5};

// On |r| <= (ln 2)/256, P of degree 1 and Q of degree 1. Bound: VecMathSinhStdBound_64f.
constexpr struct {
  HiLo<double> ln2 = kSplitLn2;
  std::array<double, 2> sinh = {0x1.55555555554adp-3, 0x1.111115712f425p-7};
  std::array<double, 2> coshTail = kStdCoshTail;
  double limit = kKernelLimit;
} kSinhStd;

VEK_INLINE Computed<Doubles> SinhStd(Doubles x) {
  const Doubles a = Abs(x);
  Reduced<128> u(a, kSinhStd.ln2);
  auto [sinhRow, falling] = LookUp(SinhFastExpTable_64f.data(), u.row);
  const Doubles sinhU = u.Up(sinhRow) + (u.Up(falling) - u.Down(falling));
  const Doubles coshU = u.Up(sinhRow) + (u.Up(falling) + u.Down(falling));
  const Doubles sinhR = u.Sinh(kSinhStd.sinh);
  const Doubles value = sinhU + MulAdd(sinhR, coshU, u.CoshTail(kSinhStd.coshTail) * sinhU);
  return {simd::Or(value, simd::SignBit(x)), Reaches(x, kSinhStd.limit)};
}

// On |r| <= 3·(ln 2)/32, P of degree 2 and Q of degree 3. Bound: VecMathSinhHiBound_64f.
constexpr struct {
  HiLo<double> ln2 = kSplitLn2;
  std::array<double, 3> sinh = {0x1.5555555555ca6p-3, 0x1.111110edc6edap-7, 0x1.a026d06015ec6p-13};
  std::array<double, 4> coshTail = {0x1p-1, 0x1.5555555554b4cp-5, 0x1.6c16c1902580bp-10, 0x1.a01ac1b806259p-16};
  double limit = 0x1.4ee34p9;
} kSinhHi;

VEK_INLINE Computed<Doubles> SinhHi(Doubles x) {
  using Grid = Reduced<16>;
  // The first step is left to the polynomial: there sinh u and sinh r would cancel.
  const Doubles a = Abs(x), shifted = Grid::Shifted(a);
  Grid u(a, shifted == Grid::kShifter + 1 / 16.0 ? Splat<Doubles>(Grid::kShifter) : shifted, kSinhHi.ln2);
  HalfPowers<Doubles> row = LookUpRows(SinhHiExpTable_64f.data(), u.row);
  const Doubles rising = u.Up(row.risingHi), falling = u.Down(row.fallingHi);
  const Doubles fallingLo = Abs(row.fallingLo) < As<Doubles>(u.exponent) ? Doubles{} : u.Down(row.fallingLo);

  const Doubles sinhU = rising - falling, sinhULo = (u.Up(row.risingLo) - (falling + (sinhU - rising))) - fallingLo;
  const Doubles sinhR = u.Sinh(kSinhHi.sinh);
  const Doubles coshTail = u.CoshTail(kSinhHi.coshTail);
  const Doubles value = sinhU + MulAdd(sinhR, rising + falling, MulAdd(coshTail, sinhU, sinhULo));
  return {simd::Or(value, simd::SignBit(x)), Reaches(x, kSinhHi.limit)};
}

// On |r| <= (ln 2)/512, P of degree 0 and Q of degree 1, with a shorter high part of ln 2. Bound:
// VecMathCoshStdBound_64f.
constexpr struct {
  HiLo<double> ln2 = {0x1.62e42fefcp-1, -0x1.c610ca86c3899p-37};
  std::array<double, 1> sinh = {0x1.5555570813e14p-3};
  std::array<double, 2> coshTail = kStdCoshTail;
  double limit = kKernelLimit;
} kCoshStd;

VEK_INLINE Computed<Doubles> CoshStd(Doubles x) {
  const Doubles a = Abs(x);
  Reduced<256> u(a, kCoshStd.ln2);
  const Doubles rising = u.Up(LookUp(CoshStdExpTable_64f.data(), u.row));
  const Doubles falling = u.Down(LookUp(CoshStdExpTable_64f.data(), 256 - u.row) * 0.5);
  const Doubles coshU = rising + falling, odd = (rising - falling) * u.Sinh(kCoshStd.sinh);
  return {coshU + MulAdd(u.CoshTail(kCoshStd.coshTail), coshU, odd), Reaches(x, kCoshStd.limit)};
}

// On |r| <= (ln 2)/256, P of degree 1 and Q of degree 1. Bound: VecMathCoshHiBound_64f.
constexpr struct {
  HiLo<double> ln2 = kSplitLn2;
  std::array<double, 2> sinh = {0x1.55555555555e6p-3, 0x1.1111121a1cf67p-7};
  std::array<double, 2> coshTail = {0x1.fffffffffff58p-2, 0x1.55555acca171dp-5};
  double limit = kKernelLimit;
} kCoshHi;

VEK_INLINE Computed<Doubles> CoshHi(Doubles x) {
  const Doubles a = Abs(x);
  Reduced<128> u(a, kCoshHi.ln2);
  HalfPowers<Doubles> row = LookUpRows(CoshHiExpTable_64f.data(), u.row);
  const Doubles rising = u.Up(row.risingHi), falling = u.Down(row.fallingHi);
  const Doubles even = MulAdd(u.CoshTail(kCoshHi.coshTail), rising + falling, u.Up(row.risingLo));
  const Doubles change = MulAdd(u.Sinh(kCoshHi.sinh), rising - falling, even);
  return {rising + (falling + change), Reaches(x, kCoshHi.limit)};
}

enum Function { kSinh, kCosh };

// e^a / 2, for an a so large that e^-a does not count, and too small to overflow: e^r on |r| <= (ln 2)/128 by the
// series of the exponential's callouts.
template <Function kFunction>
double HalfExp(double a) {
  constexpr int kRows = 64;
  constexpr double kRowsPerUnit = kRows * std::numbers::log2e, kRound = kShifter<double>;
  constexpr const auto& kTail = kExpBy64RowsSeries;

  const double steps = (kFunction == kSinh ? MulAdd(a, kRowsPerUnit, kRound) : a * kRowsPerUnit + kRound) - kRound;
  const double r = NegMulAdd(steps, kSplitLn2.hi / kRows, a) - steps * (kSplitLn2.lo / kRows);
  const int k = static_cast<int>(steps);
  const auto [hi, lo] = ExpHiTable_64f[k % kRows];
  // The power of two may itself be just out of range, so it is applied in two steps.
  return (MulAdd(MulAdd(Horner(r, kTail) * r, r, r), hi, lo) + hi) * PowerOfTwo<double>(k / kRows - 2) * 2;
}

template <Function kFunction>
VecMathErrorClass LargeArgument(double x, double& result) {
  constexpr double kOverflowBound = 0x1.633ce8fb9f87ep9;
  const double a = Abs(x), magnitude = a < kOverflowBound ? HalfExp<kFunction>(a) : kInfinity<double>;
  result = std::isnan(x) ? x + x : kFunction == kSinh ? simd::CopySign(magnitude, x) : magnitude;
  return std::isfinite(x) && a >= kOverflowBound ? VecMathErrorOverflow : VecMathErrorNone;
}

}  // namespace
}  // namespace vek::vecmath

namespace vek {

using namespace vecmath;

VekResult VecMathSinhStd_64f(const double* src, double* dst, int len) {
  return Run<SinhStd, LargeArgument<kSinh>>(dst, len, src);
}
VekResult VecMathSinhHi_64f(const double* src, double* dst, int len) {
  return Run<SinhHi, LargeArgument<kSinh>>(dst, len, src);
}
VekResult VecMathSinhFast_64f(const double* src, double* dst, int len) { return VecMathSinhStd_64f(src, dst, len); }

VekResult VecMathCoshStd_64f(const double* src, double* dst, int len) {
  return Run<CoshStd, LargeArgument<kCosh>>(dst, len, src);
}
VekResult VecMathCoshHi_64f(const double* src, double* dst, int len) {
  return Run<CoshHi, LargeArgument<kCosh>>(dst, len, src);
}
VekResult VecMathCoshFast_64f(const double* src, double* dst, int len) { return VecMathCoshStd_64f(src, dst, len); }

}  // namespace vek
