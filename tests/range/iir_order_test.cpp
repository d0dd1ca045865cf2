// The recursive filters of arbitrary order and the zero-phase filters, judged against their difference equation in
// long double on the same taps.
//
// The rule: over 2^16 samples of white noise from rest and of noise after a step, a filter's error in the 2-norm,
// relative to the exact output's, may be a multiple of that of the header's recursion (the transposed direct form II)
// run plainly in the taps' precision and the same caller mode on the same signal, taken as the larger over both ways
// of grouping its sums, and never less than 32 roundings of the outputs' precision. The multiple is 32 for a state on
// the fused engine, and 8 to nearest for one that takes the one-sample steps: those run the same recursion with some
// of its sums fused, whose roundings in the directed modes add up where the plain recursion's partly cancel, so that
// there they too are allowed 32. An integer form is judged against the exact output times 2^-scaleFactor, saturated,
// with one unit more for the rounding of each part. The header promises the bits of one call however a signal is cut,
// for orders 1 to 8 with data of the taps' type and for every state on the steps: there the pieces give those bits,
// and elsewhere they are judged as one call is.
//
// A bound is worth its name only where it fails an output 1 % off in gain, and with it one of zeros. Where the plain
// recursion errs so much that the bound would pass those, the taps lie too near an unstable filter for their precision
// to filter with them: such a signal is judged only to stay within the bound while that is below 1, and finite to
// nearest wherever the plain recursion is.
//
// Each judge is shown to fail a wrong filter: the engine forced where Init chose the steps, outputs 1 % too large, and
// zeros; and to pass every state with the steps forced. The filters are the library's own designs, lowpass and
// highpass of orders 1 to 12 at cut-offs from 0.01 to 0.45 (one cut-off an order in turn, and all of them in the large
// test), random ones with poles up to 0.999 in radius, random ones of poles nearer the unit circle than the taps'
// precision easily holds, and a few that have misled the choice of engine, each with its taps rounded to the form's
// type where the rounded filter is still stable. The large test also takes those near the circle and those that
// misled over 2^20 samples of noise, of noise after a step and of a tone.
#include <algorithm>
#include <array>
#include <complex>
#include <cstdio>
#include <numbers>
#include <span>

#include "filter/iir/state.h"
#include "tests/range/judge.h"
#include "veks/iir.h"
#include "veks/iir_design.h"

