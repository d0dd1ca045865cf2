/*
 * Checks the sine, the cosine and the routine that gives both, at two precisions and three
 * accuracies. Evaluate picks a routine from the dispatch table, runs it in place and checks its
 * status; the sweeps, worked values and special lanes are built on it. Sweep compares results with
 * MPFR references, while the worked cases are compared with literals. Accuracies index the arrays
 * of names, routines and records, so those arrays must keep the order Std, Hi, Fast.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "tests/vecmath/accuracy.h"
#include "vecmath/dispatch.h"
#include "vecmath/turn.h"

namespace vek::test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr VecMathAccuracy kAccuracies[] = {kVecMathStd, kVecMathHi, kVecMathFast};

// The sine and the cosine from their own routines, and from the one that gives both.
enum Output { kSin, kCos, kPairedSin, kPairedCos };
constexpr Output kOutputs[] = {kSin, kCos, kPairedSin, kPairedCos};
constexpr bool IsSine(Output output) { return output == kSin || output == kPairedSin; }

template <class T>
std::string Name(Output output, VecMathAccuracy accuracy) {
  // The literals are indexed by the enumerators, so a reordered enumeration would mislabel
  // failures. For example, kPairedCos and kVecMathHi with float give PairedCosHi32.
  return std::string(std::array{"Sin", "Cos", "PairedSin", "PairedCos"}[output]) +
         std::array{"Std", "Hi", "Fast"}[accuracy] + std::to_string(8 * sizeof(T));
}

// Works in place, so each destination serves as the source in its turn.
template <class T>
std::vector<T> Evaluate(Output output, VecMathAccuracy accuracy, std::vector<T> x, VekResult want = vekResultOk) {
  using vecmath::ByPrecision;
  constexpr auto kSines = ByPrecision<T>(VecMathVariantTable.sin_32f, VecMathVariantTable.sin_64f);
  constexpr auto kCosines = ByPrecision<T>(VecMathVariantTable.cos_32f, VecMathVariantTable.cos_64f);
  constexpr auto kPairs = ByPrecision<T>(VecMathVariantTable.sinCos_32f, VecMathVariantTable.sinCos_64f);
  const auto single = (output == kSin ? kSines : kCosines)[accuracy];
  const auto paired = kPairs[accuracy];
  std::vector<T> other(x.size());
  // The pair takes the source, then the sine's destination and the cosine's, and whichever is
  // wanted aliases the source. A wrong status is reported without stopping, so the caller still
  // gets the values.
  EXPECT_EQ(output == kPairedSin   ? paired(x.data(), x.data(), other.data(), x.size())
            : output == kPairedCos ? paired(x.data(), other.data(), x.data(), x.size())
                                   : single(x.data(), x.data(), x.size()),
            want)
      << Name<T>(output, accuracy);
  return x;
}

template <class T>
std::vector<T> Negated(std::vector<T> values) {
  for (T& value : values) value = -value;
  return values;
}

// The records of the sine, the cosine and the pair, by accuracy.
using Records = std::array<std::array<VecMathBound, 3>, 3>;
constexpr Records kRecords_32f = {{{VecMathSinStdBound_32f, VecMathSinHiBound_32f, VecMathSinFastBound_32f},
                                   {VecMathCosStdBound_32f, VecMathCosHiBound_32f, VecMathCosFastBound_32f},
                                   {VecMathSinCosStdBound_32f, VecMathSinCosHiBound_32f, VecMathSinCosFastBound_32f}}};
constexpr Records kRecords_64f = {{{VecMathSinStdBound_64f, VecMathSinHiBound_64f, VecMathSinFastBound_64f},
                                   {VecMathCosStdBound_64f, VecMathCosHiBound_64f, VecMathCosFastBound_64f},
                                   {VecMathSinCosStdBound_64f, VecMathSinCosHiBound_64f, VecMathSinCosFastBound_64f}}};
// Both paired outputs share the third record: kPairedSin is 2, and kPairedCos, which is 3, is cut
// to 2.
constexpr int RecordOf(Output output) { return std::min<int>(output, 2); }

// Holds all twelve outputs to their bounds, and to their symmetry bit for bit: to the same bound at each accuracy, or
// to the routines' records, whose worst arguments join the sweep.
template <class T>
void Sweep(const std::string& range, std::vector<T> args, std::array<Bound, 3> bounds,
           const Records* records = nullptr) {
  // The references below run parallel to args, so the nine recorded arguments must be added first.
  if (records)
    for (const auto& byAccuracy : *records)
      for (const VecMathBound& record : byAccuracy) args.push_back(WorstOf<T>(record));
  std::vector<Big> sines, cosines;
  for (T x : args) sines.push_back(Apply(mpfr_sin, x, kSweepBits)), cosines.push_back(Apply(mpfr_cos, x, kSweepBits));
  for (Output output : kOutputs) {
    for (VecMathAccuracy accuracy : kAccuracies) {
      const std::string name = range + Name<T>(output, accuracy);
      const std::vector<T> got = Evaluate(output, accuracy, args);
      // With records, the bounds argument is ignored, which is why callers may pass it empty.
      const Bound bound = records ? Limit((*records)[RecordOf(output)][accuracy]) : bounds[accuracy];
      ExpectWithin(name, got, IsSine(output) ? sines : cosines, bound, args);
      // sin(-x) is -sin(x) and cos(-x) is cos(x), so a second run on negated arguments needs no
      // new references.
      EXPECT_TRUE(SameValues(Evaluate(output, accuracy, Negated(args)), IsSine(output) ? Negated(got) : got)) << name;
    }
  }
}

template <class T>
std::vector<T> OrdinaryArguments(T limit) {
  Arguments<T> args;
  args.Between(0, 8, 5000).Between(0, limit, 5000).Binades(0, 1, 500).Binades(0x1p-30, limit, 3000).Around(limit);
  // Near multiples of π/2 either the sine or the cosine is close to zero, where a small reduction
  // error is large in relation to the result. The step is 1 up to k = 34, then about 3 percent: 34
  // * 1.03 is 35.02, so 36 follows.
  for (double k = 1; k * kPi / 2 < limit; k = std::ceil(k * 1.03)) args.Around(k * kPi / 2, 1);
  return args.values;
}

TEST(SinCos, KeepTheirBoundsOnOrdinaryArguments) {
  Sweep("", OrdinaryArguments(10000.0f), {}, &kRecords_32f);
  Sweep("",
        Arguments<double>{OrdinaryArguments(0x1p24)}
            .Around(65536.00349206588)
            .Around(0x1p23)
            .Around(0x1p23 + kPi / 2)
            .values,
        {}, &kRecords_64f);
}

template <class T>
std::vector<T> LargeArguments(T limit, T nearestToAZero) {
  Arguments<T> args;
  args.Binades(limit, std::numeric_limits<T>::max(), 15000).Binades(limit, 0x1p33, 3000).Around(0x1p30);
  for (double k = std::ceil(limit); k < 0x1p40; k = std::ceil(k * 1.03)) args.Around(k * kPi / 2, 1);
  return args.Around(nearestToAZero).values;
}

TEST(SinCos, AreWithinAnUlpOnLargeArguments) {
  // Starts just above the 10000 where the ordinary sweep ends. The last argument lies so near a
  // multiple of π/2 that the reduction cancels unusually many leading bits.
  Sweep("Large", LargeArguments(10001.0f, 0x1.f37c8ap95f), {Ulps(1), Ulps(1), Ulps(1)});
  Sweep("Large", LargeArguments(0x1p24 + 1, 0x1.6ac5b262ca1ffp849), {Ulps(1), Ulps(1), Ulps(1)});
}

template <class T>
struct Worked {
  Output output;
  VecMathAccuracy accuracy;
  T x, want;
};

template <class T>
void ExpectWorked(std::initializer_list<Worked<T>> cases) {
  for (const auto& [output, accuracy, x, want] : cases)
    EXPECT_TRUE(SameValues(Evaluate<T>(output, accuracy, {x}), std::vector{want}))
        << Name<T>(output, accuracy) << " of " << Describe(x);
}

// Many of these are not the nearest values: they fix the coefficients, the limits and the order of the sums.
TEST(SinCos, GiveTheWorkedValues) {
  // The single and the paired cosine part at 1e-40f: one gives 1, the other the next float below.
  // At 1.5016456e+30f the Std sine and the Hi paired sine also differ by one step.
  ExpectWorked<float>({
      {kSin, kVecMathStd, 1e-40f, 1e-40f},
      {kSin, kVecMathStd, 1.5016456e+30f, -0.977275848f},
      {kCos, kVecMathStd, 1e-40f, 1},
      {kCos, kVecMathStd, 1.57079637f, -4.37113883e-08f},
      {kCos, kVecMathStd, 3.14159274f, -0.99999994f},
      {kCos, kVecMathStd, 10000, -0.952155352f},
      {kPairedCos, kVecMathStd, 1e-40f, 1 - 0x1p-24f},
      {kSin, kVecMathHi, 1000, 0.826879561f},
      {kCos, kVecMathHi, 1, 0.540302336f},
      {kCos, kVecMathHi, 8388607.5f, -0.584133327f},
      {kPairedCos, kVecMathHi, 1, 0.540302336f},
      {kPairedSin, kVecMathHi, 1.5016456e+30f, -0.977275789f},
      {kPairedCos, kVecMathHi, 1.5016456e+30f, 0.211971641f},
      {kSin, kVecMathFast, 1, 0.841540933f},
      {kSin, kVecMathFast, 3.14159274f, -8.74127508e-08f},
      {kSin, kVecMathFast, 10000, -0.305598974f},
      {kSin, kVecMathFast, 10000.001f, -0.306544095f},
      {kCos, kVecMathFast, 0x1p-24f, 0.9999973f},
      {kPairedSin, kVecMathFast, 1e-30f, 9.99885369e-31f},
      {kPairedCos, kVecMathFast, 1, 0.540333569f},
      {kPairedCos, kVecMathFast, 10000, -0.952077866f},
  });
  // The Fast paired cosine of 0x1p-54 is 16 steps below 1, since doubles just under 1 are 2^-53
  // apart.
  ExpectWorked<double>({
      {kSin, kVecMathStd, -2.5, -0.5984721441039564},
      {kSin, kVecMathStd, kPi, 1.2246467991473532e-16},
      {kSin, kVecMathStd, 0x1p24, -0.7795636732177779},
      {kSin, kVecMathStd, 16777216.000000004, -0.7795636708845428},
      {kCos, kVecMathStd, 0x1p-53, 1},
      {kCos, kVecMathStd, 0x3p-53, 0.9999999999999999},
      {kCos, kVecMathStd, 0.5, 0.8775825618903725},
      {kCos, kVecMathStd, 1, 0.5403023058681397},
      {kCos, kVecMathStd, 8.388609570796328e6, -0.4322482014717738},
      {kCos, kVecMathStd, 8.38860957079633e6, -0.43224819979212487},
      {kPairedCos, kVecMathStd, 1e-8, 1 - 0x1p-53},
      {kPairedSin, kVecMathStd, 8388608.000000002, 0.4322482005771488},
      {kSin, kVecMathHi, 65536.00349206588, 0.6895405447410413},
      {kCos, kVecMathHi, kPi / 2, 6.123233995736766e-17},
      {kPairedSin, kVecMathHi, 1e-7, 9.999999999999982e-08},
      {kPairedCos, kVecMathHi, 1.7976931348623157e308, -0.9999876894265599},
      {kSin, kVecMathFast, kPi, 1.224646799147353e-16},
      {kSin, kVecMathFast, 0x1p30 - 128, -0.13950260901456218},
      {kSin, kVecMathFast, 1.7976931348623157e308, 0.004961954789184062},
      {kCos, kVecMathFast, 0x1p-52, 0.9999999999999982},
      {kCos, kVecMathFast, 0x1p23 + 2, -0.017779823235824894},
      {kPairedCos, kVecMathFast, 0x1p-54, 1 - 0x1p-49},
      {kPairedCos, kVecMathFast, 0x1p30, 0.7867071229411882},
  });
}

TEST(SinCos, ReduceToAPointAndARemainder) {
  // Each angle is split into point * 2π/512 plus hi. For kPi the point is 256, exactly half a
  // turn, and hi is close to kPi - π, about -1.22e-16.
  const auto angle = vecmath::VecMathTurnReduce(vecmath::Doubles{1e22, -1e22, kPi, 1e-7});
  const uint64_t points[] = {429, 83, 256, 0};
  const double remainders[] = {-0.0016141494030211965, 0.0016141494030211965, -1.2246467991473562e-16, 1e-7};
  for (int lane = 0; lane < 4; ++lane) {
    // The remainder modulo 512 drops whole turns: -1e22 gives 83, which is 512 - 429, with the
    // opposite hi.
    EXPECT_EQ(angle.point[lane] % 512, points[lane]);
    EXPECT_EQ(angle.hi[lane], remainders[lane]);
  }
}

template <class T>
void ExpectSpecialLanes(Output output, VecMathAccuracy accuracy) {
  using Limits = std::numeric_limits<T>;
  const T signalling = Limits::signaling_NaN(), domainNan = -Limits::quiet_NaN();
  // Sets the quiet bit and keeps the payload: where the signalling float is 0x7fa00000, or-ing in
  // 0x7fc00000 gives 0x7fe00000.
  const T quieted = std::bit_cast<T>(simd::AsUnsigned(signalling) | simd::AsUnsigned(Limits::quiet_NaN()));
  // Infinities must give a NaN with its sign bit set and report a domain error, while a NaN passes
  // through quieted and reports none. The largest finite value is checked against its own result
  // in an array of one.
  const std::tuple<T, T, VekResult> cases[] = {
      {0.0, IsSine(output) ? 0.0 : 1, vekResultOk},
      {-0.0, IsSine(output) ? -0.0 : 1, vekResultOk},
      {Limits::max(), Evaluate<T>(output, accuracy, {Limits::max()})[0], vekResultOk},
      {Limits::infinity(), domainNan, VecMathErrorDomain},
      {-Limits::infinity(), domainNan, VecMathErrorDomain},
      {-signalling, -quieted, vekResultOk},
  };
  // 39 is no multiple of 4, 8 or 16, so place 37 falls in the leftover part for vectors of those
  // widths, and place 3 in the first vector.
  const std::vector<T> ordinary = Generate(39, Uniform<T>(-50, 50));
  for (const auto& [x, result, status] : cases) {
    for (int place : {3, 37}) {
      // The other 38 wanted values come from a run without the special one, so an effect on a
      // neighbour shows.
      std::vector<T> args = ordinary, want = Evaluate(output, accuracy, ordinary);
      args[place] = x, want[place] = result;
      // Bits are compared because a NaN equals nothing and -0.0 equals 0.0 under ==.
      EXPECT_TRUE(std::ranges::equal(Evaluate(output, accuracy, args, status), want, SameBits<T>))
          << Name<T>(output, accuracy) << " with " << x << " at " << place;
    }
  }
}

TEST(SinCos, FinishSpecialLanesAndLeaveTheirNeighboursAlone) {
  for (Output output : kOutputs) {
    for (VecMathAccuracy accuracy : kAccuracies) {
      ExpectSpecialLanes<float>(output, accuracy);
      ExpectSpecialLanes<double>(output, accuracy);
    }
  }
}

}  // namespace
}  // namespace vek::test
