/*
 * Computes Fourier transforms in long double as reference values and converts spectra to and from
 * packed real layouts. ReferenceDft builds one table of roots and hands it to the recursive
 * Transform, while ReferenceBin sums a single bin directly. PackSpectrum and UnpackSpectrum both
 * ask Slots where a bin's parts lie, so that they agree on each layout.
 */
#include "tests/support/fourier.h"

#include <numbers>

namespace vek::test {
namespace {

Precise Root(size_t k, size_t n, int sign) {
  return std::polar(1.0L, sign * 2 * std::numbers::pi_v<long double> * k / n);
}

// Without the library's slow care for infinities.
Precise Product(Precise a, Precise b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Transforms x[0], x[stride], ... by splitting off the smallest factor. n·stride is the number of roots.
void Transform(const Precise* x, size_t stride, size_t n, const Signal& roots, Precise* out, Precise* scratch) {
  if (n == 1) return void(*out = *x);
  size_t p = 2;
  while (n % p) ++p;
  const size_t m = n / p;
  // The buffers swap roles at each level: the parts land in scratch, with out as their working
  // space, and are then combined into out. The two must not overlap.
  for (size_t r = 0; r < p; ++r) Transform(x + r * stride, p * stride, m, roots, scratch + r * m, out + r * m);
  for (size_t k = 0; k < n; ++k) {
    Precise sum = scratch[k % m];
    for (size_t r = 1; r < p; ++r) sum += Product(scratch[r * m + k % m], roots[r * k % n * stride]);
    out[k] = sum;
  }
}

// Where the real and the imaginary part of bin k lie; -1 for a zero that is not stored.
std::pair<ptrdiff_t, ptrdiff_t> Slots(ptrdiff_t k, ptrdiff_t n, Packing packing) {
  // For n = 4, the real parts of bins 0, 1 and 2 lie at 0, 2, 4 in kCcs, at 0, 1, 3 in kPack and
  // at 0, 2, 1 in kPerm.
  if (packing == Packing::kCcs) return {2 * k, k == 0 || 2 * k == n ? -1 : 2 * k + 1};
  if (k == 0) return {0, -1};
  if (packing == Packing::kPack || n % 2) return {2 * k - 1, 2 * k == n ? -1 : 2 * k};
  if (2 * k == n) return {1, -1};
  return {2 * k, 2 * k + 1};
}

}  // namespace

Signal ReferenceDft(const Signal& x, int sign) {
  const size_t n = x.size();
  Signal roots(n), spectrum(n), scratch(n);
  for (size_t k = 0; k < n; ++k) roots[k] = 2 * k > n ? std::conj(roots[n - k]) : Root(k, n, sign);
  Transform(x.data(), 1, n, roots, spectrum.data(), scratch.data());
  return spectrum;
}

Precise ReferenceBin(const Signal& x, size_t k, int sign) {
  // The root of j = row + column is the product of two from short tables.
  constexpr size_t kColumns = 1024;
  const size_t n = x.size();
  Signal columnRoots(kColumns);
  // Reducing column · k modulo n first keeps the angle small and its rounding error with it.
  for (size_t column = 0; column < kColumns; ++column) columnRoots[column] = Root(column * k % n, n, sign);
  Precise sum;
  for (size_t row = 0; row < n; row += kColumns) {
    Precise rowSum;
    for (size_t j = row; j < std::min(n, row + kColumns); ++j) rowSum += Product(x[j], columnRoots[j - row]);
    sum += Product(rowSum, Root(row * k % n, n, sign));
  }
  return sum;
}

long double RelativeError(const Signal& got, const Signal& want) {
  if (got.size() != want.size()) return HUGE_VALL;
  long double error = 0, norm = 0;
  for (size_t i = 0; i < want.size(); ++i) error += std::norm(got[i] - want[i]), norm += std::norm(want[i]);
  // Two zero signals would otherwise give 0/0.
  return error == 0 ? 0 : std::sqrt(error / norm);
}

std::vector<long double> PackSpectrum(const Signal& spectrum, Packing packing) {
  const size_t n = spectrum.size();
  // kCcs takes 6 reals for n = 4 and for n = 5; slots that Slots marks as -1 keep their initial
  // zero.
  std::vector<long double> packed(packing == Packing::kCcs ? n / 2 * 2 + 2 : n);
  for (size_t k = 0; k <= n / 2; ++k) {
    const auto [re, im] = Slots(k, n, packing);
    packed[re] = spectrum[k].real();
    if (im >= 0) packed[im] = spectrum[k].imag();
  }
  return packed;
}

Signal UnpackSpectrum(const std::vector<long double>& packed, size_t n, Packing packing) {
  Signal spectrum(n);
  for (size_t k = 0; k <= n / 2; ++k) {
    const auto [re, im] = Slots(k, n, packing);
    spectrum[k] = {packed[re], im >= 0 ? packed[im] : 0};
    spectrum[(n - k) % n] = std::conj(spectrum[k]);
  }
  return spectrum;
}

}  // namespace vek::test