namespace vek::test {
namespace {

// Complex arithmetic written out, each product and sum rounded once in the order written.
template <class R>
struct Cx {
  R re = 0, im = 0;
};
template <class R>
[[gnu::always_inline]] inline Cx<R> operator+(Cx<R> x, Cx<R> y) {
  return {x.re + y.re, x.im + y.im};
}
template <class R>
[[gnu::always_inline]] inline Cx<R> operator-(Cx<R> x, Cx<R> y) {
  return {x.re - y.re, x.im - y.im};
}
template <class R>
[[gnu::always_inline]] inline Cx<R> operator*(Cx<R> x, Cx<R> y) {
  return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

// The arithmetic of an element type T in the precision R.
template <class T, class R>
using Scalar = std::conditional_t<ComplexElement<T>, Cx<R>, R>;

template <class S>
long double Energy(S x) {
  if constexpr (ComplexElement<S>) {
    return static_cast<long double>(x.re) * x.re + static_cast<long double>(x.im) * x.im;
  } else {
    return static_cast<long double>(x) * x;
  }
}

// An element or scalar of one type as another, each part converted as a static_cast converts it. A real one gains a
// zero imaginary part; a complex one may become real only where its imaginary part is zero.
template <class To, class From>
To Convert(From x) {
  using ToPart = Part<To>;
  if constexpr (ComplexElement<From>) {
    if constexpr (ComplexElement<To>) {
      return To{static_cast<ToPart>(x.re), static_cast<ToPart>(x.im)};
    } else {
      return static_cast<To>(x.re);
    }
  } else if constexpr (ComplexElement<To>) {
    return To{static_cast<ToPart>(x), ToPart{0}};
  } else {
    return static_cast<To>(x);
  }
}
template <class To, class From>
std::vector<To> ConvertAll(const std::vector<From>& x) {
  std::vector<To> y(x.size());
  std::transform(x.begin(), x.end(), y.begin(), Convert<To, From>);
  return y;
}

using Exact = Cx<long double>;

// The two ways to add up d[k+1] + b[k+1]·x - a[k+1]·y: from the left, or the products first. Which errs less is a
// matter of luck: under a constant input, say, one may settle on a point where every step is exact.
enum class Grouping { kLeft, kProductsFirst };
constexpr Grouping kGroupings[] = {Grouping::kLeft, Grouping::kProductsFirst};

// The header's recursion on taps b0..bN, a0..aN with a0 = 1: y = b0·x + d[0], then d[k] = d[k+1] + b[k+1]·x -
// a[k+1]·y, from the delay line given.
template <Grouping kGrouping, class S>
void TransposedSteps(const S* b, const S* a, int order, S* line, const S* x, S* y, size_t len) {
  for (size_t n = 0; n < len; ++n) {
    const S out = b[0] * x[n] + line[0];
    for (int k = 0; k + 1 < order; ++k)
      line[k] = kGrouping == Grouping::kLeft ? line[k + 1] + b[k + 1] * x[n] - a[k + 1] * out
                                             : line[k + 1] + (b[k + 1] * x[n] - a[k + 1] * out);
    line[order - 1] = b[order] * x[n] - a[order] * out;
    y[n] = out;
  }
}

// The same from rest in both groupings at once, which the processor overlaps.
template <class S>
void TransposedBothWays(const std::vector<S>& taps, const std::vector<S>& x, std::vector<S>& left,
                        std::vector<S>& productsFirst) {
  const int order = static_cast<int>(taps.size() / 2) - 1;
  const S *b = taps.data(), *a = b + order + 1;
  std::vector<S> d(order), e(order);
  left.resize(x.size());
  productsFirst.resize(x.size());
  for (size_t n = 0; n < x.size(); ++n) {
    const S u = b[0] * x[n] + d[0], v = b[0] * x[n] + e[0];
    for (int k = 0; k + 1 < order; ++k) {
      d[k] = d[k + 1] + b[k + 1] * x[n] - a[k + 1] * u;
      e[k] = e[k + 1] + (b[k + 1] * x[n] - a[k + 1] * v);
    }
    d[order - 1] = b[order] * x[n] - a[order] * u;
    e[order - 1] = b[order] * x[n] - a[order] * v;
    left[n] = u;
    productsFirst[n] = v;
  }
}
template <class S>
std::vector<S> Transposed(const std::vector<S>& taps, std::vector<S> line, const std::vector<S>& x,
                          Grouping grouping = Grouping::kLeft) {
  const int order = static_cast<int>(line.size());
  const S *b = taps.data(), *a = b + order + 1;
  std::vector<S> y(x.size());
  (grouping == Grouping::kLeft
       ? TransposedSteps<Grouping::kLeft, S>
       : TransposedSteps<Grouping::kProductsFirst, S>)(b, a, order, line.data(), x.data(), y.data(), x.size());
  return y;
}

// The zero-phase filter as the header describes it, for real taps: the signal extended at each end by 3N samples of
// odd reflection, filtered forwards from the steady state under a constant 1 times its first sample, and the result
// backwards from the steady state times its first. store(x) rounds a sample to the data's precision.
template <class S, class Store>
std::vector<S> ForwardBackward(const std::vector<S>& taps, const std::vector<S>& x, const Store& store,
                               Grouping grouping = Grouping::kLeft) {
  const int order = static_cast<int>(taps.size() / 2) - 1, len = static_cast<int>(x.size()), extension = 3 * order;
  const S *b = taps.data(), *a = b + order + 1;
  S sumB = 0, sumA = 0;
  for (int k = 0; k <= order; ++k) sumB = sumB + b[k], sumA = sumA + a[k];
  const S gain = sumB / sumA;
  std::vector<S> steady(order);
  for (int k = order - 1; k >= 0; --k) steady[k] = (k + 1 < order ? steady[k + 1] : 0) + (b[k + 1] - a[k + 1] * gain);

  std::vector<S> extended;
  for (int j = 0; j < extension; ++j) extended.push_back(store(2 * x[0] - x[extension - j]));
  extended.insert(extended.end(), x.begin(), x.end());
  for (int j = 0; j < extension; ++j) extended.push_back(store(2 * x[len - 1] - x[len - 2 - j]));
  const auto pass = [&](const std::vector<S>& in) {
    std::vector<S> line(order);
    for (int k = 0; k < order; ++k) line[k] = steady[k] * in[0];
    std::vector<S> out = Transposed(taps, line, in, grouping);
    std::transform(out.begin(), out.end(), out.begin(), store);
    std::reverse(out.begin(), out.end());
    return out;
  };
  const std::vector<S> both = pass(pass(extended));
  return {both.begin() + extension, both.begin() + extension + len};
}

// Whether every root of a0 + a1·z^-1 + ... + aN·z^-N lies inside the unit circle, by the step-down recursion: each of
// its reflection coefficients does then. a0 is real.
bool Stable(const std::vector<Exact>& denominator) {
  std::vector<std::complex<long double>> a;
  for (const Exact& z : denominator) a.emplace_back(z.re, z.im);
  for (size_t m = a.size() - 1; m >= 1; --m) {
    const std::complex<long double> k = a[m] / a[0];
    if (!(std::abs(k) < 1)) return false;
    std::vector<std::complex<long double>> lower(m);
    for (size_t i = 0; i < m; ++i) lower[i] = a[i] - k * std::conj(a[m - i]);
    a = std::move(lower);
  }
  return true;
}

struct Filter {
  std::string name;
  std::vector<Exact> taps;  // b0..bN, a0..aN, with a0 = 1
  int Order() const { return static_cast<int>(taps.size() / 2) - 1; }
};

// The designs that lie nearest instability for their taps' precision, which every run judges: rounded to float, the
// lowpass Butterworth of order 4 at 0.01 and of 9 and 10 at 0.45 and the Chebyshev of 7 at 0.05, on which the plain
// recursion in single precision errs by 0.2 % to 90 % over noise; in double precision the lowpass Butterworth of order
// 10 and Chebyshev of 9 at 0.01 (0.4 % and 1.5 %), which float taps leave unstable.
bool BeyondTheirTaps(VekIirDesignKind kind, bool high, int order, double freq) {
  if (high) return false;
  if (kind == vekIirDesignButterworth)
    return (order == 4 && freq == 0.01) || ((order == 9 || order == 10) && freq == 0.45) ||
           (order == 10 && freq == 0.01);
  return (order == 7 && freq == 0.05) || (order == 9 && freq == 0.01);
}

// The library's designs: Butterworth and Chebyshev (1 dB at odd orders, 0.5 dB at even), lowpass and highpass, orders
// 1 to 12, at cut-offs from 0.01 to 0.45: all of them, or one cut-off an order in turn and those beyond their taps.
std::vector<Filter> Designs(bool all) {
  std::vector<Filter> filters;
  for (const VekIirDesignKind kind : {vekIirDesignButterworth, vekIirDesignChebyshevI})
    for (const bool high : {false, true})
      for (int order = 1; order <= 12; ++order)
        for (int f = 0; f < 4; ++f) {
          const double freq = std::array{0.01, 0.05, 0.2, 0.45}[f];
          if (!all && f != (order + 2 * kind + high) % 4 && !BeyondTheirTaps(kind, high, order, freq)) continue;
          const double level = order % 2 ? 1 : 0.5;
          int size = 0;
          EXPECT_EQ(veksIIRGenGetBufferSize(order, &size), vekResultOk);
          std::vector<uint8_t> buffer(size);
          std::vector<double> taps(2 * order + 2);
          const auto design = high ? veksIIRGenHighpass_64f : veksIIRGenLowpass_64f;
          EXPECT_EQ(design(freq, level, order, taps.data(), kind, buffer.data()), vekResultOk);
          char name[96];
          std::snprintf(name, sizeof name, "%s %s, order %d, %g%s",
                        kind == vekIirDesignButterworth ? "Butterworth" : "Chebyshev I", high ? "highpass" : "lowpass",
                        order, freq,
                        kind == vekIirDesignButterworth ? ""
                        : level == 1                    ? ", 1 dB"
                                                        : ", 0.5 dB");
          filters.push_back({name, ConvertAll<Exact>(taps)});
        }
  return filters;
}

std::vector<Exact> FromRoots(const std::vector<Exact>& roots) {
  std::vector<Exact> p = {{1, 0}};
  for (const Exact& root : roots) {
    p.push_back({0, 0});
    for (size_t k = p.size() - 1; k >= 1; --k) p[k] = p[k] - root * p[k - 1];
  }
  return p;
}

// A stable filter with poles of radius 1 - 10^-0.15 to 1 - 10^-nines (0.3 to 0.999 by default), as many near the top
// as spread below it, and zeros within 1.3 of the origin, scaled to a largest gain of about 1. A real filter has its
// roots in conjugate pairs.
Filter RandomFilter(Random& random, int order, bool complex, long double nines = 3) {
  std::uniform_real_distribution<long double> unit(0, 1);
  const auto roots = [&](const auto& radius) {
    std::vector<Exact> r;
    while (static_cast<int>(r.size()) < order) {
      const long double rho = radius(), angle = 2 * std::numbers::pi_v<long double> * unit(random);
      if (!complex && order - r.size() == 1) {
        r.push_back({angle < std::numbers::pi_v<long double> ? rho : -rho, 0});
      } else {
        r.push_back({rho * std::cos(angle), rho * std::sin(angle)});
        if (!complex) r.push_back({r.back().re, -r.back().im});
      }
    }
    return FromRoots(r);
  };
  std::vector<Exact> b = roots([&] { return 1.3L * unit(random); });
  const std::vector<Exact> a = roots([&] { return 1 - std::pow(10.0L, -0.15L - (nines - 0.15L) * unit(random)); });
  long double peak = 0;
  for (int f = 0; f < 4096; ++f) {
    const long double w = 2 * std::numbers::pi_v<long double> * f / 4096;
    std::complex<long double> num = 0, den = 0;
    for (int k = order; k >= 0; --k) {
      num = num * std::polar(1.0L, -w) + std::complex<long double>(b[k].re, b[k].im);
      den = den * std::polar(1.0L, -w) + std::complex<long double>(a[k].re, a[k].im);
    }
    peak = std::max(peak, std::abs(num / den));
  }
  for (Exact& tap : b) tap = tap * Exact{1 / peak, 0};
  if (!complex)
    for (Exact& tap : b) tap.im = 0;
  Filter filter{"random " + std::string(complex ? "complex" : "real") + (nines > 3 ? " near the circle" : "") +
                    ", order " + std::to_string(order),
                b};
  filter.taps.insert(filter.taps.end(), a.begin(), a.end());
  if (!complex)
    for (Exact& tap : filter.taps) tap.im = 0;
  return filter;
}

// Filters of real taps given in hex as their type holds them, b0..bN and then a0..aN, that misled an earlier choice of
// engine: poles of radius 0.99999 at 0.05 radians, on which a probe that began with a step kept a drifting engine; a
// zero-phase filter that missed by 34 times its recursion on noise, one that missed the fixed point of a constant, and
// a step into a state on the steps rounded toward zero, which settled far from the plain recursion's end.
std::vector<Filter> MisleadingFilters() {
  const auto filter = [](std::string name, std::vector<long double> taps) {
    return Filter{std::move(name), ConvertAll<Exact>(taps)};
  };
  return {
      filter("poles of 0.99999 at 0.05", {0x1.0cb1dp-20, 0, 0, 1, -0x1.ff5ae2p+0, 0x1.fffd6p-1}),
      filter("third order that misled the zero-phase engine",
             {0x1.c3b6a36f8e86dp-10, -0x1.cd65f09ab5f42p-21, 0x1.4f93f1121a76bp-10, -0x1.794f7ad3221b9p-12, 1,
              0x1.356131500180cp-3, -0x1.f4eaf2f7911ccp-3, -0x1.cec3311194b27p-1}),
      filter("second order that missed a constant's fixed point",
             {0x1.0686b5a1f8488p-10, -0x1.04337fafaf4dbp-9, 0x1.0686b5a1f8487p-10, 1, -0x1.fe7943444116ap+0,
              0x1.fcf4d9be74764p-1}),
      filter("notch whose step settled off the recursion's end",
             {0x1.defd5b461ff5bp-1, -0x1.defd5b461ff5bp+0, 0x1.defd5b461ff5bp-1, 1, -0x1.ddeca70684466p+0,
              0x1.c01c1f0b7749fp-1}),
  };
}

// Random filters of orders 2 to 8 whose poles reach 0.999995 in radius for taps in single precision and 0.9999999 in
// double.
template <class Tap>
std::vector<Filter> NearCircleFilters(Random& random) {
  std::vector<Filter> filters;
  for (int order = 2; order <= 8; ++order)
    filters.push_back(RandomFilter(random, order, ComplexElement<Tap>, sizeof(Part<Tap>) == 4 ? 5.3L : 7));
  return filters;
}

// The designs, random filters of each order (real ones for real taps, complex ones for complex taps), those near the
// circle, and the misleading ones: all the designs and two random filters an order, or a share of them and one.
template <class Tap>
std::vector<Filter> FiltersFor(Random& random, bool all = false) {
  std::vector<Filter> filters = Designs(all);
  for (int order = 1; order <= 12; ++order)
    for (int round = 0; round < 1 + all; ++round) filters.push_back(RandomFilter(random, order, ComplexElement<Tap>));
  for (Filter& filter : NearCircleFilters<Tap>(random)) filters.push_back(std::move(filter));
  for (Filter& filter : MisleadingFilters()) filters.push_back(std::move(filter));
  return filters;
}

enum class Shape { kNoise, kStepThenNoise, kTone };

// A signal of len samples, over the parts' range (a quarter of it for integers): white noise from rest; a step of the
// top for the first eighth and noise after it; or a tone at 0.0123 of the sampling rate, whose
// imaginary part lags a quarter turn.
template <class Data>
std::vector<Data> MakeSignal(Random& random, Shape shape, int len) {
  using P = Part<Data>;
  const long double top = std::integral<P> ? std::ldexp(1.0L, 8 * sizeof(P) - 3) : 1;
  std::uniform_real_distribution<long double> noise(-top, top);
  std::vector<Data> x(len);
  for (int n = 0; n < len; ++n) {
    const bool step = shape == Shape::kStepThenNoise && n < len / 8;
    const long double turn = 2 * std::numbers::pi_v<long double> * 0.0123L * n;
    const auto part = [&](bool imaginary) {
      if (shape == Shape::kTone) return static_cast<P>(top * (imaginary ? std::sin(turn) : std::cos(turn)));
      return static_cast<P>(step ? (imaginary ? top / 2 : top) : noise(random));
    };
    if constexpr (ComplexElement<Data>) {
      x[n] = {part(false), part(true)};
    } else {
      x[n] = part(false);
    }
  }
  return x;
}

// The least scale factor that brings the exact outputs of an integer form to half its range or less.
template <class Data>
int ScaleFactorFor(const std::vector<Exact>& y) {
  long double peak = 0;
  for (const Exact& z : y) peak = std::max({peak, std::abs(z.re), std::abs(z.im)});
  const long double half = std::numeric_limits<Part<Data>>::max() / 2;
  return peak > 0 ? std::clamp(static_cast<int>(std::ceil(std::log2(peak / half))), -16, 48) : 0;
}

// The multiples of the plain recursion's error that a state may err by, on the fused engine and on the one-sample
// steps.
constexpr long double kEngineFactor = 32, kStepsFactor = 8;

// To nearest, the steps' roundings are noise, as the plain recursion's are; in a directed mode they are a bias, which
// in the plain recursion's difference of two products partly cancels and in a fused step adds up: there every state
// is allowed the engine's multiple.
long double FactorFor(bool steps, const CallerMode& mode) {
  return steps && !mode.Directed() ? kStepsFactor : kEngineFactor;
}

// The largest bound that still fails an output 1 % off in gain, with a margin: beyond it a signal is out of reach.
constexpr long double kReach = 1.0L / 128;

// The errors of one filtered signal, relative to the 2-norm of what it should be.
struct Errors {
  long double got = 0, plain = 0, floor = 0, factor = kEngineFactor;
  bool finite = true, plainFinite = true;

  // Takes the plain recursion's error on the signal in one more grouping: the larger counts, as one may happen to
  // come out nearly exact. A plain recursion that is not finite errs without bound.
  void AddPlain(long double error) {
    if (!std::isfinite(error)) plainFinite = false;
    plain = std::isfinite(error) ? std::max(plain, error) : INFINITY;
  }
  long double Bound() const { return std::max(factor * plain, 32 * floor); }
  bool InReach() const { return Bound() < kReach; }
  // Out of reach, an output must stay within the bound while that says anything, and finite to nearest wherever the
  // plain recursion is: in a directed mode the roundings of another grouping of the same sums add up otherwise, and
  // may carry a filter this near instability over the edge.
  bool Fits(const CallerMode& mode) const {
    if (InReach()) return finite && got <= Bound();
    if (!finite) return !plainFinite || mode.Directed();
    return Bound() >= 1 || got <= Bound();
  }
};

// What a judge expects of the outputs it is shown: that they pass, that a negative control fails on every signal in
// reach, or on some signal.
enum class Expect { kPass, kFailEvery, kFailSome };

// Counts the signals whose outputs are off, and shows the first few at the end with the largest excess; a negative
// control shows those that it passed instead. Each judge prints its counts.
class ErrorJudge {
 public:
  explicit ErrorJudge(std::string name, Expect expect = Expect::kPass) : name_(std::move(name)), expect_(expect) {}
  ErrorJudge(const ErrorJudge&) = delete;
  ~ErrorJudge() {
    std::printf(
        "%s: %ld signals judged (%ld off), %ld out of reach (%ld off), %ld filters unstable once rounded; "
        "largest share of a bound used where passed %.3Lg\n",
        name_.c_str(), judged_, failures_ - coarseFailures_, coarse_, coarseFailures_, skipped_, largestShare_);
    EXPECT_GT(judged_, 0) << name_;
    const std::string counts = std::to_string(failures_) + " of " + std::to_string(judged_ + coarse_) + " signals off";
    if (expect_ == Expect::kPass && failures_ > 0) {
      std::string byMode;
      for (size_t m = 0; m < std::size(kModes); ++m)
        if (failuresIn_[m] > 0)
          byMode += std::string(byMode.empty() ? "" : ", ") + kModes[m].name + " " + std::to_string(failuresIn_[m]);
      ADD_FAILURE() << name_ << ": " << counts << " (" << byMode << "); worst: " << worst_ << shown_;
    }
    if (expect_ == Expect::kFailEvery && failures_ - coarseFailures_ < judged_)
      ADD_FAILURE() << name_ << ": a negative control passed " << judged_ - (failures_ - coarseFailures_) << " of "
                    << judged_ << " signals in reach" << shown_;
    if (expect_ == Expect::kFailSome) {
      EXPECT_GT(failures_, 0) << name_ << ": a negative control passed every signal";
    }
  }

  void Skip() { ++skipped_; }

  void Check(const CallerMode& mode, const std::string& what, const Errors& errors) {
    const bool inReach = errors.InReach();
    ++(inReach ? judged_ : coarse_);
    if (errors.Fits(mode)) {
      if (inReach) largestShare_ = std::max(largestShare_, errors.got / errors.Bound());
      if (expect_ == Expect::kFailEvery && inReach) Show(mode, what, errors);
      return;
    }
    coarseFailures_ += !inReach;
    ++failuresIn_[&mode - kModes];
    const long double excess = errors.finite ? errors.got / errors.Bound() : INFINITY;
    const std::string text = Describe(mode, what, errors);
    if (!(excess <= worstExcess_)) worstExcess_ = excess, worst_ = text;
    if (++failures_ <= kShown && expect_ != Expect::kFailEvery) shown_ += "\n  " + text;
  }

  // A signal cut into pieces that gave other bits than one call, where the header promises the same.
  void Mismatch(const CallerMode& mode, const std::string& what, int n) {
    ++failuresIn_[&mode - kModes];
    if (++failures_ <= kShown)
      shown_ += "\n  " + what + " in " + mode.name + " mode: in pieces, output " + std::to_string(n) +
                " differs from one call's";
  }

 private:
  static constexpr int kShown = 6;

  static std::string Describe(const CallerMode& mode, const std::string& what, const Errors& errors) {
    char text[320];
    if (errors.finite) {
      std::snprintf(text, sizeof text,
                    "%s in %s mode: error %.3Lg where the plain recursion errs by %.3Lg (bound %.3Lg)", what.c_str(),
                    mode.name, errors.got, errors.plain, errors.Bound());
    } else {
      std::snprintf(text, sizeof text, "%s in %s mode: not finite", what.c_str(), mode.name);
    }
    return text;
  }
  void Show(const CallerMode& mode, const std::string& what, const Errors& errors) {
    if (++shownPasses_ <= kShown) shown_ += "\n  passed: " + Describe(mode, what, errors);
  }

  std::string name_, shown_, worst_;
  Expect expect_;
  long double worstExcess_ = 0, largestShare_ = 0;
  long judged_ = 0, coarse_ = 0, failures_ = 0, coarseFailures_ = 0, skipped_ = 0, shownPasses_ = 0,
       failuresIn_[std::size(kModes)] = {};
};

// A rounding of the outputs' precision: that of the taps, or of floating-point data where that is less.
template <class Tap, class Data>
long double Floor() {
  using Coarser = std::conditional_t<sizeof(Part<Data>) < sizeof(Part<Tap>) && std::floating_point<Part<Data>>,
                                     Part<Data>, Part<Tap>>;
  return std::ldexp(1.0L, -std::numeric_limits<Coarser>::digits);
}

// What an output of the data's type should be: the exact value, times scale = 2^-scaleFactor and saturated for
// integers.
template <class Data>
Exact Wanted(const Exact& y, long double scale) {
  if constexpr (std::integral<Part<Data>>) {
    using Limits = std::numeric_limits<Part<Data>>;
    const auto part = [&](long double v) { return std::clamp<long double>(v * scale, Limits::min(), Limits::max()); };
    return {part(y.re), part(y.im)};
  } else {
    return y;
  }
}

// The outputs that a signal should give, each part as the sum of two doubles, and the norm that their errors are
// relative to: theirs, so that outputs of zeros err by 1 and outputs 1 % off in gain by 0.01. Only an output that is
// exactly zero throughout takes the input's norm instead.
struct Reference {
  std::vector<double> high[2], low[2];
  long double norm = 0;
  bool silent = false;  // Zero throughout, where no gain can be wrong.
};
template <class Data>
Reference ReferenceOf(const std::vector<Exact>& want, const std::vector<Data>& x, long double scale) {
  Reference reference;
  long double output = 0, input = 0;
  for (const Exact& y : want) {
    output += Energy(y);
    for (int part = 0; part < 2; ++part) {
      const long double v = part ? y.im : y.re;
      reference.high[part].push_back(static_cast<double>(v));
      reference.low[part].push_back(static_cast<double>(v - reference.high[part].back()));
    }
  }
  for (const Data& v : x) input += Energy(Convert<Exact>(v));
  reference.norm = output > 0 ? std::sqrt(output) : scale * std::sqrt(input);
  reference.silent = output == 0;
  return reference;
}

// The relative error of got, in the 2-norm, with the outputs of an integer form allowed one unit each for rounding.
// Each part's error is that of its double, which holds every output of the forms and its difference from the exact
// value well enough for a norm.
template <class Data, class Got>
long double RelativeError(const Got* got, size_t len, const Reference& reference, bool* finite = nullptr) {
  constexpr int kParts = ComplexElement<Got> ? 2 : 1;
  double error[kParts][4] = {};
  bool allFinite = true;
  for (int part = 0; part < kParts; ++part) {
    const double *high = reference.high[part].data(), *low = reference.low[part].data();
    const auto value = [&](size_t n) {
      if constexpr (ComplexElement<Got>) {
        return static_cast<double>(part ? got[n].im : got[n].re);
      } else {
        return static_cast<double>(got[n]);
      }
    };
    const auto add = [&](size_t n, double& sum) {
      const double v = value(n), difference = (v - high[n]) - low[n];
      allFinite &= std::abs(v) <= std::numeric_limits<double>::max();
      sum += difference * difference;
    };
    size_t n = 0;
    for (; n + 4 <= len; n += 4)
      for (int lane = 0; lane < 4; ++lane) add(n + lane, error[part][lane]);
    for (; n < len; ++n) add(n, error[part][0]);
  }
  if (finite) *finite = allFinite;
  long double sum = 0;
  for (const auto& sums : error)
    for (const double e : sums) sum += e;
  if constexpr (std::integral<Part<Data>>) {
    const long double parts = kParts * static_cast<long double>(len);
    return std::max(0.0L, std::sqrt(sum) - std::sqrt(parts)) / reference.norm;
  } else {
    return std::sqrt(sum) / reference.norm;
  }
}
template <class Data, class Got>
long double RelativeError(const std::vector<Got>& got, const Reference& reference) {
  return RelativeError<Data>(got.data(), got.size(), reference);
}

template <class Data>
using Call = std::function<VekResult(const Data* src, Data* dst, int len, VekIirState* state, int scaleFactor)>;

template <class Data>
Call<Data> Through(VekResult (*fn)(const Data*, Data*, int, VekIirState*)) {
  return [=](const Data* src, Data* dst, int len, VekIirState* state, int) { return fn(src, dst, len, state); };
}
template <class Data>
Call<Data> Through(VekResult (*fn)(Data*, int, VekIirState*)) {
  return [=](const Data* src, Data* dst, int len, VekIirState* state, int) {
    std::copy(src, src + len, dst);
    return fn(dst, len, state);
  };
}
template <class Data>
Call<Data> Through(VekResult (*fn)(const Data*, Data*, int, VekIirState*, int)) {
  return fn;
}
template <class Data>
Call<Data> Through(VekResult (*fn)(Data*, int, VekIirState*, int)) {
  return [=](const Data* src, Data* dst, int len, VekIirState* state, int scaleFactor) {
    std::copy(src, src + len, dst);
    return fn(dst, len, state, scaleFactor);
  };
}

template <class Tap, class Data>
struct Form {
  std::string name;
  VekResult (*size)(int order, int* bytes);
  VekResult (*init)(VekIirState**, const Tap*, int, const Tap*, uint8_t*);
  Call<Data> outOfPlace, inPlace;
  bool library = true;  // Whether the state is the library's record, which holds Init's choice of engine.
};

template <class Tap, class Data>
struct ZeroPhaseForm {
  std::string name;
  VekResult (*size)(int order, int* bytes);
  VekResult (*init)(VekIirIirState**, const Tap*, int, const Tap*, uint8_t*);
  VekResult (*outOfPlace)(const Data*, Data*, int, VekIirIirState*);
  VekResult (*inPlace)(Data*, int, VekIirIirState*);
  bool library = true;
};

// The taps of a filter rounded to the form's type, or none where that leaves it unstable.
template <class Tap>
std::optional<std::vector<Tap>> RoundedTaps(const Filter& filter) {
  std::vector<Tap> taps = ConvertAll<Tap>(filter.taps);
  const std::vector<Exact> back = ConvertAll<Exact>(taps);
  if (!Stable({back.begin() + filter.Order() + 1, back.end()})) return std::nullopt;
  return taps;
}

// A buffer of exactly the queried size at a random address, full of junk.
class JunkBuffer {
 public:
  JunkBuffer(Random& random, int size) : block_(size + random() % 64, static_cast<uint8_t>(random())), size_(size) {}
  uint8_t* data() { return block_.data() + block_.size() - size_; }

 private:
  std::vector<uint8_t> block_;
  size_t size_;
};

// Output n of the first that differs in bits, or -1.
template <class Data>
int FirstDifference(const Placed<Data>& x, const Placed<Data>& y) {
  for (int n = 0; n < x.size(); ++n)
    if (!SameBits(x[n], y[n])) return n;
  return -1;
}

// The outputs that a judge is shown: the state as Init chose; the steps or the engine forced on it, by its record's
// choice set or cleared after Init (the engine's tables are built whatever the choice); and the negative controls of
// outputs 1 % too large and of zeros, made from those of the state as chosen.
enum class Variant { kAsChosen, kStepsForced, kEngineForced, kGain, kZeros };

struct Judges {
  ErrorJudge* asChosen = nullptr;
  ErrorJudge* stepsForced = nullptr;
  ErrorJudge* engineForced = nullptr;
  ErrorJudge* gain = nullptr;
  ErrorJudge* zeros = nullptr;
};

// The judges of a form with every variant: the first two must pass, the controls must fail.
class FormJudges {
 public:
  explicit FormJudges(const std::string& name, bool library = true)
      : asChosen_(name), gain_(name + ", 1 % gain", Expect::kFailEvery), zeros_(name + ", zeros", Expect::kFailEvery) {
    if (!library) return;
    stepsForced_.emplace(name + ", steps forced");
    engineForced_.emplace(name + ", engine forced", Expect::kFailSome);
  }

  Judges All() {
    return {&asChosen_, stepsForced_ ? &*stepsForced_ : nullptr, engineForced_ ? &*engineForced_ : nullptr, &gain_,
            &zeros_};
  }

 private:
  ErrorJudge asChosen_, gain_, zeros_;
  std::optional<ErrorJudge> stepsForced_, engineForced_;
};

// Sets a library state's choice as the variant forces it, and says whether the state takes the steps. A state that
// is not the library's takes them. The choice lies before anything of the taps' type in every record.
template <class Tap>
bool Force(void* state, Variant variant, bool library) {
  if (!library) return true;
  auto& record = iir::RecordOf<iir::State<Tap>>(state);
  if (variant == Variant::kStepsForced) record.stepsAlone = 1;
  if (variant == Variant::kEngineForced) record.stepsAlone = 0;
  return record.stepsAlone != 0;
}

// Outputs 1 % too large, rounded and saturated as the data's type holds them, or zeros.
template <class Data>
void Damage(Variant variant, Data* y, int len) {
  using P = Part<Data>;
  const auto part = [&](P v) -> P {
    if (variant == Variant::kZeros) return P{0};
    if constexpr (std::integral<P>)
      return static_cast<P>(
          std::clamp<double>(std::nearbyint(1.01 * v), std::numeric_limits<P>::min(), std::numeric_limits<P>::max()));
    return static_cast<P>(1.01L * v);
  };
  for (int n = 0; n < len; ++n) {
    if constexpr (ComplexElement<Data>) {
      y[n] = {part(y[n].re), part(y[n].im)};
    } else {
      y[n] = part(y[n]);
    }
  }
}

// Runs judgeOne(filter, taps, state size) for each filter whose taps, rounded to Tap, are stable.
template <class Tap, class JudgeOne>
void ForEachStableFilter(const Judges& judges, const std::vector<Filter>& filters, VekResult (*size)(int, int*),
                         const JudgeOne& judgeOne) {
  ErrorJudge* const judge = judges.asChosen ? judges.asChosen : judges.engineForced;
  for (const Filter& filter : filters) {
    const std::optional<std::vector<Tap>> taps = RoundedTaps<Tap>(filter);
    if (!taps) {
      judge->Skip();
      continue;
    }
    int bytes = 0;
    ASSERT_EQ(size(filter.Order(), &bytes), vekResultOk) << filter.name;
    judgeOne(filter, *taps, bytes);
  }
}

// The signals of a judge, long enough for a drift to show. The first is filtered whole out of place and in pieces in
// place, the second the other way round, and so on.
constexpr int kSignalLength = 1 << 16;
constexpr Shape kShapes[] = {Shape::kNoise, Shape::kStepThenNoise};

const char* NameOf(Shape shape) {
  switch (shape) {
    case Shape::kNoise:
      return "noise";
    case Shape::kStepThenNoise:
      return "noise after a step";
    case Shape::kTone:
      return "tone";
  }
  return "";
}

template <class Tap, class Data>
void JudgeForm(const Form<Tap, Data>& form, const std::vector<Filter>& filters, const Judges& judges,
               int length = kSignalLength, std::span<const Shape> shapes = kShapes) {
  using Precise = Scalar<Tap, long double>;
  using Plain = Scalar<Tap, Part<Tap>>;
  constexpr bool kInteger = std::integral<Part<Data>>;
  // The header promises the bits of one call, however the signal is cut, for these and for every state on the
  // steps.
  const auto promisesPieces = [](int order) { return std::same_as<Tap, Data> && order <= 8; };
  Random random(SeedOf(form.name));
  ForEachStableFilter<
      Tap>(judges, filters, form.size, [&](const Filter& filter, const std::vector<Tap>& taps, int size) {
    const int order = filter.Order();
    const std::vector<Precise> exactTaps = ConvertAll<Precise>(taps);
    const std::vector<Plain> plainTaps = ConvertAll<Plain>(taps);
    struct Signal {
      std::string what;
      std::vector<Data> x;
      std::vector<Plain> plainX;
      int scaleFactor = 0;
      Reference reference;
    };
    std::vector<Signal> signals;
    for (const Shape shape : shapes) {
      Signal& signal = signals.emplace_back();
      signal.what = filter.name + ", " + NameOf(shape);
      signal.x = MakeSignal<Data>(random, shape, length);
      signal.plainX = ConvertAll<Plain>(signal.x);
      std::vector<Exact> want =
          ConvertAll<Exact>(Transposed(exactTaps, std::vector<Precise>(order), ConvertAll<Precise>(signal.x)));
      signal.scaleFactor = kInteger ? ScaleFactorFor<Data>(want) : 0;
      const long double scale = std::ldexp(1.0L, -signal.scaleFactor);
      for (Exact& y : want) y = Wanted<Data>(y, scale);
      signal.reference = ReferenceOf(want, signal.x, scale);
    }
    for (const CallerMode& mode : kModes) {
      // The plain recursion's error on each signal, its outputs stored as the data's type holds them.
      std::vector<Errors> plainOf(signals.size(), Errors{.floor = Floor<Tap, Data>()});
      for (const Signal& signal : signals) {
        Errors& plain = plainOf[&signal - signals.data()];
        std::vector<Plain> ways[2];
        MxcsrAfter(mode.word, [&] { TransposedBothWays(plainTaps, signal.plainX, ways[0], ways[1]); });
        for (const std::vector<Plain>& y : ways) {
          if constexpr (kInteger) {
            // Scaling by a power of 2 and saturating are exact in double.
            using Limits = std::numeric_limits<Part<Data>>;
            const double scale = std::ldexp(1.0, -signal.scaleFactor);
            const auto part = [&](double v) { return std::clamp<double>(v * scale, Limits::min(), Limits::max()); };
            std::vector<Scalar<Tap, double>> scaled(y.size());
            for (size_t n = 0; n < y.size(); ++n) {
              if constexpr (ComplexElement<Plain>) {
                scaled[n] = {part(y[n].re), part(y[n].im)};
              } else {
                scaled[n] = part(y[n]);
              }
            }
            plain.AddPlain(RelativeError<Tap>(scaled, signal.reference));
          } else {
            MxcsrAfter(mode.word, [&] { plain.AddPlain(RelativeError<Data>(ConvertAll<Data>(y), signal.reference)); });
          }
        }
      }

      for (size_t s = 0; s < signals.size(); ++s) {
        const Signal& signal = signals[s];
        const Errors& plain = plainOf[s];
        const Call<Data>& whole = s % 2 == 0 ? form.outOfPlace : form.inPlace;
        const Call<Data>& cut = s % 2 == 0 ? form.inPlace : form.outOfPlace;
        const auto judged = [&](const Data* got, bool steps) {
          Errors errors = plain;
          errors.factor = FactorFor(steps, mode);
          errors.finite = true;
          errors.got = RelativeError<Data>(got, length, signal.reference, &errors.finite);
          return errors;
        };
        // One call and one in pieces of the state as it chose or as it is forced.
        const auto run = [&](Variant variant, ErrorJudge& judge, bool inPieces) {
          JunkBuffer buffer(random, size);
          Placed<Data> once = Placed<Data>::Filled(random, length, Anywhere<Data>(random));
          Placed<Data> pieces = Placed<Data>::Filled(random, length, Anywhere<Data>(random));
          VekIirState* state = nullptr;
          VekResult result = vekResultOk, cutResult = vekResultOk;
          bool steps = false;
          RunUnderMxcsr(mode.word, [&] {
            result = form.init(&state, taps.data(), order, nullptr, buffer.data());
            if (result != vekResultOk) return;
            steps = Force<Tap>(state, variant, form.library);
            result = whole(signal.x.data(), once.data(), length, state, signal.scaleFactor);
          });
          EXPECT_EQ(result, vekResultOk) << form.name << ", " << signal.what;
          judge.Check(mode, signal.what, judged(once.data(), steps));
          if (inPieces) {
            std::vector<int> cuts;
            for (int at = 0; at < length;) {
              at = std::min(length, at + 1 + static_cast<int>(random() % (random() % 3 ? 400 : 9)));
              cuts.push_back(at);
            }
            RunUnderMxcsr(mode.word, [&] {
              cutResult = form.init(&state, taps.data(), order, nullptr, buffer.data());
              if (cutResult == vekResultOk) Force<Tap>(state, variant, form.library);
              for (int from = 0; const int to : cuts) {
                if (cutResult == vekResultOk)
                  cutResult = cut(signal.x.data() + from, pieces.data() + from, to - from, state, signal.scaleFactor);
                from = to;
              }
            });
            EXPECT_EQ(cutResult, vekResultOk) << form.name << ", " << signal.what << " in pieces";
            if (!promisesPieces(order) && !steps) {
              judge.Check(mode, signal.what + " in pieces", judged(pieces.data(), steps));
            } else if (const int n = FirstDifference(once, pieces); n >= 0) {
              judge.Mismatch(mode, signal.what, n);
            }
          }
          return std::pair{std::vector<Data>(once.data(), once.data() + length), steps};
        };

        // A forced state that is what Init chose gives the same outputs, which are judged again.
        std::vector<Data> chosen;
        bool chosenSteps = false;
        if (judges.asChosen) std::tie(chosen, chosenSteps) = run(Variant::kAsChosen, *judges.asChosen, true);
        for (const auto& [variant, judge] : {std::pair{Variant::kGain, judges.gain}, {Variant::kZeros, judges.zeros}})
          if (judge && judges.asChosen && !signal.reference.silent) {
            std::vector<Data> damaged = chosen;
            Damage(variant, damaged.data(), length);
            judge->Check(mode, signal.what, judged(damaged.data(), false));
          }
        for (const auto& [variant, judge, steps] : {std::tuple{Variant::kStepsForced, judges.stepsForced, true},
                                                    {Variant::kEngineForced, judges.engineForced, false}}) {
          if (!judge) continue;
          if (judges.asChosen && chosenSteps == steps) {
            judge->Check(mode, signal.what, judged(chosen.data(), steps));
          } else {
            run(variant, *judge, false);
          }
        }
      }
    }
  });
}

// The signals of the zero-phase filters: both paths, short signals and long, noise from rest and after a step; in
// place and out of place. A constant alone is not among them: the plain recursion starts on its own fixed point and
// stays there almost exactly, so that its error tells nothing of what another grouping of the same sums may err by.
struct ZeroPhaseSignal {
  Shape shape;
  int len;
  bool inPlace;
};
constexpr ZeroPhaseSignal kZeroPhaseSignals[] = {{Shape::kNoise, kSignalLength, false},
                                                 {Shape::kStepThenNoise, kSignalLength, true},
                                                 {Shape::kNoise, 700, true},
                                                 {Shape::kStepThenNoise, 900, false}};

template <class Tap, class Data>
void JudgeZeroPhase(const ZeroPhaseForm<Tap, Data>& form, const std::vector<Filter>& filters, const Judges& judges,
                    std::span<const ZeroPhaseSignal> shapes = kZeroPhaseSignals) {
  Random random(SeedOf(form.name));
  ForEachStableFilter<
      Tap>(judges, filters, form.size, [&](const Filter& filter, const std::vector<Tap>& taps, int size) {
    const int order = filter.Order();
    const std::vector<long double> exactTaps = ConvertAll<long double>(taps);
    std::vector<std::vector<Data>> inputs;
    std::vector<Reference> wanted;
    for (const ZeroPhaseSignal& signal : shapes) {
      inputs.push_back(MakeSignal<Data>(random, signal.shape, signal.len));
      wanted.push_back(ReferenceOf(ConvertAll<Exact>(ForwardBackward(exactTaps, ConvertAll<long double>(inputs.back()),
                                                                     [](long double v) { return v; })),
                                   inputs.back(), 1));
    }
    for (const CallerMode& mode : kModes) {
      std::vector<Errors> plainOf(inputs.size(), Errors{.floor = Floor<Tap, Data>()});
      for (size_t s = 0; s < inputs.size(); ++s)
        for (const Grouping grouping : kGroupings)
          MxcsrAfter(mode.word, [&] {
            const auto store = [](Tap v) { return static_cast<Tap>(static_cast<Data>(v)); };
            const std::vector<Tap> y = ForwardBackward(taps, ConvertAll<Tap>(inputs[s]), store, grouping);
            plainOf[s].AddPlain(RelativeError<Data>(ConvertAll<Data>(y), wanted[s]));
          });
      for (size_t s = 0; s < inputs.size(); ++s) {
        const ZeroPhaseSignal& signal = shapes[s];
        const Errors& plain = plainOf[s];
        const std::vector<Data>& x = inputs[s];
        const std::string what = filter.name + ", " + NameOf(signal.shape) + " of " + std::to_string(signal.len) +
                                 (signal.inPlace ? " in place" : "");
        const auto judged = [&](const Data* got, bool steps) {
          Errors errors = plain;
          errors.factor = FactorFor(steps, mode);
          errors.finite = true;
          errors.got = RelativeError<Data>(got, signal.len, wanted[s], &errors.finite);
          return errors;
        };
        const auto run = [&](Variant variant, ErrorJudge& judge) {
          JunkBuffer buffer(random, size);
          Placed<Data> dst = Placed<Data>::Filled(random, signal.len, Anywhere<Data>(random));
          if (signal.inPlace) std::copy(x.begin(), x.end(), dst.data());
          VekIirIirState* state = nullptr;
          VekResult result = vekResultOk;
          bool steps = false;
          RunUnderMxcsr(mode.word, [&] {
            result = form.init(&state, taps.data(), order, nullptr, buffer.data());
            if (result != vekResultOk) return;
            steps = Force<Tap>(state, variant, form.library);
            result = signal.inPlace ? form.inPlace(dst.data(), signal.len, state)
                                    : form.outOfPlace(x.data(), dst.data(), signal.len, state);
          });
          EXPECT_EQ(result, vekResultOk) << form.name << ", " << what;
          judge.Check(mode, what, judged(dst.data(), steps));
          return std::pair{std::vector<Data>(dst.data(), dst.data() + signal.len), steps};
        };
        std::vector<Data> chosen;
        bool chosenSteps = false;
        if (judges.asChosen) std::tie(chosen, chosenSteps) = run(Variant::kAsChosen, *judges.asChosen);
        for (const auto& [variant, judge] : {std::pair{Variant::kGain, judges.gain}, {Variant::kZeros, judges.zeros}})
          if (judge && judges.asChosen && !wanted[s].silent) {
            std::vector<Data> damaged = chosen;
            Damage(variant, damaged.data(), signal.len);
            judge->Check(mode, what, judged(damaged.data(), false));
          }
        for (const auto& [variant, judge, steps] : {std::tuple{Variant::kStepsForced, judges.stepsForced, true},
                                                    {Variant::kEngineForced, judges.engineForced, false}}) {
          if (!judge) continue;
          if (judges.asChosen && chosenSteps == steps) {
            judge->Check(mode, what, judged(chosen.data(), steps));
          } else {
            run(variant, *judge);
          }
        }
      }
    }
  });
}

// A form with its judges of every variant, over the filters of FiltersFor.
template <class Tap, class Data>
void JudgeWithControls(const Form<Tap, Data>& form, bool all = false) {
  Random random(SeedOf(form.name + " filters"));
  FormJudges judges(form.name, form.library);
  JudgeForm(form, FiltersFor<Tap>(random, all), judges.All());
}
template <class Tap, class Data>
void JudgeWithControls(const ZeroPhaseForm<Tap, Data>& form, bool all = false) {
  Random random(SeedOf(form.name + " filters"));
  FormJudges judges(form.name, form.library);
  JudgeZeroPhase(form, FiltersFor<Tap>(random, all), judges.All());
}

// The filters that misled a choice and those near the circle, over 2^20 samples of noise, of noise after a step and
// of a tone, as chosen and with the steps forced.
constexpr Shape kLongShapes[] = {Shape::kNoise, Shape::kStepThenNoise, Shape::kTone};
constexpr ZeroPhaseSignal kLongZeroPhaseSignals[] = {
    {Shape::kNoise, 1 << 20, false}, {Shape::kStepThenNoise, 1 << 20, true}, {Shape::kTone, 1 << 20, false}};

template <class Tap>
std::vector<Filter> DriftingFilters(const std::string& name) {
  Random random(SeedOf(name + " drifting"));
  std::vector<Filter> filters = MisleadingFilters();
  for (Filter& filter : NearCircleFilters<Tap>(random)) filters.push_back(std::move(filter));
  return filters;
}
template <class Tap, class Data>
void JudgeLong(const Form<Tap, Data>& form) {
  ErrorJudge asChosen(form.name + " over 2^20"), steps(form.name + " over 2^20, steps forced");
  JudgeForm(form, DriftingFilters<Tap>(form.name), {.asChosen = &asChosen, .stepsForced = &steps}, 1 << 20,
            kLongShapes);
}
template <class Tap, class Data>
void JudgeLong(const ZeroPhaseForm<Tap, Data>& form) {
  ErrorJudge asChosen(form.name + " over 2^20"), steps(form.name + " over 2^20, steps forced");
  JudgeZeroPhase(form, DriftingFilters<Tap>(form.name), {.asChosen = &asChosen, .stepsForced = &steps},
                 kLongZeroPhaseSignals);
}

// An export of its own filter and its in-place form, with the state functions of their types.
template <class Tap, class Data, class Filter, class InPlace>
Form<Tap, Data> FormOf(std::string name, VekResult (*size)(int, int*),
                       VekResult (*init)(VekIirState**, const Tap*, int, const Tap*, uint8_t*), Filter filter,
                       InPlace inPlace) {
  return {name, size, init, Through<Data>(filter), Through<Data>(inPlace)};
}

template <class Tap, class Data>
ZeroPhaseForm<Tap, Data> ZeroPhaseFormOf(std::string name, VekResult (*size)(int, int*),
                                         VekResult (*init)(VekIirIirState**, const Tap*, int, const Tap*, uint8_t*),
                                         VekResult (*filter)(const Data*, Data*, int, VekIirIirState*),
                                         VekResult (*inPlace)(Data*, int, VekIirIirState*)) {
  return {name, size, init, filter, inPlace};
}

// A form of the table: its name, and how to judge it with its controls.
struct FormCase {
  std::string name;
  std::function<void()> judge, judgeAll, judgeLong;

  friend void PrintTo(const FormCase& form, std::ostream* out) { *out << form.name; }
};
template <class Form>
FormCase Case(const Form& form) {
  return {form.name, [=] { JudgeWithControls(form); }, [=] { JudgeWithControls(form, true); },
          [=] { JudgeLong(form); }};
}

const auto kIir32f =
    FormOf<float, float>("veksIIR_32f", veksIIRGetStateSize_32f, veksIIRInit_32f, veksIIR_32f, veksIIR_32f_I);
const auto kIir64f =
    FormOf<double, double>("veksIIR_64f", veksIIRGetStateSize_64f, veksIIRInit_64f, veksIIR_64f, veksIIR_64f_I);
const auto kIirIir32f = ZeroPhaseFormOf<float, float>("veksIIRIIR_32f", veksIIRIIRGetStateSize_32f, veksIIRIIRInit_32f,
                                                      veksIIRIIR_32f, veksIIRIIR_32f_I);
const auto kIirIir64f = ZeroPhaseFormOf<double, double>("veksIIRIIR_64f", veksIIRIIRGetStateSize_64f,
                                                        veksIIRIIRInit_64f, veksIIRIIR_64f, veksIIRIIR_64f_I);

const FormCase kFormCases[] = {
    Case(kIir32f),
    Case(FormOf<Vek32fc, Vek32fc>("veksIIR_32fc", veksIIRGetStateSize_32fc, veksIIRInit_32fc, veksIIR_32fc,
                                  veksIIR_32fc_I)),
    Case(FormOf<float, int16_t>("veksIIR32f_16s_Sfs", veksIIRGetStateSize32f_16s, veksIIRInit32f_16s,
                                veksIIR32f_16s_Sfs, veksIIR32f_16s_ISfs)),
    Case(FormOf<Vek32fc, Vek16sc>("veksIIR32fc_16sc_Sfs", veksIIRGetStateSize32fc_16sc, veksIIRInit32fc_16sc,
                                  veksIIR32fc_16sc_Sfs, veksIIR32fc_16sc_ISfs)),
    Case(kIir64f),
    Case(FormOf<Vek64fc, Vek64fc>("veksIIR_64fc", veksIIRGetStateSize_64fc, veksIIRInit_64fc, veksIIR_64fc,
                                  veksIIR_64fc_I)),
    Case(FormOf<double, float>("veksIIR64f_32f", veksIIRGetStateSize64f_32f, veksIIRInit64f_32f, veksIIR64f_32f,
                               veksIIR64f_32f_I)),
    Case(FormOf<Vek64fc, Vek32fc>("veksIIR64fc_32fc", veksIIRGetStateSize64fc_32fc, veksIIRInit64fc_32fc,
                                  veksIIR64fc_32fc, veksIIR64fc_32fc_I)),
    Case(FormOf<double, int32_t>("veksIIR64f_32s_Sfs", veksIIRGetStateSize64f_32s, veksIIRInit64f_32s,
                                 veksIIR64f_32s_Sfs, veksIIR64f_32s_ISfs)),
    Case(FormOf<Vek64fc, Vek32sc>("veksIIR64fc_32sc_Sfs", veksIIRGetStateSize64fc_32sc, veksIIRInit64fc_32sc,
                                  veksIIR64fc_32sc_Sfs, veksIIR64fc_32sc_ISfs)),
    Case(FormOf<double, int16_t>("veksIIR64f_16s_Sfs", veksIIRGetStateSize64f_16s, veksIIRInit64f_16s,
                                 veksIIR64f_16s_Sfs, veksIIR64f_16s_ISfs)),
    Case(FormOf<Vek64fc, Vek16sc>("veksIIR64fc_16sc_Sfs", veksIIRGetStateSize64fc_16sc, veksIIRInit64fc_16sc,
                                  veksIIR64fc_16sc_Sfs, veksIIR64fc_16sc_ISfs)),
    Case(kIirIir32f),
    Case(ZeroPhaseFormOf<double, float>("veksIIRIIR64f_32f", veksIIRIIRGetStateSize64f_32f, veksIIRIIRInit64f_32f,
                                        veksIIRIIR64f_32f, veksIIRIIR64f_32f_I)),
    Case(kIirIir64f),
};

class IirOrder : public testing::TestWithParam<FormCase> {};

TEST_P(IirOrder, WithinItsRecursionAndFailsTheControls) { GetParam().judge(); }

INSTANTIATE_TEST_SUITE_P(Forms, IirOrder, testing::ValuesIn(kFormCases),
                         [](const testing::TestParamInfo<FormCase>& info) { return info.param.name; });

// Every design and two random filters an order, and the filters that drift over 2^20 samples: minutes a form.
class LongIirOrder : public testing::TestWithParam<FormCase> {};

TEST_P(LongIirOrder, EveryDesignWithinItsRecursion) { GetParam().judgeAll(); }
TEST_P(LongIirOrder, DriftingFiltersWithinTheirRecursionOverLongSignals) { GetParam().judgeLong(); }

// The prefix puts the tests under the large label.
INSTANTIATE_TEST_SUITE_P(LongForms, LongIirOrder, testing::ValuesIn(kFormCases),
                         [](const testing::TestParamInfo<FormCase>& info) { return info.param.name; });

// A sound filter that groups its arithmetic otherwise: one sample at a time, each step of the delay line fused where
// the taps are real, or summed from the right where they are complex, its steady state by another formula. The judge
// must pass it wherever the plain recursion is in reach, in every mode.
template <class Tap>
class OtherSteps {
 public:
  using P = Scalar<Tap, Part<Tap>>;

  static VekResult Size(int, int* bytes) {
    *bytes = sizeof(OtherSteps) + alignof(OtherSteps);
    return vekResultOk;
  }
  static VekResult Init(VekIirState** state, const Tap* taps, int order, const Tap*, uint8_t* buffer) {
    OtherSteps& self = *new (Aligned(buffer)) OtherSteps;
    self.order_ = order;
    for (int k = 0; k < 2 * order + 2; ++k) self.taps_[k] = Convert<P>(taps[k]);
    *state = reinterpret_cast<VekIirState*>(buffer);
    return vekResultOk;
  }
  template <class Data>
  static VekResult Filter(const Data* src, Data* dst, int len, VekIirState* state, int scaleFactor) {
    OtherSteps& self = *Aligned(state);
    for (int n = 0; n < len; ++n) dst[n] = Stored<Data>(self.Step(Convert<P>(src[n])), scaleFactor);
    return vekResultOk;
  }

  static VekResult ZeroPhaseInit(VekIirIirState** state, const Tap* taps, int order, const Tap*, uint8_t* buffer) {
    Init(reinterpret_cast<VekIirState**>(state), taps, order, nullptr, buffer);
    OtherSteps& self = *Aligned(buffer);
    const P *b = self.taps_, *a = b + order + 1;
    P numerator = 0, denominator = 1;
    for (int k = 0; k < order; ++k) numerator += std::fma(-a[k + 1], b[0], b[k + 1]), denominator += a[k + 1];
    const P gain = b[0] + numerator / denominator;
    for (int k = order - 1; k >= 0; --k)
      self.steady_[k] = std::fma(-a[k + 1], gain, b[k + 1]) + (k + 1 < order ? self.steady_[k + 1] : 0);
    return vekResultOk;
  }
  template <class Data>
  static VekResult ZeroPhase(const Data* src, Data* dst, int len, VekIirIirState* state) {
    OtherSteps& self = *Aligned(state);
    const int extension = 3 * self.order_;
    std::vector<P> x;
    for (int j = 0; j < extension; ++j) x.push_back(static_cast<Data>(2 * src[0] - src[extension - j]));
    x.insert(x.end(), src, src + len);
    for (int j = 0; j < extension; ++j) x.push_back(static_cast<Data>(2 * src[len - 1] - src[len - 2 - j]));
    for (int pass = 0; pass < 2; ++pass) {
      for (int k = 0; k < self.order_; ++k) self.line_[k] = self.steady_[k] * x[0];
      for (P& v : x) v = static_cast<Data>(self.Step(v));
      std::reverse(x.begin(), x.end());
    }
    std::copy(x.begin() + extension, x.begin() + extension + len, dst);
    return vekResultOk;
  }
  template <class Data>
  static VekResult ZeroPhaseInPlace(Data* srcDst, int len, VekIirIirState* state) {
    const std::vector<Data> src(srcDst, srcDst + len);
    return ZeroPhase(src.data(), srcDst, len, state);
  }

 private:
  template <class Pointer>
  static OtherSteps* Aligned(Pointer* p) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<OtherSteps*>((at + alignof(OtherSteps) - 1) & ~(alignof(OtherSteps) - 1));
  }

  P Step(P x) {
    const P *b = taps_, *a = b + order_ + 1;
    const P y = line_[0] + b[0] * x;
    for (int k = 0; k < order_; ++k) {
      const P next = k + 1 < order_ ? line_[k + 1] : P{};
      if constexpr (ComplexElement<P>) {
        line_[k] = b[k + 1] * x - (a[k + 1] * y - next);
      } else {
        line_[k] = std::fma(-a[k + 1], y, std::fma(b[k + 1], x, next));
      }
    }
    return y;
  }

  // y as the data's type holds it: for integers times 2^-scaleFactor, saturated and rounded in the caller's mode.
  template <class Data>
  static Data Stored(P y, int scaleFactor) {
    if constexpr (std::integral<Part<Data>>) {
      using Limits = std::numeric_limits<Part<Data>>;
      const auto part = [&](Part<P> v) {
        const Part<P> scaled = std::clamp<Part<P>>(std::ldexp(v, -scaleFactor), Limits::min(), Limits::max());
        return static_cast<Part<Data>>(std::nearbyint(scaled));
      };
      if constexpr (ComplexElement<Data>) {
        return {part(y.re), part(y.im)};
      } else {
        return part(y);
      }
    } else {
      return Convert<Data>(y);
    }
  }

  int order_ = 0;
  P taps_[26] = {}, line_[12] = {}, steady_[12] = {};
};

template <class Tap, class Data>
void JudgeOtherSteps(const std::string& name) {
  using Other = OtherSteps<Tap>;
  const Call<Data> filter = Other::template Filter<Data>;
  JudgeWithControls(Form<Tap, Data>{name, Other::Size, Other::Init, filter, filter, false});
}

TEST(IirOrderJudge, PassesASoundFilterOfOtherSteps) {
  JudgeOtherSteps<float, float>("steps of 32f");
  JudgeOtherSteps<Vek32fc, Vek16sc>("steps of 32fc on 16sc");
  JudgeOtherSteps<double, float>("steps of 64f on 32f");
  using Other = OtherSteps<double>;
  JudgeWithControls(ZeroPhaseForm<double, double>{"zero-phase steps of 64f", Other::Size, Other::ZeroPhaseInit,
                                                  Other::ZeroPhase<double>, Other::ZeroPhaseInPlace<double>, false});
}

// The engine forced on the filter of poles at 0.99999 that misled an earlier choice, alone over 2^20 samples, and on
// filters near the circle: the judge fails it on each of those.
TEST(IirOrderJudge, FailsTheEngineForcedWhereItDrifts) {
  const auto engineForced = [](const auto& form, const std::vector<Filter>& filters, const std::string& what,
                               int length) {
    ErrorJudge engine(form.name + ", " + what + ", engine forced", Expect::kFailSome);
    JudgeForm(form, filters, {.engineForced = &engine}, length);
  };
  engineForced(kIir32f, {MisleadingFilters()[0]}, MisleadingFilters()[0].name, 1 << 20);
  Random random(SeedOf("near the circle"));
  engineForced(kIir32f, NearCircleFilters<float>(random), "near the circle", kSignalLength);
  engineForced(kIir64f, NearCircleFilters<double>(random), "near the circle", kSignalLength);
}

}  // namespace
}  // namespace vek::test
