// The FFT method of the filters, convolutions and correlations, judged against their defining sums in long double
// within the bound that the headers state for it, over signals from the whole range: next to the bounds where the
// spectra or their products would pass it, ordinary, near the subnormal range, and with an infinity or a NaN.
#include <array>
#include <bit>
#include <complex>

#include "tests/range/judge.h"
#include "veks/convolve.h"
#include "veks/fir.h"

namespace vek::test {
namespace {

using Precise = std::complex<long double>;

template <class T>
Precise AsPrecise(const Reading& read, T x) {
  if constexpr (ComplexElement<T>) {
    return {read(x.re), read(x.im)};
  } else {
    return read(x);
  }
}

template <class T>
T OfPart(Part<T> x) {
  if constexpr (ComplexElement<T>) {
    return {x, 0};
  } else {
    return x;
  }
}

// The headers' bound: (order + 1)·2^-20 (single precision) or (order + 1)·2^-49 times the product of the root sums of
// squares of the two signals, and the least normal number times 2^(order + 1)·(the sums of the magnitudes of both) +
// 4·order more.
template <class Real>
inline constexpr Bound kFftBound{.relative = std::same_as<Real, float> ? 0x1p-20 : 0x1p-49, .flushes = false};

struct Norms {
  long double squares = 0, magnitudes = 0;
};
template <class T>
Norms NormsOf(const Reading& read, const T* x, int len) {
  Norms norms;
  for (int n = 0; n < len; ++n) {
    if (!IsFinite(x[n])) continue;
    const Precise z = AsPrecise(read, x[n]);
    norms.squares += std::norm(z);
    norms.magnitudes += std::abs(z.real()) + std::abs(z.imag());
  }
  return norms;
}

// The magnitude that an output's error is relative to, with the bound's relative part.
template <class Real>
long double ErrorScale(const Norms& a, const Norms& b, int order) {
  const long double least = std::numeric_limits<Real>::min();
  const long double below = least * (std::ldexp(2.0L, order) * (a.magnitudes + b.magnitudes) + 4 * order);
  return (order + 1) * std::sqrt(a.squares) * std::sqrt(b.squares) + below / kFftBound<Real>.relative;
}

// A part of an output within the bound. Where the bound reaches past the largest finite value on the side of an
// infinity that came out, the headers let the output be that infinity though its sum is finite: its error, relative to
// the signals' scale, may itself overflow.
template <class Real>
Expected WantPart(long double sum, long double scale, Real got, const CallerMode& mode) {
  const long double reach = kFftBound<Real>.Widening(mode) * kFftBound<Real>.relative * scale;
  if (std::isinf(got) && RoundsToInfinity<Real>(got > 0 ? sum + reach : sum - reach, mode)) return Unjudged();
  return {sum, scale};
}

template <class T>
auto Want(Precise sum, long double scale, T got, const CallerMode& mode) {
  if constexpr (ComplexElement<T>) {
    return ExpectedComplex{WantPart(sum.real(), scale, got.re, mode), WantPart(sum.imag(), scale, got.im, mode)};
  } else {
    return WantPart(sum.real(), scale, got, mode);
  }
}

// How the signals of a call are drawn.
enum class Draw { kAnywhere, kNearOverflow, kOrdinary, kTiny, kNonFinite, kCount };

template <class T>
T WithMagnitude(Random& random, int exponent) {
  const auto part = [&] {
    const Part<T> sign = random() % 4 == 0 ? -1 : 1;
    const long double fraction = 1 + std::uniform_real_distribution<double>(0, 1)(random);
    return static_cast<Part<T>>(sign * std::ldexp(fraction, exponent));
  };
  if constexpr (ComplexElement<T>) {
    return {part(), part()};
  } else {
    return part();
  }
}

// Two signals whose spectra multiply to near 2^max_exponent at the least, where the largest outputs, of about the
// shorter length times the product of their magnitudes, still lie below it.
template <class T>
std::pair<int, int> NearOverflow(Random& random, int len1, int len2) {
  using Limits = std::numeric_limits<Part<T>>;
  const int shorter = std::bit_width(static_cast<unsigned>(std::min(len1, len2)));
  const int total = Limits::max_exponent - 2 - shorter - static_cast<int>(random() % 8);
  const int room = Limits::max_exponent - 2 - std::bit_width(static_cast<unsigned>(std::max(len1, len2)));
  const int half = total / 2, reach = std::max(room - std::abs(half), 0);
  const int first = half + static_cast<int>(random() % (2 * reach + 1)) - reach;
  return {first, total - first};
}

template <class T>
std::vector<T> Draw1(Random& random, Draw draw, int len, int exponent) {
  using Limits = std::numeric_limits<Part<T>>;
  std::vector<T> x(len);
  const int ordinary = static_cast<int>(random() % 17) - 8;
  for (T& v : x) {
    switch (draw) {
      case Draw::kAnywhere:
        v = Anywhere<T>(random);
        break;
      case Draw::kNearOverflow:
        v = WithMagnitude<T>(random, exponent);
        break;
      case Draw::kTiny:
        v = WithMagnitude<T>(random, Limits::min_exponent - static_cast<int>(random() % Limits::digits));
        break;
      default:
        v = WithMagnitude<T>(random, ordinary);
    }
  }
  return x;
}

// Signals of a pair: one of them may be tiny while the other is ordinary, and one element of one of them may be
// infinite or a NaN.
template <class T>
std::pair<std::vector<T>, std::vector<T>> DrawPair(Random& random, Draw draw, int len1, int len2) {
  const auto [e1, e2] = NearOverflow<T>(random, len1, len2);
  const Draw other = draw == Draw::kTiny && random() % 2 ? Draw::kOrdinary : draw;
  std::vector<T> a = Draw1<T>(random, draw, len1, e1), b = Draw1<T>(random, other, len2, e2);
  if (draw == Draw::kNonFinite) {
    using Limits = std::numeric_limits<Part<T>>;
    auto& spoiled = random() % 2 ? a : b;
    const Part<T> bad = random() % 2 ? Limits::infinity() : Limits::quiet_NaN();
    spoiled[random() % spoiled.size()] = OfPart<T>(bad);
  }
  return {std::move(a), std::move(b)};
}

int CeilLog2(int64_t n) { return std::bit_width(static_cast<uint64_t>(n - 1)); }

// The order of the FFT of two signals, as the headers give it: of the whole result, or where one is three times as
// long as the other or more, of blocks of four times the shorter.
int PairOrder(int len1, int len2) {
  const int shorter = std::min(len1, len2), longer = std::max(len1, len2);
  return longer >= 3 * shorter ? CeilLog2(2 * shorter) + 1 : CeilLog2(len1 + len2 - 1);
}

template <class T>
using PairCall = std::function<VekResult(const T*, int, const T*, int, T*, int, uint8_t*)>;

// A convolution or correlation: sum(a, b, n) is output n's defining sum, outputs(len1, len2) their count. An
// autocorrelation takes its first signal twice.
template <class T>
struct PairRow {
  std::string name;
  PairCall<T> run;
  std::function<int(int len1, int len2)> outputs;
  std::function<Precise(const std::vector<Precise>& a, const std::vector<Precise>& b, int n)> sum;
  std::function<int(int len1, int len2)> order = PairOrder;
  bool self = false;
};

// A signal as a mode reads it, with its norms, made once for each reading of subnormals.
struct ReadSignal {
  std::vector<Precise> values;
  Norms norms;
};
template <class T>
std::array<ReadSignal, 2> ReadBothWays(const std::vector<T>& x) {
  std::array<ReadSignal, 2> ways;
  for (const bool asZero : {false, true}) {
    const Reading read{.asZero = asZero};
    ReadSignal& way = ways[asZero];
    for (const T& v : x) way.values.push_back(IsFinite(v) ? AsPrecise(read, v) : Precise(0));
    way.norms = NormsOf(read, x.data(), static_cast<int>(x.size()));
  }
  return ways;
}

const std::vector<std::pair<int, int>> kPairLengths = {{1, 1},   {1, 5},    {7, 3},     {64, 64},    {100, 333},
                                                       {300, 5}, {512, 64}, {97, 1200}, {1000, 1000}};

template <class T>
void JudgePair(const PairRow<T>& row) {
  using Real = Part<T>;
  Judge judge(row.name, kFftBound<Real>);
  Random random(SeedOf(row.name));
  for (const CallerMode& mode : kModes)
    for (const auto& [len1, len2] : kPairLengths)
      for (int round = 0; round < 2 * static_cast<int>(Draw::kCount); ++round) {
        const Draw draw = static_cast<Draw>(round % static_cast<int>(Draw::kCount));
        auto [a, b] = DrawPair<T>(random, draw, len1, row.self ? len1 : len2);
        if (row.self) b = a;
        const int outputs = row.outputs(len1, len2), order = row.order(len1, len2);
        Placed<T> dst(random, outputs);
        std::vector<uint8_t> buffer(1 << 20);
        VekResult result = vekResultOk;
        RunUnderMxcsr(mode.word,
                      [&] { result = row.run(a.data(), len1, b.data(), len2, dst.data(), outputs, buffer.data()); });
        ASSERT_EQ(result, vekResultOk) << row.name << " " << len1 << " by " << len2;
        if (draw == Draw::kNonFinite) continue;  // It may spoil every output.
        const auto readA = ReadBothWays(a), readB = ReadBothWays(b);
        for (int n = 0; n < outputs; ++n)
          judge.Check(
              mode, len1, n, dst[n],
              [&](const Reading& read) {
                const ReadSignal &x = readA[read.asZero], &y = readB[read.asZero];
                return Want<T>(row.sum(x.values, y.values, n), ErrorScale<Real>(x.norms, y.norms, order), dst[n], mode);
              },
              [&] { return Inputs("len1", len1, "len2", len2) + ", draw " + std::to_string(round); });
      }
}

Precise ConvolutionAt(const std::vector<Precise>& a, const std::vector<Precise>& b, int n) {
  Precise sum = 0;
  for (int k = std::max<int>(0, n - static_cast<int>(b.size()) + 1); k < std::min<int>(a.size(), n + 1); ++k)
    sum += a[k] * b[n - k];
  return sum;
}

// Every lag from 1 - len1 on, and two beyond the last.
Precise CorrelationAt(const std::vector<Precise>& a, const std::vector<Precise>& b, int n) {
  const int lag = n + 1 - static_cast<int>(a.size());
  Precise sum = 0;
  for (int k = std::max(0, -lag); k < std::min<int>(a.size(), static_cast<int>(b.size()) - lag); ++k)
    sum += std::conj(a[k]) * b[k + lag];
  return sum;
}

template <class T>
PairRow<T> Convolution(std::string name, VekResult (*fn)(const T*, int, const T*, int, T*, int, uint8_t*)) {
  return {name,
          [=](const T* a, int len1, const T* b, int len2, T* dst, int, uint8_t* buffer) {
            return fn(a, len1, b, len2, dst, vekComputeFft, buffer);
          },
          [](int len1, int len2) { return len1 + len2 - 1; }, ConvolutionAt};
}

template <class T>
PairRow<T> CrossCorrelation(std::string name,
                            VekResult (*fn)(const T*, int, const T*, int, T*, int, int, int, uint8_t*)) {
  return {name,
          [=](const T* a, int len1, const T* b, int len2, T* dst, int dstLen, uint8_t* buffer) {
            return fn(a, len1, b, len2, dst, dstLen, 1 - len1, vekComputeFft, buffer);
          },
          [](int len1, int len2) { return len1 + len2 + 1; }, CorrelationAt};
}

// The autocorrelation of the first signal, whose FFT is twice as long.
template <class T>
PairRow<T> AutoCorrelation(std::string name, VekResult (*fn)(const T*, int, T*, int, int, uint8_t*)) {
  return {name,
          [=](const T* a, int len1, const T*, int, T* dst, int dstLen, uint8_t* buffer) {
            return fn(a, len1, dst, dstLen, vekComputeFft, buffer);
          },
          [](int len1, int) { return len1 + 2; },
          [](const std::vector<Precise>& a, const std::vector<Precise>&, int n) {
            return CorrelationAt(a, a, n + static_cast<int>(a.size()) - 1);
          },
          [](int len1, int) { return CeilLog2(2 * len1); },
          true};
}

// A single-rate filter through the FFT, whose length is the power of two above twice the taps (32f taps on 32fc data:
// above four times, in floats). Its inputs are the delay line and then the source, in place for every other call.
template <class Tap, class T>
struct FirRow {
  std::string name;
  VekResult (*init)(const Tap*, int, VekComputeMethod, uint8_t*);
  VekResult (*filter)(const T*, T*, int, const uint8_t*, const T*, T*, uint8_t*);
};

template <class Tap, class T>
void JudgeFir(const FirRow<Tap, T>& row) {
  using Real = Part<Tap>;
  constexpr bool kInterleaved = !std::same_as<Tap, T>;
  Judge judge(row.name, kFftBound<Real>);
  Random random(SeedOf(row.name));
  for (const CallerMode& mode : kModes)
    for (const int tapsLen : {1, 7, 52, 100})
      for (const int len : {1, 300, 1000})
        for (int round = 0; round < 2 * static_cast<int>(Draw::kCount); ++round) {
          const Draw draw = static_cast<Draw>(round % static_cast<int>(Draw::kCount));
          const int delay = tapsLen - 1, order = std::bit_width(static_cast<unsigned>(tapsLen)) + 1 + kInterleaved;
          const auto [e1, e2] = NearOverflow<T>(random, tapsLen, delay + len);
          const std::vector<Tap> taps =
              Draw1<Tap>(random, draw == Draw::kNonFinite ? Draw::kOrdinary : draw, tapsLen, e1);
          std::vector<T> inputs = Draw1<T>(random, draw, delay + len, e2);
          const int spoiled = draw == Draw::kNonFinite ? static_cast<int>(random() % inputs.size()) : -1;
          if (spoiled >= 0) inputs[spoiled] = OfPart<T>(std::numeric_limits<Real>::infinity());
          int setupSize = 0, bufferSize = 0;
          if constexpr (kInterleaved) {
            ASSERT_EQ(veksFIRSRGetSize32f_32fc(tapsLen, &setupSize, &bufferSize), vekResultOk);
          } else {
            const VekElementType type = ComplexElement<T>
                                            ? (std::same_as<Real, float> ? vekElementType32fc : vekElementType64fc)
                                            : (std::same_as<Real, float> ? vekElementType32f : vekElementType64f);
            ASSERT_EQ(veksFIRSRGetSize(tapsLen, type, &setupSize, &bufferSize), vekResultOk);
          }
          std::vector<uint8_t> setup(setupSize), buffer(bufferSize);
          Placed<T> dst(random, len);
          const bool inPlace = round % 2;
          if (inPlace) std::copy(inputs.begin() + delay, inputs.end(), dst.data());
          VekResult result = vekResultOk;
          RunUnderMxcsr(mode.word, [&] {
            result = row.init(taps.data(), tapsLen, vekComputeFft, setup.data());
            if (result == vekResultOk)
              result = row.filter(inPlace ? dst.data() : inputs.data() + delay, dst.data(), len, setup.data(),
                                  inputs.data(), nullptr, buffer.data());
          });
          ASSERT_EQ(result, vekResultOk) << row.name << " " << tapsLen << " taps";
          const auto readTaps = ReadBothWays(taps), readInputs = ReadBothWays(inputs);
          // An infinity spoils the outputs of the blocks that hold it, which are at most 4·tapsLen samples long.
          for (int n = 0; n < len; ++n) {
            if (spoiled >= 0 && std::abs(n + delay - spoiled) <= 4 * tapsLen) continue;
            judge.Check(
                mode, len, n, dst[n],
                [&](const Reading& read) {
                  const ReadSignal &h = readTaps[read.asZero], &x = readInputs[read.asZero];
                  Precise sum = 0;
                  for (int m = 0; m < tapsLen; ++m) sum += h.values[m] * x.values[n + delay - m];
                  return Want<T>(sum, ErrorScale<Real>(h.norms, x.norms, order), dst[n], mode);
                },
                [&] { return Inputs("tapsLen", tapsLen) + ", draw " + std::to_string(round); });
          }
        }
}

TEST(FftMethod, FiltersAreTheirSums) {
  JudgeFir(FirRow<float, float>{"veksFIRSR_32f", veksFIRSRInit_32f, veksFIRSR_32f});
  JudgeFir(FirRow<Vek32fc, Vek32fc>{"veksFIRSR_32fc", veksFIRSRInit_32fc, veksFIRSR_32fc});
  JudgeFir(FirRow<double, double>{"veksFIRSR_64f", veksFIRSRInit_64f, veksFIRSR_64f});
  JudgeFir(FirRow<Vek64fc, Vek64fc>{"veksFIRSR_64fc", veksFIRSRInit_64fc, veksFIRSR_64fc});
  JudgeFir(FirRow<float, Vek32fc>{"veksFIRSR32f_32fc", veksFIRSRInit32f_32fc, veksFIRSR32f_32fc});
}

// Finite signals of one value each, whose spectra or their products pass the range while every sum lies in it: through
// the FFT they gave NaN everywhere. Each output is the sum of equal terms, and the calls raise neither overflow nor
// invalid.
struct Constant {
  long double value;
  int len;
};

template <class T>
void ExpectSums(const std::string& what, const std::vector<T>& got, Constant a, Constant b, int order,
                const std::function<int(int n)>& terms) {
  using Real = Part<T>;
  const Norms na{a.value * a.value * a.len, std::abs(a.value) * a.len};
  const Norms nb{b.value * b.value * b.len, std::abs(b.value) * b.len};
  Judge judge(what, kFftBound<Real>);
  for (size_t n = 0; n < got.size(); ++n)
    judge.Check(
        kModes[0], static_cast<int>(got.size()), static_cast<int>(n), got[n],
        [&](const Reading&) {
          return Expected{terms(n) * a.value * b.value, ErrorScale<Real>(na, nb, order)};
        },
        [] { return std::string(); });
}

template <class Call>
void ExpectNoOverflow(const std::string& what, const Call& call) {
  const auto [result, raised] = ResultAndFlags(call, mxcsr::kOverflowFlag | mxcsr::kInvalidFlag);
  EXPECT_EQ(result, vekResultOk) << what;
  EXPECT_EQ(raised, 0u) << what;
}

TEST(FftMethod, FiniteSignalsWhoseSpectraPassTheRange) {
  {
    const Constant taps{0x1.6p+124L, 64}, x{0x1.0624dep-10L, 512};
    for (const VekComputeMethod method : {vekComputeAuto, vekComputeFft}) {
      std::vector<float> h(taps.len, taps.value), src(x.len, x.value), dst(x.len);
      int setupSize, bufferSize;
      ASSERT_EQ(veksFIRSRGetSize(taps.len, vekElementType32f, &setupSize, &bufferSize), vekResultOk);
      std::vector<uint8_t> setup(setupSize), buffer(bufferSize);
      ExpectNoOverflow("veksFIRSRInit_32f",
                       [&] { return veksFIRSRInit_32f(h.data(), taps.len, method, setup.data()); });
      ExpectNoOverflow("veksFIRSR_32f", [&] {
        return veksFIRSR_32f(src.data(), dst.data(), x.len, setup.data(), nullptr, nullptr, buffer.data());
      });
      ExpectSums("veksFIRSR_32f", dst, taps, x, 8, [&](int n) { return std::min(n + 1, taps.len); });
      // The same memory, built again for taps whose spectrum stays in range, reads nothing of the first.
      const std::vector<float> ordinary(taps.len, 0.5f);
      ASSERT_EQ(veksFIRSRInit_32f(ordinary.data(), taps.len, method, setup.data()), vekResultOk);
      veksFIRSR_32f(src.data(), dst.data(), x.len, setup.data(), nullptr, nullptr, buffer.data());
      ExpectSums("veksFIRSR_32f again", dst, {0.5L, taps.len}, x, 8, [&](int n) { return std::min(n + 1, taps.len); });
    }
  }
  {
    const Constant taps{0x1.8p+1017L, 74}, x{0.5L, 1024};
    std::vector<double> h(taps.len, taps.value), src(x.len, x.value), dst(x.len);
    int setupSize, bufferSize;
    ASSERT_EQ(veksFIRSRGetSize(taps.len, vekElementType64f, &setupSize, &bufferSize), vekResultOk);
    std::vector<uint8_t> setup(setupSize), buffer(bufferSize);
    ASSERT_EQ(veksFIRSRInit_64f(h.data(), taps.len, vekComputeFft, setup.data()), vekResultOk);
    // In place, with the delay line in the array of the new one.
    std::vector<double> delay(taps.len - 1, x.value);
    ExpectNoOverflow("veksFIRSR_64f", [&] {
      dst = src;
      return veksFIRSR_64f(dst.data(), dst.data(), x.len, setup.data(), delay.data(), delay.data(), buffer.data());
    });
    ExpectSums("veksFIRSR_64f", dst, taps, x, 8, [&](int) { return taps.len; });
  }
  {
    const Constant a{0x1.6p+124L, 64}, b{0x1.0624dep-10L, 512};
    std::vector<float> src1(a.len, a.value), src2(b.len, b.value), dst(a.len + b.len - 1);
    int size;
    ASSERT_EQ(veksConvolveGetBufferSize(a.len, b.len, vekElementType32f, vekComputeAuto, &size), vekResultOk);
    std::vector<uint8_t> buffer(size);
    ExpectNoOverflow("veksConvolve_32f", [&] {
      return veksConvolve_32f(src1.data(), a.len, src2.data(), b.len, dst.data(), vekComputeAuto, buffer.data());
    });
    ExpectSums("veksConvolve_32f", dst, a, b, PairOrder(a.len, b.len), [&](int n) {
      return std::min({n + 1, a.len, a.len + b.len - 1 - n});
    });
    // With overflow unmasked it does not trap.
    MxcsrAfter(mxcsr::kDefault & ~mxcsr::kOverflowMask, [&] {
      veksConvolve_32f(src1.data(), a.len, src2.data(), b.len, dst.data(), vekComputeAuto, buffer.data());
    });
  }
  {
    // Alternating signs: the spectrum is 1300·2^58 at half the sampling rate, and its square passes the range.
    constexpr int kLen = 1300;
    std::vector<float> src(kLen), dst(kLen);
    for (int n = 0; n < kLen; ++n) src[n] = n % 2 ? -0x1p+58f : 0x1p+58f;
    int size;
    ASSERT_EQ(veksAutoCorrNormGetBufferSize(kLen, kLen, vekElementType32f, vekComputeAuto, &size), vekResultOk);
    std::vector<uint8_t> buffer(size);
    ExpectNoOverflow("veksAutoCorrNorm_32f", [&] {
      return veksAutoCorrNorm_32f(src.data(), kLen, dst.data(), kLen, vekComputeAuto, buffer.data());
    });
    const Constant x{0x1p+58L, kLen};
    ExpectSums("veksAutoCorrNorm_32f", dst, x, x, CeilLog2(2 * kLen),
               [&](int n) { return (n % 2 ? -1 : 1) * (kLen - n); });
  }
}

TEST(FftMethod, ConvolutionsAreTheirSums) {
  JudgePair(Convolution<float>("veksConvolve_32f", veksConvolve_32f));
  JudgePair(Convolution<double>("veksConvolve_64f", veksConvolve_64f));
}

TEST(FftMethod, CrossCorrelationsAreTheirSums) {
  JudgePair(CrossCorrelation<float>("veksCrossCorrNorm_32f", veksCrossCorrNorm_32f));
  JudgePair(CrossCorrelation<Vek32fc>("veksCrossCorrNorm_32fc", veksCrossCorrNorm_32fc));
  JudgePair(CrossCorrelation<double>("veksCrossCorrNorm_64f", veksCrossCorrNorm_64f));
  JudgePair(CrossCorrelation<Vek64fc>("veksCrossCorrNorm_64fc", veksCrossCorrNorm_64fc));
}

// A correlation whose first signal is the longer runs in blocks that give the conjugates of its outputs. Imaginary
// parts beyond the range round as the mode does: downward a positive one gives the largest finite value, upward a
// negative one its negative. Conjugated after they were multiplied back, they came out as infinities of the other sign.
template <class T>
void ExpectMirroredOverflowRounded(VekResult (*fn)(const T*, int, const T*, int, T*, int, int, int, uint8_t*)) {
  using Real = Part<T>;
  constexpr int kLen1 = 300, kLen2 = 5, kOutputs = kLen1 + kLen2 - 1;
  const Real half = std::ldexp(Real{1}, std::numeric_limits<Real>::max_exponent * 3 / 4);
  int size = 0;
  ASSERT_EQ(veksCrossCorrNormGetBufferSize(kLen1, kLen2, kOutputs, 1 - kLen1,
                                           std::same_as<Real, float> ? vekElementType32fc : vekElementType64fc,
                                           vekComputeFft, &size),
            vekResultOk);
  std::vector<uint8_t> buffer(size);
  for (const CallerMode& mode : {kModes[4], kModes[5]}) {
    const Real sign = mode.word == kModes[4].word ? 1 : -1;
    const std::vector<T> a(kLen1, T{half, 0}), b(kLen2, T{0, sign * half});
    std::vector<T> dst(kOutputs);
    RunUnderMxcsr(mode.word, [&] {
      EXPECT_EQ(fn(a.data(), kLen1, b.data(), kLen2, dst.data(), kOutputs, 1 - kLen1, vekComputeFft, buffer.data()),
                vekResultOk);
    });
    const Real largest = sign * std::numeric_limits<Real>::max();
    const int wrong = static_cast<int>(std::count_if(dst.begin(), dst.end(), [&](T x) { return x.im != largest; }));
    EXPECT_EQ(wrong, 0) << mode.name << " mode: lag " << 1 - kLen1 << " gives " << Hex(dst[0]);
  }
}

TEST(FftMethod, MirroredCorrelationsRoundTowardTheirSide) {
  ExpectMirroredOverflowRounded<Vek32fc>(veksCrossCorrNorm_32fc);
  ExpectMirroredOverflowRounded<Vek64fc>(veksCrossCorrNorm_64fc);
}

TEST(FftMethod, AutoCorrelationsAreTheirSums) {
  JudgePair(AutoCorrelation<float>("veksAutoCorrNorm_32f", veksAutoCorrNorm_32f));
  JudgePair(AutoCorrelation<Vek32fc>("veksAutoCorrNorm_32fc", veksAutoCorrNorm_32fc));
  JudgePair(AutoCorrelation<double>("veksAutoCorrNorm_64f", veksAutoCorrNorm_64f));
  JudgePair(AutoCorrelation<Vek64fc>("veksAutoCorrNorm_64fc", veksAutoCorrNorm_64fc));
}

}  // namespace
}  // namespace vek::test
