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

template <class T>
std::string Described(const TwoArrays<T>& in, bool difference) {
  return difference ? Listed("src1", in.src1) + ", " + Listed("src2", in.src2) : Listed("src1", in.src1);
}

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

// A norm of one array, or of the difference of two, into one output.
template <class T, class Out>
Family<Out, TwoArrays<T>> NormFamily(std::function<VekResult(const T*, const T*, int, Out*)> run, bool difference) {
  Family<Out, TwoArrays<T>> family;
  family.draw = [](Random& random, int len) { return TwoArrays<T>{{random, len}, {random, len}}; };
  family.run = [=](const TwoArrays<T>& in, Out* dst, int len) { return run(in.src1.data(), in.src2.data(), len, dst); };
  family.outputs = [](int) { return 1; };
  family.describe = [=](const TwoArrays<T>& in, int) { return Described(in, difference); };
  family.rounds = 36;
  return family;
}

template <class P>
void JudgeNorm(const char* name, std::function<VekResult(const P*, const P*, int, P*)> run, Norm norm,
               bool difference) {
  auto family = NormFamily(run, difference);
  family.formula = [=](const Reading& read, const TwoArrays<P>& in, int, int len, const CallerMode&) {
    return NormOf<P>(read, Terms(read, in, len, difference), norm);
  };
  // Inf is exact; the scales of the others hold their error over u.
  const Bound bound = norm == Norm::kInf ? kExact : kInRoundoffs<P>;
  JudgeExport(name, bound, family);
}

