#include "transform/other/dct.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fourier.h"
#include "tests/support/fp_state.h"
#include "tests/support/guarded.h"
#include "tests/support/small_stack.h"
#include "tests/support/values.h"
#include "veks/dct.h"
#include "veks/fft.h"

namespace vek::test {
namespace {

template <class Sample, auto kGetSize, auto kInit, auto kTransform, auto kInPlace, bool kIsInverse>
struct Kind {
  using T = Sample;
  static constexpr auto GetSize = kGetSize;
  static constexpr auto Init = kInit;
  static constexpr auto Transform = kTransform;
  static constexpr auto InPlace = kInPlace;
  static constexpr bool kInverse = kIsInverse;
};
using Forward32 = Kind<float, veksDCTFwdGetSize_32f, veksDCTFwdInit_32f, veksDCTFwd_32f, veksDCTFwd_32f_I, false>;
using Inverse32 = Kind<float, veksDCTInvGetSize_32f, veksDCTInvInit_32f, veksDCTInv_32f, veksDCTInv_32f_I, true>;
using Forward64 = Kind<double, veksDCTFwdGetSize_64f, veksDCTFwdInit_64f, veksDCTFwd_64f, veksDCTFwd_64f_I, false>;
using Inverse64 = Kind<double, veksDCTInvGetSize_64f, veksDCTInvInit_64f, veksDCTInv_64f, veksDCTInv_64f_I, true>;

// The definition, in long double: the forward's X[k] = s(k)·Σ x[n]·c(n, k) and the inverse's x[n] = Σ s(k)·X[k]·c(n,
// k), with c(n, k) = cos(pi·(2n+1)·k/(2N)). Only the outputs listed are formed.
template <bool kInverse, class T>
std::vector<long double> Definition(const std::vector<T>& in, const std::vector<size_t>& outputs) {
  const size_t len = in.size();
  std::vector<long double> cosines(4 * len);
  for (size_t j = 0; j < 4 * len; ++j) cosines[j] = std::cos(std::acos(-1.0L) * j / (2 * len));
  const auto scale = [&](size_t k) { return std::sqrt((k ? 2.0L : 1.0L) / len); };
  std::vector<long double> out;
  for (size_t o : outputs) {
    long double sum = 0;
    for (size_t i = 0; i < len; ++i) {
      const size_t n = kInverse ? o : i, k = kInverse ? i : o;
      sum += (kInverse ? scale(k) : 1) * in[i] * cosines[(2 * n + 1) * k % (4 * len)];
    }
    out.push_back(kInverse ? sum : scale(o) * sum);
  }
  return out;
}

template <class T>
constexpr long double kTolerance = std::same_as<T, float> ? 5e-6L : 1e-13L;

struct Sizes {
  int spec = -1, init = -1, work = -1;
  bool operator==(const Sizes&) const = default;
  friend void PrintTo(const Sizes& sizes, std::ostream* out) {
    *out << '{' << sizes.spec << ", " << sizes.init << ", " << sizes.work << '}';
  }
};

template <class K>
Sizes QuerySizes(int len) {
  Sizes sizes;
  EXPECT_EQ(K::GetSize(len, vekHintDefault, &sizes.spec, &sizes.init, &sizes.work), vekResultOk) << len;
  return sizes;
}

// A setup built in memory of exactly the queried size, with buffers likewise, all at the worst alignments.
template <class K>
struct Built {
  using T = K::T;

  explicit Built(int len)
      : sizes(QuerySizes<K>(len)),
        spec(sizes.spec, kWorstAlignment),
        init(sizes.init, kWorstAlignment),
        work(sizes.work, kWorstAlignment) {
    EXPECT_EQ(K::Init(&setup, len, vekHintDefault, spec.data(), sizes.init ? init.data() : nullptr), vekResultOk);
  }

  std::vector<T> Run(const std::vector<T>& in) {
    GuardedArray<T> src(in, AtOffset(sizeof(T))), dst(in.size(), AtOffset(3 * sizeof(T)));
    EXPECT_EQ(K::Transform(src.data(), dst.data(), setup, work.data()), vekResultOk);
    EXPECT_TRUE(SameValues(src.Values(), in));
    return dst.Values();
  }

