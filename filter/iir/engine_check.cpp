// The fused engines fold several steps of the recursion into one product: the block matrix of orders 1 to 8 folds a
// block of eight outputs, the look-ahead rows fold four. Their weights are formed in double precision and rounded to
// the taps', so the rounded engine is a slightly different filter, the same one block after block: its error is
// coherent and grows with the filter's peak gain, where the roundings of the one-sample steps, to nearest, are
// incoherent and grow only with the gain's 2-norm. Init compares bounds of the two, computed from the taps:
//
//  - g, the impulse response of 1/A over kLength samples, and f that of B/A. If g has not died away within them (its
//    last quarter holds more than 2^-10 of its 1-norm), the poles lie too near the unit circle for any bound to be
//    tight, and the state takes the steps.
//  - The engine's error on an output is at most a few units of the taps' precision times the sum of its weights'
//    magnitudes, each times the size of what it multiplies (past outputs, of size s_y, and inputs, of size 1), and it
//    reaches the later outputs through the 1-norm of g.
//  - The steps round each term of the recursion once: b[k]·x and a[k]·y, and the output, incoherently through the
//    2-norm of g.
//
// The engine is kept where its bound is at most kFactor times the steps'. The weights' rounding is bounded by a unit
// in the last place, which holds in every rounding mode, so the choice needs no tables built in each mode. It is all
// formed in double precision in the default mode, in an order that the source fixes (contraction is off), so both
// compilers make the same choice, in every caller mode.
#include "filter/iir/engine_check.h"

#include <cmath>

#include "core/fp_env.h"
#include "filter/iir/block.h"

namespace vek::iir {
namespace {

// The samples of g that Init forms: a pole of radius 0.995 has fallen to 2^-8 of its start within three quarters.
constexpr int kLength = 2048;
constexpr int kFactor = 8;

struct Complex {
  double re, im;

  friend Complex operator+(Complex x, Complex y) { return {x.re + y.re, x.im + y.im}; }
  friend Complex operator-(Complex x) { return {-x.re, -x.im}; }
  friend Complex operator*(Complex x, Complex y) { return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re}; }
};

inline double Norm(double x) { return x * x; }
inline double Norm(Complex x) { return x.re * x.re + x.im * x.im; }
inline double Magnitude(double x) { return std::fabs(x); }
inline double Magnitude(Complex x) { return std::sqrt(Norm(x)); }

template <class T>
using Wide = std::conditional_t<ComplexElement<T>, Complex, double>;

template <class T>
Wide<T> Widened(T value) {
  if constexpr (ComplexElement<T>) return {value.re, value.im};
  if constexpr (!ComplexElement<T>) return value;
}

template <class W>
W One() {
  if constexpr (std::same_as<W, double>) return 1;
  if constexpr (!std::same_as<W, double>) return {1, 0};
}

template <class W>
W Reciprocal(W value) {
  if constexpr (std::same_as<W, double>) return 1 / value;
  if constexpr (!std::same_as<W, double>) {
    const double norm = Norm(value);
    return {value.re / norm, -value.im / norm};
  }
}

// The caller's taps b0..bN, a0..aN, divided by a0 as they are read.
template <class T>
class Taps {
 public:
  Taps(const T* taps, int order) : taps_(taps), order_(order), scale_(Reciprocal(Widened(taps[order + 1]))) {}

  Wide<T> b(int k) const { return k <= order_ ? scale_ * Widened(taps_[k]) : Wide<T>{}; }
  Wide<T> a(int k) const { return k <= order_ ? scale_ * Widened(taps_[order_ + 1 + k]) : Wide<T>{}; }

