/*
 * Pins the sizes that the plan queries report and the order in which queries, initialisation and
 * drivers refuse bad arguments. Most refusal cases pass several faults at once, so the code
 * returned shows which check comes first. Sentinels and noise set beforehand show that refused
 * calls leave their outputs as they were.
 */
#include "transform/fft/plan.h"

#include "tests/support/values.h"
#include "tests/transform/fft/built_plan.h"
#include "transform/fft/drivers.h"

namespace vek::test {
namespace {

using enum FftKind;

TEST(FftPlan, Sizes) {
  struct Row {
    PlanSizes (*query)(FftKind, int);
    FftKind kind;
    int order;
    PlanSizes sizes;
  };
  constexpr auto kSingle = SizesOf<float>, kDouble = SizesOf<double>;
  // The sizes do not simply grow with the order: from double complex order 21 to 22 the third
  // falls from 2097152 + 64 to 262144 + 64 while the first nearly doubles.
  const Row rows[] = {
      {kDouble, kComplex, 6, {208, 0, 0}},
      {kDouble, kComplex, 7, {2560, 0, 2112}},
      {kDouble, kSplit, 10, {17792, 0, 16448}},
      {kDouble, kComplex, 11, {35200, 4224, 32832}},
      {kDouble, kComplex, 18, {2361728, 524416, 262208}},
      {kDouble, kComplex, 21, {18883712 + 256, (1 << 22) + 128, 2097152 + 64}},
      {kDouble, kComplex, 22, {33834112 + 256, (1 << 23) + 128, 262144 + 64}},
      {kDouble, kComplex, 27, {1078985856 + 256, (1 << 28) + 128, 524288 + 64}},
      {kDouble, kReal, 0, {208, 0, 0}},
      {kDouble, kReal, 4, {208, 0, 0}},
      {kDouble, kReal, 5, {512, 0, 0}},
      {kDouble, kReal, 7, {1280, 0, 0}},
      {kDouble, kReal, 8, {4608, 0, 2112}},
      {kDouble, kReal, 17, {1132928, 262272, 1048640}},
      {kSingle, kComplex, 7, {1536, 0, 1088}},
      {kSingle, kComplex, 11, {18816, 2176, 16448}},
      {kSingle, kComplex, 19, {2364288, 524416, 262208}},
      {kSingle, kSplit, 28, {1078726784 + 256, (1 << 28) + 128, 524288 + 64}},
      {kSingle, kReal, 5, {384, 0, 0}},
      {kSingle, kReal, 19, {2378112, 524416, 2097216}},
  };
  for (const Row& row : rows) EXPECT_EQ(row.query(row.kind, row.order), row.sizes) << "row " << &row - rows;
}

TEST(FftPlan, QueriesReportTheFirstError) {
  // The value -1 must survive every refusal down to its check below, so the one query that
  // succeeds comes last.
  int size = -1;
  for (int order : {-1, 31})
    EXPECT_EQ(FftGetSize<double>(kComplex, order, 3, nullptr, nullptr, nullptr), vekResultBadFftOrder);
  // An order outside the general range is refused before null pointers, but 28 gets past that
  // check. It is refused as too long for this kind after the pointers and the flag have been
  // examined.
  EXPECT_EQ(FftGetSize<double>(kComplex, 28, 3, &size, nullptr, &size), vekResultNullPointer);
  EXPECT_EQ(FftGetSize<double>(kComplex, 28, 3, &size, &size, &size), vekResultBadScalingFlag);
  EXPECT_EQ(FftGetSize<double>(kComplex, 28, 8, &size, &size, &size), vekResultBadFftOrder);
  EXPECT_EQ(FftGetSize<float>(kReal, 30, 8, &size, &size, &size), vekResultBadFftOrder);

  const BuiltPlan<float> plan(kComplex, 7);
  EXPECT_EQ(FftGetWorkSize(kSplit, plan.get(), nullptr), vekResultNullPointer);
  EXPECT_EQ(FftGetWorkSize(kSplit, plan.get(), &size), vekResultRecordMismatch);
  EXPECT_EQ(size, -1);
  EXPECT_EQ(FftGetSize<float>(kReal, 29, 8, &size, &size, &size), vekResultOk);
}

TEST(FftPlan, InitReportsTheFirstError) {
  const GuardedBytes memory(SizesOf<double>(kComplex, 11).plan, AtOffset(0));
  FftPlan<double>* plan = nullptr;
  const auto init = [](FftPlan<double>** out, int order, int flag, uint8_t* at) {
    // The last argument is null in every call. That is reported at the end, once the order, the
    // plan memory and the flag have all passed.
    return FftInit(kComplex, out, order, flag, vekHintDefault, at, nullptr);
  };
  EXPECT_EQ(init(nullptr, 28, 3, nullptr), vekResultNullPointer);
  // Unlike the size query, which reports the flag first for order 28, initialisation reports the
  // order before it looks at the memory or the flag.
  EXPECT_EQ(init(&plan, 28, 3, nullptr), vekResultBadFftOrder);
  EXPECT_EQ(init(&plan, 11, 3, nullptr), vekResultNullPointer);
  EXPECT_EQ(init(&plan, 11, 3, memory.data()), vekResultBadScalingFlag);
  EXPECT_EQ(init(&plan, 11, 8, memory.data()), vekResultNullPointer);
  EXPECT_EQ(plan, nullptr);
}

TEST(FftPlan, DriversInsistOnWorkEvenWhereTheyWouldNotUseIt) {
  const BuiltPlan<float> complex(kComplex, 7), split(kSplit, 7), real(kReal, 8);
  // 258 floats cover the longest case, the 256 real samples of order 8 with two more for the CCS
  // spectrum. The complex and split plans of order 7 use 256.
  const GuardedArray<float> src(Noise<float>(258), AtOffset(0)), dst(Noise<float>(258, 2), AtOffset(0));
  float *x = src.data(), *y = dst.data();
  EXPECT_EQ((FftComplex<float, kForward>(AsComplex(x), AsComplex(y), complex.get(), nullptr)), vekResultNullPointer);
  EXPECT_EQ((FftSplit<float, kInverse>(x, x + 128, y, y + 128, split.get(), nullptr)), vekResultNullPointer);
  EXPECT_EQ((FftFwdReal<float, RealFormat::kCcs>(x, y, real.get(), nullptr)), vekResultNullPointer);
  EXPECT_EQ((FftInvReal<float, RealFormat::kPack>(x, y, real.get(), nullptr)), vekResultNullPointer);
  EXPECT_TRUE(SameValues(dst, Noise<float>(258, 2)));
}

}  // namespace
}  // namespace vek::test
