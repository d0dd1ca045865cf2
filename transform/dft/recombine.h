// A real DFT of even length N = 2h through a complex one of h points, for h > 8. T is float or double.
//
// With z[j] = x[2j] + i·x[2j + 1] and Z its transform, X[k] = E + w^k·O, where w = e^(-2πi/N),
// E = (Z[k] + conj Z[h - k])/2 and O = (Z[k] - conj Z[h - k])/2i. So positions k and h - k are found together.
#pragma once

#include <cstdint>

#include "core/record_layout.h"
#include "simd/element.h"
#include "transform/fft/direction.h"

namespace vek {

// The bytes of one table. It has two coefficients for each k from 1 to N/4, rounded up, and in double precision room
// for one k more, because there they are stored two k at a time.
template <class T>
constexpr int64_t DftRealRecombineSize(int len) {
  const int64_t entries = DivideRoundingUp(len, 4) + (sizeof(T) == sizeof(double));
  return RoundUp(entries * sizeof(Complex<T>), kRecordAlignment);
}

// Takes the table of one direction from layout, and fills it from the len roots of unity.
template <class T, Direction kDir>
const T* DftRealRecombineTable(int len, const Complex<T>* roots, RecordLayout& layout);

// From Z to the spectrum of x in Perm order, in place.
template <class T>
void DftRealRecombineFwd(T* data, int half, const T* table);

// From a spectrum in Perm order to 2·Z, whose unscaled inverse is N·x. dst may be src.
template <class T>
void DftRealRecombineInv(const T* src, T* dst, int half, const T* table);

}  // namespace vek
