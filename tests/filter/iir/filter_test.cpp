/*
 * Runs the IIR filters of each form and data type against a reference built from Stage, and
 * against themselves with the stream cut, filtered in place or split into sections. Cascade chains
 * the reference stages and lays out their delay lines as the library does, so outputs and lines
 * can be compared after each call. States carry the stream from call to call, so the two sides of
 * a comparison must see the same samples in the same order. Later tests pin down rounding modes,
 * saturation, overflow of block weights and the calls that take several channels.
 */
#include <gtest/gtest.h>

#include "tests/filter/iir/kinds.h"
#include "tests/filter/iir/reference.h"
#include "tests/support/fp_state.h"
#include "tests/support/in_place.h"

namespace vek::test {
namespace {

// The stages of a filter of any form.
class Cascade {
 public:
  // For the arbitrary form `count` is the order of a single stage; for the others it is the number
  // of second-order sections. A section takes six taps, b0 b1 b2 a0 a1 a2, so section 1 starts at
  // taps[6].
  Cascade(Form form, int count, const Signal& taps) : form_(form) {
    if (form == kArbitrary) stages_.emplace_back(taps.data(), count);
    for (int s = 0; form != kArbitrary && s < count; ++s) stages_.emplace_back(&taps[6 * s], 2);
  }

  void SetLine(const Signal& line) {
    for (size_t s = 0; s < stages_.size(); ++s)
      form_ == kDf1 ? stages_[s].SetHistory(&line[4 * s]) : stages_[s].SetTransposedLine(&line[2 * s]);
  }
  // Each stage filters the whole signal before the next one starts. The stages keep their state,
  // so a later call continues the stream.
  Signal Filter(Signal signal) {
    for (Stage& stage : stages_) signal = stage.Filter(signal);
    return signal;
  }
  // Gives the values in the order SetLine takes them.
  Signal Line() const {
    Signal line;
    for (const Stage& stage : stages_)
      for (Number z : form_ == kDf1 ? stage.History() : stage.TransposedLine()) line.push_back(z);
    return line;
  }

