// A section's recursion is bound by latency and fills only half a register. So the next section runs in the other
// half, a few steps behind, and both passes are one loop.
#include "filter/iir/section_pair.h"

#include "filter/iir/delay_line.h"

namespace vek::iir {
namespace {

using simd::Vec;
using Half = Vec<float, kLookAhead>;

// Far enough that the second section never waits for the first.
constexpr int kLag = 8 * kLookAhead;

// Patterns that stay within each half of a register.
namespace in_half {
// For lane 2 of eight, the first half reads 2 throughout and the second half 6.
template <int kLane>
constexpr int Repeated(int i) {
  return i / kLookAhead * kLookAhead + kLane;
}
// The first kDelay lanes of each half come from the end of the old vector's half, the others from
// the new one. With eight lanes and a delay of 1 the indices are 3, 8, 9, 10 and 7, 12, 13, 14,
// where 8 and up mean the new vector.
template <int kLanes, int kDelay>
constexpr int Delayed(int i) {
  return i % kLookAhead < kDelay ? i + kLookAhead - kDelay : kLanes + i - kDelay;
}
template <int kLanes>
constexpr int LastOfSecond(int i) {
  return i % kLookAhead == kLookAhead - 1 ? kLanes + i : i;
}
}  // namespace in_half

// A section under way in each half of V.
template <class V>
struct Running {
  static constexpr int kLanes = simd::kLanes<V>;

  std::array<V, kSectionOrder + 1> b;
  std::array<V, RecRowCount<float>(kSectionOrder)> rows;
  V x, y;  // The last four inputs and outputs.

  template <int kLane>
  VEK_INLINE static V Spread(V v) {
    return simd::Shuffle<kLanes, in_half::Repeated<kLane>>(v, v);
  }

  VEK_INLINE V Step(V input) {
    const V x2 = simd::Shuffle<kLanes, in_half::Delayed<kLanes, 2>>(x, input);
    const V x1 = simd::Shuffle<kLanes, in_half::Delayed<kLanes, 1>>(x, input);
    const V w = (b[2] * x2 + b[1] * x1) + b[0] * input;
    // w[3] reaches only the fourth output, with weight 1. It therefore needs no row and is added
    // with zeros in the other lanes.
    const V last = simd::Shuffle<kLanes, in_half::LastOfSecond<kLanes>>(V{}, w);
    const V feed = (Spread<0>(w) * rows[2] + Spread<1>(w) * rows[3]) + (Spread<2>(w) * rows[4] + last);
    x = input;
    // The right side still reads the previous y, whose lanes 2 and 3 are the two outputs before
    // this step. Rows 0 and 1 spread them over the four new outputs, so no lane waits for another.
    return y = (Spread<2>(y) * rows[1] + Spread<3>(y) * rows[0]) + feed;
  }
};

VEK_INLINE Running<Half> Start(const Section<float>& section, SamplePair<float> x, SamplePair<float> y) {
  Running<Half> run;
  for (size_t k = 0; k < run.b.size(); ++k) run.b[k] = simd::Load<Half>(section.fwdTaps + k);
  for (size_t k = 0; k < run.rows.size(); ++k) run.rows[k] = simd::Load<Half>(section.recTaps + k);
  // Step reads only the last two lanes of the old x and y, so the zeros never enter a result.
  run.x = Half{0, 0, x.older.First(), x.newer.First()};
  run.y = Half{0, 0, y.older.First(), y.newer.First()};
  return run;
}

VEK_INLINE Running<Vec<float>> SideBySide(const Running<Half>& low, const Running<Half>& high) {
  Running<Vec<float>> both;
  for (size_t k = 0; k < both.b.size(); ++k) both.b[k] = simd::Join(low.b[k], high.b[k]);
  for (size_t k = 0; k < both.rows.size(); ++k) both.rows[k] = simd::Join(low.rows[k], high.rows[k]);
  both.x = simd::Join(low.x, high.x);
  both.y = simd::Join(low.y, high.y);
  return both;
}

// The samples after the last whole step, and the delay values.
void Finish(const Section<float>& section, Half lastX, Half lastY, const float* src, float* dst, int count) {
  using One = Value<float>;
  SamplePair<float> x{One::Repeat(lastX[2]), One::Repeat(lastX[3])}, y{One::Repeat(lastY[2]), One::Repeat(lastY[3])};
  for (int i = 0; i < count; ++i) {
    const One input = ValueAt(src, i), w = (section.b2 * x.older + section.b1 * x.newer) + section.b0 * input;
    x = {x.newer, input};
    y = {y.newer, (w + -section.a2 * y.older) + -section.a1 * y.newer};
    y.newer.Store(dst + i);
  }
  // This runs even when count is 0, so the delay values are written back after every chunk.
  section.SetLine(x, y);
}

}  // namespace

void IirBqPair_32f(const float* src, float* dst, int len, State<float>& state, ptrdiff_t first) {
  const Section<float> leader(state, first), follower(state, first + 1);
  // The first two outputs use up the stored delay values. From here on the steps take their
  // history from x, u and y. Loading x before the store below also lets dst be src.
  const auto x = SamplePair<float>::Load(src), u = leader.FirstOutputs(x), y = follower.FirstOutputs(u);
  y.Store(dst);
  Running<Half> ahead = Start(leader, x, u), behind = Start(follower, u, y);

  src += kSectionOrder, dst += kSectionOrder, len -= kSectionOrder;
  float* const between = state.workBuffer;
  // A length of 103 gives 101 after the first pair, so rest = 1, whole = 100 and lag = 32. With
  // len of at least 6, whole is at least 4.
  const int rest = len % kLookAhead, whole = len - rest, lag = std::min(kLag, whole);
  for (int i = 0; i < lag; i += kLookAhead) simd::Store(between + i, ahead.Step(simd::Load<Half>(src + i)));

  // The leader must have done its `lag` samples first, for its x and y are copied here.
  auto both = SideBySide(ahead, behind);
  for (ptrdiff_t i = lag; i < whole; i += kLookAhead) {
    const auto outputs = both.Step(simd::Join(simd::Load<Half>(src + i), simd::Load<Half>(between + i - lag)));
    simd::Store(between + i, simd::LowHalf(outputs));
    // The writes stay `lag` samples behind the reads, so filtering in place does not overwrite
    // input that is still to come.
    simd::Store(dst + i - lag, simd::HighHalf(outputs));
  }
  // The leader's tail must be finished before the follower's, which may write over the same
  // samples and reads its input from between + whole.
  Finish(leader, simd::LowHalf(both.x), simd::LowHalf(both.y), src + whole, between + whole, rest);

  // The follower still owes the last `lag` samples. If whole was at most kLag, the joint loop did
  // not run, and these are all its whole steps.
  behind.x = simd::HighHalf(both.x), behind.y = simd::HighHalf(both.y);
  for (int i = whole - lag; i < whole; i += kLookAhead)
    simd::Store(dst + i, behind.Step(simd::Load<Half>(between + i)));
  Finish(follower, behind.x, behind.y, between + whole, dst + whole, rest);
}

}  // namespace vek::iir
