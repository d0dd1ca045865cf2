// Butterworth and Chebyshev design in state-space form: the poles of the analog prototype give a state matrix, which
// is moved to the cut-off and through the bilinear transform. Its eigenvalues are then the poles of the digital filter.
#include <cmath>
#include <numbers>

#include "core/checks.h"
#include "core/fp_env.h"
#include "core/record_layout.h"
#include "filter/iir/design_matrix.h"
#include "simd/complex.h"
#include "simd/memory.h"
#include "vecmath/dispatch.h"
#include "veks/iir_design.h"

namespace vek::iir {
namespace {

using std::numbers::pi;

constexpr int kMaxOrder = 12;
constexpr double kMaxLevel = 29;
constexpr double kSamplingRate = 2;

constexpr int kBufferBytes = 16800;
constexpr int kBufferAlignment = 16;

struct Workspace {
  static constexpr int kMatrixSize = kMaxOrder * kMaxOrder;

  Vek64fc poles[kMaxOrder];
  double matrix[kMatrixSize], inverse[kMatrixSize], work[4 * kMatrixSize];
  double angles[kMaxOrder], sines[kMaxOrder], cosines[kMaxOrder];
  double wr[kMaxOrder], wi[kMaxOrder];
  simd::Split<double> denominator[kMaxOrder + 1];
  double numerator[kMaxOrder + 1];
};
static_assert(sizeof(Workspace) + kBufferAlignment <= kBufferBytes);

enum class Band { kLowpass, kHighpass };

// Gives the caller's x87 zero-divide mask back, whatever the mathematical functions did with it.
class ZeroDivideMaskGuard {
 public:
  ~ZeroDivideMaskGuard() {
    if ((GetX87ControlWord() ^ saved_) & kMask) SetX87ControlBits(saved_, kMask);
  }

