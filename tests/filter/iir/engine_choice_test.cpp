#include <gtest/gtest.h>

#include "filter/iir/state.h"
#include "tests/filter/iir/kinds.h"
#include "tests/filter/iir/reference.h"
#include "tests/support/fp_state.h"

namespace vek::test {
namespace {

constexpr VekIirDesignKind kButterworth = vekIirDesignButterworth, kChebyshev = vekIirDesignChebyshevI;

// The taps in a kind's type, rounded to it. Complex taps are turned first, b[k] and a[k] by e^{0.3ik}: that moves the
// response by 0.3 radians and leaves every pole at its radius.
template <class T>
std::vector<T> TapsFrom(Signal taps) {
  const int order = std::ssize(taps) / 2 - 1;
  for (int k = 0; ComplexElement<T> && k <= order; ++k) {
    taps[k] *= std::polar(1.0L, 0.3L * k);
    taps[order + 1 + k] *= std::polar(1.0L, 0.3L * k);
  }
  return FromSignal<T>(taps);
}

template <class T>
std::vector<T> TapsOf(const Design& design) {
  return TapsFrom<T>(Designed(design));
}

// The taps of one filter after the other: the products of their polynomials.
Signal Cascade(const Design& first, const Design& second) {
  const Signal p = Designed(first), q = Designed(second);
  const int m = first.order, n = second.order;
  Signal taps(2 * (m + n + 1));
  for (int i = 0; i <= m; ++i) {
    for (int j = 0; j <= n; ++j) {
      taps[i + j] += p[i] * q[j];
      taps[m + n + 1 + i + j] += p[m + 1 + i] * q[n + 1 + j];
    }
  }
  return taps;
}

template <class Kind>
constexpr double kAmplitude = std::integral<Part<typename Kind::Data>> ? 1000 : 1;

// A step of the kind's amplitude, or noise.
template <class Kind>
std::vector<typename Kind::Data> Input(bool step, int len) {
  using Data = typename Kind::Data;
  if (!step) return Generate(len, Uniform<Data>(-kAmplitude<Kind>, kAmplitude<Kind>), len);
  return FromSignal<Data>(Signal(len, Number(kAmplitude<Kind>, ComplexElement<Data> ? kAmplitude<Kind> : 0)));
}

long double Norm(const Signal& signal) {
  long double sum = 0;
  for (Number z : signal) sum += std::norm(z);
  return std::sqrt(sum);
}

template <class Kind>
bool TakesSteps(VekIirState* state) {
  return iir::RecordOf<iir::GeneralState<typename Kind::Tap>>(state).stepsAlone;
}

// The library's designs where the rounded fused engines lost the most, with one that keeps its engine: a filter of
// every arbitrary-order kind stays within 32 times the error of the header's recursion in the taps' precision, against
// the exact recursion on the same taps.
TEST(IirEngineChoice, DesignsStayAsCloseAsTheHeadersRecursion) {
  ForEachKind([]<class Kind>(const Kind& api) {
    using T = typename Kind::Tap;
    using Data = typename Kind::Data;
    if (api.form != kArbitrary) return;
    std::vector<Design> designs{{kButterworth, 7, 0.05, 0},
                                {kChebyshev, 6, 0.05, 1},
                                {kButterworth, 4, 0.05, 0},
                                {kButterworth, 3, 0.3, 0, true}};
    if constexpr (std::same_as<Part<T>, double>)
      designs.insert(designs.end(),
                     {{kChebyshev, 12, 0.05, 0.5}, {kButterworth, 8, 0.05, 0}, {kChebyshev, 7, 0.05, 0.5}});
    constexpr int kLength = 4000;
    for (const Design& design : designs) {
      const auto taps = TapsOf<T>(design);
      const Signal given = ToSignal(taps);
      for (bool step : {true, false}) {
        SCOPED_TRACE(testing::Message() << "order " << design.order << " at " << design.rFreq
                                        << (step ? ", a step" : ", noise"));
        const auto input = Input<Kind>(step, kLength);
        std::vector<Data> output(kLength);
        const auto state = api.Build(taps, design.order);
        ASSERT_EQ(api.Filter(input.data(), output.data(), kLength, state), vekResultOk);
        const Signal exact = Stage(given.data(), design.order).Filter(ToSignal(input));
        const Signal header = RoundedStage<Part<T>>(given.data(), design.order).Filter(ToSignal(input));
        // Storing the outputs rounds them once more: by half a unit of an integer, or to float.
        const long double stored = std::integral<Part<Data>>         ? 0.5 * std::sqrt(2.0L * kLength) / Norm(exact)
                                   : std::same_as<Part<Data>, float> ? 0x1p-24L
                                                                     : 0;
        const long double bound = 32 * RelativeError(header, exact) + stored;
        EXPECT_LE(RelativeError(ToSignal(output), exact), bound) << (TakesSteps<Kind>(state) ? "steps" : "engine");
      }
    }
  });
}

// A state that takes the steps gives the bits of one call however the stream is cut, and its delay line carries the
// stream over to another state: at an odd and an even order, at the design's highest, and beyond the orders whose line
// a call holds in registers.
TEST(IirEngineChoice, StepsGiveTheBitsOfOneCallHoweverTheStreamIsCut) {
  const std::vector<Signal> filters{Designed({kButterworth, 7, 0.05, 0}), Designed({kChebyshev, 12, 0.05, 0.5}),
                                    Cascade({kButterworth, 9, 0.05, 0}, {kChebyshev, 9, 0.1, 0.5})};
  ForEachKind([&]<class Kind>(const Kind& api) {
    using Data = typename Kind::Data;
    using Line = typename Kind::Line;
    if (api.form != kArbitrary) return;
    for (const Signal& filter : filters) {
      const int order = std::ssize(filter) / 2 - 1;
      SCOPED_TRACE(testing::Message() << "order " << order);
      const auto taps = TapsFrom<typename Kind::Tap>(filter);
      const auto input = Input<Kind>(false, 3000);
      const auto whole = api.Build(taps, order);
      ASSERT_TRUE(TakesSteps<Kind>(whole));
      std::vector<Data> once(input.size());
      api.Filter(input.data(), once.data(), once.size(), whole);

      const auto cut = api.Build(taps, order);
      std::vector<Data> pieces = input;
      int done = 0;
      for (int len : {1, 3, 7, 1000, 1025, 1, 963}) {
        api.Filter(&pieces[done], &pieces[done], len, cut), done += len;
        if (done == 1011) {
          // The rest goes on in a state built from the delay line, and in the old one after the line is set again.
          std::vector<Line> line(order);
          ASSERT_EQ(api.getLine(cut, line.data()), vekResultOk);
          const auto next = api.Build(taps, order, line);
          std::vector<Data> rest(input.size() - done);
          api.Filter(&input[done], rest.data(), rest.size(), next);
          EXPECT_TRUE(SameValues(rest, std::vector<Data>(once.begin() + done, once.end())));
          api.setLine(cut, nullptr);
          api.setLine(cut, line.data());
        }
      }
      ASSERT_EQ(done, std::ssize(input));
      EXPECT_TRUE(SameValues(pieces, once));
    }
  });
}

// The choice depends on the taps alone: not on the caller's MXCSR, nor on the x87 unit's rounding and precision, both
// of which Init gives back as it found them.
TEST(IirEngineChoice, IsTheSameInEveryCallerMode) {
  ForEachKind([]<class Kind>(const Kind& api) {
    using T = typename Kind::Tap;
    if (api.form != kArbitrary) return;
    int steps = 0, designs = 0;
    for (int order = 1; order <= 12; ++order) {
      for (double rFreq : {0.01, 0.05, 0.2, 0.45}) {
        for (VekIirDesignKind kind : {kButterworth, kChebyshev}) {
          const auto taps = TapsOf<T>({kind, order, rFreq, 0.5, order % 2 == 0});
          const bool taken = TakesSteps<Kind>(api.Build(taps, order));
          steps += taken, ++designs;
          for (uint32_t mode : kCallerModes) {
            RunUnderMxcsr(mode, [&] { EXPECT_EQ(TakesSteps<Kind>(api.Build(taps, order)), taken) << mode; });
          }
          const uint32_t x87 = GetX87ControlWord(), downwardInDouble = 0x067f;
          SetX87ControlBits(downwardInDouble, 0xffff);
          EXPECT_EQ(TakesSteps<Kind>(api.Build(taps, order)), taken) << "order " << order << " at " << rFreq;
          EXPECT_EQ(GetX87ControlWord(), downwardInDouble);
          SetX87ControlBits(x87, 0xffff);
        }
      }
    }
    // Both ways are taken.
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, designs);
  });
}

}  // namespace
}  // namespace vek::test