  Sizes sizes;
  GuardedBytes spec, init, work;
  VekDctSetup* setup = nullptr;
};

template <class K>
class Dct : public testing::Test {};
using Kinds = testing::Types<Forward32, Inverse32, Forward64, Inverse64>;
TYPED_TEST_SUITE(Dct, Kinds);

// Every path, both parities of N and of L, and the thresholds between the paths.
TYPED_TEST(Dct, FollowsTheDefinition) {
  using K = TypeParam;
  using T = K::T;
  std::vector<int> lengths;
  for (int len = 1; len <= 53; ++len) lengths.push_back(len);
  for (int len : {64, 128, 1000, 1001, 1024}) lengths.push_back(len);
  for (int len : lengths) {
    SCOPED_TRACE(testing::Message() << "N = " << len);
    Built<K> built(len);
    const std::vector<T> in = Noise<T>(len, len);
    const std::vector<T> out = built.Run(in);
    std::vector<size_t> all(len);
    for (int i = 0; i < len; ++i) all[i] = i;
    EXPECT_LE(RelativeError(ToSignal(out), ToSignal(Definition<K::kInverse>(in, all))), kTolerance<T>);

    // In place gives the same bits, and with a spoiled work buffer too.
    GuardedArray<T> both(in, AtOffset(sizeof(T)));
    built.work.Spoil();
    ASSERT_EQ(K::InPlace(both.data(), built.setup, built.work.data()), vekResultOk);
    EXPECT_TRUE(SameValues(both.Values(), out));
  }
}

TYPED_TEST(Dct, FollowsTheDefinitionAtALargePowerOfTwo) {
  using K = TypeParam;
  using T = K::T;
  const int len = 1 << 16;
  Built<K> built(len);
  const std::vector<T> in = Noise<T>(len, 3);
  const std::vector<T> out = built.Run(in);
  std::vector<size_t> sampled;
  for (size_t k = 0; k < size_t(len); k += 997) sampled.push_back(k);
  for (size_t k : {size_t{1}, size_t(len / 2), size_t(len - 1)}) sampled.push_back(k);
  std::vector<T> got;
  for (size_t k : sampled) got.push_back(out[k]);
  EXPECT_LE(RelativeError(ToSignal(got), ToSignal(Definition<K::kInverse>(in, sampled))), 4 * kTolerance<T>);
}

// The forward of each precision undone by its inverse.
template <class Forward, class Inverse>
void CheckRoundTrip() {
  using T = Forward::T;
  for (int len : {2, 8, 16, 35, 36, 37, 45, 46, 47, 48, 50, 52, 777}) {
    SCOPED_TRACE(testing::Message() << "N = " << len);
    Built<Forward> forward(len);
    Built<Inverse> inverse(len);
    const std::vector<T> in = Noise<T>(len, 7);
    const std::vector<T> back = inverse.Run(forward.Run(in));
    EXPECT_LE(RelativeError(ToSignal(back), ToSignal(in)), 2 * kTolerance<T>);
  }
}

TEST(DctRoundTrip, ReturnsTheInput) {
  CheckRoundTrip<Forward32, Inverse32>();
  CheckRoundTrip<Forward64, Inverse64>();
}

// Every path, Init and the FFTs inside them too, on the least stack that a thread may have, or the fast path's where
// the DCT takes that, within the depth that the README gives: the fast path from its shortest odd and even lengths.
TYPED_TEST(Dct, RunsOnASmallStack) {
  using K = TypeParam;
  Deepest deepest[2];
  for (int len : {8, 30, 37, 66, 100, 256, 1000, 1023, 1024, 2046, 2048, 3000, 4096}) {
    const std::vector<typename K::T> in = Noise<typename K::T>(len, 3), onMain = Built<K>(len).Run(in);
    std::vector<typename K::T> onSmallStack;
    const auto buildAndRun = [&] { onSmallStack = Built<K>(len).Run(in); };
    const bool fast = std::same_as<typename K::T, float> && DctTakesTheFastPath(len);
    // The fast path's matrix is aligned to a page: those lengths run from every 512th byte of one.
    for (size_t lower = 0; lower < (fast ? 4096 : 1); lower += 512) {
      deepest[fast].Take(OnStackOf(fast ? kFastTransformStack : kSmallestStack, buildAndRun, lower),
                         std::to_string(len) + " points, " + std::to_string(lower) + " bytes lower");
      EXPECT_EQ(onSmallStack, onMain) << len << ", " << lower << " bytes lower";
    }
  }
  const std::string kind =
      std::string("DCT ") + (sizeof(typename K::T) == 4 ? "32f" : "64f") + (K::kInverse ? " inverse" : " forward");
  if (std::same_as<typename K::T, float>)
    ExpectDepthWithin(kind + ", on the fast path", deepest[1], kFastTransformDepth);
  ExpectDepthWithin(kind + ", the other lengths", deepest[0], kCallDepth);
}

TEST(DctSmall, MatchesItsFormulas) {
  // N = 2 is its own inverse; N = 3 takes the direct path.
  for (auto transform : {veksDCTFwd_64f, veksDCTInv_64f}) {
    Built<Forward64> forward(2);
    Built<Inverse64> inverse(2);
    const double x[] = {3, -5}, c = 0.7071067811865476;
    double y[2];
    ASSERT_EQ(transform(x, y, transform == veksDCTFwd_64f ? forward.setup : inverse.setup, nullptr), vekResultOk);
    EXPECT_EQ(y[0], std::fma(c, 3.0, c * -5.0));
    EXPECT_EQ(y[1], std::fma(c, 3.0, -(c * -5.0)));
  }
  Built<Forward64> three(3);
  const std::vector<double> x = {0.25, -1.5, 2.75};
  const std::vector<double> y = three.Run(x);
  const double c1 = std::cos(6.283185307179586 / 12 * 1), c2 = std::cos(6.283185307179586 / 12 * 2);
  const double scale0 = 1.0 / std::sqrt(3.0), scaleK = std::sqrt(2.0) / std::sqrt(3.0);
  EXPECT_EQ(y[0], (x[1] + (x[0] + x[2])) * scale0);
  EXPECT_EQ(y[1], std::fma(x[0] - x[2], c1, 0.0) * scaleK);
  EXPECT_EQ(y[2], std::fma(x[0] + x[2], c2, -x[1]) * scaleK);
}

// In the directed modes a product that is negated must be rounded before the sign changes: of x = (0, t, 0, 0), the
// last output of four points is -(A·t) rounded down and then negated, which differs from (-A)·t rounded down.
TEST(DctSmall, NegatesTheRoundedProductInTheDirectedModes) {
  Built<Forward32> forward(4);
  const float a = 0.6532814824381883f, t = 1 + 0x1p-20f;
  const double exact = double{a} * t;
  const float roundedDown = DirectedProduct(a, t, false);
  ASSERT_NE(roundedDown, exact);
  const float x[4] = {0, t, 0, 0};
  float y[4];
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kDownward,
                [&] { EXPECT_EQ(veksDCTFwd_32f(x, y, forward.setup, nullptr), vekResultOk); });
  EXPECT_TRUE(SameBits(y[3], -roundedDown));
}

// The chirp path of an even inverse reads each Y[N-k] only in the two products that load bin k, Y[N-k]·di rounded
// and added and Y[N-k]·dr rounded and subtracted. Rounded up, 1 and the number just below it give the same products,
// di and dr themselves, so they load the same bins and must give the same outputs bit for bit; the product of the
// negated factor, -dr·Y[N-k] rounded up, would tell them apart. Rounded down, the same holds of -1.
TEST(DctChirp, InverseNegatesTheRoundedProductsThatItLoads) {
  const auto check = []<class K>(K, int len) {
    using T = K::T;
    Built<K> built(len);
    const dct::Record<T>& record = dct::RecordOf<T>(built.setup);
    for (const bool up : {false, true}) {
      SCOPED_TRACE(testing::Message() << "N = " << len << (up ? ", rounded up" : ", rounded down"));
      const T one = up ? 1 : -1, below = std::nextafter(one, T{0});
      std::vector<T> exact(len), near(len);
      for (int k = 1; k < len / 2; ++k) {
        for (const T d : {record.twiddles[k].re, record.twiddles[k].im})
          ASSERT_TRUE(SameBits(DirectedProduct(below, d, up), one * d)) << "k = " << k << ", d = " << d;
        exact[len - k] = one, near[len - k] = below;
      }
      std::vector<T> fromExact, fromNear;
      RunUnderMxcsr(mxcsr::kDefault | (up ? mxcsr::kUpward : mxcsr::kDownward), [&] {
        fromExact = built.Run(exact);
        fromNear = built.Run(near);
      });
      EXPECT_TRUE(IdenticalBits(fromNear, fromExact));
    }
  };
  check(Inverse32{}, 36);
  check(Inverse64{}, 46);
}

// The chirp's entries that Init computes are the cosine and the negated sine, each rounded to single in the caller's
// mode after its sign is set. Rounded up, -sin(a) can only rise; negating sin(a) rounded up would lower it.
TEST(DctChirpTables, RoundTheNegatedSineInTheCallersMode) {
  constexpr int kLen = 36, kPoints = kLen / 2;
  std::unique_ptr<Built<Forward32>> built;
  RunUnderMxcsr(mxcsr::kDefault | mxcsr::kUpward, [&] { built = std::make_unique<Built<Forward32>>(kLen); });
  const dct::Record<float>& record = dct::RecordOf<float>(built->setup);
  // The float at or above an exact value, which lies far enough from every float that an error of the double
  // precision that Init computes in cannot take it past one.
  const auto roundedUp = [](long double exact) {
    float up = static_cast<float>(exact);
    if (up < exact) up = std::nextafter(up, INFINITY);
    const long double below = std::nextafter(up, -INFINITY);
    EXPECT_TRUE(up - exact > 1e-12L && exact - below > 1e-12L) << "too near a float: " << double(exact);
    return up;
  };
  // A[t] = exp(-i·pi·t²/L); t = 1 and 2 take the computed points 1 and 4 of the circle.
  for (int t : {1, 2}) {
    const long double angle = std::acos(-1.0L) * t * t / kPoints;
    SCOPED_TRACE(testing::Message() << "t = " << t);
    EXPECT_TRUE(SameBits(record.chirp[t].re, roundedUp(std::cos(angle))));
    EXPECT_TRUE(SameBits(record.chirp[t].im, roundedUp(-std::sin(angle))));
  }
}

// An unscaled real FFT of N points, in place, in the Perm layout.
template <class T>
struct RealFft {
  static constexpr bool kSingle = std::same_as<T, float>;

