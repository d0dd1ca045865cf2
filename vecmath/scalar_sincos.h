// The scalar sine and cosine that finish the large arguments of the fast double routines. Within 1 ulp.
#pragma once

namespace vek::vecmath {

// The angle quadrant·π/2 + hi + lo, with |hi| at most about π/4.
struct QuadrantAngle {
  double hi, lo;
  int quadrant;
};

// For a finite x of magnitude 2^23 or more.
QuadrantAngle VecMathSinCosReduce_64f(double x);

double ScalarSine(QuadrantAngle angle);
inline double ScalarCosine(QuadrantAngle angle) { return ScalarSine({angle.hi, angle.lo, angle.quadrant + 1}); }

}  // namespace vek::vecmath
