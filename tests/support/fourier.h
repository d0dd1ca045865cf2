// The oracle of transforms and filters: signals in long double, their spectra, and the distance between two.
#pragma once

#include <complex>
#include <vector>

#include "simd/element.h"

namespace vek::test {

using Precise = std::complex<long double>;
using Signal = std::vector<Precise>;

// The sign of the exponent.
inline constexpr int kForwardSign = -1, kInverseSign = 1;

// X[k] = Σ x[j]·e^(sign·2πi·jk/n), unscaled. It takes n times the sum of n's prime factors.
Signal ReferenceDft(const Signal& x, int sign);

// One bin of the same by its sum, for lengths at which the whole would take too long.
Precise ReferenceBin(const Signal& x, size_t k, int sign);

// ‖got - want‖/‖want‖ in the 2-norm; NaN if got holds one.
long double RelativeError(const Signal& got, const Signal& want);

// Real or complex elements as a signal, each times factor.
template <class Array>
Signal ToSignal(const Array& elements, long double factor = 1) {
  Signal signal;
  signal.reserve(elements.size());
  for (const auto& element : elements) {
    if constexpr (ComplexElement<decltype(element)>) {
      signal.push_back(factor * Precise(element.re, element.im));
    } else {
      signal.push_back(factor * Precise(element));
    }
  }
  return signal;
}

// The layouts of the spectrum of n real samples.
enum class Packing { kCcs, kPack, kPerm };

// A whole spectrum as the reals of a layout, and back.
std::vector<long double> PackSpectrum(const Signal& spectrum, Packing packing);
Signal UnpackSpectrum(const std::vector<long double>& packed, size_t n, Packing packing);

}  // namespace vek::test