 private:
  static constexpr uint32_t kMask = 4;
  uint32_t saved_ = GetX87ControlWord();
};

// One element through a function of the vector math core.
double Evaluate(auto function, double x, auto... parameters) {
  double result;
  function(&x, &result, 1, parameters...);
  return result;
}

// (2k + 1)·pi is formed in the caller's mode: a compiler would otherwise take the first few as constants, rounded to
// nearest.
double PoleAngle(int k, int order) { return pi / 2 + ((2 * k + 1) * simd::Pin(pi)) / (2 * order); }

void ButterworthPoles(int order, Vek64fc* poles) {
  for (int k = 0; k < order / 2; ++k) {
    const double re = std::cos(PoleAngle(k, order)), im = std::sin(PoleAngle(k, order));
    poles[2 * k] = {re, im}, poles[2 * k + 1] = {re, -im};
  }
  if (order % 2 == 1) poles[order - 1] = {-1, 0};
}

double RippleFactor(double level) {
  return Evaluate(VecMathDispatchSqrtHi_64f, Evaluate(VecMathDispatchPowxHi_64f, 10, level * 0.1) - 1);
}

// They lie on the ellipse with the half axes sinh(mu) and cosh(mu), for mu = asinh(1 / ripple) / order.
void ChebyshevPoles(int order, double ripple, Workspace& space) {
  const double v = 1 / ripple;
  const double mu =
      Evaluate(VecMathDispatchLnHi_64f, v + Evaluate(VecMathDispatchSqrtHi_64f, std::fma(v, v, 1))) / order;
  for (int k = 0; k < order; ++k) space.angles[k] = PoleAngle(k, order);
  VecMathDispatchSinCosHi_64f(space.angles, space.sines, space.cosines, order);
  const double minor = Evaluate(VecMathDispatchSinhHi_64f, mu), major = Evaluate(VecMathDispatchCoshHi_64f, mu);
  for (int k = 0; k < order; ++k) space.poles[k] = {minor * space.cosines[k], major * space.sines[k]};
}

// From the prototype's poles to wr and wi.
bool FindDigitalPoles(Band band, double rFreq, int order, Workspace& space) {
  const Matrix a{space.matrix, order}, prototype = band == Band::kLowpass ? a : Matrix{space.inverse, order};
  IirDesignStateSpace_64f(space.poles, a);
  if (band == Band::kHighpass && Invert(a, prototype, space.work) != vekResultOk) return false;
  const double warpedCutoff = 2 * kSamplingRate * std::tan((rFreq * (2 * pi)) * 0.5);
  for (int i = 0; i < order * order; ++i) a.values[i] = warpedCutoff * prototype.values[i];
  return IirDesignBilinear_64f(a, kSamplingRate, space.work) == vekResultOk &&
         IirDesignEigenvalues_64f(a, space.wr, space.wi);
}

// The monic polynomial, highest power first, with `order` roots. timesRoot(i, c) multiplies c by root i.
template <class Coefficient, class TimesRoot>
void Expand(Coefficient* polynomial, Coefficient one, int order, TimesRoot timesRoot) {
  polynomial[0] = one;
  for (int i = 0; i < order; ++i) {
    polynomial[i + 1] = {};
    for (int j = i; j >= 0; --j) polynomial[j + 1] = polynomial[j + 1] - timesRoot(i, polynomial[j]);
  }
}

// All the zeros lie at one end of the spectrum, and the numerator is scaled to have `gain` at the other.
void WriteTaps(Band band, int order, double gain, Workspace& space, double* taps) {
  const double zero = band == Band::kLowpass ? -1 : 1;
  Expand(space.denominator, {1, 0}, order, [&](int i, simd::Split<double> c) {
    // The complex product with the subtracted product rounded before it is negated: clang would otherwise negate a
    // factor, which rounds the other way in the directed modes.
    const double re = space.wr[order - 1 - i], im = space.wi[order - 1 - i];
    return simd::Split<double>{std::fma(re, c.re, -simd::Pin(im * c.im)), std::fma(re, c.im, im * c.re)};
  });
  Expand(space.numerator, 1.0, order, [=](int, double c) { return zero * c; });

  double denominatorSum = 0, numeratorSum = 0, weight = 1;
  for (int k = 0; k <= order; ++k, weight *= -zero) {
    denominatorSum += weight * space.denominator[k].re;
    numeratorSum += weight * space.numerator[k];
  }
  for (int k = 0; k <= order; ++k) {
    simd::Store(taps + k, (space.numerator[k] * (denominatorSum * gain)) / numeratorSum);
    simd::Store(taps + order + 1 + k, space.denominator[k].re);
  }
}

VekResult CheckOrder(int order) { return order < 1 || order > kMaxOrder ? vekResultBadDesignOrder : vekResultOk; }

VekResult Design(Band band, double rFreq, double level, int order, double* taps, VekIirDesignKind kind,
                 uint8_t* buffer) {
  if (VekResult error = CheckPointers(taps, buffer)) return error;
  if (Refused(rFreq, [](double f) { return f > 0 && f < 0.5; })) return vekResultBadCutoffFrequency;
  if (VekResult error = CheckOrder(order)) return error;

  Workspace& space = *AlignUp<Workspace>(buffer, kBufferAlignment);
  double gain = 1;
  if (kind == vekIirDesignButterworth) {
    ButterworthPoles(order, space.poles);
  } else if (kind == vekIirDesignChebyshevI) {
    if (Refused(level, [](double l) { return l > 0 && l <= kMaxLevel; })) return vekResultBadPassbandLevel;
    const ZeroDivideMaskGuard guard;
    const double ripple = RippleFactor(level);
    if (ripple == 0) return vekResultBadPassbandLevel;
    ChebyshevPoles(order, ripple, space);
    if (order % 2 == 0) gain = std::pow(10, -level / 20);
  } else {
    return vekResultBadArgument;
  }
  if (!FindDigitalPoles(band, rFreq, order, space)) return vekResultBadArgument;
  WriteTaps(band, order, gain, space, taps);
  return vekResultOk;
}

VekResult GetBufferSize(int order, int* size) {
  if (VekResult error = CheckPointers(size)) return error;
  if (VekResult error = CheckOrder(order)) return error;
  return ReportSize(kBufferBytes, size);
}

}  // namespace
}  // namespace vek::iir

VekResult veksIIRGenGetBufferSize(int order, int* bufferSize) { return vek::iir::GetBufferSize(order, bufferSize); }
VekResult veksIIRGenLowpass_64f(double rFreq, double level, int order, double* taps, VekIirDesignKind kind,
                                uint8_t* buffer) {
  return vek::iir::Design(vek::iir::Band::kLowpass, rFreq, level, order, taps, kind, buffer);
}
VekResult veksIIRGenHighpass_64f(double rFreq, double level, int order, double* taps, VekIirDesignKind kind,
                                 uint8_t* buffer) {
  return vek::iir::Design(vek::iir::Band::kHighpass, rFreq, level, order, taps, kind, buffer);
}
