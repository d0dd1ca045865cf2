// The eigenvalues of a real matrix: reduction to Hessenberg form, then the double-shift QR iteration, which splits off
// one eigenvalue or one pair at a time from the bottom.
#include <algorithm>
#include <cmath>

#include "filter/iir/design_matrix.h"
#include "simd/memory.h"

namespace vek::iir {
namespace {

using std::abs;
using std::fma;

constexpr double kNegligible = 5e-14;

// Ten times what a design needs for one eigenvalue.
constexpr int kMaxSweeps = 300;

// By elementary similarity transformations with pivoting. The multipliers stay below the subdiagonal.
void ReduceToHessenberg(Matrix a) {
  for (int m = 1; m < a.n - 1; ++m) {
    const int c = m - 1;
    double pivot = 0;
    int row = m;
    for (int j = m; j < a.n; ++j)
      if (abs(a[j][c]) > abs(pivot)) pivot = a[j][c], row = j;
    if (pivot == 0) continue;
    if (row != m) {
      std::swap_ranges(a[row] + c, a[row] + a.n, a[m] + c);
      for (int j = 0; j < a.n; ++j) std::swap(a[j][row], a[j][m]);
    }
    for (int i = m + 1; i < a.n; ++i) {
      if (a[i][c] == 0) continue;
      const double multiplier = a[i][c] /= pivot;
      for (int j = m; j < a.n; ++j) a[i][j] = fma(-multiplier, a[m][j], a[i][j]);
      for (int j = 0; j < a.n; ++j) a[j][m] = fma(multiplier, a[j][i], a[j][m]);
    }
  }
}

// The scale to compare with where the diagonal gives none.
double FallBackScale(Matrix a) {
  double sum = abs(a[0][0]);
  for (int i = 1; i < a.n; ++i)
    for (int j = i - 1; j < a.n; ++j) sum += abs(a[i][j]);
  return sum;
}

// The first row of the block that ends with row hi: the last whose subdiagonal element is negligible.
int BlockStart(Matrix a, int hi, double fallBack) {
  for (int row = hi; row >= 1; --row) {
    const double scale = abs(a[0][0]) + abs(a[row - 1][row - 1]);
    if (abs(a[row][row - 1]) <= kNegligible * (scale == 0 ? fallBack : scale)) return row;
  }
  return 0;
}

// The 2 x 2 block that ends with a row: its diagonal, and the product of its other two elements. The product is held
// rounded: where it is subtracted, clang would otherwise negate a factor, which rounds the other way in the directed
// modes.
struct Corner {
  double last, lastButOne, product;

  Corner(Matrix a, int hi)
      : last(a[hi][hi]), lastButOne(a[hi - 1][hi - 1]), product(simd::Pin(a[hi][hi - 1] * a[hi - 1][hi])) {}
};

void SolveCorner(Corner corner, double* wr, double* wi) {
  const double half = (corner.lastButOne - corner.last) * 0.5;
  const double discriminant = fma(half, half, corner.product), root = std::sqrt(abs(discriminant));
  if (discriminant >= 0) {
    const double larger = half >= 0 ? half + root : half - root;
    wr[0] = larger + corner.last;
    wr[1] = larger == 0 ? wr[0] : corner.last - corner.product / larger;
    wi[0] = wi[1] = 0;
  } else {
    wr[0] = wr[1] = corner.last + half;
    wi[0] = -root, wi[1] = root;
  }
}

// Three elements of a column, which a reflection turns into one.
struct Column {
  double p, q, r;

