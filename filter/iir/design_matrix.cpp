#include "filter/iir/design_matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/checks.h"
#include "core/fill.h"
#include "simd/memory.h"

namespace vek::iir {
namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// By elimination with exchanges of columns, which destroys w. It is 0 as soon as a pivot is negligible.
double Determinant(Matrix w) {
  double determinant = 1;
  for (int k = 0; k < w.n; ++k) {
    int column = k;
    for (int j = k + 1; j < w.n; ++j)
      if (std::abs(w[k][j]) > std::abs(w[k][column])) column = j;
    const double pivot = w[k][column];
    if (std::abs(pivot) <= kEpsilon) return 0;
    if (column != k) {
      for (int i = k; i < w.n; ++i) std::swap(w[i][k], w[i][column]);
      determinant = -determinant;
    }
    determinant *= pivot;
    for (int j = k; j < w.n; ++j) w[k][j] /= pivot;
    for (int i = k + 1; i < w.n; ++i) {
      const double factor = w[i][k];
      for (int j = k; j < w.n; ++j) w[i][j] = std::fma(-factor, w[k][j], w[i][j]);
    }
  }
  return determinant;
}

double SquaredMagnitude(Vek64fc z) { return std::fma(z.re, z.re, z.im * z.im); }

// A stable exchange sort.
template <class Before>
void SortPoles(Vek64fc* poles, int count, Before before) {
  for (int pass = 0; pass < count; ++pass)
    for (int i = 0; i + 1 < count; ++i)
      if (before(poles[i + 1], poles[i])) std::swap(poles[i], poles[i + 1]);
}

// The complex poles by rising real part, in each pair the lower first; then the real pole.
void PairPoles(Vek64fc* poles, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += SquaredMagnitude(poles[i]);
  const double tolerance = std::fma(n * (1e6 * kEpsilon), std::sqrt(sum), kEpsilon);
  const auto isComplex = [=](Vek64fc p) { return std::abs(p.im) > std::sqrt(SquaredMagnitude(p)) * tolerance; };
  const int paired = std::count_if(poles, poles + n, isComplex);
  if (paired == 0) return;

  SortPoles(poles, n, [=](Vek64fc p, Vek64fc q) { return isComplex(p) && (!isComplex(q) || p.re < q.re); });
  for (int i = 0; i + 1 < paired; i += 2)
    if (poles[i + 1].im < poles[i].im) std::swap(poles[i], poles[i + 1]);
  for (int i = paired; i < n; ++i) poles[i].im = 0;
}

}  // namespace

VekResult IirDesignInvert_64f(const double* src, int srcStride1, int srcStride2, double* work, double* dst,
                              int dstStride1, int dstStride2, int n) {
  constexpr int kElement = sizeof(double);
  if (VekResult error = CheckVectors(n, src, dst, work)) return error;
  for (int stride : {srcStride1, srcStride2, dstStride1, dstStride2})
    if (stride < 1 || stride % kElement != 0) return vekResultBadMatrixStride;

  // That of the source without one row and one column, or of all of it if they are n.
  const auto determinantWithout = [=](int row, int column) {
    const Matrix w{work, row < n ? n - 1 : n};
    for (ptrdiff_t i = 0; i < w.n; ++i)
      for (ptrdiff_t j = 0; j < w.n; ++j)
        w[i][j] = src[((i + (i >= row)) * srcStride1 + (j + (j >= column)) * srcStride2) / kElement];
    return Determinant(w);
  };
  const double determinant = determinantWithout(n, n);
  if (std::abs(determinant) <= kEpsilon) return vekResultSingularMatrix;

  const double reciprocal = 1 / determinant;
  for (ptrdiff_t row = 0; row < n; ++row) {
    for (ptrdiff_t column = 0; column < n; ++column) {
      const double minor = determinantWithout(row, column);
      dst[(column * dstStride1 + row * dstStride2) / kElement] = ((row + column) % 2 ? -minor : minor) * reciprocal;
    }
  }
  return vekResultOk;
}

void IirDesignStateSpace_64f(Vek64fc* poles, Matrix a) {
  PairPoles(poles, a.n);
  Zero(a.values, a.n * a.n);
  const int first = a.n % 2;
  if (first) a[0][0] = poles[a.n - 1].re;

  double coupling = 1;
  for (int r = first; r < a.n; r += 2) {
    // (s - u)(s - v) = s² + d1·s + d2, with the states scaled by the natural frequency.
    const Vek64fc u = poles[r - first], v = poles[r - first + 1];
    const double d1 = -u.re - v.re, d2 = std::fma(u.re, v.re, -(u.im * v.im));
    const double natural = d2 == 0 ? 1 : std::sqrt(std::abs(d2));
    if (r > 0) a[r][r - 1] = coupling;
    coupling = 1 / natural;
    a[r][r] = -d1;
    // Rounded before it is negated: clang would otherwise multiply -coupling, which rounds the other way in the
    // directed modes.
    a[r][r + 1] = -simd::Pin(coupling * d2);
    a[r + 1][r] = natural;
  }
}

VekResult IirDesignBilinear_64f(Matrix a, double samplingRate, double* work) {
  const int n = a.n, size = n * n;
  const double h = (1 / samplingRate) * 0.5;
  const Matrix plus{work, n}, minus{work + size, n}, inverse{work + 2 * size, n};
  for (int i = 0; i < size; ++i) plus.values[i] = h * a.values[i], minus.values[i] = -plus.values[i];
  for (int i = 0; i < n; ++i) plus[i][i] += 1, minus[i][i] += 1;
  if (VekResult error = Invert(minus, inverse, work + 3 * size)) return error;

  Zero(a.values, size);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j) a[i][j] = std::fma(inverse[i][k], plus[k][j], a[i][j]);
  return vekResultOk;
}

}  // namespace vek::iir