  explicit RealFft(int len) : order(std::countr_zero(unsigned(len))) {
    int spec, init, work;
    const auto getSize = kSingle ? veksFFTGetSize_R_32f : veksFFTGetSize_R_64f;
    EXPECT_EQ(getSize(order, vekFftScaleNone, vekHintDefault, &spec, &init, &work), vekResultOk);
    specBytes.resize(spec), initBytes.resize(init + 1), workBytes.resize(work + 1);
    const auto build = kSingle ? veksFFTInit_R_32f : veksFFTInit_R_64f;
    EXPECT_EQ(build(&setup, order, vekFftScaleNone, vekHintDefault, specBytes.data(), initBytes.data()), vekResultOk);
  }
  void Forward(T* data) {
    if constexpr (kSingle) {
      EXPECT_EQ(veksFFTFwd_RToPerm_32f(data, data, setup, workBytes.data()), vekResultOk);
    } else {
      EXPECT_EQ(veksFFTFwd_RToPerm_64f(data, data, setup, workBytes.data()), vekResultOk);
    }
  }
  void Inverse(T* data) {
    if constexpr (kSingle) {
      EXPECT_EQ(veksFFTInv_PermToR_32f(data, data, setup, workBytes.data()), vekResultOk);
    } else {
      EXPECT_EQ(veksFFTInv_PermToR_64f(data, data, setup, workBytes.data()), vekResultOk);
    }
  }

