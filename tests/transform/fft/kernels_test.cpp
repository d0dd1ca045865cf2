// The in-cache kernels to the last bit, against a model that works one point at a time.
#include "transform/fft/kernels.h"

#include <map>
#include <string>

#include "tests/support/values.h"
#include "tests/transform/fft/built_plan.h"
#include "transform/fft/tables.h"

namespace vek::test {
namespace {

// The radices by order.
template <class T>
std::map<int, std::string> Radices() {
  // Each digit is the radix of one pass, first pass first, and the digits multiply to 2 to the
  // order: "448" is 4·4·8 = 128, order 7. Another order of the same digits would round
  // differently. The keys are also the orders that the tests visit.
  if (sizeof(T) == 4)
    return {{6, "444"},       {7, "448"},       {8, "4444"},      {9, "4484"},     {10, "4488"},
            {11, "44844"},    {12, "444444"},   {13, "448444"},   {14, "4444444"}, {15, "4484444"},
            {16, "44444444"}, {17, "44844444"}, {18, "444444444"}};
  return {{7, "844"},    {8, "884"},      {9, "888"},     {10, "8844"},     {11, "48444"},  {12, "444444"},
          {13, "48884"}, {14, "4444444"}, {15, "488484"}, {16, "44444444"}, {17, "4884844"}};
}

// The forward butterfly of 4 or 8 terms. The first pass over interleaved data scales before it combines.
template <class T>
std::array<simd::Split<T>, 8> ModelButterfly(std::array<simd::Split<T>, 8> u, int radix, bool scaleFirst) {
  using Z = simd::Split<T>;
  const auto four = [](Z a, Z b, Z c, Z d) {
    return std::array<Z, 8>{(a + c) + (b + d), (a - c) + TimesMinusI(b - d), (a + c) - (b + d),
                            (a - c) + TimesI(b - d)};
  };
  if (radix == 4) return four(u[0], u[1], u[2], u[3]);
  // Both constants lie one unit in the last place from the value nearest to the root of one half,
  // the float above it and the double below. Writing sqrt2 / 2 instead would change the last bits.
  const T c = sizeof(T) == 4 ? 0x1.6a09e8p-1 : 0x1.6a09e667f3bccp-1;
  const auto e = four(u[0], u[2], u[4], u[6]), o = four(u[1], u[3], u[5], u[7]);
  // Both ways turn the odd terms by eighths of a circle. Scaling first multiplies the differences
  // u1 - u5 and u3 - u7 by c, otherwise the finished sums are multiplied; the values are equal in
  // exact arithmetic but round differently.
  const Z f = o[1] * c, h = o[3] * -c, p = (u[1] - u[5]) * c, q = (u[3] - u[7]) * c;
  const Z v[] = {o[0], scaleFirst ? (p - q) + TimesMinusI(p + q) : f + TimesMinusI(f), TimesMinusI(o[2]),
                 scaleFirst ? (q - p) + TimesMinusI(p + q) : h + TimesI(h)};
  for (int k = 0; k < 4; ++k) u[k] = e[k] + v[k], u[k + 4] = e[k] - v[k];
  return u;
}

template <class T>
std::vector<Complex<T>> Model(const std::vector<Complex<T>>& input, fft::SineTable<T> sines, bool interleaved) {
  std::vector<Complex<T>> x = InBitReversedOrder(input);
  size_t span = 1;
  const std::string radices = Radices<T>()[fft::OrderOf(x.size())];
  for (char digit : radices) {
    const int radix = digit - '0';
    for (size_t i = 0; i < x.size() / radix; ++i) {
      // With span 4 and radix 4, i = 5 gives q = 1 and first = 17, so the butterfly covers points
      // 17, 21, 25 and 29. The input is in bit-reversed order, so term j = 1 is read from slot 2,
      // point 25.
      const size_t q = i % span, first = (i - q) * radix + q;
      std::array<simd::Split<T>, 8> u{};
      for (int j = 0; j < radix; ++j) {
        const auto [re, im] = x[first + ReverseBits(j, fft::OrderOf(radix)) * span];
        const auto [c, d] = sines.Root(j * q, fft::OrderOf(radix * span));
        // The product c·re or c·im is rounded first and the other is fused onto it. Swapping the
        // two would alter the last bit.
        u[j] = {std::fma(-d, im, c * re), std::fma(d, re, c * im)};
      }
      u = ModelButterfly(u, radix, interleaved && span == 1);
      for (int k = 0; k < radix; ++k) x[first + k * span] = {u[k].re, u[k].im};
    }
    span *= radix;
  }
  return x;
}

// The points with their parts in runs of `width`. A single run is the split layout.
template <class Z>
std::vector<Part<Z>> InRuns(const std::vector<Z>& z, size_t width) {
  std::vector<Part<Z>> parts(2 * z.size());
  // With width 4, point 5 puts its real part at 9 and its imaginary part at 13. Width 1 gives
  // plain interleaving.
  for (size_t i = 0; i < z.size(); ++i) parts[2 * i - i % width] = z[i].re, parts[2 * i - i % width + width] = z[i].im;
  return parts;
}

template <class Z>
std::vector<Z> PartsExchanged(std::vector<Z> points) {
  // Exchanging the parts before and after a forward transform gives the unscaled inverse, so the
  // forward model serves both directions.
  for (Z& z : points) z = {z.im, z.re};
  return points;
}

// Tables and a work area of exactly their sizes.
template <class T>
struct Kernels {
  using Points = std::vector<Complex<T>>;

