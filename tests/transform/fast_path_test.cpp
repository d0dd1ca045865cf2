/*
 * Tests the backend for single-precision complex transforms of 128 to 2048 points at the level of
 * the descriptor, below the exports. Create makes a descriptor whose only backend is this one, a
 * test then sets the batch, offsets, placement or services, and the commit reads them, so they
 * must be set before it. After the commit the tests call the descriptor's kernels or compute
 * entries and compare the result with a reference DFT. Other tests look at what the commit
 * refuses, how much memory it takes, and what a release leaves behind.
 */
#include "transform/fast_path.h"

#include <cfloat>
#include <cmath>
#include <functional>

#include "tests/support/fourier.h"
#include "tests/support/values.h"
#include "tests/transform/setup_memory.h"

namespace vek::test {
namespace {

using Samples = std::vector<Vek32fc>;

// The null ends the list. With no other backend in it, a length that this one declines cannot be
// taken by another unnoticed.
constexpr const BackendMethods* kFastPathOnly[] = {&FastPathMethods, nullptr};

TransformDescriptor* Create(SetupMemory& memory, std::vector<int64_t> lengths) {
  TransformDescriptor* desc = memory.Create(lengths);
  desc->backendList = kFastPathOnly;
  return desc;
}

// Expects an unscaled result. The bound is 2 * 8 = 16 epsilons for 128 points and 2 * 12 = 24 for
// 2048.
void ExpectSpectrum(const Vek32fc* got, const Vek32fc* input, int n, int sign) {
  const Signal want = ReferenceDft(ToSignal(Samples(input, input + n)), sign);
  EXPECT_LT(RelativeError(ToSignal(Samples(got, got + n)), want), 2 * FLT_EPSILON * std::log2(2 * n));
}

TEST(FastPath, DeclinesAllElse) {
  // Each entry spoils one property of a 128-point descriptor that would otherwise be taken. Adding
  // 2^32 to the length leaves its low 32 bits at 128, so a check on a truncated length would let
  // it through.
  const std::function<void(TransformDescriptor&)> changes[] = {
      [](auto& desc) { desc.dims.items[0].length = 64; },
      [](auto& desc) { desc.dims.items[0].length = 384; },
      [](auto& desc) { desc.dims.items[0].length = 4096; },
      [](auto& desc) { desc.dims.items[0].length += int64_t{1} << 32; },
      [](auto& desc) { desc.dims.items[0].inStride = 2; },
      [](auto& desc) { desc.dims.items[0].outStride = 2; },
      [](auto& desc) { desc.dims.count = 2; },
      [](auto& desc) { desc.options.storage = StorageSplit; },
      [](auto& desc) { desc.domain = DomainReal; },
      [](auto& desc) { desc.fwdScale = NAN; },
      [](auto& desc) { desc.bwdScale = 0.5; },
  };
  for (const auto& change : changes) {
    SetupMemory memory;
    TransformDescriptor* desc = Create(memory, {128});
    change(*desc);
    // Calls the backend itself rather than DescCommit, to see its own refusal. On a failure the
    // message gives the index of the change.
    EXPECT_EQ(FastPathMethods.commit(&FastPathMethods, desc), BackendRefused) << &change - changes;
    EXPECT_EQ(desc->committedBackend, nullptr);
  }
}

TEST(FastPath, TakesThePublishedMemory) {
  for (auto [length, bytes] :
       {std::pair<int64_t, unsigned>{128, 2048}, {256, 3968}, {512, 7808}, {1024, 16000}, {2048, 31872}}) {
    CountingArenas counting;
    ScratchDescriptor scratch;
    TransformDescriptor* desc = &scratch;
    DescCreate(&desc, PrecisionSingle, DomainComplex, 1, &length, &counting);
    // Clears what DescCreate counted, so that the cursor below holds the commit's share alone.
    counting.specCount = {};
    desc->backendList = kFastPathOnly;
    EXPECT_EQ(DescCommit(desc), DescOk);
    EXPECT_EQ(counting.specCount.cursor, bytes);
    EXPECT_EQ(counting.initCount.cursor + counting.workCount.cursor, 0u);

    // The arenas have only counted and have no memory to give, so a commit that really builds must
    // fail and leave the descriptor uncommitted.
    counting.mode = BuildPass;
    EXPECT_EQ(DescCommit(desc), DescNoMemory);
    EXPECT_EQ(desc->state, StateUncommitted);
  }
}

TEST(FastPath, IsExactForAnImpulseAndAConstant) {
  for (int n = 128; n <= 2048; n *= 2) {
    SetupMemory memory;
    TransformDescriptor* desc = Create(memory, {n});
    ASSERT_EQ(DescCommit(desc), DescOk);
    Samples impulse(n), flat(n), back(n);
    // An impulse at 0 has the same value in every bin. Going back, equal values add up by doubling
    // and their differences are zero, so floats hold each step exactly: 2048 points give 6144 -
    // 2048i at 0 and zeros elsewhere. This allows a comparison without tolerance.
    impulse[0] = {3, -1};
    desc->fwdKernel32(impulse.data(), flat.data(), desc, nullptr);
    desc->invKernel32(flat.data(), back.data(), desc, nullptr);
    EXPECT_EQ(ToSignal(flat), Signal(n, {3, -1}));
    // Neither direction scales, so the round trip multiplies by n.
    EXPECT_EQ(ToSignal(back), ToSignal(impulse, n));
  }
}

// Three transforms, the input's running backwards. The gaps of the output must stay as they are.
TEST(FastPath, FollowsOffsetsAndDistances) {
  constexpr int n = 256, kCount = 3, kInDistance = -260, kOutDistance = 300, kOutOffset = 7;
  SetupMemory memory;
  TransformDescriptor* desc = Create(memory, {n});
  desc->Batch() = {kCount, kInDistance, kOutDistance};
  // With a negative distance the offset must point at the last block: the inputs start at 520, 260
  // and 0. The outputs start at 7, 307 and 607, which leaves gaps of 44 elements between them.
  desc->inOffset = -2 * kInDistance, desc->outOffset = kOutOffset;
  desc->options.placement = PlacementOutOfPlace;
  ASSERT_EQ(DescCommit(desc), DescOk);
  EXPECT_EQ(desc->dataPointerCount, 2u);

  const GuardedArray src(Noise<Vek32fc>(desc->inOffset + n), AtOffset(0));
  const GuardedArray<Vek32fc> dst(kOutOffset + 2 * kOutDistance + n);
  EXPECT_EQ(desc->invCompute(desc, src.data(), dst.data(), nullptr, nullptr, nullptr), DescOk);
  for (int t = 0; t < kCount; ++t)
    ExpectSpectrum(&dst[kOutOffset + t * kOutDistance], &src[desc->inOffset + t * kInDistance], n, kInverseSign);
  // A fresh destination is full of NaN. Exactly 3 * 256 = 768 of its 863 elements may have become
  // numbers; a write into a gap would raise the count.
  EXPECT_EQ(std::count_if(dst.begin(), dst.end(), [](Vek32fc z) { return !std::isnan(z.re); }), kCount * n);
}

// The work is done in place, so a transform that two workers took would show as one that nobody did.
TEST(FastPath, ChunksCoverTheBatchOnce) {
  constexpr int n = 128;
  // Static, so that the lambda can count without a capture and still convert to a plain function
  // pointer.
  static int chunksRun;
  // Runs the chunks one after another on the calling thread, last worker first, so the result must
  // not depend on their order.
  const TransformServices services{.parallelFor = [](int64_t workers, auto chunk, const void* context) {
    for (int64_t worker = workers - 1; worker >= 0; --worker, ++chunksRun) chunk(worker, workers, context);
    return DescOk;
  }};
  const struct {
    int count, workers, chunks;
  } cases[] = {{10, 4, 4}, {9, 4, 4}, {5, 8, 5}, {4, 3, 0}, {0, 2, 0}};
  // Five transforms for 8 workers make 5 chunks, as no worker may be left without one. Four
  // transforms for 3 workers, and an empty batch, do not go through parallelFor at all.
  for (const auto& c : cases) {
    SetupMemory memory;
    TransformDescriptor* desc = Create(memory, {n});
    desc->Batch() = {c.count, n, n};
    // The transform is in place, so the output offset of 99 must have no effect: the results are
    // expected where the inputs were.
    desc->services = &services, desc->workerCount = c.workers, desc->outOffset = 99;
    ASSERT_EQ(FastPathMethods.commit(&FastPathMethods, desc), DescOk);

    const Samples input = Noise<Vek32fc>(c.count * n);
    const GuardedArray data(input);
    chunksRun = 0;
    EXPECT_EQ(desc->fwdCompute(desc, data.data(), nullptr, nullptr, nullptr, nullptr), DescOk);
    EXPECT_EQ(chunksRun, c.chunks);
    for (int t = 0; t < c.count; ++t) ExpectSpectrum(&data[t * n], &input[t * n], n, kForwardSign);
  }
}

// The matrix lies on the stack: no work buffer is asked for, and the work pointer and the two words are never read, so
// that neither a null nor an address of no memory changes a bit.
TEST(FastPath, IgnoresTheWorkBufferAndTheTwoWords) {
  uint8_t* const nowhere = reinterpret_cast<uint8_t*>(uintptr_t{64});  // Below the lowest page that can be mapped.
  for (int n = 128; n <= 2048; n *= 2) {
    SetupMemory memory;
    TransformDescriptor* desc = Create(memory, {n});
    desc->Batch() = {2, n, n};
    ASSERT_EQ(DescCommit(desc), DescOk);
    EXPECT_EQ(desc->workBytes, 0) << n;
    const Samples input = Noise<Vek32fc>(2 * n, n);
    for (auto compute : {desc->fwdCompute, desc->invCompute}) {
      Samples withNull = input, withNowhere = input;
      EXPECT_EQ(compute(desc, withNull.data(), nullptr, nullptr, nullptr, nullptr), DescOk);
      EXPECT_EQ(compute(desc, withNowhere.data(), nullptr, nowhere, nowhere, nowhere), DescOk);
      // Compared for equality, not within a bound: the pointers may not change the result at all.
      EXPECT_EQ(ToSignal(withNowhere), ToSignal(withNull)) << n;
      // Checks the second transform of the batch. The sign is found by comparing entries, which
      // needs the forward and inverse entries to be different functions.
      ExpectSpectrum(&withNull[n], &input[n], n, compute == desc->fwdCompute ? kForwardSign : kInverseSign);
    }
  }
}

// A level kernel hands its descriptor's compute entry the two arrays, and neither the two words nor a work buffer.
TEST(FastPath, LevelKernelsPassNoWorkBuffer) {
  // Static for the same reason as a counter in a captureless lambda: the recorder must convert to
  // a ComputeEntry.
  static std::vector<const void*> seen;
  const ComputeEntry record = [](const TransformDescriptor* desc, void* src, void* dst, void* one, void* two,
                                 uint8_t* work) {
    seen = {desc, src, dst, one, two, work};
    return DescOk;
  };
  // Never committed: the kernels need only the two compute entries, which here just record their
  // arguments.
  TransformDescriptor desc;
  desc.fwdCompute = desc.invCompute = record;
  int src, dst;
  uint8_t work;
  for (LevelKernel kernel : {LevelFwdThroughCompute, LevelInvThroughCompute}) {
    seen.clear();
    EXPECT_EQ(kernel(&src, &dst, &desc, &work), DescOk);
    EXPECT_EQ(seen, (std::vector<const void*>{&desc, &src, &dst, nullptr, nullptr, nullptr}));
  }
}

TEST(FastPath, ReleasesOnlyItsOwnCommitment) {
  SetupMemory memory;
  TransformDescriptor* desc = Create(memory, {128});
  // Nothing is committed yet, so there is no record to release and the backend reports an error.
  EXPECT_EQ(FastPathMethods.release(&FastPathMethods, desc), DescInternal);
  DescCommit(desc);
  EXPECT_EQ(desc->state, StateCommitted);
  DescUncommit(desc);
  EXPECT_TRUE(desc->state == StateUncommitted && !desc->backendRecord && !desc->fwdCompute);
}

}  // namespace
}  // namespace vek::test
