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
// formed in double precision, rounded to nearest with subnormals flushed, in an order that the source fixes
// (contraction is off), so both compilers make the same choice, in every caller mode.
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

// The caller's taps b0..bN, a0..aN, divided by a0 as they are read, or as they are. They may lie at any byte.
template <class T>
class Taps {
 public:
  Taps(const T* taps, int order) : taps_(taps), order_(order), scale_(Reciprocal(Given(order + 1))) {}

  Wide<T> b(int k) const { return k <= order_ ? scale_ * Given(k) : Wide<T>{}; }
  Wide<T> a(int k) const { return k <= order_ ? scale_ * Given(order_ + 1 + k) : Wide<T>{}; }
  Wide<T> GivenA(int k) const { return Given(order_ + 1 + k); }
  Wide<T> Scale() const { return scale_; }

 private:
  Wide<T> Given(int k) const { return Widened(simd::Load<T>(taps_ + k)); }

  const T* taps_;
  int order_;
  Wide<T> scale_;
};

// The sums of |g[n]|, of |g[n]|^2 and of |g[n]| over the last quarter, with g[0] to g[kColumns - 1].
template <class W, int kColumns>
struct Response {
  double g1 = 0, g2 = 0, tail = 0;
  W g[kColumns] = {};
};

// g[n] = -sum a[k]·g[n-k] / a0, the sum dealt to four chains. The last N values of g, newest last, stay in `window`,
// which holds `capacity` of them; when it is full the last N move to its start.
template <int kColumns, class T>
Response<Wide<T>, kColumns> ImpulseResponse(const Taps<T>& taps, int order, Wide<T>* window, int capacity) {
  using W = Wide<T>;
  Response<W, kColumns> sums;
  double g1 = 0, g2 = 0, tail = 0;
  int quiet = 0;
  for (int k = 0; k < order; ++k) window[k] = W{};
  const W scale = taps.Scale();
  int newest = order;  // Where g[n] goes.
  for (int n = 0; n < kLength; ++n) {
    if (newest == capacity) {
      for (int k = 0; k < order; ++k) window[k] = window[capacity - order + k];
      newest = order;
    }
    const W* last = window + newest;
    W chain0{}, chain1{}, chain2{}, chain3{};
    int k = 1;
    for (; k + 3 <= order; k += 4) {
      chain0 = chain0 + taps.GivenA(k) * last[-k];
      chain1 = chain1 + taps.GivenA(k + 1) * last[-k - 1];
      chain2 = chain2 + taps.GivenA(k + 2) * last[-k - 2];
      chain3 = chain3 + taps.GivenA(k + 3) * last[-k - 3];
    }
    if (k <= order) chain0 = chain0 + taps.GivenA(k) * last[-k];
    if (k + 1 <= order) chain1 = chain1 + taps.GivenA(k + 1) * last[-k - 1];
    if (k + 2 <= order) chain2 = chain2 + taps.GivenA(k + 2) * last[-k - 2];
    const W g = n == 0 ? One<W>() : -(scale * ((chain0 + chain1) + (chain2 + chain3)));
    window[newest++] = g;

    const double size = Magnitude(g);
    g1 += size, g2 += Norm(g);
    if (n >= kLength / 4 * 3) tail += size;
    if (n < kColumns) sums.g[n] = g;
    // Once N values in a row have fallen below 2^-100 of the sum, nothing that they can still give counts.
    quiet = size <= 0x1p-100 * g1 ? quiet + 1 : 0;
    if (quiet >= order && n >= kColumns) break;
  }
  sums.g1 = g1, sums.g2 = g2, sums.tail = tail;
  return sums;
}

// The largest sums, over the outputs of one product, of its weights' magnitudes: those of the N outputs before it, and
// those of the inputs (the block matrix) or of the feed-forward values (the rows) times the 2-norm of b, their size.
// The weight of y[n - 1 - i] in y[n + c] is -sum g[j]·a[c - j + 1 + i] over j to c, that of x[n + c - m] sum g[j]·b[m -
// j], and that of the feed-forward value w[n + c - j] is g[j].
struct Weights {
  double outputs = 0, inputs = 0;
};

template <int kColumns, class T>
Weights EngineWeights(const Taps<T>& taps, int order, const Wide<T>* g, bool blocks) {
  using W = Wide<T>;
  double b2 = 0;
  for (int k = 0; k <= order; ++k) b2 += Norm(taps.b(k));
  Weights most;
  for (int c = 0; c < kColumns; ++c) {
    double outputs = 0, inputs = 0;
    for (int i = 0; i < order; ++i) {
      W weight{};
      for (int j = 0; j <= c; ++j) weight = weight + g[j] * taps.a(c - j + 1 + i);
      outputs += Magnitude(weight);
    }
    if (blocks) {
      for (int m = 0; m <= order + c; ++m) {
        W weight{};
        for (int j = std::max(0, m - order); j <= std::min(c, m); ++j) weight = weight + g[j] * taps.b(m - j);
        inputs += Magnitude(weight);
      }
    } else {
      for (int j = 0; j <= c; ++j) inputs += Magnitude(g[j]);
      inputs *= std::sqrt(b2);
    }
    most.outputs = std::max(most.outputs, outputs), most.inputs = std::max(most.inputs, inputs);
  }
  return most;
}

// The steps' roundings of one sample, of the terms with an output, a[k]·y and the output itself, and of those with the
// input, b[k]·x.
Weights StepRoundings(const auto& taps, int order) {
  double outputs = 1, inputs = 0;
  for (int k = 0; k <= order; ++k) outputs += k ? Norm(taps.a(k)) : 0, inputs += Norm(taps.b(k));
  return {std::sqrt(outputs), std::sqrt(inputs)};
}

template <int kColumns, class T>
bool EngineBoundHolds(const T* given, int order, Wide<T>* window, int capacity, bool blocks) {
  const Taps<T> taps(given, order);
  const auto response = ImpulseResponse<kColumns>(taps, order, window, capacity);
  // A NaN or an infinity fails each of these.
  if (!(response.g1 < HUGE_VAL) || !(response.tail <= 0x1p-10 * response.g1)) return false;
  const Weights engine = EngineWeights<kColumns>(taps, order, response.g, blocks), steps = StepRoundings(taps, order);
  // The outputs and the inputs may be of any size to one another: each part of the engine's error is held to the same
  // part of the steps'.
  const double bound = kFactor * std::sqrt(response.g2) / response.g1;
  return engine.outputs <= bound * steps.outputs && (engine.inputs == 0 || engine.inputs <= bound * steps.inputs);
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
  // Subnormals are flushed, where a response that dies away would spend most of its time.
  constexpr uint32_t kMode = mxcsr::kDefault | mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero;
  return RunGuarded<Restore::kWholeWord>(kMode, mxcsr::kControl, judge);
}

template bool FusedEngineHolds(const float*, GeneralState<float>&, Kind);
template bool FusedEngineHolds(const double*, GeneralState<double>&, Kind);
template bool FusedEngineHolds(const Vek32fc*, GeneralState<Vek32fc>&, Kind);
template bool FusedEngineHolds(const Vek64fc*, GeneralState<Vek64fc>&, Kind);

}  // namespace vek::iir
