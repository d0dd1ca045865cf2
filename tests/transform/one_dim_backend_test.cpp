// The backends' own compute entries, which the exports go round.
#include "transform/one_dim_backend.h"

#include <cfloat>

#include "tests/support/fourier.h"
#include "tests/support/values.h"
#include "tests/transform/setup_memory.h"
#include "transform/fast_path.h"

namespace vek::test {
namespace {

// Calls the compute functions held in the descriptor directly, for complex, split and real data,
// and compares the results with a reference DFT. The other tests check that a commit fails when no
// engine fits, and that a scale other than 1 moves a transform off the fast path.
constexpr double kTolerance = 16 * DBL_EPSILON;

// The descriptor is built in the caller's memory, which must outlive it.
template <class K>
TransformDescriptor* Create(SetupMemory& memory, int64_t length) {
  TransformDescriptor* desc = nullptr;
  EXPECT_EQ(DescCreateOfKind<K>(&desc, length, &memory), DescOk);
  return desc;
}

TEST(OneDimBackend, ComputesEveryLayoutOnEitherEngine) {
  // One power of two and one length that is not, 8·15.
  for (int n : {128, 120}) {
    SetupMemory complexMemory, splitMemory, realMemory;
    auto *complex = Create<Complex64>(complexMemory, n), *split = Create<Split64>(splitMemory, n);
    auto* real = Create<Real64>(realMemory, n);
    for (auto* desc : {complex, split, real}) ASSERT_EQ(DescCommit(desc), DescOk);
    const GuardedBytes work(1 << 14, kWorstAlignment);

    auto z = Noise<Vek64fc>(n), spectrum = z;
    const Signal want = ReferenceDft(ToSignal(z), kInverseSign);
    EXPECT_EQ(complex->invCompute(complex, z.data(), spectrum.data(), nullptr, nullptr, work.data()), DescOk);
    EXPECT_LT(RelativeError(ToSignal(spectrum), want), kTolerance);
    EXPECT_EQ(complex->invCompute(complex, z.data(), spectrum.data(), nullptr, nullptr, nullptr), DescBadArgument);

    std::vector<double> re(n), im(n), outRe(n), outIm(n);
    for (int i = 0; i < n; ++i) re[i] = z[i].re, im[i] = z[i].im;
    EXPECT_EQ(split->invCompute(split, re.data(), im.data(), outRe.data(), outIm.data(), work.data()), DescOk);
    // Gathered back into complex form, so that the split result is held to the same reference.
    for (int i = 0; i < n; ++i) spectrum[i] = {outRe[i], outIm[i]};
    EXPECT_LT(RelativeError(ToSignal(spectrum), want), kTolerance);

    for (auto [format, packing] :
         {std::pair{uint64_t{54}, Packing::kCcs}, {55, Packing::kPack}, {56, Packing::kPerm}}) {
      const auto packed = PackSpectrum(ReferenceDft(ToSignal(re), kForwardSign), packing);
      // The size comes from the packed reference, as the layouts need not be equally long.
      std::vector<double> out(packed.size());
      EXPECT_EQ(real->fwdCompute(real, re.data(), out.data(), &format, nullptr, work.data()), DescOk);
      EXPECT_LT(RelativeError(ToSignal(out), ToSignal(packed)), kTolerance);
    }
    uint64_t badFormat = 57;
    // The destination is null here, yet the format is the error reported.
    EXPECT_EQ(real->fwdCompute(real, re.data(), nullptr, &badFormat, nullptr, work.data()), DescBadFormat);
  }
}

TEST(OneDimBackend, FailsOnWhatNoEngineCanDo) {
  SetupMemory memory;
  TransformDescriptor* desc = Create<Complex64>(memory, 8);
  desc->fwdScale = 0.5, desc->bwdScale = 0.25;
  EXPECT_EQ(DescCommit(desc), DescInternal);
  EXPECT_EQ(desc->state, StateUncommitted);
  // Cut to 32 bits this length would be 128, which is a valid one, so the commit must look at all
  // 64 bits.
  EXPECT_EQ(DescCommit(Create<Complex32>(memory, (int64_t{1} << 32) + 128)), DescInternal);
}

TEST(OneDimBackend, TakesWhatTheFastPathLeaves) {
  for (double scale : {1.0, 1.0 / 1024}) {
    SetupMemory memory;
    TransformDescriptor* desc = Create<Complex32>(memory, 1024);
    // Only the backward scale changes, and it must be set before the commit, where the backend is
    // chosen.
    desc->bwdScale = scale;
    EXPECT_EQ(DescCommit(desc), DescOk);
    EXPECT_EQ(desc->committedBackend == &FastPathMethods, scale == 1);
  }
}

}  // namespace
}  // namespace vek::test
