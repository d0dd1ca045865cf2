// Every call that takes a record refuses one of another family, wherever it lies, having read no more of it than its
// identifier.
#include <cstring>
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
  // The bytes from the caller's pointer to the end of the identifier. A DFT's setup is the caller's block, and its
  // record begins at the first multiple of 64 in it.
  int reach = 4;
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
      {"DFT", [&](void* r) { return veksDFTFwd_CToC_32fc(z, z, static_cast<VekDftSetup*>(r), w); }, 64 + 3},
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
  // one at any address. The bytes up to the identifier alone are all that a call may read of it: the guards catch any
  // more, and so does the unreadable page after the last placement even without the sanitizers.
  int size = 0;
  ASSERT_EQ(veksRandUniformGetSize_64f(&size), vekResultOk);
  for (const Call& call : calls) {
    for (int bytes : {size, call.reach}) {
      for (Placement placement : {AtOffset(1), AtOffset(2), AtOffset(3), kAtPageEnd}) {
        const GuardedBytes generator(size, placement), record(bytes, placement);
        ASSERT_EQ(veksRandUniformInit_64f(reinterpret_cast<VekRandUniformGenerator*>(generator.data()), 0, 1, 7),
                  vekResultOk);
        std::memcpy(record.data(), generator.data(), bytes);
        const std::string where = call.name + " on " + std::to_string(bytes) + " bytes " + placement.Describe();
        EXPECT_EQ(call.run(record.data()), vekResultRecordMismatch) << where;
        EXPECT_EQ(std::memcmp(record.data(), generator.data(), bytes), 0) << where;
      }
    }
  }
}

}  // namespace
}  // namespace vek::test