 private:
  Form form_;
  std::vector<Stage> stages_;
};

// Taps for `count` as Cascade reads it: the order, or the number of sections. They depend on the
// arguments alone, so repeated calls give the same filter.
template <class T>
std::vector<T> TapsFor(Form form, int count) {
  if (form == kArbitrary) return FromSignal<T>(DampedTaps(count, ComplexElement<T>, count));
  Signal taps;
  for (int s = 0; s < count; ++s) {
    // With |b0| = |a0| the signal does not fade away along the cascade.
    Signal section = DampedTaps(2, ComplexElement<T>, 100 + s);
    // Multiplies b0 by |a0 / b0|, which changes its size but not its sign or phase.
    section[0] *= std::abs(section[3] / section[0]);
    section[1] /= 2, section[2] /= 2;
    taps.insert(taps.end(), section.begin(), section.end());
  }
  return FromSignal<T>(taps);
}

// Pieces on both sides of every length at which a filter changes its method.
std::vector<int> Pieces(int count) {
  // The high orders get three pieces, one of them shorter than the order. The others also get
  // lengths from 4·count to 4·count + 4: for a count of 2 these are 8 to 12. The piece of 57 is
  // the one before which CheckAgainstEquation sets the delay line again.
  if (count > 100) return {count - 1, 1024, 3};
  return {1, count, 2, 4 * count, 4 * count + 1, 3, 4 * count + 2, 4 * count + 3, 4 * count + 4, 57, 1025, 1, 70};
}

// Feeds one state and one reference the same pieces in turn and compares outputs and delay line
// after each, so an error in what a call leaves behind shows up no later than the next piece.
template <class Kind>
void CheckAgainstEquation(const Kind& api, int count) {
  using Data = typename Kind::Data;
  using Line = typename Kind::Line;
  constexpr bool kIntegers = std::integral<Part<Data>>;
  constexpr double kSize = kIntegers ? 1000 : 1, kError = sizeof(Part<typename Kind::Tap>) == 4 ? 2e-5 : 1e-12;
  // Counts 1, 2 and 3 give factors 0, 1 and -1, so integer outputs are kept, halved and doubled.
  const int scaleFactor = kIntegers ? count % 3 - 1 : 0;

  const auto taps = TapsFor<typename Kind::Tap>(api.form, count);
  // A random line rather than zeros, so that the first outputs already depend on the values given
  // to Init.
  auto line = Generate(api.LineLength(count), Uniform<Line>(-kSize, kSize), 7);
  const auto state = api.Build(taps, count, line);
  ASSERT_EQ(state.result, vekResultOk);
  Cascade reference(api.form, count, ToSignal(taps));
  reference.SetLine(ToSignal(line));

  // Seeds the noise and picks the placements below. Starting from the count shifts the
  // combinations from one count to the next.
  int call = count;
  for (int len : Pieces(count)) {
    SCOPED_TRACE(testing::Message() << "count " << count << ", piece of " << len);
    // In mid-stream both sides go back to the first line, which must replace what the earlier
    // pieces left.
    if (len == 57) {
      ASSERT_EQ(api.setLine(state, line.data()), vekResultOk);
      reference.SetLine(ToSignal(line));
    }
    const auto input = Generate(len, Uniform<Data>(-kSize, kSize), ++call);
    const Placement places[] = {kAtPageEnd, AtOffset(0), AtOffset(8), AtOffset(3), kAtPageEnd};
    const GuardedArray<Data> src(input, places[call % 5]), other(len, places[call % 4]);
    // Each third call works in place. The source and the separate destination cycle with periods 5
    // and 4, so their alignments also differ from each other.
    const GuardedArray<Data>& dst = call % 3 ? other : src;
    ASSERT_EQ(api.Filter(src.data(), dst.data(), len, state, scaleFactor), vekResultOk);

    // Reads `input`, not `src`, which an in-place call has overwritten by now.
    Signal want = reference.Filter(ToSignal(input));
    // The scaling applies to the outputs alone. The recursion feeds back unscaled values, so the
    // delay line below is compared without it.
    for (Number& z : want) z *= std::ldexp(1.0L, -scaleFactor);
    // Storing to float rounds once more, by up to 2^-24 or about 6e-8. With double taps that far
    // exceeds kError.
    const double rounding = std::same_as<Part<Data>, float> ? 6e-8 : 0;
    ASSERT_TRUE(Close(ToSignal(dst.Values()), want, kError + rounding, kIntegers ? 0.5 : 0));

    const GuardedArray<Line> got(line.size());
    ASSERT_EQ(api.getLine(state, got.data()), vekResultOk);
    // An integer line is rounded when it is read, hence half a unit, with a little room for values
    // that the filter's own rounding tips over a tie.
    ASSERT_TRUE(Close(ToSignal(got.Values()), reference.Line(), 0, std::integral<Line> ? 0.500001 : kError * kSize));
  }
}

TEST(IirFilter, FollowsTheDifferenceEquation) {
  ForEachKind([](const auto& api) {
    const auto counts = api.form == kArbitrary ? std::vector{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 255, 256}
                                               : std::vector{1, 2, 3, 4, 5, 6, 11};
    for (int count : counts) CheckAgainstEquation(api, count);
  });
}

// In place and out of place, a stream cut unevenly gives the same outputs and delay lines: to the bit for the orders 1
// to 8 with data of the taps' type, as the header promises, and elsewhere to the rounding of the sums. A second stream
// has an infinity early in it, which the two must spread alike.
TEST(IirFilter, InPlaceKeepsWhatTheHeaderPromises) {
  ForEachKind([]<class Kind>(const Kind& api) {
    using Data = typename Kind::Data;
    using Line = typename Kind::Line;
    constexpr bool kIntegers = std::integral<Part<Data>>;
    const std::vector counts = api.form == kArbitrary ? std::vector{1, 3, 8, 9, 13} : std::vector{1, 3};
    for (int count : counts) {
      SCOPED_TRACE(testing::Message() << "count " << count);
      // Bits are compared for cascades of any length here and for orders up to 8, if data and taps
      // share a type. The rest is held to the tolerance.
      const bool exact = std::same_as<typename Kind::Tap, Data> && (api.form != kArbitrary || count <= 8);
      const long double tolerance = kIntegers ? 1 : sizeof(Part<Data>) == 4 ? 1e-5 : 1e-12;
      const auto taps = TapsFor<typename Kind::Tap>(api.form, count);
      for (bool infinity : {false, true}) {
        // Indexed by `inPlace`: state 0 runs out of place, state 1 in place. They must be
        // separate, as each carries its own delay line through the stream.
        const Built<VekIirState> states[2] = {api.Build(taps, count), api.Build(taps, count)};
        const auto call = [&](const std::vector<Data>& input, bool inPlace) {
          GuardedArray<Data> src(input), apart(input.size());
          const auto& dst = inPlace ? src : apart;
          EXPECT_EQ(api.Filter(src.data(), dst.data(), input.size(), states[inPlace]), vekResultOk);
          Filtered<Data, Line> got{dst.Values(), std::vector<Line>(api.LineLength(count))};
          EXPECT_EQ(api.getLine(states[inPlace], got.line.data()), vekResultOk);
          return got;
        };
        using Result = Filtered<Data, Line>;
        // Comparison of one piece, outputs and delay line together.
        const auto compare = [&](const Result& inPlace, const Result& apart, size_t) -> testing::AssertionResult {
          if (exact) return IdenticalBits(inPlace, apart);
          // Equal infinities pass by x == y and two NaNs count as equal, but an infinity against a
          // NaN or a finite value fails. Finite values may differ by the tolerance, relative to y
          // where |y| is above 1.
          const auto agree = [&](long double x, long double y) {
            return x == y || (std::isnan(x) && std::isnan(y)) ||
                   (std::isfinite(x) && std::isfinite(y) && std::abs(x - y) <= tolerance * std::max(1.0L, std::abs(y)));
          };
          // The line follows the outputs, so an element number past the outputs in a failure
          // message means a delay value.
          const auto joined = [](const Result& result) {
            Signal values = ToSignal(result.outputs);
            for (auto z : ToSignal(result.line)) values.push_back(z);
            return values;
          };
          const Signal got = joined(inPlace), want = joined(apart);
          for (size_t i = 0; i < want.size(); ++i)
            if (!agree(got[i].real(), want[i].real()) || !agree(got[i].imag(), want[i].imag()))
              return testing::AssertionFailure() << "element " << i << " is " << got[i] << ", not " << want[i];
          return testing::AssertionSuccess();
        };
        auto stream = StreamWithInfinity<Data>(12000, 3, kIntegers ? 1000 : 1);
        // Overwrites the special element with its neighbour, so the two streams differ in that one
        // place.
        if (!infinity) stream[3] = stream[4];
        EXPECT_TRUE(SameInPlace(stream, kUnevenCalls, 1, call, compare))
            << (infinity ? "with" : "without") << " an infinity";
      }
    }
  });
}

TEST(IirFilter, LowOrdersGiveTheSameBitsHoweverTheSignalIsCut) {
  ForEachKind([]<class Kind>(const Kind& api) {
    // Other pairs of types promise no equal bits, so they are left out at compile time.
    if constexpr (std::same_as<typename Kind::Tap, typename Kind::Data>) {
      const auto input = Noise<typename Kind::Data>(1100);
      // The form is part of the loop condition: a cascade kind runs no iteration.
      for (int order = 1; api.form == kArbitrary && order <= 8; ++order) {
        const auto taps = TapsFor<typename Kind::Tap>(kArbitrary, order);
        auto whole = input, cut = input;
        api.Filter(input.data(), whole.data(), input.size(), api.Build(taps, order));
        const auto state = api.Build(taps, order);
        // Lengths go 1, 2, ... 23 and start again at 1. The last piece is clipped to the samples
        // left, while `i` still advances by the full length and ends the loop.
        for (int i = 0, len = 1; i < std::ssize(cut); i += len, len = len % 23 + 1)
          api.Filter(&cut[i], &cut[i], std::min<int>(len, cut.size() - i), state);
        EXPECT_TRUE(SameValues(cut, whole)) << "order " << order;
      }
    }
  });
}

// A 32f cascade runs its sections in pairs, and a short call keeps the delay values of a few sections in registers.
// Either way the bits are those of one section after the other, each on the passes or, in pieces of at most four
// samples, on the steps.
TEST(IirFilter, CascadeGivesTheBitsOfItsSectionsInTurn) {
  // Odd counts leave one section without a partner.
  for (int sections : {2, 3, 4, 8, 9}) {
    const auto taps = TapsFor<float>(kBiQuad, sections), line = Noise<float>(2 * sections);
    for (int len : {1, 5, 4 * sections, 17, 18, 19, 20, 33, 34, 37, 38, 43, 1024}) {
      auto together = Noise<float>(len, len), inTurn = together, lineTogether = line, lineInTurn = line;
      const Built state(veksIIRGetStateSize_BiQuad_32f, veksIIRInit_BiQuad_32f, taps, sections, line);
      veksIIR_32f_I(together.data(), len, state);
      veksIIRGetDlyLine_32f(state, lineTogether.data());
      // Selects the method for the single sections. With 2 sections the limit is 8: 5 samples go
      // in pieces of 4 and 1, while 17 go in one call. With 9 sections the limit is 36, so 34
      // samples are still cut and 37 are not.
      const int piece = len <= 4 * sections ? 4 : len;
      for (int s = 0; s < sections; ++s) {
        // The taps run on to the end of the cascade, but the count of 1 makes the state use the
        // first six. Its line is the pair of values that the cascade holds for this section.
        const Built one(veksIIRGetStateSize_BiQuad_32f, veksIIRInit_BiQuad_32f,
                        std::vector(taps.begin() + 6 * s, taps.end()), 1, std::vector{line[2 * s], line[2 * s + 1]});
        // Works in place, so the output of section s is the input of section s + 1.
        for (int i = 0; i < len; i += piece) veksIIR_32f_I(&inTurn[i], std::min(piece, len - i), one);
        veksIIRGetDlyLine_32f(one, &lineInTurn[2 * s]);
      }
      EXPECT_TRUE(SameValues(together, inTurn)) << sections << " sections, " << len << " samples";
      EXPECT_TRUE(SameValues(lineTogether, lineInTurn)) << sections << " sections, " << len << " samples";
    }
  }
}

// Runs samples whose parts are all `part` through a plain gain, on the steps and on the passes.
template <class Kind>
void ExpectOutput(const Kind& api, double gain, int part, int scaleFactor, int64_t want,
                  uint32_t rounding = mxcsr::kNearest) {
  using Data = typename Kind::Data;
  // Six taps serve both cases: one section, or an arbitrary filter of order 2. The feedback is
  // zero, so each output depends on its own sample alone.
  const auto taps = FromSignal<typename Kind::Tap>({gain, 0, 0, 1, 0, 0});
  for (int len : {1, 23}) {
    const auto state = api.Build(taps, api.form == kArbitrary ? 2 : 1);
    auto data = FromSignal<Data>(Signal(len, Number(part, part)));
    // The state is built outside, so the rounding mode acts on the filtering and not on Init.
    RunUnderMxcsr(mxcsr::kMasks | rounding, [&] { api.Filter(data.data(), data.data(), len, state, scaleFactor); });
    EXPECT_TRUE(SameValues(data, FromSignal<Data>(Signal(len, Number(want, want)))))
        << gain << " times " << part << " scaled by " << scaleFactor;
  }
}

TEST(IirFilter, IntegerOutputsAreScaledRoundedAndSaturated) {
  ForEachKind([]<class Kind>(const Kind& api) {
    using Integer = Part<typename Kind::Data>;
    if constexpr (std::integral<Integer>) {
      constexpr int kLow = std::numeric_limits<Integer>::min(), kHigh = std::numeric_limits<Integer>::max();
      // Outputs are gain · part · 2^-scaleFactor. 5 / 2 = 2.5 and 7 / 2 = 3.5 go to the even 2 and
      // 4 in round to nearest, 2.5 goes to 3 upward, and -3.5 to -3 toward zero. The extreme
      // factors check that negating INT_MIN or overflowing the power of two does no harm: 1
      // saturates, 0 stays 0 rather than becoming NaN, and INT_MAX gives 0. A NaN gives the low
      // end with single-precision taps and the high end with double.
      const struct {
        double gain;
        int part, scaleFactor, want;
        uint32_t rounding = mxcsr::kNearest;
      } cases[] = {{1, 5, 1, 2},
                   {1, 7, 1, 4},
                   {1, -5, 1, -2},
                   {1, 5, 1, 3, mxcsr::kUpward},
                   {1, -7, 1, -3, mxcsr::kTowardZero},
                   {1, 5, -2, 20},
                   {1, kLow, 0, kLow},
                   {1, kHigh, -1, kHigh},
                   {1e20, 3, 0, kHigh},
                   {1e20, -3, 0, kLow},
                   {1, 1, INT_MIN, kHigh},
                   {1, -1, -1024, kLow},
                   {1, 0, INT_MIN, 0},
                   {1, kHigh, INT_MAX, 0},
                   {1, kLow, 1024, 0},
                   {1, kLow, 128, 0},
                   {NAN, 1, 0, sizeof(Part<typename Kind::Tap>) == 4 ? kLow : kHigh}};
      for (const auto& c : cases) ExpectOutput(api, c.gain, c.part, c.scaleFactor, c.want, c.rounding);
    }
  });
}

TEST(IirFilter, UnstableBlockWeightsStayFinite) {
  // y[n] = x[n] + 1e20·y[n-1]. A weight two samples back would be 1e40, beyond float's 3.4e38, and
  // an infinite weight times a zero sample would turn the output into NaN.
  const Built state(veksIIRGetStateSize_32f, veksIIRInit_32f, std::vector{1.0f, 0.0f, 1.0f, -1e20f}, 1);
  std::vector<float> zeros(20);
  veksIIR_32f_I(zeros.data(), zeros.size(), state);
  EXPECT_EQ(zeros, std::vector<float>(20));
}

// y[1] = b0·x[1] + d[0], d[0] = b1·x[0] - a1·y[0] with the product by a1 rounded before it is negated, fused as
// x[0]·b1 - that: in the directed modes the negated product rounds the other way from a product by -a1.
TEST(IirFilter, SinglePrecisionStepSubtractsTheRoundedFeedback) {
  constexpr int kOrder = 9;
  // The taps not set below stay zero, so the filter has order 9 but uses just b0, b1 and a1. The a
  // start at index kOrder + 1.
  std::vector<float> taps(2 * kOrder + 2);
  taps[0] = 0.3f, taps[1] = 0.2f, taps[kOrder + 1] = 1, taps[kOrder + 2] = 0.7f;
  // Round to nearest is symmetric in sign and could not tell the two ways of negating apart.
  for (uint32_t rounding : {mxcsr::kUpward, mxcsr::kDownward}) {
    const Built state(veksIIRGetStateSize_32f, veksIIRInit_32f, taps, kOrder);
    const std::vector<float> data{1.1f, 1.3f};
    std::vector<float> got = data;
    RunUnderMxcsr(mxcsr::kMasks | rounding, [&] { veksIIR_32f_I(got.data(), got.size(), state); });
    std::array<float, 2> want;
    RunUnderMxcsr(mxcsr::kMasks | rounding, [&] {
      // Volatile, so that nothing is folded in round to nearest or reordered.
      volatile float x0 = data[0], x1 = data[1], b0 = taps[0], b1 = taps[1], a1 = taps[kOrder + 2];
      // The delay line starts at zero, so the first output is the bare product x0·b0.
      volatile float y0 = x0 * b0, fedBack = y0 * a1;
      volatile float d0 = std::fma(float{x0}, float{b1}, -fedBack);
      want = {y0, std::fma(float{x1}, float{b0}, float{d0})};
    });
    // Compares bit patterns, so that a difference in the last place or in the sign of a zero
    // counts.
    EXPECT_EQ(std::bit_cast<uint32_t>(got[0]), std::bit_cast<uint32_t>(want[0])) << rounding;
    EXPECT_EQ(std::bit_cast<uint32_t>(got[1]), std::bit_cast<uint32_t>(want[1])) << rounding;
  }
}

// Channels in place and out of place, over streams cut unevenly with an infinity early in one of them: the stream's
// samples go to the channels in turn.
TEST(IirFilter, ChannelsInPlaceGiveTheSameBits) {
  constexpr int kChannels = 3;
  const auto taps = TapsFor<float>(kBiQuad, 2);
  for (bool direct : {false, true}) {
    const auto cascade = [&] {
      return direct ? Built(veksIIRGetStateSize_BiQuad_DF1_32f, veksIIRInit_BiQuad_DF1_32f, taps, 2)
                    : Built(veksIIRGetStateSize_BiQuad_32f, veksIIRInit_BiQuad_32f, taps, 2);
    };
    // One state for each channel and each way of calling, since a delay line belongs to one
    // stream.
    const Built<VekIirState> made[2][kChannels] = {{cascade(), cascade(), cascade()},
                                                   {cascade(), cascade(), cascade()}};
    const auto call = [&](const std::vector<float>& input, bool inPlace) {
      const int len = input.size() / kChannels;
      std::vector<std::vector<float>> src(kChannels, std::vector<float>(len)), dst = src;
      // Sample 7 goes to channel 1, position 2. A piece must hold a multiple of kChannels samples,
      // or the last ones would be dropped.
      for (int n = 0; n < len * kChannels; ++n) src[n % kChannels][n / kChannels] = input[n];
      float* outputs[kChannels];
      const float* inputs[kChannels];
      VekIirState* states[kChannels];
      for (int c = 0; c < kChannels; ++c) {
        outputs[c] = inPlace ? src[c].data() : dst[c].data();
        inputs[c] = src[c].data();
        states[c] = made[inPlace][c];
      }
      EXPECT_EQ(inPlace ? veksIIR_32f_IP(outputs, len, kChannels, states)
                        : veksIIR_32f_P(inputs, outputs, len, kChannels, states),
                vekResultOk);
      std::vector<float> got;
      // Channels are joined one after the other, not interleaved again. Both ways of calling do
      // the same, so the comparison holds.
      for (const float* channel : outputs) got.insert(got.end(), channel, channel + len);
      return got;
    };
    EXPECT_TRUE(SameInPlace(StreamWithInfinity<float>(kChannels * 12000, 4, 1), kUnevenCalls, kChannels, call))
        << (direct ? "direct form I" : "transposed");
  }
}

TEST(IirFilter, ChannelsOf32f) {
  const auto taps = TapsFor<float>(kBiQuad, 2), input = Noise<float>(30);
  const auto biQuad = [&] { return Built(veksIIRGetStateSize_BiQuad_32f, veksIIRInit_BiQuad_32f, taps, 2); };
  const auto first = biQuad(), second = biQuad();
  const Built direct(veksIIRGetStateSize_BiQuad_DF1_32f, veksIIRInit_BiQuad_DF1_32f, taps, 2);
  const Built arbitrary(veksIIRGetStateSize_32f, veksIIRInit_32f, taps, 2);
  const Signal want = Cascade(kBiQuad, 2, ToSignal(taps)).Filter(ToSignal(input));

  std::vector data(3, input);
  float* arrays[] = {data[0].data(), data[1].data(), data[2].data()};
  // Starting further along this array puts a chosen state first: states + 3 an arbitrary-order
  // one, which these calls refuse, and states + 4 a null one.
  VekIirState* states[] = {first, second, direct, arbitrary, nullptr};
  // Each call mends the first fault of the one before, which shows the order of checks: pointers,
  // length, number of channels, then the states.
  EXPECT_EQ(veksIIR_32f_IP(arrays, 0, 0, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksIIR_32f_IP(arrays, 0, 0, states), vekResultBadLength);
  EXPECT_EQ(veksIIR_32f_IP(arrays, 30, 0, states), vekResultBadChannelNumber);
  EXPECT_EQ(veksIIR_32f_IP(arrays, 30, 1, states + 3), vekResultRecordMismatch);
  EXPECT_EQ(veksIIR_32f_IP(arrays, 30, 1, states + 4), vekResultNullPointer);

  // The third state is of another form than the first two. The mismatch is found when its turn
  // comes: two channels are already filtered and the third is left alone.
  EXPECT_EQ(veksIIR_32f_IP(arrays, 30, 3, states), vekResultRecordMismatch);
  EXPECT_TRUE(Close(ToSignal(data[0]), want, 2e-5));
  EXPECT_TRUE(Close(ToSignal(data[1]), want, 2e-5));
  EXPECT_EQ(data[2], input);
  const float* sources[] = {input.data()};
  // The same state is accepted on its own, so it was the mixture that was refused.
  EXPECT_EQ(veksIIR_32f_P(sources, arrays + 2, 30, 1, states + 2), vekResultOk);
  EXPECT_TRUE(Close(ToSignal(data[2]), want, 2e-5));
}

TEST(IirFilter, ChannelsOf32s) {
  ForEachKind([]<class Kind>(const Kind& api) {
    if constexpr (std::same_as<typename Kind::Data, int32_t>) {
      // A gain of 3 without memory, so results follow from the current sample alone.
      const std::vector<double> triple{3, 0, 0, 1, 0, 0};
      const int count = api.form == kArbitrary ? 2 : 1, scaleFactors[] = {1, -1};
      const auto first = api.Build(triple, count), second = api.Build(triple, count);
      VekIirState* states[] = {first, second};
      // One sample for each of two channels, side by side in x and in y.
      int32_t x[] = {8, 10}, y[] = {0, 0}, *sources[] = {x, x + 1}, *results[] = {y, y + 1};
      EXPECT_EQ(veksIIR64f_32s_PSfs(sources, results, 0, 0, states, nullptr), vekResultNullPointer);
      EXPECT_EQ(veksIIR64f_32s_PSfs(sources, results, 1, 0, states, scaleFactors), vekResultBadChannelCount);
      EXPECT_EQ(veksIIR64f_32s_PSfs(sources, results, 1, 2, states, scaleFactors), vekResultOk);
      // 8 · 3 / 2 = 12 with factor 1, and 10 · 3 · 2 = 60 with factor -1.
      EXPECT_TRUE(y[0] == 12 && y[1] == 60);
      states[1] = nullptr;
      EXPECT_EQ(veksIIR64f_32s_IPSfs(results, 1, 2, states, scaleFactors), vekResultNullPointer);
      // The first channel was filtered again, 12 · 3 / 2 = 18, before the null state stopped the
      // call. The second keeps its 60.
      EXPECT_TRUE(y[0] == 18 && y[1] == 60);
    }
  });
}

}  // namespace
}  // namespace vek::test
