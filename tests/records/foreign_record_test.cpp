// Every call that takes a record refuses one of another family, wherever it lies, having read no more of it than its
// identifier.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/guarded.h"
#include "veks.h"

namespace vek::test {
namespace {

struct Call {
  std::string name;
  std::function<VekResult(void* record)> run;
};

TEST(ForeignRecord, RefusedAtAnyAddress) {
  std::vector<float> samples(256, 1);
  std::vector<Vek32fc> complex(256);
  std::vector<uint8_t> work(1 << 16);
  float* const x = samples.data();
  Vek32fc* const z = complex.data();
  uint8_t* const w = work.data();
  const std::vector<Call> calls = {
      {"FFT", [&](void* r) { return veksFFTFwd_CToC_32fc(z, z, static_cast<VekFftSetup*>(r), w); }},
      {"DFT", [&](void* r) { return veksDFTFwd_CToC_32fc(z, z, static_cast<VekDftSetup*>(r), w); }},
      {"DCT", [&](void* r) { return veksDCTFwd_32f(x, x, static_cast<VekDctSetup*>(r), w); }},
      {"Hilbert", [&](void* r) { return veksHilbert_32f32fc(x, z, static_cast<VekHilbertSetup*>(r), w); }},
      {"WTFwd", [&](void* r) { return veksWTFwd_32f(x, x + 64, x + 128, 8, static_cast<VekWtFwdSetup*>(r)); }},
      {"WTInv", [&](void* r) { return veksWTInv_32f(x, x + 64, 8, x + 128, static_cast<VekWtInvSetup*>(r)); }},
      {"RandUniform", [&](void* r) { return veksRandUniform_32f(x, 8, static_cast<VekRandUniformGenerator*>(r)); }},
      {"RandGauss", [&](void* r) { return veksRandGauss_32f(x, 8, static_cast<VekRandGaussGenerator*>(r)); }},
      {"FIRLMS", [&](void* r) { return veksFIRLMS_32f(x, x + 64, x + 128, 8, static_cast<VekFirLmsState*>(r), 0.1f); }},
      {"IIR", [&](void* r) { return veksIIR_32f(x, x, 8, static_cast<VekIirState*>(r)); }},
      {"IIR channels",
       [&](void* r) {
         const float* src[] = {x};
         float* dst[] = {x};
         VekIirState* states[] = {static_cast<VekIirState*>(r)};
         return veksIIR_32f_P(src, dst, 8, 1, states);
       }},
      {"IIRIIR", [&](void* r) { return veksIIRIIR_32f(x, x, 256, static_cast<VekIirIirState*>(r)); }},
  };

  // A generator of 64f values is of another family or type for each call. It holds no pointers, so Init builds a whole
  // one at any address, and a call that reads past it is caught by the guards.
  int size = 0;
  ASSERT_EQ(veksRandUniformGetSize_64f(&size), vekResultOk);
  for (int offset : {1, 2, 3}) {
    const GuardedBytes record(size, AtOffset(offset));
    auto* const generator = reinterpret_cast<VekRandUniformGenerator*>(record.data());
    ASSERT_EQ(veksRandUniformInit_64f(generator, 0, 1, 7), vekResultOk);
    const std::vector<uint8_t> before(record.data(), record.data() + size);
    for (const Call& call : calls) {
      EXPECT_EQ(call.run(record.data()), vekResultRecordMismatch) << call.name << " at offset " << offset;
      EXPECT_EQ(std::vector(record.data(), record.data() + size), before) << call.name << " at offset " << offset;
    }
  }
}

}  // namespace
}  // namespace vek::test
