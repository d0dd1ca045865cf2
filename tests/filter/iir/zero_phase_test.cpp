/*
 * Checks forward-backward filtering in its three combinations of tap and data type. ForEachForm
 * hands each set of functions and its error bound to a check: against BothWays from the reference,
 * in place against out of place, or against the rounded recursion. The last two tests cast between
 * zero-phase and ordinary states, to pin down what the two share and which functions refuse the
 * other's record. A state is reused over many calls, so the delay line that one call leaves
 * matters to the next.
 */
#include <gtest/gtest.h>

#include "tests/filter/iir/kinds.h"
#include "tests/filter/iir/reference.h"
#include "tests/support/in_place.h"

namespace vek::test {
namespace {

// The six functions of one form. T is the type of the taps and the delay line, Data that of the
// signal.
template <class T, class Data>
struct ZeroPhaseApi {
  SizeQuery getSize;
  VekResult (*init)(VekIirIirState**, const T*, int, const T*, uint8_t*);
  VekResult (*getLine)(const VekIirIirState*, T*);
  VekResult (*setLine)(VekIirIirState*, const T*);
  VekResult (*outOfPlace)(const Data*, Data*, int, VekIirIirState*);
  VekResult (*inPlace)(Data*, int, VekIirIirState*);
};

template <class T, class Data>
void CheckZeroPhase(const ZeroPhaseApi<T, Data>& api, double error) {
  for (int order : {1, 2, 3, 8, 9}) {
    const auto taps = FromSignal<T>(DampedTaps(order, false, order)), own = Noise<T>(order);
    const Signal steady = SteadyLine(ToSignal(taps), order);
    // Odd orders start from a delay line of their own, even orders from the default, which is the
    // steady line.
    const Built state(api.getSize, api.init, taps, order, order % 2 ? own : std::vector<T>{});
    // Tracks which line the next call starts its first pass from. The second pass starts from the
    // steady line in either case.
    bool fromOwn = order % 2;
    // 3 * order + 1 is the shortest signal accepted, because the reflection at each end reads 3 *
    // order samples beyond the end one.
    for (int len : {3 * order + 1, 1024, 1025, 2100}) {
      for (bool inPlace : {false, true}) {
        SCOPED_TRACE(testing::Message() << "order " << order << ", length " << len << ", in place " << inPlace);
        const auto input = Noise<Data>(len, len);
        const GuardedArray<Data> src(input), dst(input);
        ASSERT_EQ(inPlace ? api.inPlace(dst.data(), len, state) : api.outOfPlace(src.data(), dst.data(), len, state),
                  vekResultOk);
        const Signal want = BothWays(ToSignal(taps), order, fromOwn ? ToSignal(own) : steady, ToSignal(input));
        EXPECT_TRUE(Close(ToSignal(dst.Values()), want, error));

        std::vector<T> line(order);
        api.getLine(state, line.data());
        // Even a call that began from the caller's own line leaves the steady one behind, so a
        // line that was set serves a single call.
        EXPECT_TRUE(Close(ToSignal(line), steady, 0, error));
        api.setLine(state, own.data());
        // After a call of length 1024 the own line stays set, so the second 1024 call and the
        // first 1025 call use it. After other lengths a null line replaces it, which must bring
        // the steady line back.
        fromOwn = len == 1024;
        if (!fromOwn) api.setLine(state, nullptr);
      }
    }
    Data x{};
    T t{};
    EXPECT_EQ(api.outOfPlace(nullptr, &x, 0, state), vekResultNullPointer);
    EXPECT_EQ(api.getLine(state, nullptr), vekResultNullPointer);
    EXPECT_EQ(api.getLine(nullptr, &t), vekResultNullPointer);
    EXPECT_EQ(api.setLine(nullptr, &t), vekResultNullPointer);
    // One sample too short.
    EXPECT_EQ(api.inPlace(&x, 3 * order, state), vekResultSignalTooShort);
  }
  // The taps are b0, b1, a0, a1, so a0 is 0 here.
  EXPECT_EQ(Built(api.getSize, api.init, std::vector<T>{1, 1, 0, 1}, 1).result, vekResultZeroDivisor);
}

// Each call is a whole signal; in place it gives what it gives out of place, with an infinity in the signal too: to the
// bit where the taps and data are of one type, the order is at most 8 and the signal is at most 1024 samples long, and
// elsewhere within twice the error that the oracle allows each, as the header promises.
template <class T, class Data>
void CheckInPlace(const ZeroPhaseApi<T, Data>& api, double error) {
  // The shortest call still exceeds the 27 samples that order 9 must have more than, and 9000 goes
  // well past the 1024 up to which equal bits are required.
  constexpr int kCalls[] = {30, 1000, 41, 9000, 57};
  for (int order : {1, 4, 8, 9}) {
    SCOPED_TRACE(testing::Message() << "order " << order);
    const auto taps = FromSignal<T>(DampedTaps(order, false, order));
    // One state for each way of calling, indexed by inPlace, so that neither call disturbs the
    // other's delay line.
    const Built<VekIirIirState> states[2] = {{api.getSize, api.init, taps, order},
                                             {api.getSize, api.init, taps, order}};
    const auto call = [&](const std::vector<Data>& input, bool inPlace) {
      GuardedArray<Data> src(input), apart(input.size());
      EXPECT_EQ(inPlace ? api.inPlace(src.data(), input.size(), states[1])
                        : api.outOfPlace(src.data(), apart.data(), input.size(), states[0]),
                vekResultOk);
      Filtered<Data, T> got{(inPlace ? src : apart).Values(), std::vector<T>(order)};
      EXPECT_EQ(api.getLine(states[inPlace], got.line.data()), vekResultOk);
      return got;
    };
    using Result = Filtered<Data, T>;
    const auto compare = [&](const Result& inPlace, const Result& apart, size_t) -> testing::AssertionResult {
      if (std::same_as<T, Data> && order <= 8 && apart.outputs.size() <= 1024) return IdenticalBits(inPlace, apart);
      const auto near = [&](const auto& got, const auto& want) {
        return FirstDifference(got, want, [&](long double x, long double y) {
          // Equality comes first because the difference of two equal infinities is a NaN, which
          // would fail the bound. The bound is relative for values above 1 and absolute below.
          return x == y || (std::isnan(x) && std::isnan(y)) ||
                 std::abs(x - y) <= 2 * error * std::max(1.0L, std::abs(y));
        });
      };
      if (testing::AssertionResult same = near(inPlace.outputs, apart.outputs); !same) return same << " of the outputs";
      if (testing::AssertionResult same = near(inPlace.line, apart.line); !same) return same << " of the delay line";
      return testing::AssertionSuccess();
    };
    for (bool infinity : {false, true}) {
      auto stream = StreamWithInfinity<Data>(11000, 3, 1);
      // Overwrites the infinity with its finite neighbour, which leaves the rest of the stream the
      // same in both rounds.
      if (!infinity) stream[3] = stream[4];
      EXPECT_TRUE(SameInPlace(stream, kCalls, 1, call, compare)) << (infinity ? "with" : "without") << " an infinity";
    }
  }
}

// Each form, with the error allowed in its outputs.
template <class Check>
void ForEachForm(Check check) {
  check(ZeroPhaseApi<float, float>{veksIIRIIRGetStateSize_32f, veksIIRIIRInit_32f, veksIIRIIRGetDlyLine_32f,
                                   veksIIRIIRSetDlyLine_32f, veksIIRIIR_32f, veksIIRIIR_32f_I},
        2e-5);
  check(ZeroPhaseApi<double, float>{veksIIRIIRGetStateSize64f_32f, veksIIRIIRInit64f_32f, veksIIRIIRGetDlyLine64f_32f,
                                    veksIIRIIRSetDlyLine64f_32f, veksIIRIIR64f_32f, veksIIRIIR64f_32f_I},
        1e-6);
  check(ZeroPhaseApi<double, double>{veksIIRIIRGetStateSize_64f, veksIIRIIRInit_64f, veksIIRIIRGetDlyLine_64f,
                                     veksIIRIIRSetDlyLine_64f, veksIIRIIR_64f, veksIIRIIR_64f_I},
        1e-12);
}

TEST(IirZeroPhase, InPlaceKeepsWhatTheHeaderPromises) {
  ForEachForm([](const auto& api, double error) { CheckInPlace(api, error); });
}

TEST(IirZeroPhase, IsTwoPassesOverTheReflectedSignal) {
  ForEachForm([](const auto& api, double error) { CheckZeroPhase(api, error); });
}

// A design of the library's own on which the fused engine lost accuracy: both passes stay within 32 times the error of
// the header's recursion run both ways in the taps' precision.
TEST(IirZeroPhase, StaysAsCloseAsTheHeadersRecursionBothWays) {
  ForEachForm([]<class T, class Data>(const ZeroPhaseApi<T, Data>& api, double) {
    constexpr int kOrder = 8, kLength = 4000;
    const auto taps = FromSignal<T>(Designed({vekIirDesignChebyshevI, kOrder, 0.15, 0.5}));
    // The reference starts from the taps after their rounding to T, so that rounding does not
    // count as an error of the filter.
    const Signal given = ToSignal(taps), steady = SteadyLine(given, kOrder);
    const Built state(api.getSize, api.init, taps, kOrder);
    const auto input = Noise<Data>(kLength);
    std::vector<Data> output(kLength);
    ASSERT_EQ(api.outOfPlace(input.data(), output.data(), kLength, state), vekResultOk);
    const Signal exact = BothWays(given, kOrder, steady, ToSignal(input));
    const Signal header = BothWays<RoundedStage<T>>(given, kOrder, steady, ToSignal(input));
    // Half a unit of relative rounding for float output. With double taps the recursion's own
    // error is far smaller than this, so without the allowance storing the result would already
    // break the bound.
    const long double stored = std::same_as<Data, float> ? 0x1p-24L : 0;
    EXPECT_LE(RelativeError(ToSignal(output), exact), 32 * RelativeError(header, exact) + stored);
  });
}

const std::vector<double> kUnitGain{0.6, 0.6, 2, -0.8};

TEST(IirZeroPhase, KeepsAConstantWhateverTheOrdinaryFilterLeftBehind) {
  const Built state(veksIIRIIRGetStateSize_64f, veksIIRIIRInit_64f, kUnitGain, 1);
  auto* const ordinary = reinterpret_cast<VekIirState*>(static_cast<VekIirIirState*>(state));
  std::vector<double> data(7, 1), zeros(7);
  // Leaves a past in the record that the zero-phase call must ignore. That call scales the steady
  // line by the first sample: 0.3·3 + 0.7·3 = 3.
  veksIIR_64f_I(data.data(), 7, ordinary);
  data.assign(7, 3);
  ASSERT_EQ(veksIIRIIR_64f_I(data.data(), 7, state), vekResultOk);
  EXPECT_TRUE(Close(ToSignal(data), Signal(7, 3), 1e-14));

  veksIIR_64f_I(data.data(), 7, ordinary);
  // The line set through the zero-phase function must reach the ordinary filter, which then turns
  // zeros into exact zeros.
  veksIIRIIRSetDlyLine_64f(state, zeros.data());
  veksIIR_64f_I(zeros.data(), 7, ordinary);
  EXPECT_EQ(zeros, std::vector<double>(7));
}

TEST(IirZeroPhase, AnOrdinaryStateServesOnlyTheDelayLineFunctions) {
  const Built ordinary(veksIIRGetStateSize_64f, veksIIRInit_64f, kUnitGain, 1, std::vector{5.0});
  auto* const state = reinterpret_cast<VekIirIirState*>(static_cast<VekIirState*>(ordinary));
  double x[4] = {1};
  float narrow = 0;
  // Four samples are enough for order 1, so only the kind of record can be the reason for the
  // refusal.
  EXPECT_EQ(veksIIRIIR_64f_I(x, 4, state), vekResultRecordMismatch);
  // The record is checked before the length of 0.
  EXPECT_EQ(veksIIRIIR64f_32f_I(&narrow, 0, state), vekResultRecordMismatch);
  EXPECT_EQ(veksIIRIIRGetDlyLine64f_32f(state, x), vekResultRecordMismatch);
  EXPECT_EQ(veksIIRIIRSetDlyLine_32f(state, nullptr), vekResultRecordMismatch);
  // For an ordinary state a null line means zeros, not the steady line, so the 5 given at the
  // start is gone. The 1 in x[0] shows that the zero was really written.
  EXPECT_EQ(veksIIRIIRSetDlyLine_64f(state, nullptr), vekResultOk);
  EXPECT_EQ(veksIIRIIRGetDlyLine_64f(state, x), vekResultOk);
  EXPECT_EQ(x[0], 0);
}

}  // namespace
}  // namespace vek::test
