// Rader's method for a prime p, in cosine and sine form.
//
// With the inputs in the order of the powers of a generator g, the cosine sums at the indices multiplier·g^d are a
// cyclic correlation of length m = (p - 1)/2, and the sine sums a negacyclic one. Both are done by one transform of
// length p - 1, a product with the kernel's spectrum, and an output transform each: of the even and of the odd
// frequencies.
#pragma once

#include "transform/multidim/unrolled/output_transforms.h"

namespace vek::unrolled {

constexpr int PowerMod(int base, int exponent, int p) {
  int power = 1;
  while (exponent-- > 0) power = power * base % p;
  return power;
}

struct RaderSpectrum {
  Factor at[kMaxPoints / 2] = {};
};

// At 0 < f < m: (2/m)·Σ κ_t·exp(-πi·(t - shift)·f/m) over t < m, where κ_t is the cosine of the kernel's angle for even
// f and its sine for odd f. At f = m it is half of that, and real.
constexpr RaderSpectrum ComputeSpectrum(const RaderKernel& kernel, int p) {
  const int m = p / 2;
  QuadRoot terms[kMaxPoints / 2] = {}, roots[kMaxPoints] = {};
  for (int t = 0; t < m; ++t) terms[t] = UnitRoot(kernel.multiplier * PowerMod(kernel.generator, t, p) % p, p);
  for (int k = 0; k < 2 * m; ++k) roots[k] = UnitRoot(k, 2 * m);

  RaderSpectrum spectrum;
  for (int f = 1; f <= m; ++f) {
    Quad re = 0, im = 0;
    for (int t = 0; t < m; ++t) {
      const Quad term = f % 2 ? terms[t].sin : terms[t].cos;
      const QuadRoot& root = roots[Mod((kernel.shift - t) * f, 2 * m)];
      re += term * root.cos, im += term * root.sin;
    }
    const Quad weight = Quad(f < m ? 2 : 1) / m;
    spectrum.at[f] = {static_cast<double>(weight * re), static_cast<double>(weight * im)};
  }
  return spectrum;
}

constexpr RaderSpectrum SpectrumOf(const RaderKernel& kernel, int p) {
  RaderSpectrum spectrum = kernel.pairs.empty() ? ComputeSpectrum(kernel, p) : RaderSpectrum{};
  for (size_t f = 1; f <= kernel.pairs.size(); ++f) spectrum.at[f] = kernel.pairs[f - 1];
  if (kernel.nyquist != 0) spectrum.at[p / 2].re = kernel.nyquist;
  return spectrum;
}

template <const RaderKernel& kRaderKernel, OutputBlock kCosineOutput, NegacyclicOutputBlock kSineOutput>
struct RaderPlan {
  static constexpr RaderKernel kKernel = kRaderKernel;
  static constexpr OutputBlock kCosines = kCosineOutput, kSines = kSineOutput;

  static constexpr int InputAt(int q, int p) { return PowerMod(kKernel.generator, q + kKernel.shift, p); }
  static constexpr int OutputAt(int d, int p) { return kKernel.multiplier * PowerMod(kKernel.generator, d, p); }
};

// The sums of length p, from the first input and the transform of the others.
template <class Plan>
constexpr Sums Correlate(const Value& first, const Sums& others) {
  const int p = others.size + 1, m = p / 2;
  const RaderSpectrum spectrum = SpectrumOf(Plan::kKernel, p);
  const auto product = [&](int f) {
    return f < m ? spectrum.at[f] * others.half[f] : SumPair{spectrum.at[m].re * others.half[m].cos, {}};
  };

  Sums sums{p}, even{m}, odd{2 * m};
  sums.half[0].cos = first + others.half[0].cos;
  even.half[0].cos = first - 1.0 / (p - 1) * others.half[0].cos;
  for (int f = 2; f <= m; f += 2) even.half[f / 2] = product(f);
  const Values cosines = Plan::kCosines(even);
  for (int f = 1; f <= m; f += 2) odd.half[f] = product(f);
  const Values sines = Plan::kSines(odd);

  for (int d = 0; d < m; ++d) sums.Set(Plan::OutputAt(d, p), {cosines[d], sines[d]});
  return sums;
}

template <class Plan, Block kTransform>
constexpr Sums Rader(const Values& z) {
  Values ordered{z.size - 1};
  for (int q = 0; q < ordered.size; ++q) ordered[q] = z[Plan::InputAt(q, z.size)];
  return Correlate<Plan>(z[0], kTransform(ordered));
}

// An output transform by the same method. Its pairs stand for the sums and differences of mirrored inputs. With
// kFuseLast the last products of the cosine and of the sine sums go into the outputs themselves (FusedDifferences).
template <class Plan, Block kEven, NegacyclicBlock kOdd, bool kFuseLast = false>
constexpr Values OutputRader(const Sums& x) {
  const int p = x.size;
  PairColumn ordered(p / 2);
  for (int q = 0; q < p / 2; ++q) ordered.Set(q, x(Plan::InputAt(q, p)));
  const Sums sums = Correlate<Plan>(x.half[0].cos, JoinHalves(kEven, ordered.cos, kOdd, ordered.sin));
  FusedDifferences difference;
  Values out{p};
  for (int k = 0; k < p; ++k) out[k] = kFuseLast ? difference(sums(k).cos, sums(k).sin) : sums(k).cos - sums(k).sin;
  return out;
}

}  // namespace vek::unrolled
