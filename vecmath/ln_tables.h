// The tables of logarithms behind ln x and x^c. Unless it says otherwise, a value is rounded to nearest.
#pragma once

#include <array>

#include "vecmath/lanes.h"

namespace vek::vecmath {

// The vector logarithm multiplies a significand by c/1024, with c from 512 to 1024. Entry c - 512 undoes that.
inline constexpr int kLnFirstFactor = 512, kLnLastFactor = 1024, kLnFactors = kLnLastFactor - kLnFirstFactor + 1;

// ln(1024/c). Up to kLnFoldFactor the significand is over √2 and counts as halved, so the entry is ln(512/c).
inline constexpr int kLnFoldFactor = 724;
extern const std::array<double, kLnFactors> LnTable_64f;

// ln(1024/c) - 1023·ln 2, which cancels the exponent's bias. hi is a multiple of 2^-40.
inline constexpr HiLo<double> kLnHiLn2 = {0x1.62e42fefap-1, 0x1.cf79abc9ep-40};
extern const std::array<HiLo<double>, kLnFactors> LnTableHi_64f;

// A short number that brings a significand close to a fixed point, and the logarithm that makes up for it.
struct LogStep {
  double factor;
  HiLo<double> log;
};

// 1/(1 + j/64) in 11 bits, and its natural logarithm negated.
extern const std::array<LogStep, 65> LnSpecialTable;

// x^c brings significands close to log2(e), cut to 23 bits, where the slope of log2 is almost 1.
inline constexpr double kPowxPivot = 0x1.715474p0;

// kPowxPivot/(1 + j/1024) in 23 bits; and log2(kPowxPivot/that), less 1 from j = 512 on, with hi cut to 21 bits.
extern const std::array<double, 1025> PowxRcpTable_64f;
extern const std::array<HiLo<double>, 1025> PowxLog2Table_64f;

// Three steps in a row: two towards 1, the last to kPowxPivot. Each hi is cut to a multiple of 2^-42. A step is chosen
// by fraction bits alone, so the upper entries of the last two serve the values just below 1.
struct PowxLog2Stages {
  std::array<LogStep, 33> coarse, middle;
  std::array<LogStep, 129> fine;
};
extern const PowxLog2Stages PowxSpecialLog2Table;

}  // namespace vek::vecmath
