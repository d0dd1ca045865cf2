/*
 * Fills a full circle of roots by computing one arc and mirroring it, then picks a divisor's
 * direct table out of that circle by stride.
 */
#include "transform/dft/roots.h"

#include <cmath>
#include <numbers>

namespace vek {

// Only the smallest arc that the symmetries of n allow is computed. The rest is reflected, which rounds nothing.
template <class T>
const Complex<T>* DftRootsBuild(int n, RecordLayout& layout) {
  Complex<T>* const roots = layout.Take<Complex<T>>(n);
  if (!roots) return nullptr;

  const double step = 2 * std::numbers::pi / n;
  // For n = 12, entries 0 and 1 are computed; 2 and 3 mirror them, 4 to 6 mirror 2 to 0, and 7 to
  // 11 are conjugates of 5 to 1.
  const int lastComputed = n % 2 ? n / 2 : n % 4 ? n / 4 : n / 8;
  int k = 0;
  for (; k <= lastComputed; ++k) roots[k] = {static_cast<T>(std::cos(k * step)), static_cast<T>(-std::sin(k * step))};
  for (; k <= n / 4; ++k) roots[k] = {-roots[n / 4 - k].im, -roots[n / 4 - k].re};
  for (; k <= n / 2; ++k) roots[k] = {-roots[n / 2 - k].re, roots[n / 2 - k].im};
  for (; k < n; ++k) roots[k] = {roots[n - k].re, -roots[n - k].im};
  return roots;
}

template <class T>
const T* DftRootsSubsample(int n, const Complex<T>* roots, int rootsLength, RecordLayout& layout) {
  Complex<T>* const table = layout.Take<Complex<T>>(n);
  // This alignment keeps the list right behind the roots, where DftIndexList looks.
  int32_t* const list = layout.Take<int32_t>(2 * n, alignof(int32_t));
  // Tested after both takes, so that a counting layout includes the list.
  if (!table) return nullptr;

  const int step = rootsLength / n;
  for (int k = 0; k < n; ++k) {
    table[k] = roots[k * step];
    // The second copy wraps sums: for n = 5, roots 3 and 4 give list[7] = 4, the start of root 2.
    list[k] = list[n + k] = 2 * k;
  }
  return AsParts(table);
}

template const Vek32fc* DftRootsBuild<float>(int, RecordLayout&);
template const Vek64fc* DftRootsBuild<double>(int, RecordLayout&);
template const float* DftRootsSubsample<float>(int, const Vek32fc*, int, RecordLayout&);
template const double* DftRootsSubsample<double>(int, const Vek64fc*, int, RecordLayout&);

}  // namespace vek
