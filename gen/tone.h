// The tone generator, for the rest of the library.
#pragma once

#include <cstddef>

namespace vek::gen {

// What veksTone_64f writes with vekHintPrecision: magnitude·cos(2π·rFreq·n + phase), for 0 <= rFreq < 0.5 and
// 0 <= phase < 2π.
void PreciseTone_64f(double* dst, ptrdiff_t count, double magnitude, double rFreq, double phase);

}  // namespace vek::gen
