// The linear algebra of the filter design, on square matrices of n rows, stored row by row.
#pragma once

#include "veks/types.h"

namespace vek::iir {

// The results of IirDesignInvert_64f that no export returns.
inline constexpr auto vekResultBadMatrixStride = static_cast<VekResult>(-182);
inline constexpr auto vekResultSingularMatrix = static_cast<VekResult>(-195);

struct Matrix {
  double* values;
  int n;

  double* operator[](int row) const { return values + row * n; }
};

// The adjugate over the determinant. Element (i, j) lies i·stride1 + j·stride2 bytes into its array; work holds n²
// values. A pivot or a determinant of 2^-52 or less counts as singular, and leaves dst alone.
VekResult IirDesignInvert_64f(const double* src, int srcStride1, int srcStride2, double* work, double* dst,
                              int dstStride1, int dstStride2, int n);

// The same for packed rows.
inline VekResult Invert(Matrix src, Matrix dst, double* work) {
  constexpr int kElement = sizeof(double);
  return IirDesignInvert_64f(src.values, src.n * kElement, kElement, work, dst.values, src.n * kElement, kElement,
                             src.n);
}

// Puts the poles in conjugate pairs, and builds the state matrix of their cascade, whose eigenvalues they are. At most
// one pole is real, and there are a.n in all.
void IirDesignStateSpace_64f(Vek64fc* poles, Matrix a);

// Replaces A by (I - hA)^-1·(I + hA), where h is half the sampling period. work holds 4n² values.
VekResult IirDesignBilinear_64f(Matrix a, double samplingRate, double* work);

// The real and imaginary parts of the eigenvalues, those of a pair with the negative imaginary part first. The matrix
// is destroyed. Returns false if the iteration does not converge.
bool IirDesignEigenvalues_64f(Matrix a, double* wr, double* wi);

}  // namespace vek::iir