  int order;
  std::vector<uint8_t> specBytes, initBytes, workBytes;
  VekFftSetup* setup = nullptr;
};

// The twiddle T[k] = -s·(cos, -sin)(pi·k/(2N)), from double precision.
template <class T>
std::pair<T, T> Twiddle(int len, int k, bool inverse) {
  const double s = (inverse ? std::sqrt(2.0) * 0.5 : std::sqrt(2.0)) / std::sqrt(double(len));
  const double angle = double(k) * (3.141592653589793 / double(2 * len));
  return {T(-(std::cos(angle) * s)), T(std::sin(angle) * s)};
}

// The power-of-two path step by step, with each product rounded where the formulas say: in single precision the
// other product of the high outputs from k = 2 on, and of the inverse's odd part at k = 1.
template <class T>
std::vector<T> PowerOfTwoForward(const std::vector<T>& x) {
  const int len = x.size();
  std::vector<T> w(len), y(len);
  for (int n = 0; n < len / 2; ++n) w[n] = x[2 * n], w[len - 1 - n] = x[2 * n + 1];
  RealFft<T>(len).Forward(w.data());
  const T scale0 = T(1.0 / std::sqrt(double(len)));
  y[0] = w[0] * scale0, y[len / 2] = w[1] * scale0;
  for (int k = 1; k < len / 2; ++k) {
    const auto [tr, ti] = Twiddle<T>(len, k, false);
    const T re = w[2 * k], im = w[2 * k + 1];
    y[k] = std::fma(im, ti, -(re * tr));
    y[len - k] = std::same_as<T, float> && k >= 2 ? std::fma(re, ti, im * tr) : std::fma(im, tr, re * ti);
  }
  return y;
}

template <class T>
std::vector<T> PowerOfTwoInverse(const std::vector<T>& y) {
  const int len = y.size();
  std::vector<T> w(len), x(len);
  const T scale0 = T(1.0 / std::sqrt(double(len)));
  w[0] = y[0] * scale0, w[1] = y[len / 2] * scale0;
  for (int k = 1; k < len / 2; ++k) {
    const auto [tr, ti] = Twiddle<T>(len, k, true);
    w[2 * k] = std::fma(y[len - k], ti, -(y[k] * tr));
    w[2 * k + 1] =
        std::same_as<T, float> && k == 1 ? std::fma(tr, y[len - 1], y[1] * ti) : std::fma(ti, y[k], tr * y[len - k]);
  }
  RealFft<T>(len).Inverse(w.data());
  for (int n = 0; n < len / 2; ++n) x[2 * n] = w[n], x[2 * n + 1] = w[len - 1 - n];
  return x;
}

TYPED_TEST(Dct, PowerOfTwoPathRoundsAsItsFormulasSay) {
  using K = TypeParam;
  using T = K::T;
  for (int len : {16, 32, 256}) {
    SCOPED_TRACE(testing::Message() << "N = " << len);
    Built<K> built(len);
    const std::vector<T> in = Noise<T>(len, len);
    const std::vector<T> want = K::kInverse ? PowerOfTwoInverse(in) : PowerOfTwoForward(in);
    EXPECT_TRUE(SameValues(built.Run(in), want));
  }
}

// The direct path's sums, each in the order that fixes its bits: over mirrored pairs for the forward, as an even and an
// odd sum for the inverse.
template <class T>
std::vector<T> Cosines(int len) {
  std::vector<T> c(4 * len);
  const double step = 6.283185307179586 / double(4 * len);
  for (int j = 0; j < 4 * len; ++j) c[j] = T(std::cos(double(j) * step));
  return c;
}

template <class T>
std::vector<T> DirectForward(const std::vector<T>& x) {
  const int len = x.size(), half = len / 2;
  const std::vector<T> c = Cosines<T>(len);
  std::vector<T> sums(half), differences(half), y(len);
  for (int n = 0; n < half; ++n) sums[n] = x[n] + x[len - 1 - n], differences[n] = x[n] - x[len - 1 - n];
  const T middle = len % 2 ? x[half] : 0;
  for (int k = 0; k < len; ++k) {
    T sum = len % 2 && k % 2 == 0 ? (k % 4 == 0 ? middle : -middle) : T{0};
    for (int n = 0; n < half; ++n)
      sum = std::fma(k % 2 ? differences[n] : sums[n], c[(2 * n + 1) * k % (4 * len)], sum);
    y[k] = sum;
  }
  if (len % 2) {
    T even = middle, odd = 0;
    if (half >= 2) {
      odd = sums[1];
      even = even + sums[0];
      for (int n = 2; n + 1 < half; n += 2) even = even + sums[n], odd = odd + sums[n + 1];
      even = even + odd;
    }
    if (half % 2) even = even + sums[half - 1];
    y[0] = even;
  } else {
    T sum = 0;
    for (int n = 0; n < half; ++n) sum = sum + sums[n];
    y[0] = sum;
  }
  const T scale0 = T(1.0 / std::sqrt(double(len))), scaleK = T(std::sqrt(2.0) / std::sqrt(double(len)));
  y[0] = y[0] * scale0;
  for (int k = 1; k < len; ++k) y[k] = y[k] * scaleK;
  return y;
}

template <class T>
std::vector<T> DirectInverse(const std::vector<T>& in) {
  const int len = in.size(), half = len / 2;
  const std::vector<T> c = Cosines<T>(len);
  const T scale0 = T(1.0 / std::sqrt(double(len))), scaleK = T(std::sqrt(2.0) / std::sqrt(double(len)));
  std::vector<T> y(len), x(len);
  for (int k = 0; k < len; ++k) y[k] = in[k] * (k ? scaleK : scale0);
  for (int n = 0; n < half; ++n) {
    const auto term = [&](int k) { return c[(2 * n + 1) * k % (4 * len)]; };
    T even = y[0], odd = len % 2 ? T{0} : y[1] * term(1);
    for (int k = 2; k < len; k += 2) even = std::fma(y[k], term(k), even);
    for (int k = len % 2 ? 1 : 3; k < len; k += 2) odd = std::fma(y[k], term(k), odd);
    x[n] = even + odd, x[len - 1 - n] = even - odd;
  }
  if (len % 2) {
    const int q = (len + 1) / 4;
    const auto sum = [&](int from) {
      T total = 0;
      int i = 0;
      if (std::same_as<T, double> && q >= 4) {
        T partial[4] = {0, 0, 0, 0};
        for (; i < q / 4 * 4; ++i) partial[i % 4] = partial[i % 4] + y[from + 4 * i];
        total = (partial[0] + partial[2]) + (partial[1] + partial[3]);
      }
      for (; i < q; ++i) total = total + y[from + 4 * i];
      return total;
    };
    x[half] = 4 * q < len ? (sum(0) + y[4 * q]) - sum(2) : sum(0) - sum(2);
  }
  return x;
}

TYPED_TEST(Dct, DirectPathSumsInItsOrder) {
  using K = TypeParam;
  using T = K::T;
  for (int len = 3; len <= (std::same_as<T, float> ? 35 : 45); ++len) {
    if (std::has_single_bit(unsigned(len))) continue;
    SCOPED_TRACE(testing::Message() << "N = " << len);
    Built<K> built(len);
    const std::vector<T> in = Noise<T>(len, len);
    EXPECT_TRUE(SameValues(built.Run(in), K::kInverse ? DirectInverse(in) : DirectForward(in)));
  }
}

// The chirp path element by element, on the tables of the record, with the FFTs and products that the path calls.
template <class T>
struct ChirpSteps {
  using Z = Complex<T>;
  const dct::Record<T>& record;
  int len = record.length, points = len % 2 ? len : len / 2, fftLen = record.chirpFftLength;
  // Aligned as the transforms align the work buffer, since a complex product in place rounds by the address.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(sizeof(Z) * fftLen + 64);
  Z* const w = AlignUp<Z>(bytes.data());
  std::vector<uint8_t> fftWork = std::vector<uint8_t>(record.workBytes);

