// Every Init was sized by its query, so it refuses, with the query's code and before it writes a byte, what the query
// refuses. The taps are never read then, so a few stand for millions.
#include <climits>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/refusals.h"
#include "veks.h"

namespace vek::test {
namespace {

struct Case {
  const char* name;
  std::function<VekResult()> query;
  std::function<VekResult(uint8_t* block)> init;
};

template <class Setup>
Setup* Spec(uint8_t* block) {
  return reinterpret_cast<Setup*>(block);
}

TEST(FirInit, RefusesWhatTheSizeQueryRefuses) {
  const std::vector<float> taps32(64);
  const std::vector<double> taps64(64);
  const std::vector<Vek32fc> taps32c(64);
  const std::vector<Vek64fc> taps64c(64);
  const int32_t farPosition[] = {(1 << 28) - 8}, farComplexPosition[] = {1 << 27};
  int size, other;
  // The direct method needs no FFT, but the query answers for every method.
  const Case cases[] = {
      {"single-rate 32f, taps beyond the FFT",
       [&] { return veksFIRSRGetSize(1 << 28, vekElementType32f, &size, &other); },
       [&](uint8_t* block) { return veksFIRSRInit_32f(taps32.data(), 1 << 28, vekComputeDirect, block); }},
      {"single-rate 64f", [&] { return veksFIRSRGetSize(1 << 25, vekElementType64f, &size, &other); },
       [&](uint8_t* block) { return veksFIRSRInit_64f(taps64.data(), 1 << 25, vekComputeDirect, block); }},
      {"single-rate 32fc", [&] { return veksFIRSRGetSize(1 << 25, vekElementType32fc, &size, &other); },
       [&](uint8_t* block) { return veksFIRSRInit_32fc(taps32c.data(), 1 << 25, vekComputeDirect, block); }},
      {"single-rate 64fc", [&] { return veksFIRSRGetSize(1 << 24, vekElementType64fc, &size, &other); },
       [&](uint8_t* block) { return veksFIRSRInit_64fc(taps64c.data(), 1 << 24, vekComputeAuto, block); }},
      {"single-rate 32f taps on 32fc", [&] { return veksFIRSRGetSize32f_32fc(1 << 25, &size, &other); },
       [&](uint8_t* block) { return veksFIRSRInit32f_32fc(taps32.data(), 1 << 25, vekComputeDirect, block); }},
      {"multirate 64f at factors 1", [&] { return veksFIRMRGetSize(1 << 25, 1, 1, vekElementType64f, &size, &other); },
       [&](uint8_t* block) { return veksFIRMRInit_64f(taps64.data(), 1 << 25, 1, 0, 1, 0, block); }},
      {"sparse 32f", [&] { return veksFIRSparseGetStateSize_32f(1, farPosition[0], &size); },
       [&](uint8_t* block) {
         VekFirSparseState* state;
         return veksFIRSparseInit_32f(&state, taps32.data(), farPosition, 1, nullptr, block);
       }},
      {"sparse 32fc", [&] { return veksFIRSparseGetStateSize_32fc(1, farComplexPosition[0], &size); },
       [&](uint8_t* block) {
         VekFirSparseState* state;
         return veksFIRSparseInit_32fc(&state, taps32c.data(), farComplexPosition, 1, nullptr, block);
       }},
      {"LMS 32f", [&] { return veksFIRLMSGetStateSize_32f(1 << 28, 0, &size); },
       [&](uint8_t* block) {
         VekFirLmsState* state;
         return veksFIRLMSInit_32f(&state, taps32.data(), 1 << 28, nullptr, 0, block);
       }},
      // Tables past INT_MAX bytes; the query cannot hand on their size.
      {"arbitrary resampler 32f", [&] { return veksResamplePolyphaseGetSize_32f(1000, 400000, &size); },
       [&](uint8_t* block) {
         return veksResamplePolyphaseInit_32f(1000, 400000, 0.95f, 9, Spec<VekResamplePolyphaseSetup>(block),
                                              vekHintDefault);
       }},
      {"arbitrary resampler 16s", [&] { return veksResamplePolyphaseGetSize_16s(1000, 480000, &size, vekHintDefault); },
       [&](uint8_t* block) {
         return veksResamplePolyphaseInit_16s(1000, 480000, 0.95f, 9, Spec<VekResamplePolyphaseSetup>(block),
                                              vekHintDefault);
       }},
      // A bank of 16-bit rows whose size passes the limit by less than the bytes its rows share with the scratch.
      {"fixed-ratio resampler 16s",
       [&] { return veksResamplePolyphaseFixedGetSize_16s(1, 2, 153391680, &size, &other, &other, vekHintDefault); },
       [&](uint8_t* block) {
         return veksResamplePolyphaseFixedInit_16s(1, 2, 153391680, 0.95f, 9,
                                                   Spec<VekResamplePolyphaseFixedSetup>(block), vekHintDefault);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectInitRefusesLikeTheQuery(c.query(), c.init);
  }
}

}  // namespace
}  // namespace vek::test