  // Divides them by the sum of their magnitudes, unless that is 0, and returns it.
  double Normalise() {
    const double sum = (abs(p) + abs(q)) + abs(r);
    if (sum != 0) p /= sum, q /= sum, r /= sum;
    return sum;
  }
};

// The row at which a sweep may start, which is after two small subdiagonal elements or at lo, and the first column of
// the shifted matrix there.
int SweepStart(Matrix a, int lo, int hi, Column& column) {
  const Corner shifts(a, hi);
  for (int m = hi - 2;; --m) {
    const double diagonal = a[m][m], r = shifts.last - diagonal, s = shifts.lastButOne - diagonal;
    column = {fma(s, r, -shifts.product) / a[m + 1][m] + a[m][m + 1], ((a[m + 1][m + 1] - r) - s) - diagonal,
              a[m + 2][m + 1]};
    column.Normalise();
    if (m == lo) return m;
    const double spoiled = abs(a[m][m - 1]) * (abs(column.r) + abs(column.q));
    const double neighbours = (abs(diagonal) + abs(a[m - 1][m - 1])) + abs(a[m + 1][m + 1]);
    if ((kNegligible * abs(column.p)) * neighbours >= spoiled) return m;
  }
}

// Applies the reflection of `column`, whose signed length is `length`, to the rows and columns k to k + 2.
void Reflect(Matrix a, int lo, int hi, int k, Column column, double length) {
  const bool three = k != hi - 1;
  const double p = column.p + length;
  const double x = p / length, y = column.q / length, z = column.r / length, q = column.q / p, r = column.r / p;
  for (int j = k; j <= hi; ++j) {
    double dot = fma(a[k + 1][j], q, a[k][j]);
    if (three) dot = fma(a[k + 2][j], r, dot), a[k + 2][j] = fma(-z, dot, a[k + 2][j]);
    a[k + 1][j] = fma(-y, dot, a[k + 1][j]);
    a[k][j] = fma(-x, dot, a[k][j]);
  }
  for (int i = lo; i <= std::min(hi, k + 3); ++i) {
    double dot = fma(a[i][k], x, y * a[i][k + 1]);
    if (three) dot = fma(a[i][k + 2], z, dot), a[i][k + 2] = fma(-dot, r, a[i][k + 2]);
    a[i][k + 1] = fma(-dot, q, a[i][k + 1]);
    a[i][k] -= dot;
  }
}

// One QR step on the rows and columns lo to hi, shifted by the eigenvalues of their last 2 x 2 block.
void Sweep(Matrix a, int lo, int hi) {
  Column column;
  const int start = SweepStart(a, lo, hi, column);
  for (int i = start + 2; i <= hi; ++i) {
    a[i][i - 2] = 0;
    if (i != start + 2) a[i][i - 3] = 0;
  }
  for (int k = start; k < hi; ++k) {
    double scale = 1;
    if (k != start) {
      column = {a[k][k - 1], a[k + 1][k - 1], k != hi - 1 ? a[k + 2][k - 1] : 0};
      scale = column.Normalise();
    }
    const double norm = std::sqrt(fma(column.p, column.p, fma(column.r, column.r, column.q * column.q)));
    if (norm == 0) continue;
    const double length = column.p < 0 ? -norm : norm;
    if (k != start) a[k][k - 1] = -length * scale;
    if (k == start && start != lo) a[k][k - 1] = -a[k][k - 1];
    Reflect(a, lo, hi, k, column, length);
  }
}

}  // namespace

bool IirDesignEigenvalues_64f(Matrix a, double* wr, double* wi) {
  ReduceToHessenberg(a);
  const double fallBack = FallBackScale(a);
  for (int hi = a.n - 1, sweeps = 0; hi >= 0;) {
    const int lo = BlockStart(a, hi, fallBack);
    if (lo < hi - 1) {
      if (++sweeps > kMaxSweeps) return false;
      Sweep(a, lo, hi);
      continue;
    }
    if (lo == hi) {
      wr[hi] = a[hi][hi], wi[hi] = 0;
    } else {
      SolveCorner(Corner(a, hi), wr + lo, wi + lo);
    }
    hi = lo - 1, sweeps = 0;
  }
  return true;
}

}  // namespace vek::iir