  explicit Kernels(int order)
      : n(size_t{1} << order), sineValues(n / 4 + 1), twiddles(2 * n), work(2 * n), index(n / 4 + 1) {
    sines = order > 10 ? fft::FftSineTableBuild(order, sineValues.data()) : fft::QuarterSineTable<T>();
    fft::FftTwiddleBuild(order, sines, twiddles.data());
    for (size_t i = 0; i <= n / 4; ++i) index[i] = 2 * ReverseBits(i, order - 2);
  }

  template <Direction kDir>
  void ExpectInterleaved(const Points& x, const Points& want) {
    const GuardedArray<Complex<T>> src(x), aligned(n), off(n, AtOffset(sizeof(T)));
    // The source comes last because that run is in place and overwrites it. Until then the check
    // at the top of each round shows that the runs before it spared their source.
    for (const auto* dst : {&aligned, &off, &src}) {
      EXPECT_TRUE(SameValues(src, x));
      work.Spoil();
      fft::FftInCache<T, kDir>(src.data(), dst->data(), n, twiddles.data(), index.data(),
                               dst == &aligned ? nullptr : work.data());
      EXPECT_TRUE(SameValues(*dst, want));
    }
  }

  template <Direction kDir>
  void ExpectSubTransform(const Points& x, const Points& want) {
    using enum fft::ResultLayout;
    for (int offset : {0, 8}) {
      for (auto layout : {kRuns, kInterleaved, fft::ResultLayout{2}}) {
        const GuardedArray<T> row(InRuns(InBitReversedOrder(x), 1), AtOffset(offset));
        fft::FftLargeSub<T, kDir>(AsComplex(row.data()), n, twiddles.data(), offset ? work.data() : nullptr, layout);
        // Any layout but kInterleaved, the value 2 included, is expected in runs of 32 bytes: 8
        // floats or 4 doubles.
        EXPECT_TRUE(SameValues(row, InRuns(want, layout == kInterleaved ? 1 : 32 / sizeof(T))));
      }
    }
  }

  // The results overwrite the sources crosswise.
  void ExpectSplit(const Points& x, const Points& want) {
    const GuardedArray<T> data(InRuns(x, n));
    T *re = data.data(), *im = re + n;
    fft::FftInCacheSplit<T>({re, im}, {im, re}, n, twiddles.data(), index.data(), work.data());
    EXPECT_TRUE(SameValues(data, InRuns(PartsExchanged(want), n)));
  }

  void ExpectSplitSubTransform(const Points& x, const Points& want) {
    const GuardedArray<T> row(InRuns(InBitReversedOrder(x), n), AtOffset(sizeof(T)));
    fft::FftLargeSubSplit<T>({row.data(), row.data() + n}, n, twiddles.data(), work.data());
    EXPECT_TRUE(SameValues(row, InRuns(want, n)));
  }

  size_t n;
  GuardedArray<T> sineValues, twiddles, work;
  GuardedArray<uint32_t> index;
  fft::SineTable<T> sines;
};

template <class T>
void ExpectEveryOrderToMatchTheModel() {
  for (const auto& [order, radices] : Radices<T>()) {
    SCOPED_TRACE(order);
    Kernels<T> kernels(order);
    const auto x = Noise<Complex<T>>(kernels.n), want = Model(x, kernels.sines, true);
    kernels.template ExpectInterleaved<kForward>(x, want);
    kernels.template ExpectInterleaved<kInverse>(PartsExchanged(x), PartsExchanged(want));
    // Scaling first matters just where the first pass has radix 8, here double orders 7 to 10.
    // Elsewhere the interleaved result serves the split kernel too.
    kernels.ExpectSplit(x, radices[0] == '8' ? Model(x, kernels.sines, false) : want);
    // Sub-transforms start above 16 KiB of points: order 12 for float, 11 for double. No order
    // from there on begins with radix 8, so want also holds for the split one.
    if (kernels.n * sizeof(Complex<T>) <= 16384) continue;
    kernels.template ExpectSubTransform<kForward>(x, want);
    kernels.template ExpectSubTransform<kInverse>(PartsExchanged(x), PartsExchanged(want));
    kernels.ExpectSplitSubTransform(x, want);
  }
}

TEST(FftKernels, SinglePrecisionMatchesTheModel) { ExpectEveryOrderToMatchTheModel<float>(); }
TEST(FftKernels, DoublePrecisionMatchesTheModel) { ExpectEveryOrderToMatchTheModel<double>(); }

}  // namespace
}  // namespace vek::test
