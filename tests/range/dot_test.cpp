#include <climits>

#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

template <class A, class B>
struct Sources {
  Placed<A> src1;
  Placed<B> src2;
};

// The parts of a product of two elements, each part a list of terms. A term is a product rounded once to long double,
// whose 64 bits hold a product of floats exactly but not one of doubles (106 bits): that rounding, of 2^-64 of the term
// at most, lies far within the bound of SumOf.
struct Terms {
  std::vector<long double> re, im;
};

template <class A, class B>
Terms Product(const Reading& read, A a, B b) {
  const auto re = [&](auto x) {
    if constexpr (ComplexElement<decltype(x)>) {
      return read(x.re);
    } else {
      return read(x);
    }
  };
  const auto im = [&](auto x) {
    if constexpr (ComplexElement<decltype(x)>) {
      return read(x.im);
    } else {
      return 0.0L;
    }
  };
  return {{re(a) * re(b), -im(a) * im(b)}, {re(a) * im(b), im(a) * re(b)}};
}

// A sum of len terms in a precision of unit roundoff u, in any order: within (len + 2)·u of the sum of their magnitudes
// and a least subnormal for each product and step that lies below the normal range, or under a flush a least normal.
// A sum whose terms could overflow on the way is the formula's own overflow.
template <class P>
Expected SumOf(const Reading& read, const std::vector<long double>& terms, int len) {
  using Limits = std::numeric_limits<P>;
  long double sum = 0, magnitudes = 0;
  for (const long double t : terms) sum += t, magnitudes += std::abs(t);
  if (magnitudes >= Limits::max()) return Unjudged();
  constexpr long double u = Limits::epsilon() / 2;
  const long double belowNormal = 2 * len * (read.flushesSteps ? Limits::min() : Limits::denorm_min()) / u;
  return {sum, (len + 2) * magnitudes + belowNormal};
}

// Judges a dot product whose sums are in the precision of Out's parts.
template <class A, class B, class Out>
void JudgeDot(const char* name, VekResult (*fn)(const A*, const B*, int, Out*)) {
  using P = Part<Out>;
  Family<Out, Sources<A, B>> family;
  family.draw = [](Random& random, int len) { return Sources<A, B>{{random, len}, {random, len}}; };
  family.run = [=](const Sources<A, B>& in, Out* dst, int len) { return fn(in.src1.data(), in.src2.data(), len, dst); };
  family.outputs = [](int) { return 1; };
  family.formula = [](const Reading& read, const Sources<A, B>& in, int, int len, const CallerMode&) {
    std::vector<long double> re, im;
    for (int n = 0; n < len; ++n) {
      const Terms t = Product(read, in.src1[n], in.src2[n]);
      re.insert(re.end(), t.re.begin(), t.re.end());
      im.insert(im.end(), t.im.begin(), t.im.end());
    }
    if constexpr (ComplexElement<Out>) {
      return ExpectedComplex{SumOf<P>(read, re, len), SumOf<P>(read, im, len)};
    } else {
      return SumOf<P>(read, re, len);
    }
  };
  family.describe = [](const Sources<A, B>& in, int) {
    return Listed("src1", in.src1) + ", " + Listed("src2", in.src2);
  };
  family.rounds = 36;
  JudgeExport(name, kInRoundoffs<P>, family);
}

TEST(RangeDot, InTheSourcesPrecision) {
  JudgeDot("veksDotProd_32f", veksDotProd_32f);
  JudgeDot("veksDotProd_32f32fc", veksDotProd_32f32fc);
  JudgeDot("veksDotProd_32fc", veksDotProd_32fc);
  JudgeDot("veksDotProd_64f", veksDotProd_64f);
  JudgeDot("veksDotProd_64f64fc", veksDotProd_64f64fc);
  JudgeDot("veksDotProd_64fc", veksDotProd_64fc);
}

TEST(RangeDot, SingleSourcesInDoublePrecision) {
  JudgeDot("veksDotProd_32f64f", veksDotProd_32f64f);
  JudgeDot("veksDotProd_32f32fc64fc", veksDotProd_32f32fc64fc);
  JudgeDot("veksDotProd_32fc64fc", veksDotProd_32fc64fc);
}

// The exact sums of the parts of the products, in 128 bits.
struct ExactParts {
  __int128 re = 0, im = 0;
  long double magnitudes = 0;  // The sum of the magnitudes of the products of parts.
};

template <class A, class B>
ExactParts ExactDot(const Sources<A, B>& in, int len) {
  const auto parts = [](auto x) -> std::pair<__int128, __int128> {
    if constexpr (ComplexElement<decltype(x)>) {
      return {x.re, x.im};
    } else {
      return {x, 0};
    }
  };
  ExactParts sum;
  for (int n = 0; n < len; ++n) {
    const auto [ar, ai] = parts(in.src1[n]);
    const auto [br, bi] = parts(in.src2[n]);
    sum.re += ar * br - ai * bi, sum.im += ar * bi + ai * br;
    for (const __int128 p : {ar * br, ai * bi, ar * bi, ai * br})
      sum.magnitudes += static_cast<long double>(p < 0 ? -p : p);
  }
  return sum;
}

template <class A, class B, class Out>
Family<Out, Sources<A, B>> IntegerDot(std::function<VekResult(const A*, const B*, int, Out*)> fn) {
  Family<Out, Sources<A, B>> family;
  family.draw = [](Random& random, int len) { return Sources<A, B>{{random, len}, {random, len}}; };
  family.run = [=](const Sources<A, B>& in, Out* dst, int len) { return fn(in.src1.data(), in.src2.data(), len, dst); };
  family.outputs = [](int) { return 1; };
  family.describe = [](const Sources<A, B>& in, int) {
    return Listed("src1", in.src1) + ", " + Listed("src2", in.src2);
  };
  family.rounds = 36;
  // 16-bit products of -32768 fill 31 bits, so a long sum passes any 32-bit lane.
  family.lengths.insert(family.lengths.end(), {4100, 8211});
  return family;
}

