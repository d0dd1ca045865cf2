/*
 * Checks a descriptor through its life: created from arenas, set, committed, copied and released,
 * and then the helpers for dimension arrays, scales, flags and status codes. Most tests create one
 * in a SetupMemory and drive it through its method table or the Desc functions, then read its
 * fields. Where a commit must have a known outcome, backendList is pointed at stub backends first;
 * these count their calls in fields of the descriptor. A CountingArenas goes through the same
 * creation and copy calls to measure the memory they need.
 */
#include <array>
#include <cmath>
#include <string>

#include "tests/transform/setup_memory.h"

namespace vek::test {
namespace {

using Triples = std::vector<DimTriple>;

Triples Items(const DimArray& array) { return {array.items, array.items + array.count}; }

// Answers every commit with kStatus, and leaves a trace of its calls in the descriptor's levelWord and label.
template <DescriptorStatus kStatus>
constexpr BackendMethods kAnswering{
    [](const BackendMethods* backend, TransformDescriptor* desc) {
      ++desc->levelWord;
      // Only an accepting stub installs itself, so after a refusal the descriptor has no backend
      // and its state stays uncommitted.
      if (kStatus == DescOk) DescInstall(backend, desc, nullptr, nullptr);
      return kStatus;
    },
    [](const BackendMethods* backend, TransformDescriptor* desc) {
      // Counts releases, as levelWord counts commits; a test that reads it must not set a label as
      // well.
      ++desc->label[0];
      return DescRelease(backend, desc);
    },
};
// A null entry ends a backend list.
constexpr const BackendMethods* kAccepting[] = {&kAnswering<DescOk>, nullptr};

TEST(Descriptor, IsCreatedDenseAndUncommitted) {
  SetupMemory memory;
  const TransformDescriptor* desc = memory.Create({8, 3, 5});
  // A triple is length, input stride, output stride. Dense strides are products of the lengths
  // before: 1, then 8, then 8 * 3 = 24.
  EXPECT_EQ(Items(desc->dims), (Triples{{8, 1, 1}, {3, 8, 8}, {5, 24, 24}}));
  EXPECT_EQ(Items(desc->counts), (Triples{{1, 0, 0}}));
  EXPECT_EQ(desc->state, StateUncommitted);
  EXPECT_EQ(desc->fwdCompute, nullptr);
  EXPECT_EQ(memory.Taken(), 832 + 128 + 64);

  CountingArenas counting;
  ScratchDescriptor<3> scratch;
  // A counting pass takes the descriptor to fill from the caller, whereas a building pass starts
  // from null and sets the pointer.
  TransformDescriptor* counted = &scratch;
  const int64_t lengths[] = {8, 3, 5};
  ASSERT_EQ(DescCreate(&counted, PrecisionDouble, DomainReal, 3, lengths, &counting), DescOk);
  // Both passes must agree on the bytes, or memory sized by the count would not fit what is built.
  EXPECT_EQ(counting.specCount.cursor, 832u + 128 + 64);
  EXPECT_EQ(Items(scratch.dims), Items(desc->dims));
}

TEST(Descriptor, IsNotCreatedWithoutMemory) {
  const int64_t length = 8;
  Arena empty;
  const DescriptorArenas building{&empty, nullptr, nullptr, BuildPass};
  TransformDescriptor* desc = nullptr;
  EXPECT_EQ(DescCreate(&desc, PrecisionSingle, DomainReal, 1, &length, &building), DescNoMemory);
  EXPECT_EQ(desc, nullptr);

  CountingArenas counting;
  // Unlike ScratchDescriptor<3>, a plain descriptor brings no room for its dimensions, so even a
  // counting pass fails.
  TransformDescriptor withoutStorage;
  desc = &withoutStorage;
  EXPECT_EQ(DescCreate(&desc, PrecisionSingle, DomainReal, 1, &length, &counting), DescNoMemory);
}

TEST(Descriptor, CommitStopsAtTheFirstSuccessOrReportsTheLastAnswer) {
  const auto *accept = &kAnswering<DescOk>, *refuse = &kAnswering<BackendRefused>, *fail = &kAnswering<DescNoMemory>;
  const struct {
    // At most four of the five slots are filled, so the null that ends the list is always there.
    std::array<const BackendMethods*, 5> list;
    DescriptorStatus status;
    uint32_t asked;
    DescriptorState state;
  } cases[] = {
      {{}, DescOk, 0, StateUncommitted},
      {{refuse, fail, accept, fail}, DescOk, 3, StateCommitted},
      {{fail, refuse}, DescBadArgument, 2, StateUncommitted},
      {{refuse, fail}, DescNoMemory, 2, StateUncommitted},
      {{&kAnswering<BackendRefusedQuietly>}, BackendRefusedQuietly, 1, StateUncommitted},
  };
  // In {refuse, fail, accept, fail} the third backend ends the search, so three are asked. With no
  // success the last answer counts: {fail, refuse} gives DescBadArgument, since BackendRefused is
  // translated, while BackendRefusedQuietly comes back as it is. An empty list succeeds but
  // commits nothing.
  for (const auto& c : cases) {
    SetupMemory memory;
    TransformDescriptor* desc = memory.Create({8});
    desc->backendList = c.list.data();
    EXPECT_EQ(desc->methods->commit(desc), c.status);
    EXPECT_EQ(desc->levelWord, c.asked);
    EXPECT_EQ(desc->state, c.state);
  }
}

TEST(Descriptor, CommitTakesWhatTheSettersStored) {
  SetupMemory memory;
  TransformDescriptor* desc = memory.Create({6, 4});
  const DescriptorMethods& methods = *desc->methods;
  // The first dimension's stride is element 1, not element 0: length 6 gets -2 and 3, length 4
  // gets 12 and 18.
  const std::array<int64_t, 3> in{5, -2, 12}, out{7, 3, 18};
  methods.setInStrides(desc, in.data());
  methods.setOutStrides(desc, out.data());
  methods.setInDistance(desc, 100);
  methods.setOutDistance(desc, -200);
  EXPECT_EQ(methods.setCount(desc, 9), DescOk);
  // A rejected value must leave the stored one alone: the count is still 9 after the commit.
  EXPECT_EQ(methods.setCount(desc, 0), DescBadArgument);
  methods.setScale(desc, ForwardScaleId, 0.1);
  methods.setScale(desc, BackwardScaleId, 3);
  EXPECT_EQ(methods.setScale(desc, ScaleId{6}, 2), DescBadArgument);
  ASSERT_EQ(methods.commitAlt(desc), DescOk);

  EXPECT_EQ((DimTriple{desc->length, desc->inStride, desc->outStride}), (DimTriple{6, -2, 3}));
  EXPECT_EQ((DimTriple{desc->transformCount, desc->inDistance, desc->outDistance}), (DimTriple{9, 100, -200}));
  EXPECT_EQ(desc->workingRank, 2);
  EXPECT_EQ(desc->levelFwdScale32, 0.1f);
  EXPECT_EQ(desc->levelInvScale, 3);

  using Answer = std::array<int64_t, 3>;
  const auto ask = [&](auto getter) {
    // Starts at zero because the whole array is compared: a getter for one value must leave the
    // other two elements zero.
    Answer answer{};
    EXPECT_EQ(getter(desc, answer.data()), DescOk);
    return answer;
  };
  EXPECT_EQ(ask(methods.getInStrides), in);
  EXPECT_EQ(ask(methods.getOutStrides), out);
  EXPECT_EQ(ask(methods.getLengths), (Answer{6, 4}));
  EXPECT_EQ(ask(methods.getRank), Answer{2});
  EXPECT_EQ(ask(methods.getCount), Answer{9});
  EXPECT_EQ(ask(methods.getInDistance), Answer{100});
  EXPECT_EQ(ask(methods.getOutDistance), Answer{-200});
  double scale = 0;
  EXPECT_EQ(methods.getScale(desc, &scale, BackwardScaleId), DescOk);
  EXPECT_EQ(methods.getScale(desc, &scale, ScaleId{6}), DescBadArgument);
  EXPECT_EQ(scale, 3);
}

TEST(Descriptor, OnlyStridesAndNewScalesUncommit) {
  SetupMemory memory;
  TransformDescriptor* desc = memory.Create({8});
  desc->backendList = kAccepting;
  DescCommit(desc);
  // Setting the scale it already has changes nothing, so the commit survives.
  desc->methods->setScale(desc, ForwardScaleId, 1);
  desc->methods->setCount(desc, 2);
  desc->methods->setThreads(desc, 2);
  EXPECT_EQ(desc->state, StateCommitted);
  desc->methods->setScale(desc, ForwardScaleId, 2);
  EXPECT_EQ(desc->state, StateUncommitted);

  DescCommit(desc);
  // Stride 1 is what a dense length 8 has already; setting strides uncommits even so.
  const int64_t strides[] = {0, 1};
  desc->methods->setOutStrides(desc, strides);
  EXPECT_EQ(desc->state, StateUncommitted);
  // One release for the new scale and one for the strides. The second commit in between is needed,
  // or the strides would find nothing to release.
  EXPECT_EQ(desc->label[0], 2) << "releases";
}

TEST(Descriptor, PadsAndCutsItsLabel) {
  SetupMemory memory;
  TransformDescriptor* desc = memory.Create({8});
  std::string label(12, '#');
  desc->methods->setLabel(desc, "abcdefghijkl", 12, 0);
  desc->methods->getLabel(desc, label.data(), 12);
  // The label holds ten characters, so "kl" is dropped and the read leaves the last two '#'
  // untouched.
  EXPECT_EQ(label, "abcdefghij##");
  // The padding character comes as an integer of which only the low byte counts, here a space.
  desc->methods->setLabel(desc, "xyz", 3, 0x100 + ' ');
  desc->methods->getLabel(desc, label.data(), 5);
  // The read of five gives "xyz" and two spaces; the rest is left from the first read.
  EXPECT_EQ(label, "xyz  fghij##");
}

TEST(Descriptor, CountsThreadsWithAndWithoutServices) {
  SetupMemory memory;
  TransformDescriptor* desc = memory.Create({8});
  const auto threads = [&] {
    int64_t count = -1;
    desc->methods->getThreads(desc, &count);
    return count;
  };
  EXPECT_EQ(desc->services->defaultLimit(1), 32768);
  EXPECT_EQ(desc->methods->setThreads(desc, 4), DescOk);
  EXPECT_EQ(desc->methods->setThreads(desc, -1), DescBadArgument);
  EXPECT_EQ(threads(), 4);
  desc->backendList = kAccepting;
  DescCommit(desc);
  // Once committed, the answer is no longer the 4 that was set.
  EXPECT_EQ(threads(), 1);

  const TransformServices services{.workerLimit = [] { return 3; }, .inParallelRegion = [] { return true; }};
  desc->services = &services;
  desc->workerCount = 8;
  // The limit of 3 caps the 8 workers, even though the stub reports a parallel region.
  EXPECT_EQ(threads(), 3);
  DescUncommit(desc);
  EXPECT_EQ(threads(), 1);
}

TEST(Descriptor, UncommitReleasesTheWholeChain) {
  SetupMemory memory;
  TransformDescriptor *first = memory.Create({8}), *second = memory.Create({4}), *third = memory.Create({2});
  first->nextLevel = second, second->nextLevel = third;
  int cleanups = 0;
  third->veryLongPlan = &cleanups;
  third->veryLongCleanup = [](TransformDescriptor* level) { ++*static_cast<int*>(level->veryLongPlan); };
  first->flags = 7, first->workBytes = 64;

  EXPECT_EQ(DescUncommit(first), DescOk);
  // Already released through the chain; destroying it again must not run its cleanup a second
  // time.
  DescDestroy(third);
  DescDestroy(nullptr);
  EXPECT_EQ(cleanups, 1);
  EXPECT_EQ(first->nextLevel, nullptr);
  // The head stays usable and keeps its dimensions, while the levels behind it are destroyed and
  // lose theirs.
  EXPECT_NE(first->dims.items, nullptr);
  EXPECT_EQ(second->dims.items, nullptr);
  // 7 becomes 6: only the lowest bit is cleared.
  EXPECT_EQ(first->flags, 6u);
  EXPECT_EQ(first->workBytes, 0);
}

TEST(Descriptor, CopyLivesInItsOwnMemory) {
  SetupMemory memory, other;
  TransformDescriptor *desc = memory.Create({6, 4}), *copy = nullptr;
  desc->backendList = kAccepting;
  desc->options.packedFormat = PackedPerm, desc->bwdScale = 0.25, desc->inOffset = 3, desc->hint = vekHintSpeed;
  DescCommit(desc);
  const int64_t taken = memory.Taken();

  ASSERT_EQ(desc->methods->copy(desc, &copy, &other), DescOk);
  // The copy, its dimensions included, comes wholly from the other arenas.
  EXPECT_EQ(memory.Taken(), taken);
  EXPECT_EQ(copy->arenas, &other);
  EXPECT_EQ(Items(copy->dims), Items(desc->dims));
  EXPECT_NE(copy->dims.items, desc->dims.items);
  EXPECT_TRUE(copy->options.packedFormat == PackedPerm && copy->bwdScale == 0.25 && copy->inOffset == 3);
  // Settings are copied, but the commit and the hint are not.
  EXPECT_TRUE(copy->state == StateUncommitted && !copy->committedBackend && copy->hint == vekHintDefault);
  copy->methods->commit(copy);
  EXPECT_EQ(copy->state, StateCommitted);
}

TEST(DimArray, CopyGrowsOnlyAShorterDestinationAndOnlyWhenBuilding) {
  Triples source{{2, 3, 4}, {5, 6, 7}, {8, 9, 10}};
  const DimArray src{3, source.data()};
  // Room for just one triple, so copying three without growing first would overrun it.
  GuardedArray<DimTriple> one(Triples{{1, 1, 1}});
  DimArray dst{1, one.data()};

  CountingArenas counting;
  EXPECT_EQ(DimArrayCopy(&dst, src, DimCopyWhole, &counting), DescOk);
  EXPECT_EQ(counting.specCount.cursor, 128u);
  counting.mode = BuildPass;
  EXPECT_EQ(DimArrayCopy(&dst, src, DimCopyWhole, &counting), DescNoMemory);
  EXPECT_EQ(DimArrayCopy(&dst, src, DimCopyWhole, nullptr), DescNoMemory);
  // Neither the counting pass nor the two failures may have touched the destination.
  EXPECT_EQ(Items(dst), (Triples{{1, 1, 1}}));

  SetupMemory memory;
  EXPECT_EQ(DimArrayCopy(&dst, src, DimCopyWhole, &memory), DescOk);
  EXPECT_EQ(Items(dst), source);
  // Two triples fit in the three already there, so only the count shrinks. The input stride
  // replaces the output stride: {5, 6, 7} becomes {5, 6, 6}.
  EXPECT_EQ(DimArrayCopy(&dst, {2, &source[1]}, DimCopyInStrideToBoth, &memory), DescOk);
  EXPECT_EQ(Items(dst), (Triples{{5, 6, 6}, {8, 9, 9}}));
  EXPECT_EQ(memory.Taken(), 128);
}

TEST(Descriptor, ClassifiesScaleFactors) {
  // Code 8 means both are 1, 1 only the forward differs from 1, 2 only the inverse does, 4 both
  // are equal, and 0 that no code fits. The comparison is by value: 0.0 and -0.0 are equal, but
  // two NaNs are not.
  const struct {
    double forward, inverse;
    int code;
  } cases[] = {{1, 1, 8},      {0.5, 1, 1},    {1, 0.5, 2}, {0.5, 0.5, 4},
               {0.0, -0.0, 4}, {0.5, 0.25, 0}, {NAN, 1, 1}, {NAN, NAN, 0}};
  for (const auto& c : cases) {
    const TransformDescriptor desc{.dims{}, .counts{}, .fwdScale = c.forward, .bwdScale = c.inverse, .options{}};
    VekFftScaling code{};
    EXPECT_EQ(ClassifyScaleFactors(&desc, &code), c.code != 0);
    EXPECT_EQ(ClassifyScaleFactors(&desc, nullptr), c.code != 0);
    EXPECT_EQ(code, c.code) << c.forward << ", " << c.inverse;
  }
}

TEST(Descriptor, DimensionFlagsKeepTheOtherBits) {
  // The two lowest bits become 01 for rank 1, 10 for rank 2 and 00 for rank 3; the six above them
  // stay set.
  for (auto [rank, flags] : {std::pair{1, 0xfdu}, {2, 0xfeu}, {3, 0xfcu}}) {
    TransformDescriptor desc;
    desc.workingRank = rank, desc.flags = 0xff;
    SetDimensionFlags(&desc);
    EXPECT_EQ(desc.flags, flags);
    EXPECT_EQ(desc.workerCount, 1);
  }
}

TEST(DescriptorStatus, MapsFromTheEnginesAndToTheExports) {
  for (auto [result, status] : {std::pair{0, 0u}, {-9, 1u}, {-8, 3u}, {-18, 7u}})
    EXPECT_EQ(DescStatusFromEngine(VekResult(result)), status);
  // The two maps are not inverses: -9 enters as status 1, which leaves as -8.
  for (auto [status, result] :
       {std::pair{0, 0}, {1, -8}, {2, -13}, {3, -8}, {5, -8}, {6, -2}, {7, -2}, {100, 0}, {102, 0}, {103, -2}})
    EXPECT_EQ(VekResultFromDescStatus(DescriptorStatus(status)), result);
}

}  // namespace
}  // namespace vek::test