  void Convolve() {
    ASSERT_EQ(Fft<Z>::Fwd(w, w, record.fftSetup, fftWork.data()), vekResultOk);
    dct::Exported<T>::MulInPlace(record.chirpFilter, w, fftLen);
    ASSERT_EQ(Fft<Z>::Inv(w, w, record.fftSetup, fftWork.data()), vekResultOk);
    dct::Exported<T>::MulInPlace(record.chirp, w, points);
  }

  std::vector<T> Forward(const std::vector<T>& x) {
    T* const parts = AsParts(w);
    if (len % 2) {
      const int h = (len - 1) / 2;
      dct::Exported<T>::Mul(record.chirp, AsComplex(x.data()), w, h);
      w[h] = {x[len - 1] * record.chirp[h].re, x[len - 1] * record.chirp[h].im};
    } else {
      for (int n = 0; n < len / 2; ++n) parts[n] = x[2 * n], parts[len - 1 - n] = x[2 * n + 1];
      dct::Exported<T>::MulInPlace(record.chirp, w, points);
    }
    Convolve();
    w[0] = {w[0].re + w[0].im, w[0].re - w[0].im};
    for (int j = 1; 2 * j < points; ++j) {
      const auto [a, b] = w[j];
      const auto [c, d] = w[points - j];
      const auto [cr, ci] = record.splitCoeffs[j];
      const T p = std::fma(cr, b + d, (a - c) * ci), q = std::fma(ci, b + d, -(cr * (a - c)));
      w[j] = {p + c, q - d}, w[points - j] = {a - p, q - b};
    }
    if (points % 2 == 0) w[points / 2].im = -w[points / 2].im;
    std::vector<T> y(len);
    const Z* const D = record.twiddles;
    if (len % 2) {
      for (int k = 0; k < len; ++k) y[k] = std::fma(D[k].re, w[k].re, w[k].im * D[k].im);
    } else {
      y[0] = w[0].re * D[0].re, y[len / 2] = w[0].im * D[0].re;
      for (int k = 1; k < len / 2; ++k) {
        y[k] = std::fma(D[k].re, w[k].re, w[k].im * D[k].im);
        y[len - k] = std::fma(D[k].im, w[k].re, -(w[k].im * D[k].re));
      }
    }
    return y;
  }

