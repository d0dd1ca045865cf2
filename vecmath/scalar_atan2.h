// The scalar two-argument arc tangent that finishes the lanes of extreme size, the infinities and the NaNs.
#pragma once

namespace vek::vecmath {

// Within 1 ulp, for any arguments. Of two NaNs it returns y's.
double ScalarAtan2(double y, double x);

}  // namespace vek::vecmath