 private:
  const T* taps_;
  int order_;
  Wide<T> scale_;
};

// The sums of |g[n]|, |g[n]|^2, of |g[n]| over the last quarter, and of |f[n]|^2, with g[0] to g[kColumns - 1].
template <class W, int kColumns>
struct Responses {
  double g1 = 0, g2 = 0, tail = 0, f2 = 0;
  W g[kColumns] = {};
};

// g[n] = -sum a[k]·g[n-k] and f[n] = sum b[k]·g[n-k]. The last N + 1 values of g, newest last, stay in `window`, which
// holds `capacity` of them; when it is full the last N move to its start.
template <int kColumns, class T>
Responses<Wide<T>, kColumns> ImpulseResponses(const Taps<T>& taps, int order, Wide<T>* window, int capacity) {
  using W = Wide<T>;
  Responses<W, kColumns> sums;
  for (int k = 0; k < order; ++k) window[k] = W{};
  int newest = order;  // Where g[n] goes.
  for (int n = 0; n < kLength; ++n) {
    if (newest == capacity) {
      for (int k = 0; k < order; ++k) window[k] = window[capacity - order + k];
      newest = order;
    }
    W feedback{};
    for (int k = 1; k <= order; ++k) feedback = feedback + taps.a(k) * window[newest - k];
    const W g = n == 0 ? One<W>() : -feedback;
    window[newest] = g;
    W f{};
    for (int k = 0; k <= order; ++k) f = f + taps.b(k) * window[newest - k];
    ++newest;

    const double size = Magnitude(g);
    sums.g1 += size, sums.g2 += Norm(g), sums.f2 += Norm(f);
    if (n >= kLength / 4 * 3) sums.tail += size;
    if (n < kColumns) sums.g[n] = g;
  }
  return sums;
}

// The largest sum, over the outputs of one product, of its weights' magnitudes times the sizes of their values: the
// N outputs before it, of size outputSize, and the inputs (the block matrix) or the feed-forward values (the rows), of
// size 1 and the 1-norm of b. The weight of y[n - 1 - i] in y[n + c] is -sum g[j]·a[c - j + 1 + i] over j to c, that
// of x[n + c - m] sum g[j]·b[m - j], and that of the feed-forward value w[n + c - j] is g[j].
template <int kColumns, class T>
double EngineWeights(const Taps<T>& taps, int order, const Wide<T>* g, double outputSize, bool blocks) {
  using W = Wide<T>;
  double b1 = 0;
  for (int k = 0; k <= order; ++k) b1 += Magnitude(taps.b(k));
  double most = 0;
  for (int c = 0; c < kColumns; ++c) {
    double past = 0, inputs = 0;
    for (int i = 0; i < order; ++i) {
      W weight{};
      for (int j = 0; j <= c; ++j) weight = weight + g[j] * taps.a(c - j + 1 + i);
      past += Magnitude(weight);
    }
    if (blocks) {
      for (int m = 0; m <= order + c; ++m) {
        W weight{};
        for (int j = std::max(0, m - order); j <= std::min(c, m); ++j) weight = weight + g[j] * taps.b(m - j);
        inputs += Magnitude(weight);
      }
    } else {
      for (int j = 0; j <= c; ++j) inputs += Magnitude(g[j]);
      inputs *= b1;
    }
    most = std::max(most, past * outputSize + inputs);
  }
  return most;
}

// The steps' roundings of one sample: the output, and b[k]·x and a[k]·y for each k.
template <class T>
double StepRoundings(const Taps<T>& taps, int order, double outputSize) {
  double sum = Norm(outputSize + Magnitude(taps.b(0)));
  for (int k = 1; k <= order; ++k) sum += Norm(Magnitude(taps.a(k)) * outputSize + Magnitude(taps.b(k)));
  return std::sqrt(sum);
}

template <int kColumns, class T>
bool EngineBoundHolds(const T* given, int order, Wide<T>* window, int capacity, bool blocks) {
  const Taps<T> taps(given, order);
  const auto sums = ImpulseResponses<kColumns>(taps, order, window, capacity);
  // A NaN or an infinity fails each of these.
  if (!(sums.g1 < HUGE_VAL) || !(sums.f2 < HUGE_VAL) || !(sums.tail <= 0x1p-10 * sums.g1)) return false;
  const double outputSize = std::max(std::sqrt(sums.f2), 1e-300);
  const double engine = sums.g1 * EngineWeights<kColumns>(taps, order, sums.g, outputSize, blocks);
  const double steps = std::sqrt(sums.g2) * StepRoundings(taps, order, outputSize);
  return engine <= kFactor * steps;
}

}  // namespace

template <class T>
bool FusedEngineHolds(const T* taps, GeneralState<T>& state, Kind kind) {
  const int order = state.delayLength;
  if (order > kMostJudgedOrder) return false;
  auto* const window = reinterpret_cast<Wide<T>*>(state.workBuffer);
  constexpr int kCapacity = kChunk * sizeof(T) / sizeof(Wide<T>);
  static_assert(kCapacity > kMostJudgedOrder);
  const bool blocks = kind.RunsOnBlocks(order);
  const auto judge = [&] {
    if (blocks) return EngineBoundHolds<kBlockColumns>(taps, order, window, kCapacity, true);
    return EngineBoundHolds<kLookAhead>(taps, order, window, kCapacity, false);
  };
  return RunGuarded<Restore::kWholeWord>(mxcsr::kDefault, mxcsr::kControl, judge);
}

template bool FusedEngineHolds(const float*, GeneralState<float>&, Kind);
template bool FusedEngineHolds(const double*, GeneralState<double>&, Kind);
template bool FusedEngineHolds(const Vek32fc*, GeneralState<Vek32fc>&, Kind);
template bool FusedEngineHolds(const Vek64fc*, GeneralState<Vek64fc>&, Kind);

}  // namespace vek::iir