  std::vector<T> Inverse(const std::vector<T>& y) {
    const Z* const D = record.twiddles;
    T a0, b0;
    if (len % 2) {
      for (int k = 0; k < len; ++k) w[k] = {y[k] * D[k].re, y[k] * D[k].im};
      a0 = w[0].re, b0 = w[0].im;
    } else {
      a0 = y[0] * D[0].re, b0 = y[len / 2] * D[0].re;
      for (int k = 1; k < points; ++k)
        w[k] = {std::fma(D[k].re, y[k], y[len - k] * D[k].im), std::fma(D[k].im, y[k], -(y[len - k] * D[k].re))};
    }
    w[0] = {a0 + b0, a0 - b0};
    for (int j = 1; 2 * j < points; ++j) {
      const auto [a, b] = w[j];
      const auto [c, d] = w[points - j];
      const auto [cr, ci] = record.splitCoeffs[j];
      const T g = std::fma(ci, a - c, -(cr * (b + d))), h = std::fma(cr, a - c, (b + d) * ci);
      w[points - j] = {(a + c) + g, (b - d) + h}, w[j] = {(a + c) - g, h - (b - d)};
    }
    if (points % 2 == 0) w[points / 2] = {2 * w[points / 2].re, -2 * w[points / 2].im};
    dct::Exported<T>::MulInPlace(record.chirp, w, points);
    Convolve();
    std::vector<T> x(len);
    const T* const parts = AsParts(w);
    for (int n = 0; n < len; ++n) x[n] = len % 2 ? parts[n] : n % 2 ? parts[len - 1 - n / 2] : parts[n / 2];
    return x;
  }
};

TYPED_TEST(Dct, ChirpPathRoundsAsItsFormulasSay) {
  using K = TypeParam;
  using T = K::T;
  for (int len : {46, 47, 48, 50, 52, 1000, 1001}) {
    SCOPED_TRACE(testing::Message() << "N = " << len);
    Built<K> built(len);
    const std::vector<T> in = Noise<T>(len, len);
    ChirpSteps<T> steps{dct::RecordOf<T>(built.setup)};
    EXPECT_TRUE(SameValues(built.Run(in), K::kInverse ? steps.Inverse(in) : steps.Forward(in)));
  }
}

TEST(DctSizes, AreThoseOfEachPath) {
  struct Case {
    int len;
    Sizes of64, of32;
  };
  const Case cases[] = {
      {1, {168, 0, 0}, {160, 0, 0}},        {8, {168, 0, 0}, {160, 0, 0}}, {5, {352, 0, 104}, {272, 0, 84}},
      {16, {2656, 0, 192}, {2448, 0, 128}}, {46, {5520, 0, 1088}, {}},     {47, {8848, 2240, 4288}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    EXPECT_EQ(QuerySizes<Forward64>(c.len), c.of64);
    EXPECT_EQ(QuerySizes<Inverse64>(c.len), c.of64);
    if (c.of32.spec >= 0) {
      EXPECT_EQ(QuerySizes<Forward32>(c.len), c.of32);
      EXPECT_EQ(QuerySizes<Inverse32>(c.len), c.of32);
    }
  }
  for (int len : {36, 37, 1000, 1001, 4096}) EXPECT_EQ(QuerySizes<Forward32>(len), QuerySizes<Inverse32>(len));
}

// The chirps of 2048 points, of the odd lengths from 513 to 1023 and the even ones from 1026 to 2046, run the fast
// path, which needs no work buffer: the FFT of order 11 asks for 33088, 0 and 64 bytes, so Init needs that 64 and the
// slack, and the transforms the FFT's 64, the chirp's 2*4*2048 and the slack.
TEST(DctSizes, OfChirpsOf2048PointsHoldNoMatrix) {
  for (int len = 513; len <= 2046; ++len) {
    if (len % 2 ? len > 1023 : len < 1026) continue;
    const int half = len % 2 ? len : len / 2;
    const Sizes want{33088 + (3 * half + 2048) * 8 + 192, 64 + 64, 64 + 2 * 4 * 2048 + 64};
    EXPECT_EQ(QuerySizes<Forward32>(len), want) << len;
    EXPECT_EQ(QuerySizes<Inverse32>(len), want) << len;
  }
}

TEST(DctSizes, RefuseLengthsBeyondTheLimits) {
  int spec, init, work;
  EXPECT_EQ(veksDCTFwdGetSize_64f(0, vekHintDefault, nullptr, nullptr, nullptr), vekResultBadLength);
  EXPECT_EQ(veksDCTFwdGetSize_64f(5, vekHintDefault, &spec, nullptr, &work), vekResultNullPointer);
  EXPECT_EQ(veksDCTFwdGetSize_64f((1 << 24) + 1, vekHintDefault, &spec, &init, &work), vekResultBadLength);
  EXPECT_EQ(veksDCTFwdGetSize_64f(1 << 27, vekHintDefault, &spec, &init, &work), vekResultBadLength);
  EXPECT_EQ(veksDCTFwdGetSize_32f(1 << 28, vekHintDefault, &spec, &init, &work), vekResultBadLength);
  EXPECT_EQ(veksDCTFwdGetSize_32f((1 << 25) + 1, vekHintDefault, &spec, &init, &work), vekResultBadLength);
  EXPECT_EQ(veksDCTFwdGetSize_32f(1 << 27, vekHintDefault, &spec, &init, &work), vekResultOk);
  // The longest that the query takes need more than 2^30 bytes.
  EXPECT_EQ(veksDCTFwdGetSize_64f((1 << 24) - 1, vekHintDefault, &spec, &init, &work), vekResultOk);
  EXPECT_GT(spec, 1 << 30);

  // Init zeroes the fixed part before it refuses the length.
  GuardedBytes spec128(192, kWorstAlignment);
  VekDctSetup* setup = nullptr;
  EXPECT_EQ(veksDCTFwdInit_32f(&setup, 1 << 28, vekHintDefault, spec128.data(), nullptr), vekResultBadLength);
  EXPECT_EQ(veksDCTFwdInit_64f(&setup, (1 << 25) + 1, vekHintDefault, spec128.data(), nullptr), vekResultBadLength);
  EXPECT_EQ(setup, nullptr);
}

// Some outputs of the forward definition at a length whose table of cosines would not fit: cos(pi·(2n+1)·k/(2N)) by a
// rotation through n, begun again from the cosine itself every 1024 steps.
template <class T>
std::vector<long double> SampledForward(const std::vector<T>& in, const std::vector<size_t>& outputs) {
  const size_t len = in.size();
  const long double pi = std::acos(-1.0L);
  std::vector<long double> out;
  for (size_t k : outputs) {
    const std::complex<long double> step = std::polar(1.0L, pi * k / len);
    std::complex<long double> turn;
    long double sum = 0;
    for (size_t n = 0; n < len; ++n, turn *= step) {
      if (n % 1024 == 0) turn = std::polar(1.0L, pi * ((2 * n + 1) * k % (4 * len)) / (2 * len));
      sum += in[n] * turn.real();
    }
    out.push_back(std::sqrt((k ? 2.0L : 1.0L) / len) * sum);
  }
  return out;
}

// Init takes lengths that the size query refuses, in memory sized by the formulas of the chirp path. The longest need
// table offsets beyond 2^31 bytes.
TEST(LargeDct, BuildsTheLongestChirpLengths) {
  const int len = (1 << 25) - 1, order = 26;
  const int64_t points = len, fftLen = int64_t{1} << order;
  int fftSpec, fftInit, fftWork, spec, init, work;
  EXPECT_EQ(veksDCTFwdGetSize_64f(len, vekHintDefault, &spec, &init, &work), vekResultBadLength);
  ASSERT_EQ(veksFFTGetSize_C_64fc(order, vekFftScaleNone, vekHintDefault, &fftSpec, &fftInit, &fftWork), vekResultOk);
  const int64_t specBytes = fftSpec + (3 * points + fftLen) * 16 + 192;
  ASSERT_GT(specBytes - fftSpec, int64_t{1} << 31);
  std::vector<uint8_t> specMem(specBytes), initMem(std::max(fftInit, fftWork) + 64);
  std::vector<uint8_t> workMem(fftWork + 16 * fftLen + 64);
  VekDctSetup* setup = nullptr;
  ASSERT_EQ(veksDCTFwdInit_64f(&setup, len, vekHintDefault, specMem.data(), initMem.data()), vekResultOk);
  const std::vector<double> in = Noise<double>(len, 5);
  std::vector<double> out(len);
  ASSERT_EQ(veksDCTFwd_64f(in.data(), out.data(), setup, workMem.data()), vekResultOk);
  const std::vector<size_t> sampled = {0, 1, 2, 12345, size_t(len / 2), size_t(len - 1)};
  std::vector<double> got;
  for (size_t k : sampled) got.push_back(out[k]);
  EXPECT_LE(RelativeError(ToSignal(got), ToSignal(SampledForward(in, sampled))), 1e-11L);
}

// The longest power of two of each precision, whose real FFT is the longest that the DCT builds.
template <class K>
void TransformTheLongestPowerOfTwo(int len) {
  using T = K::T;
  SCOPED_TRACE(len);
  int spec, init, work;
  ASSERT_EQ(K::GetSize(len, vekHintDefault, &spec, &init, &work), vekResultOk);
  std::vector<uint8_t> specMem(spec), workMem(work);
  VekDctSetup* setup = nullptr;
  {
    std::vector<uint8_t> initMem(init);
    ASSERT_EQ(K::Init(&setup, len, vekHintDefault, specMem.data(), initMem.data()), vekResultOk);
  }
  const std::vector<T> in = Noise<T>(len, 9);
  std::vector<T> out(len);
  ASSERT_EQ(K::Transform(in.data(), out.data(), setup, workMem.data()), vekResultOk);
  const std::vector<size_t> sampled = {0, 1, 2, 12345, size_t(len / 2), size_t(len - 1)};
  std::vector<T> got;
  for (size_t k : sampled) got.push_back(out[k]);
  EXPECT_LE(RelativeError(ToSignal(got), ToSignal(SampledForward(in, sampled))), 4 * kTolerance<T>);
}

TEST(LargeDct, TransformsTheLongestPowersOfTwo) {
  TransformTheLongestPowerOfTwo<Forward64>(1 << 26);
  TransformTheLongestPowerOfTwo<Forward32>(1 << 27);
}

TEST(DctErrors, ComeInOrder) {
  Built<Forward64> built(47);
  VekDctSetup* setup = nullptr;
  uint8_t memory[512];
  EXPECT_EQ(veksDCTFwdInit_64f(nullptr, 0, vekHintDefault, nullptr, nullptr), vekResultBadLength);
  EXPECT_EQ(veksDCTFwdInit_64f(nullptr, 4, vekHintDefault, memory, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksDCTFwdInit_64f(&setup, 4, vekHintDefault, nullptr, nullptr), vekResultNullPointer);

  double src[47] = {}, dst[47];
  uint8_t* const work = built.work.data();
  EXPECT_EQ(veksDCTFwd_64f(src, dst, nullptr, work), vekResultNullPointer);
  EXPECT_EQ(veksDCTFwd_64f(nullptr, dst, built.setup, work), vekResultNullPointer);
  EXPECT_EQ(veksDCTFwd_64f_I(nullptr, built.setup, work), vekResultNullPointer);
  EXPECT_EQ(veksDCTInv_64f(src, dst, built.setup, work), vekResultRecordMismatch);
  EXPECT_EQ(veksDCTFwd_32f(reinterpret_cast<float*>(src), reinterpret_cast<float*>(dst), built.setup, work),
            vekResultRecordMismatch);
  EXPECT_EQ(veksDCTFwd_64f(src, dst, built.setup, nullptr), vekResultNullPointer);
  EXPECT_EQ(veksDCTFwd_64f(src, dst, built.setup, work), vekResultOk);
}

// Init used to hand a missing init buffer to the FFT as its scratch. Where one is needed it is refused now, and the
// memory then holds no setup.
TEST(DctErrors, InitRefusesAMissingInitBuffer) {
  const Sizes sizes = QuerySizes<Forward64>(47);
  ASSERT_GT(sizes.init, 0);
  GuardedBytes spec(sizes.spec, kWorstAlignment), work(sizes.work, kWorstAlignment);
  VekDctSetup* setup = nullptr;
  EXPECT_EQ(veksDCTFwdInit_64f(&setup, 47, vekHintDefault, spec.data(), nullptr), vekResultNullPointer);
  EXPECT_EQ(setup, nullptr);
  auto* const record = reinterpret_cast<VekDctSetup*>(spec.data() + 63);
  double src[47] = {}, dst[47];
  EXPECT_EQ(veksDCTFwd_64f(src, dst, record, work.data()), vekResultRecordMismatch);

  // 64f N = 46 needs none.
  const Sizes none = QuerySizes<Forward64>(46);
  ASSERT_EQ(none.init, 0);
  GuardedBytes spec46(none.spec, kWorstAlignment);
  EXPECT_EQ(veksDCTFwdInit_64f(&setup, 46, vekHintDefault, spec46.data(), nullptr), vekResultOk);
}

// An Init refused for its length below 1 or a null pointer writes nothing, so the setup that the memory held still
// serves; one refused later leaves no setup.
TEST(DctErrors, InitRefusedAtItsFirstChecksKeepsTheSetup) {
  Built<Forward64> built(47);
  const std::vector<double> in = Noise<double>(47, 3), want = built.Run(in);
  const std::vector<uint8_t> before = built.spec.Contents();
  VekDctSetup* setup = nullptr;
  uint8_t* const init = built.init.data();
  for (int len : {0, -1})
    EXPECT_EQ(veksDCTFwdInit_64f(&setup, len, vekHintDefault, built.spec.data(), init), vekResultBadLength);
  EXPECT_EQ(veksDCTFwdInit_64f(nullptr, 47, vekHintDefault, built.spec.data(), init), vekResultNullPointer);
  EXPECT_EQ(built.spec.Contents(), before);
  EXPECT_EQ(setup, nullptr);
  EXPECT_TRUE(SameValues(built.Run(in), want));

  EXPECT_EQ(veksDCTFwdInit_64f(&setup, 1 << 27, vekHintDefault, built.spec.data(), init), vekResultBadLength);
  std::vector<double> out(47);
  EXPECT_EQ(veksDCTFwd_64f(in.data(), out.data(), built.setup, built.work.data()), vekResultRecordMismatch);
}

TEST(DctErrors, LeaveTheDestinationUntouched) {
  Built<Inverse32> built(36);
  std::vector<float> src(36, 1.0f);
  GuardedArray<float> dst(36);
  const std::vector<float> before = dst.Values();
  EXPECT_EQ(veksDCTFwd_32f(src.data(), dst.data(), built.setup, built.work.data()), vekResultRecordMismatch);
  EXPECT_EQ(veksDCTInv_32f(src.data(), dst.data(), built.setup, nullptr), vekResultNullPointer);
  EXPECT_TRUE(SameValues(dst.Values(), before));
}

}  // namespace
}  // namespace vek::test
