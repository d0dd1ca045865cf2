/*
 * Computes the values that the filter tests expect, in long double. A Stage keeps its whole past
 * in x_ and y_, and Due sums what that past adds to a later output: Filter takes it for the
 * current sample, TransposedLine for the next order_ ones. The free functions supply taps and
 * steady delay lines and measure how far a result is off.
 */
#include "tests/filter/iir/reference.h"

namespace vek::test {

testing::AssertionResult Close(const Signal& got, const Signal& want, double relative, double absolute) {
  if (got.size() != want.size()) return testing::AssertionFailure() << got.size() << " values, not " << want.size();
  long double peak = 0;
  for (Number z : want) peak = std::max(peak, std::abs(z));
  const long double bound = relative * peak + absolute;
  for (size_t i = 0; i < want.size(); ++i) {
    const Number error = got[i] - want[i];
    // Written as a negated <=, so that a NaN error fails too.
    if (!(std::abs(error.real()) <= bound && std::abs(error.imag()) <= bound))
      return testing::AssertionFailure() << "value " << i << " is " << got[i] << ", not " << want[i];
  }
  return testing::AssertionSuccess();
}

Signal DampedTaps(int order, bool complex, uint64_t seed) {
  const int count = 2 * order + 2;
  Signal taps = complex ? ToSignal(Noise<Vek64fc>(count, seed)) : ToSignal(Noise<double>(count, seed));
  const Number a0 = complex ? Number(1.25, -1) : -1.6;
  // The feedback taps sum to less than |a0|, so the filter is stable.
  long double feedback = 0, feedForward = 0;
  for (int k = 0; k <= order; ++k) feedForward += std::abs(taps[k]), feedback += k ? std::abs(taps[order + 1 + k]) : 0;
  for (int k = 0; k <= order; ++k) taps[k] *= 1.5L / feedForward, taps[order + 1 + k] *= 0.9L / feedback;
  // Must follow the scaling, which also touches this slot. The other feedback taps sum to 0.9 in
  // magnitude, against |a0| = 1.6.
  taps[order + 1] = a0;
  return taps;
}

Stage::Stage(const Number* taps, int order) : order_(order), x_(order), y_(order) {
  for (int k = 0; k <= order; ++k) {
    b_.push_back(taps[k] / taps[order + 1]);
    a_.push_back(taps[order + 1 + k] / taps[order + 1]);
  }
}

void Stage::SetTransposedLine(const Number* line) {
  x_ = y_ = Signal(order_);
  preset_.assign(line, line + order_);
}

// Fits order 2 alone, since Due reads back order_ samples.
void Stage::SetHistory(const Number* history) { x_ = {history[0], history[1]}, y_ = {history[2], history[3]}; }

// What the past adds to the output that many samples from now.
Number Stage::Due(int ahead) const {
  // The index of the sample `ahead` steps on. Terms with k <= ahead would need samples not there
  // yet, so the sum starts at ahead + 1. For order 2 after one sample, Due(1) has n = 4: the
  // preset is used up and only b2·x_[2] - a2·y_[2] remains.
  const size_t n = x_.size() + ahead;
  Number sum = n - order_ < preset_.size() ? preset_[n - order_] : 0;
  for (int k = ahead + 1; k <= order_; ++k) sum += b_[k] * x_[n - k] - a_[k] * y_[n - k];
  return sum;
}

Signal Stage::Filter(const Signal& input) {
  for (Number x : input) {
    // Due takes the current index from x_.size(), so x may be pushed only afterwards.
    y_.push_back(b_[0] * x + Due(0));
    x_.push_back(x);
  }
  return {y_.end() - input.size(), y_.end()};
}

Signal Stage::TransposedLine() const {
  Signal line;
  for (int k = 0; k < order_; ++k) line.push_back(Due(k));
  return line;
}

Signal Stage::History() const { return {x_.end()[-2], x_.end()[-1], y_.end()[-2], y_.end()[-1]}; }

Signal Designed(const Design& design) {
  int size = 0;
  EXPECT_EQ(veksIIRGenGetBufferSize(design.order, &size), vekResultOk);
  std::vector<uint8_t> buffer(size);
  std::vector<double> taps(2 * design.order + 2);
  const auto generate = design.highpass ? veksIIRGenHighpass_64f : veksIIRGenLowpass_64f;
  EXPECT_EQ(generate(design.rFreq, design.level, design.order, taps.data(), design.kind, buffer.data()), vekResultOk);
  return ToSignal(taps);
}

Signal SteadyLine(const Signal& taps, int order) {
  const Number* a = taps.data() + order + 1;
  Number b1 = 0, a1 = 0;
  for (int k = 0; k <= order; ++k) b1 += taps[k], a1 += a[k];
  const Number y = b1 / a1;
  Signal line(order);
  Number sum = 0;
  // Summed from the top down, so each entry extends the one above. Taps {0.6, 0.6, 2, -0.8} give y
  // = 1 and line[0] = (0.6 + 0.8) / 2 = 0.7.
  for (int k = order - 1; k >= 0; --k) line[k] = sum += (taps[k + 1] - a[k + 1] * y) / a[0];
  return line;
}

long double RelativeError(const Signal& got, const Signal& exact) {
  long double error = 0, size = 0;
  for (size_t i = 0; i < exact.size(); ++i) error += std::norm(got[i] - exact[i]), size += std::norm(exact[i]);
  return std::sqrt(error / size);
}

}  // namespace vek::test
