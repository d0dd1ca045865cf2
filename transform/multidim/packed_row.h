// Where the parts of the spectrum of n real samples lie in a row of reals.
#pragma once

#include <cstdint>

#include "transform/fft/real_format.h"
#include "transform/multidim/row_blocks.h"
#include "transform/multidim/volume.h"

namespace vek::multidim {

// R(0) is at position 0.
struct PackedRow {
  int64_t n;
  RealFormat format;

  int64_t Length() const { return format == RealFormat::kCcs ? n / 2 * 2 + 2 : n; }

  bool HasNyquist() const { return n % 2 == 0; }
  int64_t Nyquist() const { return format == RealFormat::kCcs ? n : format == RealFormat::kPack ? n - 1 : 1; }

  // The complex values between those two.
  int64_t PairCount() const { return (n - 1) / 2; }
  int64_t FirstPair() const {
    return format == RealFormat::kCcs || (format == RealFormat::kPerm && HasNyquist()) ? 2 : 1;
  }
};

// The complex lines along dimension 1 of a plane of such rows.
template <class T>
RowPairs<T> PairsOf(const TransformLevel& top, Volume<T> plane, PackedRow row) {
  const TransformLevel& second = *top.nextLevel;
  return {plane.data + row.FirstPair() * plane.stride(top), second.length, plane.stride(second), plane.stride(top)};
}

}  // namespace vek::multidim
