// The recursive filters of arbitrary order, judged against their difference equation in long double on the same taps.
//
// The rule: over a signal of white noise and over a step, a filter's error in the 2-norm, relative to the larger of the
// output's norm and the input's, may be 32 times that of the header's recursion (the transposed direct form II) run
// plainly in the taps' precision and the same caller mode, taken as the larger over both signals and both ways of
// grouping its sums, and never less than 32 roundings of the outputs' precision. A stable filter gives no infinity or
// NaN. An integer form is judged against the exact output times 2^-scaleFactor, saturated, with one unit more for the
// rounding of each part. The header promises the bits of one call however a signal is cut, for orders 1 to 8 with data
// of the taps' type: there the pieces give those bits, and elsewhere they are judged as one call is.
//
// The filters are the library's own designs, lowpass and highpass of orders 1 to 12 at cut-offs from 0.01 to 0.45, and
// random ones with poles up to 0.999 in radius, each with its taps rounded to the form's type where the rounded filter
// is still stable. Where the plain recursion itself errs by 1/32 or more, the taps lie too near an unstable filter for
// their precision to filter with them, and that signal is not judged.
#include <algorithm>
#include <complex>
#include <numbers>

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
template <class S>
std::vector<S> Transposed(const std::vector<S>& taps, std::vector<S> line, const std::vector<S>& x,
                          Grouping grouping = Grouping::kLeft) {
  const int order = static_cast<int>(line.size());
  const S *b = taps.data(), *a = b + order + 1;
  std::vector<S> y(x.size());
  for (size_t n = 0; n < x.size(); ++n) {
    const S out = b[0] * x[n] + line[0];
    for (int k = 0; k + 1 < order; ++k)
      line[k] = grouping == Grouping::kLeft ? line[k + 1] + b[k + 1] * x[n] - a[k + 1] * out
                                            : line[k + 1] + (b[k + 1] * x[n] - a[k + 1] * out);
    line[order - 1] = b[order] * x[n] - a[order] * out;
    y[n] = out;
  }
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

// The library's designs: Butterworth and Chebyshev (1 dB at odd orders, 0.5 dB at even), lowpass and highpass, orders
// 1 to 12, at cut-offs from 0.01 to 0.45.
std::vector<Filter> Designs() {
  std::vector<Filter> filters;
  for (const VekIirDesignKind kind : {vekIirDesignButterworth, vekIirDesignChebyshevI})
    for (const bool high : {false, true})
      for (int order = 1; order <= 12; ++order)
        for (const double freq : {0.01, 0.05, 0.2, 0.45}) {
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

// A stable filter with poles of radius 0.3 to 0.999, as many near the top as spread below it, and zeros within 1.3
// of the origin, scaled to a largest gain of about 1. A real filter has its roots in conjugate pairs.
Filter RandomFilter(Random& random, int order, bool complex) {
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
  const std::vector<Exact> a = roots([&] { return 1 - std::pow(10.0L, -0.15L - 2.85L * unit(random)); });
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
  Filter filter{"random " + std::string(complex ? "complex" : "real") + ", order " + std::to_string(order), b};
  filter.taps.insert(filter.taps.end(), a.begin(), a.end());
  if (!complex)
    for (Exact& tap : filter.taps) tap.im = 0;
  return filter;
}

// The designs, and two random filters of each order: real ones for real taps, complex ones for complex taps.
template <class Tap>
std::vector<Filter> FiltersFor(Random& random) {
  std::vector<Filter> filters = Designs();
  for (int order = 1; order <= 12; ++order)
    for (int round = 0; round < 2; ++round) filters.push_back(RandomFilter(random, order, ComplexElement<Tap>));
  return filters;
}

enum class Shape { kNoise, kStep };

// A signal of len samples: white noise over the parts' range (a quarter of it for integers), or a step of one (of a
// quarter of the range).
template <class Data>
std::vector<Data> MakeSignal(Random& random, Shape shape, int len) {
  using P = Part<Data>;
  const long double top = std::integral<P> ? std::ldexp(1.0L, 8 * sizeof(P) - 3) : 1;
  std::uniform_real_distribution<long double> noise(-top, top);
  std::vector<Data> x(len);
  for (Data& v : x) {
    const auto part = [&] { return static_cast<P>(shape == Shape::kStep ? top : noise(random)); };
    if constexpr (ComplexElement<Data>) {
      v = {part(), static_cast<P>(shape == Shape::kStep ? top / 2 : part())};
    } else {
      v = part();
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

// The errors of one filtered signal, relative to the 2-norm of what it should be.
struct Errors {
  long double got = 0, plain = 0, floor = 0;
  bool finite = true;

  // Takes the plain recursion's error on one more signal, or in the other grouping: the larger counts, as one may
  // happen to come out nearly exact. A plain recursion that is not finite errs without bound.
  void AddPlain(long double error) { plain = std::isnan(error) ? INFINITY : std::max(plain, error); }
  // Where the plain recursion errs by 1/32 or more, the bound would pass 1 and tell nothing: the taps lie so near an
  // unstable filter that their precision cannot filter with them, and any order of the arithmetic errs without bound.
  bool InReach() const { return plain < 1.0L / 32; }
  bool Fits() const { return finite && got <= 32 * std::max(plain, floor); }
};

// Counts the signals whose outputs are off, and shows the first few at the end with the largest excess.
class ErrorJudge {
 public:
  explicit ErrorJudge(std::string name) : name_(std::move(name)) {}
  ErrorJudge(const ErrorJudge&) = delete;
  ~ErrorJudge() {
    EXPECT_GT(judged_, 0) << name_;
    if (failures_ == 0) return;
    std::string byMode;
    for (size_t m = 0; m < std::size(kModes); ++m)
      if (failuresIn_[m] > 0)
        byMode += std::string(byMode.empty() ? "" : ", ") + kModes[m].name + " " + std::to_string(failuresIn_[m]);
    ADD_FAILURE() << name_ << ": " << failures_ << " of " << judged_ << " signals off (" << byMode << "); " << skipped_
                  << " filters unstable once rounded and " << beyondReach_
                  << " signals beyond the reach of the plain recursion, not judged; worst: " << worst_ << shown_;
  }

  void Skip() { ++skipped_; }

  void Check(const CallerMode& mode, const std::string& what, const Errors& errors) {
    if (!errors.InReach()) {
      ++beyondReach_;
      return;
    }
    ++judged_;
    if (errors.Fits()) return;
    ++failuresIn_[&mode - kModes];
    char text[256];
    if (errors.finite) {
      std::snprintf(text, sizeof text, "%s in %s mode: error %.3Lg where the plain recursion errs by %.3Lg",
                    what.c_str(), mode.name, errors.got, errors.plain);
    } else {
      std::snprintf(text, sizeof text, "%s in %s mode: not finite", what.c_str(), mode.name);
    }
    const long double excess = errors.finite ? errors.got / (32 * std::max(errors.plain, errors.floor)) : INFINITY;
    if (!(excess <= worstExcess_)) worstExcess_ = excess, worst_ = text;
    if (++failures_ <= kShown) shown_ += std::string("\n  ") + text;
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
  std::string name_, shown_, worst_;
  long double worstExcess_ = 0;
  long judged_ = 0, failures_ = 0, skipped_ = 0, beyondReach_ = 0, failuresIn_[std::size(kModes)] = {};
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

// The outputs that a signal should give, and the norm that their errors are relative to: the larger of theirs and
// the input's (times 2^-scaleFactor for integers), as the rounding errors follow the delay line, which follows the
// input as much as the output. A highpass filter's step response is mostly small.
struct Reference {
  std::vector<Exact> want;
  long double norm = 0;
};
template <class Data>
Reference ReferenceOf(std::vector<Exact> want, const std::vector<Data>& x, long double scale) {
  long double output = 0, input = 0;
  for (const Exact& y : want) output += Energy(y);
  for (const Data& v : x) input += Energy(Convert<Exact>(v));
  return {std::move(want), std::max(std::sqrt(output), scale * std::sqrt(input))};
}

// The relative error of got, in the 2-norm, with the outputs of an integer form allowed one unit each for rounding.
template <class Data, class Got>
long double RelativeError(const std::vector<Got>& got, const Reference& reference, bool* finite = nullptr) {
  long double error = 0;
  for (size_t n = 0; n < got.size(); ++n) {
    if (finite && !IsFinite(got[n])) *finite = false;
    error += Energy(Convert<Exact>(got[n]) - reference.want[n]);
  }
  if constexpr (std::integral<Part<Data>>) {
    const long double parts = (ComplexElement<Data> ? 2.0L : 1.0L) * got.size();
    return std::max(0.0L, std::sqrt(error) - std::sqrt(parts)) / reference.norm;
  } else {
    return std::sqrt(error) / reference.norm;
  }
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
};

// The taps of a filter rounded to the form's type, or none where that leaves it unstable.
template <class Tap>
std::optional<std::vector<Tap>> RoundedTaps(const Filter& filter) {
  std::vector<Tap> taps = ConvertAll<Tap>(filter.taps);
  const std::vector<Exact> back = ConvertAll<Exact>(taps);
  if (!Stable({back.begin() + filter.Order() + 1, back.end()})) return std::nullopt;
  return taps;
}

constexpr int kSignalLength = 2000;

// A buffer of exactly the queried size at a random address, full of junk.
class JunkBuffer {
 public:
  JunkBuffer(Random& random, int size) : block_(size + random() % 64, static_cast<uint8_t>(random())), size_(size) {}
  uint8_t* data() { return block_.data() + block_.size() - size_; }

 private:
  std::vector<uint8_t> block_;
  size_t size_;
};

// Junk to fill memory with: one value from anywhere, drawn once.
template <class T>
Generator<T> Junk(Random& random) {
  const T junk = Anywhere<T>(random);
  return [=](Random&) { return junk; };
}

// Output n of the first that differs in bits, or -1.
template <class Data>
int FirstDifference(const Placed<Data>& x, const Placed<Data>& y) {
  for (int n = 0; n < x.size(); ++n)
    if (!SameBits(x[n], y[n])) return n;
  return -1;
}

// Runs judgeOne(filter, taps, state size) for each filter of FiltersFor whose taps, rounded to Tap, are stable.
template <class Tap, class JudgeOne>
void ForEachStableFilter(ErrorJudge& judge, Random& random, VekResult (*size)(int, int*), const JudgeOne& judgeOne) {
  for (const Filter& filter : FiltersFor<Tap>(random)) {
    const std::optional<std::vector<Tap>> taps = RoundedTaps<Tap>(filter);
    if (!taps) {
      judge.Skip();
      continue;
    }
    int bytes = 0;
    ASSERT_EQ(size(filter.Order(), &bytes), vekResultOk) << filter.name;
    judgeOne(filter, *taps, bytes);
  }
}

template <class Tap, class Data>
void JudgeForm(const Form<Tap, Data>& form) {
  using Precise = Scalar<Tap, long double>;
  using Plain = Scalar<Tap, Part<Tap>>;
  constexpr bool kInteger = std::integral<Part<Data>>;
  // The header promises the bits of one call, however the signal is cut, for these.
  const auto promisesPieces = [](int order) { return std::same_as<Tap, Data> && order <= 8; };
  ErrorJudge judge(form.name);
  Random random(SeedOf(form.name));
  ForEachStableFilter<Tap>(judge, random, form.size, [&](const Filter& filter, const std::vector<Tap>& taps, int size) {
    const int order = filter.Order();
    const std::vector<Precise> exactTaps = ConvertAll<Precise>(taps);
    const std::vector<Plain> plainTaps = ConvertAll<Plain>(taps);
    struct Signal {
      std::string what;
      std::vector<Data> x;
      int scaleFactor = 0;
      Reference reference;
    };
    std::vector<Signal> signals;
    for (const Shape shape : {Shape::kNoise, Shape::kStep}) {
      Signal& signal = signals.emplace_back();
      signal.what = filter.name + (shape == Shape::kNoise ? ", noise" : ", step");
      signal.x = MakeSignal<Data>(random, shape, kSignalLength);
      std::vector<Exact> want =
          ConvertAll<Exact>(Transposed(exactTaps, std::vector<Precise>(order), ConvertAll<Precise>(signal.x)));
      signal.scaleFactor = kInteger ? ScaleFactorFor<Data>(want) : 0;
      const long double scale = std::ldexp(1.0L, -signal.scaleFactor);
      for (Exact& y : want) y = Wanted<Data>(y, scale);
      signal.reference = ReferenceOf(std::move(want), signal.x, scale);
    }
    for (const CallerMode& mode : kModes) {
      // The plain recursion's error, its outputs stored as the data's type holds them.
      Errors errors{.floor = Floor<Tap, Data>()};
      for (const Signal& signal : signals)
        for (const Grouping grouping : kGroupings)
          MxcsrAfter(mode.word, [&] {
            const std::vector<Plain> y =
                Transposed(plainTaps, std::vector<Plain>(order), ConvertAll<Plain>(signal.x), grouping);
            long double error = 0;
            if constexpr (kInteger) {
              const long double scale = std::ldexp(1.0L, -signal.scaleFactor);
              std::vector<Exact> scaled(y.size());
              for (size_t n = 0; n < y.size(); ++n) scaled[n] = Wanted<Data>(Convert<Exact>(y[n]), scale);
              error = RelativeError<Tap>(scaled, signal.reference);
            } else {
              error = RelativeError<Data>(ConvertAll<Data>(y), signal.reference);
            }
            errors.AddPlain(error);
          });

      for (const Signal& signal : signals) {
        // The noise whole out of place and in pieces in place, the step the other way round.
        const bool noise = &signal == &signals[0];
        const Call<Data>& whole = noise ? form.outOfPlace : form.inPlace;
        const Call<Data>& cut = noise ? form.inPlace : form.outOfPlace;
        JunkBuffer buffer(random, size);
        Placed<Data> once(random, kSignalLength, Junk<Data>(random)), pieces(random, kSignalLength, Junk<Data>(random));
        VekIirState* state = nullptr;
        VekResult result = vekResultOk, cutResult = vekResultOk;
        RunUnderMxcsr(mode.word, [&] {
          result = form.init(&state, taps.data(), order, nullptr, buffer.data());
          if (result == vekResultOk)
            result = whole(signal.x.data(), once.data(), kSignalLength, state, signal.scaleFactor);
        });
        ASSERT_EQ(result, vekResultOk) << form.name << ", " << signal.what;
        std::vector<int> cuts;
        for (int at = 0; at < kSignalLength;) {
          at = std::min(kSignalLength, at + 1 + static_cast<int>(random() % (random() % 3 ? 400 : 9)));
          cuts.push_back(at);
        }
        RunUnderMxcsr(mode.word, [&] {
          cutResult = form.init(&state, taps.data(), order, nullptr, buffer.data());
          for (int from = 0; const int to : cuts) {
            if (cutResult == vekResultOk)
              cutResult = cut(signal.x.data() + from, pieces.data() + from, to - from, state, signal.scaleFactor);
            from = to;
          }
        });
        ASSERT_EQ(cutResult, vekResultOk) << form.name << ", " << signal.what << " in pieces";

        const auto judged = [&](const Placed<Data>& got) {
          errors.finite = true;
          errors.got = RelativeError<Data>(std::vector<Data>(got.data(), got.data() + kSignalLength), signal.reference,
                                           &errors.finite);
          return errors;
        };
        judge.Check(mode, signal.what, judged(once));
        if (!promisesPieces(order)) {
          judge.Check(mode, signal.what + " in pieces", judged(pieces));
        } else if (const int n = FirstDifference(once, pieces); n >= 0) {
          judge.Mismatch(mode, signal.what, n);
        }
      }
    }
  });
}

template <class Tap, class Data>
struct ZeroPhaseForm {
  std::string name;
  VekResult (*size)(int order, int* bytes);
  VekResult (*init)(VekIirIirState**, const Tap*, int, const Tap*, uint8_t*);
  VekResult (*outOfPlace)(const Data*, Data*, int, VekIirIirState*);
  VekResult (*inPlace)(Data*, int, VekIirIirState*);
};

// Noise through both paths of the zero-phase filters, short signals and long, and a step; in place and out of place.
struct ZeroPhaseSignal {
  Shape shape;
  int len;
  bool inPlace;
};
constexpr ZeroPhaseSignal kZeroPhaseSignals[] = {
    {Shape::kNoise, kSignalLength, false}, {Shape::kNoise, 700, true}, {Shape::kStep, 1500, true}};

template <class Tap, class Data>
void JudgeZeroPhase(const ZeroPhaseForm<Tap, Data>& form) {
  ErrorJudge judge(form.name);
  Random random(SeedOf(form.name));
  ForEachStableFilter<Tap>(judge, random, form.size, [&](const Filter& filter, const std::vector<Tap>& taps, int size) {
    const int order = filter.Order();
    const std::vector<long double> exactTaps = ConvertAll<long double>(taps);
    std::vector<std::vector<Data>> inputs;
    std::vector<Reference> wanted;
    for (const ZeroPhaseSignal& signal : kZeroPhaseSignals) {
      inputs.push_back(MakeSignal<Data>(random, signal.shape, signal.len));
      wanted.push_back(ReferenceOf(ConvertAll<Exact>(ForwardBackward(exactTaps, ConvertAll<long double>(inputs.back()),
                                                                     [](long double v) { return v; })),
                                   inputs.back(), 1));
    }
    for (const CallerMode& mode : kModes) {
      Errors errors{.floor = Floor<Tap, Data>()};
      for (size_t s = 0; s < inputs.size(); ++s)
        for (const Grouping grouping : kGroupings)
          MxcsrAfter(mode.word, [&] {
            const auto store = [](Tap v) { return static_cast<Tap>(static_cast<Data>(v)); };
            const std::vector<Tap> y = ForwardBackward(taps, ConvertAll<Tap>(inputs[s]), store, grouping);
            errors.AddPlain(RelativeError<Data>(ConvertAll<Data>(y), wanted[s]));
          });
      for (size_t s = 0; s < inputs.size(); ++s) {
        const ZeroPhaseSignal& signal = kZeroPhaseSignals[s];
        const std::vector<Data>& x = inputs[s];
        const std::string what = filter.name + (signal.shape == Shape::kNoise ? ", noise of " : ", step of ") +
                                 std::to_string(signal.len) + (signal.inPlace ? " in place" : "");
        JunkBuffer buffer(random, size);
        Placed<Data> dst(random, signal.len, Junk<Data>(random));
        if (signal.inPlace) std::copy(x.begin(), x.end(), dst.data());
        VekIirIirState* state = nullptr;
        VekResult result = vekResultOk;
        RunUnderMxcsr(mode.word, [&] {
          result = form.init(&state, taps.data(), order, nullptr, buffer.data());
          if (result != vekResultOk) return;
          result = signal.inPlace ? form.inPlace(dst.data(), signal.len, state)
                                  : form.outOfPlace(x.data(), dst.data(), signal.len, state);
        });
        ASSERT_EQ(result, vekResultOk) << form.name << ", " << what;
        errors.finite = true;
        errors.got =
            RelativeError<Data>(std::vector<Data>(dst.data(), dst.data() + signal.len), wanted[s], &errors.finite);
        judge.Check(mode, what, errors);
      }
    }
  });
}

// An export of its own filter and its in-place form, with the state functions of their types.
template <class Tap, class Data, class Filter, class InPlace>
void JudgeForm(std::string name, VekResult (*size)(int, int*),
               VekResult (*init)(VekIirState**, const Tap*, int, const Tap*, uint8_t*), Filter filter,
               InPlace inPlace) {
  JudgeForm(Form<Tap, Data>{name, size, init, Through<Data>(filter), Through<Data>(inPlace)});
}

TEST(IirOrder, SinglePrecisionTaps) {
  JudgeForm<float, float>("veksIIR_32f", veksIIRGetStateSize_32f, veksIIRInit_32f, veksIIR_32f, veksIIR_32f_I);
  JudgeForm<Vek32fc, Vek32fc>("veksIIR_32fc", veksIIRGetStateSize_32fc, veksIIRInit_32fc, veksIIR_32fc, veksIIR_32fc_I);
}
TEST(IirOrder, SinglePrecisionTapsOnShorts) {
  JudgeForm<float, int16_t>("veksIIR32f_16s_Sfs", veksIIRGetStateSize32f_16s, veksIIRInit32f_16s, veksIIR32f_16s_Sfs,
                            veksIIR32f_16s_ISfs);
  JudgeForm<Vek32fc, Vek16sc>("veksIIR32fc_16sc_Sfs", veksIIRGetStateSize32fc_16sc, veksIIRInit32fc_16sc,
                              veksIIR32fc_16sc_Sfs, veksIIR32fc_16sc_ISfs);
}
TEST(IirOrder, DoublePrecisionTaps) {
  JudgeForm<double, double>("veksIIR_64f", veksIIRGetStateSize_64f, veksIIRInit_64f, veksIIR_64f, veksIIR_64f_I);
  JudgeForm<Vek64fc, Vek64fc>("veksIIR_64fc", veksIIRGetStateSize_64fc, veksIIRInit_64fc, veksIIR_64fc, veksIIR_64fc_I);
}
TEST(IirOrder, DoublePrecisionTapsOnSinglePrecisionData) {
  JudgeForm<double, float>("veksIIR64f_32f", veksIIRGetStateSize64f_32f, veksIIRInit64f_32f, veksIIR64f_32f,
                           veksIIR64f_32f_I);
  JudgeForm<Vek64fc, Vek32fc>("veksIIR64fc_32fc", veksIIRGetStateSize64fc_32fc, veksIIRInit64fc_32fc, veksIIR64fc_32fc,
                              veksIIR64fc_32fc_I);
}
TEST(IirOrder, DoublePrecisionTapsOnInts) {
  JudgeForm<double, int32_t>("veksIIR64f_32s_Sfs", veksIIRGetStateSize64f_32s, veksIIRInit64f_32s, veksIIR64f_32s_Sfs,
                             veksIIR64f_32s_ISfs);
  JudgeForm<Vek64fc, Vek32sc>("veksIIR64fc_32sc_Sfs", veksIIRGetStateSize64fc_32sc, veksIIRInit64fc_32sc,
                              veksIIR64fc_32sc_Sfs, veksIIR64fc_32sc_ISfs);
}
TEST(IirOrder, DoublePrecisionTapsOnShorts) {
  JudgeForm<double, int16_t>("veksIIR64f_16s_Sfs", veksIIRGetStateSize64f_16s, veksIIRInit64f_16s, veksIIR64f_16s_Sfs,
                             veksIIR64f_16s_ISfs);
  JudgeForm<Vek64fc, Vek16sc>("veksIIR64fc_16sc_Sfs", veksIIRGetStateSize64fc_16sc, veksIIRInit64fc_16sc,
                              veksIIR64fc_16sc_Sfs, veksIIR64fc_16sc_ISfs);
}

TEST(IirOrder, ZeroPhase) {
  JudgeZeroPhase(ZeroPhaseForm<float, float>{"veksIIRIIR_32f", veksIIRIIRGetStateSize_32f, veksIIRIIRInit_32f,
                                             veksIIRIIR_32f, veksIIRIIR_32f_I});
  JudgeZeroPhase(ZeroPhaseForm<double, float>{"veksIIRIIR64f_32f", veksIIRIIRGetStateSize64f_32f, veksIIRIIRInit64f_32f,
                                              veksIIRIIR64f_32f, veksIIRIIR64f_32f_I});
  JudgeZeroPhase(ZeroPhaseForm<double, double>{"veksIIRIIR_64f", veksIIRIIRGetStateSize_64f, veksIIRIIRInit_64f,
                                               veksIIRIIR_64f, veksIIRIIR_64f_I});
}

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
  JudgeForm(Form<Tap, Data>{name, Other::Size, Other::Init, filter, filter});
}

TEST(IirOrder, JudgePassesASoundFilterOfOtherSteps) {
  JudgeOtherSteps<float, float>("steps of 32f");
  JudgeOtherSteps<Vek32fc, Vek16sc>("steps of 32fc on 16sc");
  JudgeOtherSteps<double, float>("steps of 64f on 32f");
  using Other = OtherSteps<double>;
  JudgeZeroPhase(ZeroPhaseForm<double, double>{"zero-phase steps of 64f", Other::Size, Other::ZeroPhaseInit,
                                               Other::ZeroPhase<double>, Other::ZeroPhaseInPlace<double>});
}

}  // namespace
}  // namespace vek::test