TEST(RangeDot, IntegersExactly) {
  auto wide = IntegerDot<int16_t, int16_t, int64_t>(veksDotProd_16s64s);
  wide.formula = [](const Reading&, const Sources<int16_t, int16_t>& in, int, int len, const CallerMode&) {
    return Expected{static_cast<long double>(ExactDot(in, len).re)};
  };
  JudgeExport("veksDotProd_16s64s", kExact, wide);
  auto single = IntegerDot<int16_t, int16_t, float>(veksDotProd_16s32f);
  // The exact sum, converted in the caller's rounding mode.
  single.formula = [](const Reading& read, const Sources<int16_t, int16_t>& in, int, int len, const CallerMode&) {
    return Expected{read.Rounded<float>(static_cast<long double>(ExactDot(in, len).re))};
  };
  JudgeExport("veksDotProd_16s32f", kExact, single);
  auto mixed = IntegerDot<int16_t, Vek16sc, Vek64sc>(veksDotProd_16s16sc64sc);
  mixed.formula = [](const Reading&, const Sources<int16_t, Vek16sc>& in, int, int len, const CallerMode&) {
    const ExactParts sum = ExactDot(in, len);
    return ExpectedComplex{{static_cast<long double>(sum.re)}, {static_cast<long double>(sum.im)}};
  };
  JudgeExport("veksDotProd_16s16sc64sc", kExact, mixed);
  auto complex = IntegerDot<Vek16sc, Vek16sc, Vek64sc>(veksDotProd_16sc64sc);
  complex.formula = [](const Reading&, const Sources<Vek16sc, Vek16sc>& in, int, int len, const CallerMode&) {
    const ExactParts sum = ExactDot(in, len);
    return ExpectedComplex{{static_cast<long double>(sum.re)}, {static_cast<long double>(sum.im)}};
  };
  JudgeExport("veksDotProd_16sc64sc", kExact, complex);
}

// sum·2^-scaleFactor, the factor clamped to [lowest, highest], rounded half to even and saturated to 32 bits. Where
// the sum carries an error, a result that the error could take across a half is not judged.
Expected ScaledSum(long double sum, long double error, int scaleFactor, int lowest, int highest) {
  const int factor = std::clamp(scaleFactor, lowest, highest);
  const auto scaled = [&](long double x) {
    return std::clamp(std::nearbyint(std::ldexp(x, -factor)), static_cast<long double>(INT32_MIN),
                      static_cast<long double>(INT32_MAX));
  };
  const long double value = scaled(sum);
  if (scaled(sum - error) != value || scaled(sum + error) != value) return Unjudged();
  return {value};
}

// Drawn with a scale factor near the one that brings the sum into 32 bits, or one beyond the clamp.
template <class A, class B>
struct ScaledSources {
  Sources<A, B> sources;
  int scaleFactor;
};

template <class A, class B>
void JudgeScaledDot(const char* name, VekResult (*fn)(const A*, const B*, int, int32_t*, int), int lowest, int highest,
                    bool roundsProducts) {
  using Drawn = ScaledSources<A, B>;
  Family<int32_t, Drawn> family;
  family.draw = [](Random& random, int len) {
    const int extremes[] = {-1000, -40, -32, 32, 94, 1000};
    const int factor = random() % 8 == 0 ? extremes[random() % std::size(extremes)]
                                         : static_cast<int>(random() % (8 * sizeof(B) + 16)) - 4;
    return Drawn{{{random, len}, {random, len}}, factor};
  };
  family.run = [=](const Drawn& in, int32_t* dst, int len) {
    return fn(in.sources.src1.data(), in.sources.src2.data(), len, dst, in.scaleFactor);
  };
  family.outputs = [](int) { return 1; };
  family.formula = [=](const Reading&, const Drawn& in, int, int len, const CallerMode&) {
    const ExactParts sum = ExactDot(in.sources, len);
    // Products rounded to double and a sum in double precision, to nearest in every mode; a long double holds the
    // exact sum to 2^-64 of its magnitude.
    const long double u = std::numeric_limits<double>::epsilon() / 2,
                      error = (roundsProducts ? (len + 2) * u : 0) * sum.magnitudes + 0x1p-63L * sum.magnitudes;
    return ScaledSum(static_cast<long double>(sum.re), error, in.scaleFactor, lowest, highest);
  };
  family.describe = [](const Drawn& in, int) {
    return Inputs("scaleFactor", in.scaleFactor) + ", first src1 " + Hex(in.sources.src1[0]) + ", src2 " +
           Hex(in.sources.src2[0]);
  };
  family.rounds = 36;
  family.lengths.insert(family.lengths.end(), {4100, 8211});
  JudgeExport(name, kExact, family);
}

TEST(RangeDot, ScaledIntegers) {
  JudgeScaledDot("veksDotProd_16s32s_Sfs", veksDotProd_16s32s_Sfs, -31, 31, false);
  JudgeScaledDot("veksDotProd_32s_Sfs", veksDotProd_32s_Sfs, -31, 93, true);
  JudgeScaledDot("veksDotProd_16s32s32s_Sfs", veksDotProd_16s32s32s_Sfs, -31, 93, true);
}

}  // namespace
}  // namespace vek::test
