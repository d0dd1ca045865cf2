// The level chain, the choice of kernels, and what is refused.
#include <algorithm>
#include <tuple>

#include "tests/support/fourier.h"
#include "tests/support/values.h"
#include "tests/transform/multidim/planned.h"
#include "transform/multidim/level_kernels.h"
#include "transform/multidim/unrolled/tables.h"

namespace vek::test {
namespace {

using namespace multidim;

// Follows nextLevel until it is null and reads one member from each level. The result has one
// entry per level, so comparing it with a list also checks the length of the chain.
template <class Field>
std::vector<Field> AlongChain(const TransformLevel* level, Field TransformLevel::*field) {
  std::vector<Field> values;
  for (; level; level = level->nextLevel) values.push_back(level->*field);
  return values;
}

void HalfSpectrum(TransformDescriptor& desc) { desc.options.spectrumStorage = SpectrumComplex; }

// The descriptor is itself the first level, for dimension 0. Later levels hold the product of the
// lengths so far, 8 * 3 = 24 and then 24 * 5 = 120, while the first holds the product of them all.
// The half products put 8 / 2 + 1 = 5 in place of 8, which gives 5 * 3 = 15 and 75. log2Length is
// rounded down, so 3 gives 1 and 5 gives 2.
TEST(Commit, BuildsTheSameChainAgain) {
  SetupMemory memory;
  TransformDescriptor* desc;
  ASSERT_EQ(CreateAndCommit<Real64>(&desc, {8, 3, 5}, HalfSpectrum, &memory), DescOk);
  const TransformLevel* const firstChain = desc->nextLevel;
  for (int commit = 0; commit < 2; ++commit) {
    EXPECT_EQ(AlongChain(desc, &TransformLevel::runProduct), (Lengths{120, 24, 120}));
    EXPECT_EQ(AlongChain(desc, &TransformLevel::halfRunProduct), (Lengths{75, 15, 75}));
    EXPECT_EQ(AlongChain(desc, &TransformLevel::log2Length), (Lengths{3, 1, 2}));
    EXPECT_EQ(AlongChain(desc, &TransformLevel::maxLength), (Lengths{8, 8, 8}));
    EXPECT_EQ(AlongChain(desc, &TransformLevel::state), std::vector(3, StateCommitted));
    EXPECT_EQ(desc->dataPointerCount, 1u);
    ASSERT_EQ(DescCommit(desc), DescOk);
  }
  // A new commit gives up the old levels. This one is read after that, so its storage must last as
  // long as the memory it came from.
  EXPECT_EQ(firstChain->state, StateUncommitted);
}

// The whole backward scale goes to one level and the others keep 1. In {8, 4, 4} it is the first
// 4, as a tie goes to the earlier level. {1, 5, 1} passes over the ones, and {1, 1}, with nothing
// above one, falls back to the first level.
TEST(Commit, TheShortestLevelAboveOneScales) {
  const std::pair<Lengths, std::vector<double>> cases[] = {
      {{8, 4, 4}, {1, 3, 1}}, {{1, 5, 1}, {1, 3, 1}}, {{1, 1}, {3, 1}}, {{3, 3}, {3, 1}}};
  for (const auto& [lengths, scales] : cases) {
    const Planned<Complex64> planned(lengths, [](TransformDescriptor& desc) { desc.bwdScale = 3; });
    EXPECT_EQ(AlongChain(planned.desc, &TransformLevel::levelInvScale), scales);
  }
}

// Lengths 7 and 53 take their kernels from the table. 8 takes the engine although the table covers
// it, and 65 lies past the table's last kernel.
TEST(Commit, ShortDoubleLevelsAreUnrolled) {
  const auto unrolled = [](int n) { return UnrolledDftTables::kForward[n - UnrolledDftTables::kMinLength]; };
  const LevelKernel engine = ComplexLevelKernel<double>(kForward);
  const Planned<Complex64> planned({7, 53, 8, 65});
  EXPECT_EQ(AlongChain(planned.desc, &TransformLevel::fwdKernel64),
            (std::vector{unrolled(7), unrolled(53), engine, engine}));
  EXPECT_EQ(planned.desc->invKernel64, UnrolledDftTables::kInverse[7 - UnrolledDftTables::kMinLength]);
}

TEST(Commit, RefusalsLeaveNoChain) {
  const Configure badFormat = [](TransformDescriptor& desc) { desc.options.packedFormat = PackedFormat{57}; };
  // The low 32 bits of 2^32 + 8 and of 8 - 2^32 are both 8, so these two are refused only if
  // lengths are checked before they are narrowed.
  const std::tuple<Lengths, Configure, DescriptorStatus> cases[] = {
      {{4, 4}, badFormat, DescBadFormat},
      {{4, 0, 4}, {}, DescInternal},
      {{4, (int64_t{1} << 32) + 8}, {}, DescInternal},
      {{8 - (int64_t{1} << 32)}, {}, DescInternal},
      {{(1 << 26) + 1, 2}, {}, DescInternal},
  };
  for (const auto& [lengths, configure, status] : cases) {
    EXPECT_EQ(SizePassOf<Real32>(lengths, configure).status, status);
    SetupMemory memory;
    TransformDescriptor* desc;
    EXPECT_EQ(CreateAndCommit<Real32>(&desc, lengths, configure, &memory), status);
    EXPECT_TRUE(desc->state == StateUncommitted && !desc->nextLevel && !desc->fwdCompute);
  }
}

TEST(Commit, NeedsMemory) {
  for (const Lengths& lengths : {Lengths{100}, {4, 4}, {1 << 16}}) {
    SetupMemory memory;
    TransformDescriptor* desc;
    // Runs between DescCreate and DescCommit, so the descriptor is created with memory at hand and
    // it is the commit that runs out.
    const auto runOut = [&](TransformDescriptor& desc) {
      desc.options.longSplitMode = LongSplitInBuffers;
      memory.specArena.hasMemory = false;
    };
    EXPECT_EQ(CreateAndCommit<Complex64>(&desc, lengths, runOut, &memory), DescNoMemory);
    EXPECT_TRUE(desc->state == StateUncommitted && !desc->veryLongPlan);
  }
}

// The data pointers are null, so these calls touch nothing.
TEST(Compute, RefusesOrHasNothingToDo) {
  for (Direction direction : {kForward, kInverse}) {
    EXPECT_EQ(Planned<Split32>({4, 4}).Compute(direction, nullptr, nullptr), DescBadFormat);
    EXPECT_EQ(Planned<Real64>({4, 4, 4}).Compute(direction, nullptr, nullptr), DescBadFormat);

    // For real data the third argument points to the format code. An unknown code and a null
    // pointer give different statuses.
    uint64_t code = 57;
    EXPECT_EQ(Planned<Real64>({8}).Compute(direction, nullptr, nullptr, &code), DescBadFormat);
    EXPECT_EQ(Planned<Real64>({8}).Compute(direction, nullptr, nullptr, nullptr), DescBadArgument);

    // A count of zero succeeds even for the {4, 4, 4} that was refused above, so the count has to
    // be looked at before the format.
    const auto noTransforms = [](TransformDescriptor& desc) { desc.Batch().length = 0; };
    EXPECT_EQ(Planned<Real64>({4, 4, 4}, noTransforms).Compute(direction, nullptr, nullptr), DescOk);
    EXPECT_EQ(Planned<Complex32>({}).Compute(direction, nullptr, nullptr), DescOk);
    EXPECT_EQ(Planned<Real32>({}, HalfSpectrum).Compute(direction, nullptr, nullptr), DescOk);
  }
}

// However early the arena ends, a call either fits or says so.
TEST(Compute, StopsAtTheEndOfItsArena) {
  for (Direction direction : {kForward, kInverse}) {
    Planned<Real64> planned({6, 5, 4}, HalfSpectrum);
    TransformDescriptor& desc = *planned.desc;
    std::vector<double> data(2 * 6 * 5 * 4);
    const ComputeEntry entry = direction == kForward ? desc.fwdCompute : desc.invCompute;
    EXPECT_EQ(entry(&desc, data.data(), nullptr, nullptr, nullptr, nullptr), DescNoMemory);

    DescriptorStatus status = DescOk;
    // Each round takes 64 bytes from the arena and allocates a block of exactly what remains. In
    // the last round fewer than 64 bytes of arena are left, which must be too few.
    for (; desc.workArenaBytes >= 0; desc.workArenaBytes -= 64) {
      const GuardedBytes work(desc.maxWorkBytes + desc.workArenaBytes, kWorstAlignment);
      status = entry(&desc, data.data(), nullptr, nullptr, nullptr, work.data());
      EXPECT_TRUE(status == DescOk || status == DescNoMemory);
    }
    EXPECT_EQ(status, DescNoMemory);
  }
}

// Input lines of 10 lie one after another, while the output is transposed with a stride of 6. With
// OptionReuseInput the source is overwritten: it ends up holding the spectra as rows, and dst
// holds them as columns.
TEST(Compute, MayReuseItsInput) {
  constexpr int kLength = 10, kCount = 6;
  Planned<Complex64> planned({kLength}, [](TransformDescriptor& desc) {
    OutOfPlace(desc);
    desc.options.optionBits = OptionReuseInput;
    desc.dims.items[0].outStride = kCount;
    desc.Batch() = {kCount, kLength, 1};
  });
  auto src = Noise<Vek64fc>(kLength * kCount), dst = src;
  const Signal x = ToSignal(src);
  ASSERT_EQ(planned.Compute(kForward, src.data(), dst.data()), DescOk);

  Signal rows, columns(x.size());
  for (auto line = x.begin(); line != x.end(); line += kLength)
    std::ranges::copy(ReferenceDft({line, line + kLength}, kForwardSign), std::back_inserter(rows));
  for (size_t i = 0; i < rows.size(); ++i) columns[i % kLength * kCount + i / kLength] = rows[i];
  EXPECT_LE(RelativeError(ToSignal(src), rows), 1e-14);
  EXPECT_LE(RelativeError(ToSignal(dst), columns), 1e-14);
}

// Spoils its line, and fails with the status that the line began with.
DescriptorStatus FailAsTold(const void* src, void* dst, const TransformLevel*, uint8_t*) {
  const auto status = static_cast<DescriptorStatus>(static_cast<const Vek64fc*>(src)->re);
  static_cast<Vek64fc*>(dst)->im = 1;
  return status;
}

TEST(Compute, AFailedBlockIsNotWrittenBack) {
  // Columns report their first failure, and a group of lines the OR of all.
  for (auto [distance, status] : {std::pair{1, DescNoMemory}, {2, DescBadArgument}}) {
    Planned<Complex64> planned({2}, [distance = distance](TransformDescriptor& desc) {
      OutOfPlace(desc);
      desc.dims.items[0] = {2, 8, 8};
      desc.Batch() = {4, distance, distance};
    });
    planned.desc->fwdKernel64 = FailAsTold;
    std::vector<Vek64fc> src(16), dst(16);
    src[distance].re = DescNoMemory, src[2 * distance].re = DescMismatch;
    EXPECT_EQ(planned.Compute(kForward, src.data(), dst.data()), status);
    EXPECT_EQ(ToSignal(dst), Signal(16));
  }
}

// The kernel is planted after the commit and only for the inverse. It takes its status from
// data[1], which shows that inOffset has been applied to the pointer it gets.
TEST(Compute, PrefersATwoDimensionalKernel) {
  Planned<Complex64> planned({2, 2}, [](TransformDescriptor& desc) { desc.inOffset = 1; });
  planned.desc->twoDimInvKernel = FailAsTold;
  std::vector<Vek64fc> data(5);
  data[1].re = DescMismatch;
  EXPECT_EQ(planned.Compute(kInverse, data.data(), nullptr), DescMismatch);
  EXPECT_EQ(planned.Compute(kForward, data.data(), nullptr), DescOk);
}

}  // namespace
}  // namespace vek::test
