// Whole transforms against long double.
#include <map>
#include <numbers>
#include <numeric>

#include "tests/support/fourier.h"
#include "tests/support/values.h"
#include "tests/transform/fft/built_plan.h"
#include "transform/fft/drivers.h"
#include "transform/fft/small_kernels.h"

namespace vek::test {
namespace {

// Noise that both precisions hold exactly, and the spectra of it and of its real parts.
struct Reference {
  explicit Reference(int order)
      : order(order), n(size_t{1} << order), x(ToSignal(Noise<Vek32fc>(n))), spectrum(ReferenceDft(x, kForwardSign)) {
    // The spectrum of the real parts is the conjugate-symmetric half of the full one, so a single
    // reference DFT serves both. The remainder pairs bin 0 with itself.
    for (size_t k = 0; k < n; ++k) {
      samples.push_back(x[k].real());
      realSpectrum.push_back((spectrum[k] + conj(spectrum[(n - k) % n])) / 2.0L);
    }
  }

  int order;
  size_t n;
  Signal x, spectrum, realSpectrum;
  std::vector<long double> samples;
};

long double FactorOf(int flag, Direction direction, size_t n) {
  // The root scaling applies in both directions, while each 1/n flag acts in its own direction and
  // leaves the other at 1.
  if (flag == vekFftScaleBySqrtN) return 1 / std::sqrt(static_cast<long double>(n));
  return flag == (direction == kForward ? vekFftScaleFwdByN : vekFftScaleInvByN) ? 1.0L / n : 1;
}

// The numbers of a signal, interleaved or as all the real parts and then all the imaginary ones.
std::vector<long double> Flattened(const Signal& z, bool split) {
  std::vector<long double> parts(2 * z.size());
  for (size_t i = 0; i < z.size(); ++i)
    parts[split ? i : 2 * i] = z[i].real(), parts[split ? z.size() + i : 2 * i + 1] = z[i].imag();
  return parts;
}

// Expects transform(src, dst) to take input to want·factor, to spare its source, and to give the same bits in place.
template <class T, class Transform>
void ExpectTransform(const std::vector<long double>& input, const std::vector<long double>& want, long double factor,
                     Transform transform) {
  std::vector<T> x(input.begin(), input.end());
  const GuardedArray<T> src(x), dst(want.size());
  EXPECT_EQ(transform(src.data(), dst.data()), vekResultOk);
  EXPECT_TRUE(SameValues(src, x));
  // The bound grows with the logarithm of the count of numbers: 2048 of them allow 12 epsilons.
  EXPECT_LT(RelativeError(ToSignal(dst), ToSignal(want, factor)),
            std::numeric_limits<T>::epsilon() * (1 + std::log2(want.size())));

  // In place, the buffer must hold the longer of input and result. A CCS spectrum of 16 samples
  // takes 18 numbers, and the way back writes just 16, so the comparison covers want.size() alone.
  x.resize(std::max(x.size(), want.size()));
  const GuardedArray<T> data(x, AtOffset(sizeof(T)));
  transform(data.data(), data.data());
  EXPECT_EQ(std::memcmp(data.data(), dst.data(), want.size() * sizeof(T)), 0);
}

// A round trip without scaling multiplies by n.
template <class T, class Forward, class Inverse>
void ExpectBothWays(const std::vector<long double>& signal, std::vector<long double> spectrum, size_t n, int flag,
                    Forward forward, Inverse inverse) {
  ExpectTransform<T>(signal, spectrum, FactorOf(flag, kForward, n), forward);
  const bool isCcs = spectrum.size() > signal.size();
  // These are the imaginary parts of bins 0 and n/2, which are zero for real samples; for n = 8
  // they are numbers 1 and 9 of 10. An inverse that used them would spread the NaN into its
  // results and fail the bound.
  if (isCcs) spectrum[1] = spectrum.back() = NAN;
  ExpectTransform<T>(spectrum, signal, n * FactorOf(flag, kInverse, n), inverse);
}

// kFormat selects the driver and packing the layout of the reference spectrum, so callers must
// pass a matching pair.
template <class T, RealFormat kFormat>
void ExpectReal(const Reference& reference, const BuiltPlan<T>& plan, int flag, Packing packing) {
  SCOPED_TRACE(testing::Message() << "real, format " << static_cast<int>(kFormat));
  ExpectBothWays<T>(
      reference.samples, PackSpectrum(reference.realSpectrum, packing), reference.n, flag,
      [&](T* x, T* y) { return FftFwdReal<T, kFormat>(x, y, plan.get(), plan.work()); },
      [&](T* x, T* y) { return FftInvReal<T, kFormat>(x, y, plan.get(), plan.work()); });
}

template <class T>
void ExpectEveryKind(const Reference& reference, int flag) {
  SCOPED_TRACE(testing::Message() << "order " << reference.order << ", " << 8 * sizeof(T) << " bits, flag " << flag);
  const size_t n = reference.n;
  const BuiltPlan<T> complex(FftKind::kComplex, reference.order, flag), split(FftKind::kSplit, reference.order, flag),
      real(FftKind::kReal, reference.order, flag);
  ExpectBothWays<T>(
      Flattened(reference.x, false), Flattened(reference.spectrum, false), n, flag,
      [&](T* x, T* y) { return FftComplex<T, kForward>(AsComplex(x), AsComplex(y), complex.get(), complex.work()); },
      [&](T* x, T* y) { return FftComplex<T, kInverse>(AsComplex(x), AsComplex(y), complex.get(), complex.work()); });
  ExpectBothWays<T>(
      Flattened(reference.x, true), Flattened(reference.spectrum, true), n, flag,
      [&](T* x, T* y) { return FftSplit<T, kForward>(x, x + n, y, y + n, split.get(), split.work()); },
      [&](T* x, T* y) { return FftSplit<T, kInverse>(x, x + n, y, y + n, split.get(), split.work()); });
  ExpectReal<T, RealFormat::kCcs>(reference, real, flag, Packing::kCcs);
  if (reference.order > 12) return;  // The formats differ only in moves.
  ExpectReal<T, RealFormat::kPack>(reference, real, flag, Packing::kPack);
  ExpectReal<T, RealFormat::kPerm>(reference, real, flag, Packing::kPerm);
}

// Short transforms run with every scaling; the long ones take turns.
TEST(Fft, EveryKindAtEveryOrder) {
  const int flags[] = {vekFftScaleBySqrtN, vekFftScaleNone, vekFftScaleInvByN, vekFftScaleFwdByN};
  for (int order = 0; order <= 20; ++order) {
    const Reference reference(order);
    for (int flag : flags) {
      // From order 13 on, each order runs one scaling, picked by its remainder: 13 takes
      // vekFftScaleNone and 16 vekFftScaleBySqrtN. Orders 13 to 20 thus use each flag twice.
      if (order > 12 && flag != flags[order % 4]) continue;
      ExpectEveryKind<float>(reference, flag);
      ExpectEveryKind<double>(reference, flag);
    }
  }
}

TEST(Fft, RealKernelsOf32Samples) {
  using Forward = FftSmallReal<float, kForward, 5>;
  using Inverse = FftSmallReal<float, kInverse, 5>;
  const Reference reference(5);
  const auto spectrum = PackSpectrum(reference.realSpectrum, Packing::kPerm);
  // The kernels return no result code, so the comma supplies the one that ExpectTransform checks.
  ExpectBothWays<float>(
      reference.samples, spectrum, 32, vekFftScaleNone,
      [](float* x, float* y) { return Forward::Unscaled(x, y), vekResultOk; },
      [](float* x, float* y) { return Inverse::Unscaled(x, y), vekResultOk; });
  // The same factor goes both ways, as FactorOf gives for this flag. From the unscaled spectrum
  // the inverse therefore yields the samples times the root of 32.
  const float factor = 1 / std::sqrt(32.0);
  ExpectBothWays<float>(
      reference.samples, spectrum, 32, vekFftScaleBySqrtN,
      [=](float* x, float* y) { return Forward::Scaled(x, y, factor), vekResultOk; },
      [=](float* x, float* y) { return Inverse::Scaled(x, y, factor), vekResultOk; });
}

// A few impulses, whose spectrum is known at any length, checked at bins all over it; then the way back.
template <class T>
void ExpectSparseTransform(FftKind kind, int order, bool inPlace) {
  SCOPED_TRACE(testing::Message() << "order " << order << ", " << 8 * sizeof(T) << " bits");
  // Point i has its parts at i and n + i when split, and at 2i and 2i + 1 when interleaved. The
  // step and the distance to the imaginary part let the rest of the test ignore the layout.
  const size_t n = size_t{1} << order, step = kind == FftKind::kSplit ? 1 : 2, toImag = kind == FftKind::kSplit ? n : 1;
  // Scaling the forward result by 1/n makes the unscaled inverse return the impulses themselves.
  const BuiltPlan<T> plan(kind, order, vekFftScaleFwdByN);
  std::vector<T> x(2 * n), apart(inPlace ? 0 : 2 * n);
  T* const y = inPlace ? x.data() : apart.data();
  // Results land in y whatever the source, so the forward run is in place if inPlace is set, and
  // the inverse, which reads y, is in place either way.
  const auto run = [&]<Direction kDir>(T* src) {
    if (kind == FftKind::kSplit) return FftSplit<T, kDir>(src, src + n, y, y + n, plan.get(), plan.work());
    return FftComplex<T, kDir>(AsComplex(src), AsComplex(y), plan.get(), plan.work());
  };
  const auto at = [&](size_t i) { return Precise(y[i * step], y[i * step + toImag]); };

  Random random(order);
  std::map<size_t, Precise> impulses;
  // Two impulses may draw the same position, and the later then replaces the earlier. Data and
  // expected sums are both made from the map, so they still agree.
  for (const Precise z : ToSignal(Noise<Vek32fc>(40))) impulses[random() % n] = z;
  for (const auto& [j, z] : impulses) x[j * step] = z.real(), x[j * step + toImag] = z.imag();
  const long double bound = std::numeric_limits<T>::epsilon() * (2 + order);

  run.template operator()<kForward>(x.data());
  Signal got, want;
  // Each bin costs at most 40 terms, whatever the length. The product j·k is reduced modulo n
  // before it becomes an angle, which keeps the angle precise; for n = 2^27 the product stays
  // below 2^54 and fits size_t.
  for (int i = 0; i < 5000; ++i) {
    const size_t k = random() % n;
    Precise sum = 0;
    for (const auto& [j, z] : impulses)
      sum += z * std::polar(1.0L / n, -2 * std::numbers::pi_v<long double> * (j * k % n) / n);
    got.push_back(at(k)), want.push_back(sum);
  }
  EXPECT_LT(RelativeError(got, want), bound);

  run.template operator()<kInverse>(y);
  long double energy = 0;
  // With the impulses subtracted, all that is left in y is error. Its root sum of squares over all
  // 2n numbers, relative to the impulses' energy, must meet the same bound, so a stray value
  // anywhere counts.
  for (const auto& [j, z] : impulses) energy += norm(z), y[j * step] -= z.real(), y[j * step + toImag] -= z.imag();
  EXPECT_LT(std::sqrt(std::inner_product(y, y + 2 * n, y, 0.0) / energy), bound);
}

// 256 rows with radix-8 column passes; from order 23 a copy precedes the bit reversal.
TEST(Fft, ManyRows) {
  ExpectSparseTransform<float>(FftKind::kComplex, 23, false);
  ExpectSparseTransform<double>(FftKind::kComplex, 23, false);
  ExpectSparseTransform<double>(FftKind::kSplit, 22, true);
}

TEST(LargeFft, RowsThatAreLargeThemselves) {
  // Each of these transforms works on 1 GiB of points, 2^26 pairs of doubles or 2^27 pairs of
  // floats, besides its plan and work area.
  ExpectSparseTransform<double>(FftKind::kComplex, 26, true);
  ExpectSparseTransform<float>(FftKind::kSplit, 27, true);
}

}  // namespace
}  // namespace vek::test