template <class T, class Out>
std::function<VekResult(const T*, const T*, int, Out*)> OfOne(VekResult (*fn)(const T*, int, Out*)) {
  return [=](const T* src, const T*, int len, Out* dst) { return fn(src, len, dst); };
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

// The exact N of 16-bit data: the largest |v|, the sum of |v| or of v·v, v an element or a difference.
long double ExactNorm(const TwoArrays<int16_t>& in, int len, Norm norm, bool difference, bool squared = false) {
  int64_t largest = 0, sum = 0;
  for (int n = 0; n < len; ++n) {
    const int64_t v = difference ? int64_t{in.src1[n]} - in.src2[n] : in.src1[n], magnitude = v < 0 ? -v : v;
    largest = std::max(largest, magnitude), sum += norm == Norm::kL2 ? v * v : magnitude;
  }
  if (norm == Norm::kInf) return largest;
  return norm == Norm::kL2 && !squared ? std::sqrt(static_cast<long double>(sum)) : sum;
}

template <class Out, class... Scale>
using IntegerNorm = std::function<VekResult(const int16_t*, const int16_t*, int, Out*, Scale...)>;

template <class Out>
Family<Out, TwoArrays<int16_t>> ShortNorms(std::function<VekResult(const int16_t*, const int16_t*, int, Out*)> run) {
  Family<Out, TwoArrays<int16_t>> family;
  family.draw = [](Random& random, int len) { return TwoArrays<int16_t>{{random, len}, {random, len}}; };
  family.run = [=](const TwoArrays<int16_t>& in, Out* dst, int len) {
    return run(in.src1.data(), in.src2.data(), len, dst);
  };
  family.outputs = [](int) { return 1; };
  family.describe = [](const TwoArrays<int16_t>& in, int) {
    return "src1 " + Hex(in.src1[0]) + " ..., src2 " + Hex(in.src2[0]) + " ...";
  };
  family.rounds = 24;
  // Sums of squares of 16-bit data pass 32 bits from 3 elements of -32768, and then their lanes.
  family.lengths.insert(family.lengths.end(), {4100, 70000});
  return family;
}

// 16s32f: N converted in the caller's rounding, and for L2 the double root rounded, within a unit.
void JudgeShortToFloat(const char* name, IntegerNorm<float> run, Norm norm, bool difference) {
  auto family = ShortNorms<float>(run);
  family.formula = [=](const Reading& read, const TwoArrays<int16_t>& in, int, int len, const CallerMode&) {
    const long double exact = ExactNorm(in, len, norm, difference);
    return norm == Norm::kL2 ? Expected{exact} : Expected{read.Rounded<float>(exact)};
  };
  JudgeExport(name, norm == Norm::kL2 ? Bound{.ulps = 1, .flushes = false} : kExact, family);
}

// _Sfs: floor(N/2^scaleFactor), or N·2^-scaleFactor, saturated; L2 scales and truncates the double root, and one
// that lies within a rounding of the double root of an integer is not judged.
template <class Out>
void JudgeShortScaled(const char* name, IntegerNorm<Out, int> run, Norm norm, bool difference, bool squared = false) {
  for (const int scaleFactor : {-40, -31, -3, 0, 1, 5, 17, 40, 70}) {
    auto family = ShortNorms<Out>(
        [=](const int16_t* a, const int16_t* b, int len, Out* dst) { return run(a, b, len, dst, scaleFactor); });
    family.rounds = 4;
    family.formula = [=](const Reading&, const TwoArrays<int16_t>& in, int, int len, const CallerMode&) {
      using Limits = std::numeric_limits<Out>;
      const long double exact = ExactNorm(in, len, norm, difference, squared);
      const long double high = norm == Norm::kL2 && !squared ? INT32_MAX : Limits::max();
      const long double scaled = std::min(std::floor(std::ldexp(exact, -scaleFactor)), high);
      if (norm == Norm::kL2 && !squared && exact != std::floor(exact)) {
        const long double spread = std::ldexp(exact * std::numeric_limits<double>::epsilon(), -scaleFactor);
        if (std::floor(std::ldexp(exact, -scaleFactor) - spread) !=
            std::floor(std::ldexp(exact, -scaleFactor) + spread))
          return Unjudged();
      }
      return Expected{scaled};
    };
    JudgeExport(std::string(name) + " at scale factor " + std::to_string(scaleFactor), kExact, family);
  }
}

TEST(RangeNorm, ShortNorms) {
  JudgeShortToFloat("veksNorm_Inf_16s32f", OfOne(veksNorm_Inf_16s32f), Norm::kInf, false);
  JudgeShortToFloat("veksNormDiff_Inf_16s32f", veksNormDiff_Inf_16s32f, Norm::kInf, true);
  JudgeShortToFloat("veksNorm_L1_16s32f", OfOne(veksNorm_L1_16s32f), Norm::kL1, false);
  JudgeShortToFloat("veksNormDiff_L1_16s32f", veksNormDiff_L1_16s32f, Norm::kL1, true);
  JudgeShortToFloat("veksNorm_L2_16s32f", OfOne(veksNorm_L2_16s32f), Norm::kL2, false);
  JudgeShortToFloat("veksNormDiff_L2_16s32f", veksNormDiff_L2_16s32f, Norm::kL2, true);
}

template <class Out>
IntegerNorm<Out, int> OfOneScaled(VekResult (*fn)(const int16_t*, int, Out*, int)) {
  return [=](const int16_t* src, const int16_t*, int len, Out* dst, int scaleFactor) {
    return fn(src, len, dst, scaleFactor);
  };
}

TEST(RangeNorm, ScaledShortNorms) {
  JudgeShortScaled<int32_t>("veksNorm_Inf_16s32s_Sfs", OfOneScaled(veksNorm_Inf_16s32s_Sfs), Norm::kInf, false);
  JudgeShortScaled<int32_t>("veksNormDiff_Inf_16s32s_Sfs", veksNormDiff_Inf_16s32s_Sfs, Norm::kInf, true);
  JudgeShortScaled<int32_t>("veksNorm_L1_16s32s_Sfs", OfOneScaled(veksNorm_L1_16s32s_Sfs), Norm::kL1, false);
  JudgeShortScaled<int32_t>("veksNormDiff_L1_16s32s_Sfs", veksNormDiff_L1_16s32s_Sfs, Norm::kL1, true);
  JudgeShortScaled<int32_t>("veksNorm_L2_16s32s_Sfs", OfOneScaled(veksNorm_L2_16s32s_Sfs), Norm::kL2, false);
  JudgeShortScaled<int32_t>("veksNormDiff_L2_16s32s_Sfs", veksNormDiff_L2_16s32s_Sfs, Norm::kL2, true);
  JudgeShortScaled<int64_t>("veksNorm_L1_16s64s_Sfs", OfOneScaled(veksNorm_L1_16s64s_Sfs), Norm::kL1, false);
  JudgeShortScaled<int64_t>("veksNormDiff_L1_16s64s_Sfs", veksNormDiff_L1_16s64s_Sfs, Norm::kL1, true);
  JudgeShortScaled<int64_t>("veksNorm_L2Sqr_16s64s_Sfs", OfOneScaled(veksNorm_L2Sqr_16s64s_Sfs), Norm::kL2, false,
                            true);
  JudgeShortScaled<int64_t>("veksNormDiff_L2Sqr_16s64s_Sfs", veksNormDiff_L2Sqr_16s64s_Sfs, Norm::kL2, true, true);
}

// Complex norms: |v| = sqrt(q), q = re·re + im·im, both rounded to the source precision P, so that a q at P's
// largest value overflows, as the header says, and each square and q lose what a step below the normal range loses.
// Inf is the largest |v| in P; L1 sums the |v| in double; L2 sums the squares of the parts in P.
template <class C>
Expected ComplexNormOf(const Reading& read, const TwoArrays<C>& in, int len, Norm norm, bool difference) {
  using P = Part<C>;
  using Limits = std::numeric_limits<P>;
  constexpr long double u = Limits::epsilon() / 2, uDouble = std::numeric_limits<double>::epsilon() / 2;
  const long double lost = read.flushesSteps ? Limits::min() : Limits::denorm_min();
  long double largest = 0, largestError = 0, sum = 0, sumError = 0, squares = 0;
  for (int n = 0; n < len; ++n) {
    const long double re = difference ? read.Difference(in.src1[n].re, in.src2[n].re) : read(in.src1[n].re),
                      im = difference ? read.Difference(in.src1[n].im, in.src2[n].im) : read(in.src1[n].im);
    if (std::abs(re) > Limits::max() || std::abs(im) > Limits::max()) return Unjudged();
    const long double q = re * re + im * im, magnitude = std::sqrt(q);
    squares += q;
    if (norm == Norm::kL2) continue;
    if (q >= Limits::max() * (1 - 4 * u)) return Unjudged();
    const long double error = 3 * u * magnitude + std::sqrt(3 * lost);
    if (magnitude > largest) largest = magnitude;
    largestError = std::max(largestError, error), sum += magnitude, sumError += error;
  }
  if (norm == Norm::kInf) return {largest, (largestError + u * largest) / u};
  if (norm == Norm::kL1) return {sum, (sumError + (len + 2) * uDouble * sum) / u};
  // The squares of the 2·len parts, summed in P.
  if (squares >= Limits::max() * (1 - (2 * len + 4) * u)) return Unjudged();
  const long double error = (2 * len + 2) * u * squares + 4 * len * lost, root = std::sqrt(squares);
  const long double spread =
      std::max(std::sqrt(squares + error) - root, root - std::sqrt(std::max(squares - error, 0.0L)));
  return {root, (spread + 2 * uDouble * root) / u};
}

template <class C, class Out>
void JudgeComplexNorm(const char* name, std::function<VekResult(const C*, const C*, int, Out*)> run, Norm norm,
                      bool difference) {
  auto family = NormFamily(run, difference);
  family.formula = [=](const Reading& read, const TwoArrays<C>& in, int, int len, const CallerMode&) {
    return ComplexNormOf(read, in, len, norm, difference);
  };
  // The scale holds the error over the source precision's u.
  Bound bound = kInRoundoffs<Part<C>>;
  bound.flushes = false;
  JudgeExport(name, bound, family);
}

// A complex norm and the same norm of a difference.
template <class C, class Out>
void JudgeComplexNorms(const std::string& name, VekResult (*norm)(const C*, int, Out*),
                       VekResult (*normDiff)(const C*, const C*, int, Out*), Norm which) {
  JudgeComplexNorm<C, Out>(("veksNorm_" + name).c_str(), OfOne(norm), which, false);
  JudgeComplexNorm<C, Out>(("veksNormDiff_" + name).c_str(), normDiff, which, true);
}

TEST(RangeNorm, ComplexNorms) {
  JudgeComplexNorms("Inf_32fc32f", veksNorm_Inf_32fc32f, veksNormDiff_Inf_32fc32f, Norm::kInf);
  JudgeComplexNorms("Inf_64fc64f", veksNorm_Inf_64fc64f, veksNormDiff_Inf_64fc64f, Norm::kInf);
  JudgeComplexNorms("L1_32fc64f", veksNorm_L1_32fc64f, veksNormDiff_L1_32fc64f, Norm::kL1);
  JudgeComplexNorms("L1_64fc64f", veksNorm_L1_64fc64f, veksNormDiff_L1_64fc64f, Norm::kL1);
  JudgeComplexNorms("L2_32fc64f", veksNorm_L2_32fc64f, veksNormDiff_L2_32fc64f, Norm::kL2);
  JudgeComplexNorms("L2_64fc64f", veksNorm_L2_64fc64f, veksNormDiff_L2_64fc64f, Norm::kL2);
}

}  // namespace
}  // namespace vek::test
