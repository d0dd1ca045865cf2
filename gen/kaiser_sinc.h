// The Kaiser-windowed sinc: the lowpass prototype of the resamplers, as a function of a whole position u on a grid of
// `scale` points to a sample, over a half-width of `last` points.
//
//   h(u) = sin(u·rollf·π / scale) / (u·π / scale) · I0(alpha·√(1 - (u / last)²)) / I0(alpha),  h(0) = rollf,
//
// with I0 by its power series. The two factors are apart, because each resampler fixes its own order of the products.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/checks.h"
#include "gen/bessel.h"

namespace vek::gen {

class KaiserSinc {
 public:
  KaiserSinc(float rollf, float alpha, int64_t scale, int64_t last)
      : piStep_(std::numbers::pi / scale), cutoffStep_(rollf * piStep_), inverseLast_(1.0 / last), alpha_(alpha) {}

  // sin(u·rollf·π / scale) / (u·π / scale), for u >= 1.
  double Sinc(int64_t u) const { return std::sin(u * cutoffStep_) / (u * piStep_); }

  // I0(alpha·√(1 - r²)) at r = u / last, taken as 0 beyond the window's edge; divided by WindowAtCentre, it is the
  // window.
  double Window(int64_t u) const {
    const double r = u * inverseLast_, radicand = 1 - r * r;
    // The root only behind its test: rounded upward, r at the edge passes 1, and the root of the negative radicand
    // would raise invalid for a value that is discarded.
    return BesselI0OfTwiceBySeries((alpha_ / 2.0) * (radicand > 0 ? std::sqrt(AfterChecks(radicand)) : 0));
  }
  double WindowAtCentre() const { return BesselI0OfTwiceBySeries(alpha_ / 2.0); }

 private:
  double piStep_, cutoffStep_, inverseLast_;
  float alpha_;
};

}  // namespace vek::gen
