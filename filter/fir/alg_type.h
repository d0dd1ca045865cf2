// The method argument of the convolutions and correlations.
#pragma once

#include "core/record_layout.h"
#include "veks/types.h"

namespace vek::fir {

// The size reported where a buffer is required and not used.
inline constexpr int kUnusedBufferBytes = kRecordAlignment;

class AlgType {
 public:
  explicit AlgType(int bits) : bits_(bits) {}

  int Method() const { return bits_ & 0xff; }
  int Scaling() const { return bits_ & 0xff00; }

  [[nodiscard]] VekResult CheckMethod() const { return Method() > vekComputeFft ? vekResultBadMethod : vekResultOk; }
  // The correlations look at the scaling last, once the lags are in place.
  [[nodiscard]] VekResult CheckScaling() const {
    return Scaling() > vekCorrScalingUnbiased ? vekResultBadMethod : vekResultOk;
  }

  bool UsesFft(bool worthIt) const { return Method() == vekComputeAuto ? worthIt : Method() == vekComputeFft; }

 private:
  int bits_;
};

}  // namespace vek::fir
