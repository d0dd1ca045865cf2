// x^c = 2^(c·log2 x), with the logarithm and the product carried in two doubles.
#include "vecmath/scalar_pow.h"

#include <cmath>

#include "vecmath/exp_tables.h"
#include "vecmath/float_format.h"
#include "vecmath/ln_tables.h"
#include "vecmath/two_part.h"

namespace vek::vecmath {
namespace {

int ExponentOf(double x) { return static_cast<int>(BiasedExponent(Abs(x))) - kExponentBias<double>; }

enum class Parity { kNotInteger, kEven, kOdd };

// Of a nonzero c. An infinity counts as even, like every number from 2^53 up.
Parity ParityOf(double c) {
  const int bitsBelowOne = kFractionBits<double> - ExponentOf(c);
  if (bitsBelowOne < 0) return Parity::kEven;
  if (bitsBelowOne > kFractionBits<double>) return Parity::kNotInteger;
  const uint64_t digits = (AsUnsigned(c) & kFractionMask<double>)+kFractionMask<double> + 1;
  if (digits % (uint64_t{1} << bitsBelowOne)) return Parity::kNotInteger;
  return digits >> bitsBelowOne & 1 ? Parity::kOdd : Parity::kEven;
}

// The entry for the fraction bits of y after the first kSkipped, rounded to as many as the stage has.
template <int kSkipped, size_t kRows>
const LogStep& StepFor(double y, const std::array<LogStep, kRows>& stage) {
  constexpr size_t kHalfSteps = 2 * (kRows - 1);
  return stage[(LeadingBits<kSkipped + std::countr_zero(kHalfSteps)>(y) % kHalfSteps + 1) / 2];
}

// log2 x = leading + low + v·series(v).
struct ReducedLog {
  double leading, low, v;
};

ReducedLog ReduceForLog2(double x) {
  const auto [m, exponent] = Unpack(x);
  const LogStep& a = StepFor<0>(m, PowxSpecialLog2Table.coarse);
  const LogStep& b = StepFor<4>(a.factor * m, PowxSpecialLog2Table.middle);
  const LogStep& c = StepFor<8>(b.factor * (a.factor * m), PowxSpecialLog2Table.fine);
  const double product = c.factor * (b.factor * (a.factor * m));

  const auto [mHi, mLo] = SplitBy(m);
  const auto [factorHi, factorLo] = SplitBy(a.factor * b.factor * c.factor);
  const double missed = (((mHi * factorHi - product) + factorHi * mLo) + mHi * factorLo) + mLo * factorLo;

  constexpr double kFirstHalved = 1 + 31.0 / 64;  // From here on the coarse logarithms are less by 1.
  const double e = exponent + (m >= kFirstHalved), u = product - kPowxPivot;
  const auto [leading, error] = OrderedSum(((e + a.log.hi) + b.log.hi) + c.log.hi, u);
  return {leading, ((b.log.lo + c.log.lo) + a.log.lo) + (missed + error), u + missed};
}

HiLo<double> Log2(const ReducedLog& log) {
  constexpr std::array kSeries = {0x1.9c3a6966457e8p-24, -0x1.62e4346694107p-2, 0x1.47fd462b6dee1p-3,
                                  -0x1.550472a9012d8p-4};
  const HiLo<double> curved = OrderedSum(log.leading, log.v * Horner(log.v, kSeries));
  const auto [sum, error] = OrderedSum(curved.hi, log.low);
  return {sum, error + curved.lo};
}

// sign·(z.hi + z.lo)·2^n.
double Scale(double sign, HiLo<double> z, int n) {
  constexpr int kLastFinite = 1023, kLastNormal = -1022, kLastWithManyBits = -1032, kLastToRound = -1084, kLift = 200;
  const int exponent = ExponentOf(z.hi) + n;
  if (exponent > kLastFinite) return sign * kInfinity<double>;
  if (exponent >= kLastNormal) return sign * AddToExponent(z.hi, n);
  if (exponent < kLastToRound) return sign * 0.0;

  // Only the last product rounds to the subnormal grid. Whatever it rounds to zero comes out as +0.
  const double lifted = PowerOfTwo<double>(n + kLift), drop = sign * PowerOfTwo<double>(-kLift);
  if (exponent < kLastWithManyBits) return drop * (z.hi * lifted) + 0.0;
  const auto [head, tail] = SplitBy(z.hi);
  return drop * (lifted * head) + drop * ((z.lo + tail) * lifted);
}

// sign·2^(y.hi + y.lo).
double Exp2(double sign, HiLo<double> y) {
  constexpr std::array kSeries = {0x1.62e42fefa39efp-1, 0x1.ebfbdff82c58fp-3, 0x1.c6b08d704a0cp-5, 0x1.3b2ab6fba4e77p-7,
                                  0x1.5d87fe78a6731p-10};
  const double shifted = y.hi + kPowxShifter, r = y.lo + (y.hi - (shifted - kPowxShifter));
  const auto steps = static_cast<int32_t>(AsUnsigned(shifted));
  const auto [hi, lo] = PowxExp2Table_64f[steps & 127];
  return Scale(sign, OrderedSum(hi, Horner(r, kSeries) * r * hi + lo), steps >> 7);
}

// sign·x^c, for a positive finite x other than 1 and a finite c.
double FinitePower(double sign, double x, double c) {
  constexpr int kOutOfRange = 11, kNegligible = -62;  // As exponents of c·log2 x.
  const ReducedLog reduced = ReduceForLog2(x);
  const int size = ExponentOf(c) + ExponentOf(reduced.leading);
  if (size >= kOutOfRange) return sign * ((c < 0) == (reduced.leading < 0) ? kInfinity<double> : 0);
  if (size <= kNegligible) return sign;

  const HiLo<double> log = Log2(reduced);
  const auto [logHi, logLo] = SplitBy(log.hi);
  const auto [cHi, cLo] = SplitBy(c);
  return Exp2(sign, {cHi * logHi, log.lo * c + MulAdd(cLo, logHi, MulAdd(logLo, cHi, cLo * logLo))});
}

}  // namespace

VecMathErrorClass PowxSpecial(double x, double c, double& result) {
  if (x == 1 || c == 0) return Give(result, 1);
  if (std::isnan(x)) return Give(result, x + x);
  if (std::isnan(c)) return Give(result, c + c);

  const Parity parity = ParityOf(c);
  const double sign = std::signbit(x) && parity == Parity::kOdd ? -1 : 1, magnitude = Abs(x);
  if (x == 0) return c > 0 ? Give(result, sign * 0.0) : Give(result, sign * kInfinity<double>, VecMathErrorDomain);
  if (x == -1 && parity != Parity::kNotInteger) return Give(result, sign);
  if (std::isinf(x) || std::isinf(c)) return Give(result, sign * ((magnitude > 1) == (c > 0) ? kInfinity<double> : 0));
  if (x < 0 && parity == Parity::kNotInteger) return GiveDomainError(result);
  return Give(result, FinitePower(sign, magnitude, c));
}

}  // namespace vek::vecmath
