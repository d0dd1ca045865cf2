#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

// The terms v[n] of a norm: src[n], or of a difference src1[n] - src2[n] rounded first.
template <class P>
std::vector<long double> Terms(const Reading& read, const TwoArrays<P>& in, int len, bool difference) {
  std::vector<long double> v;
  for (int n = 0; n < len; ++n) v.push_back(difference ? read.Difference(in.src1[n], in.src2[n]) : read(in.src1[n]));
  return v;
}

enum class Norm { kInf, kL1, kL2 };

// Inf is the largest |v| itself. L1 and L2 are sums in the precision of P, in any order: within (len + 2)·u of the sum
// of their magnitudes and a least subnormal for each term or step below the normal range (a least normal under a
// flush); L2 is the root of such a sum. A term or a sum that overflows is the formula's own overflow.
template <class P>
Expected NormOf(const Reading& read, const std::vector<long double>& v, Norm norm) {
  using Limits = std::numeric_limits<P>;
  constexpr long double u = Limits::epsilon() / 2;
  long double largest = 0, sum = 0;
  for (const long double x : v) {
    if (std::abs(x) >= Limits::max()) return Unjudged();
    largest = std::max(largest, std::abs(x)), sum += norm == Norm::kL2 ? x * x : std::abs(x);
  }
  if (norm == Norm::kInf) return {largest, 0};
  if (sum >= Limits::max()) return Unjudged();
  const long double error =
      (v.size() + 2) * u * sum + 2 * v.size() * (read.flushesSteps ? Limits::min() : Limits::denorm_min());
  if (norm == Norm::kL1) return {sum, error / u};
  const long double root = std::sqrt(sum),
                    spread = std::max(std::sqrt(sum + error) - root, root - std::sqrt(std::max(sum - error, 0.0L)));
  // The root rounds once more.
  return {root, spread / u + 2 * root};
}

template <class P>
void JudgeNorm(const char* name, std::function<VekResult(const P*, const P*, int, P*)> run, Norm norm,
               bool difference) {
  Family<P, TwoArrays<P>> family;
  family.draw = [](Random& random, int len) { return TwoArrays<P>{{random, len}, {random, len}}; };
  family.run = [=](const TwoArrays<P>& in, P* dst, int len) { return run(in.src1.data(), in.src2.data(), len, dst); };
  family.outputs = [](int) { return 1; };
  family.formula = [=](const Reading& read, const TwoArrays<P>& in, int, int len, const CallerMode&) {
    return NormOf<P>(read, Terms(read, in, len, difference), norm);
  };
  family.describe = [=](const TwoArrays<P>& in, int) {
    std::string text = "src1";
    for (int n = 0; n < in.src1.size(); ++n) text += " " + Hex(in.src1[n]);
    if (!difference) return text;
    text += ", src2";
    for (int n = 0; n < in.src2.size(); ++n) text += " " + Hex(in.src2[n]);
    return text;
  };
  family.rounds = 36;
  // Inf is exact; the scales of the others hold their error over u.
  const Bound bound = norm == Norm::kInf ? kExact : Bound{.relative = std::numeric_limits<P>::epsilon() / 2};
  JudgeExport(name, bound, family);
}

template <class P>
std::function<VekResult(const P*, const P*, int, P*)> OfOne(VekResult (*fn)(const P*, int, P*)) {
  return [=](const P* src, const P*, int len, P* dst) { return fn(src, len, dst); };
}

TEST(RangeNorm, RealNorms) {
  JudgeNorm<float>("veksNorm_Inf_32f", OfOne(veksNorm_Inf_32f), Norm::kInf, false);
  JudgeNorm<float>("veksNorm_L1_32f", OfOne(veksNorm_L1_32f), Norm::kL1, false);
  JudgeNorm<float>("veksNorm_L2_32f", OfOne(veksNorm_L2_32f), Norm::kL2, false);
  JudgeNorm<double>("veksNorm_Inf_64f", OfOne(veksNorm_Inf_64f), Norm::kInf, false);
  JudgeNorm<double>("veksNorm_L1_64f", OfOne(veksNorm_L1_64f), Norm::kL1, false);
  JudgeNorm<double>("veksNorm_L2_64f", OfOne(veksNorm_L2_64f), Norm::kL2, false);
}

TEST(RangeNorm, RealNormsOfDifferences) {
  JudgeNorm<float>("veksNormDiff_Inf_32f", veksNormDiff_Inf_32f, Norm::kInf, true);
  JudgeNorm<float>("veksNormDiff_L1_32f", veksNormDiff_L1_32f, Norm::kL1, true);
  JudgeNorm<float>("veksNormDiff_L2_32f", veksNormDiff_L2_32f, Norm::kL2, true);
  JudgeNorm<double>("veksNormDiff_Inf_64f", veksNormDiff_Inf_64f, Norm::kInf, true);
  JudgeNorm<double>("veksNormDiff_L1_64f", veksNormDiff_L1_64f, Norm::kL1, true);
  JudgeNorm<double>("veksNormDiff_L2_64f", veksNormDiff_L2_64f, Norm::kL2, true);
}

}  // namespace
}  // namespace vek::test
