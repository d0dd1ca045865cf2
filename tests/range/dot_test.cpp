#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

template <class A, class B>
struct Sources {
  Placed<A> src1;
  Placed<B> src2;
};

// The parts of a product of two elements, each part a list of exact terms.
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
    std::string text = "src1";
    for (int n = 0; n < in.src1.size(); ++n) text += " " + Hex(in.src1[n]);
    text += ", src2";
    for (int n = 0; n < in.src2.size(); ++n) text += " " + Hex(in.src2[n]);
    return text;
  };
  family.rounds = 36;
  JudgeExport(name, Bound{.relative = std::numeric_limits<P>::epsilon() / 2}, family);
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

}  // namespace
}  // namespace vek::test
