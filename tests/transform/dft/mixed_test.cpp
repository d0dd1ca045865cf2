/*
 * Checks the mixed-radix DFT at several levels: the choice of factors, the stages and byte counts
 * of a plan, whole transforms against reference spectra, and single passes against plain models.
 * MixedPlan goes through the sequence a plan needs, which is to choose factors, count sizes, build
 * the roots and then lay out the tables. The transform tests draw their lengths from one list,
 * filtered by precision, and run each in both directions. Kernels that must round in a set way are
 * compared value for value, and the other results within a tolerance.
 */
#include "transform/dft/mixed.h"

#include <numeric>

#include "tests/transform/dft/kernel_checks.h"
#include "transform/dft/block_butterflies.h"
#include "transform/dft/passes.h"
#include "transform/dft/roots.h"

namespace vek::test {
namespace {

template <class T>
bool HasPlan(int n) {
  DftPlan<T> plan{};
  // The power-of-two test comes first and short-circuits, so DftChooseFactors is never asked about
  // such a length here.
  return !std::has_single_bit<unsigned>(n) && DftChooseFactors(plan, n);
}

// A plan whose tables and work buffer have just the reported sizes, and begin as NaN.
template <class T>
class MixedPlan {
 public:
  // The initialisers run in the order of declaration, and each depends on the one before.
  // DftMixedPlanSize works on the copy counted_, whose workBytes then sizes work_, while plan
  // enters the build with nothing but its factors and its oddReal flag set.
  MixedPlan(int n, bool real, int rootsPerPoint = 1)
      : plan(Factored(n, real)),
        counted_(plan),
        tables_(DftMixedPlanSize(counted_, n), kAtPageEnd),
        work_(counted_.workBytes - kRecordAlignment, AtOffset(0)) {
    // The roots live in a local buffer that is gone when the constructor returns, so a plan that
    // still pointed into it would be caught by the first transform. With rootsPerPoint 2, a length
    // of 45 is built from the roots of 90.
    const GuardedBytes initBuffer(DftRootsSize<T>(n * rootsPerPoint), kAtPageEnd);
    RecordLayout initLayout(initBuffer.data()), layout(tables_.data());
    DftMixedPlanBuild(plan, n, DftRootsBuild<T>(n * rootsPerPoint, initLayout), n * rootsPerPoint, layout);
  }

  size_t TableBytes() const { return tables_.size(); }
  // Spoils the buffer before handing it out, so no transform can lean on what an earlier one left
  // there.
  uint8_t* Work() {
    work_.Spoil();
    return work_.data();
  }

  DftPlan<T> plan;

 private:
  static DftPlan<T> Factored(int n, bool real) {
    DftPlan<T> factored{};
    EXPECT_TRUE(DftChooseFactors(factored, n));
    factored.oddReal = real;
    return factored;
  }

  DftPlan<T> counted_;
  GuardedBytes tables_, work_;
};

// The limits depend on how often a large prime occurs and on what goes with it: 2·149 has a plan
// in double only, while 4·149 has one in both precisions.
TEST(DftFactors, StopAtTheLimitsOfEachPrecision) {
  const struct {
    int n;
    bool inFloat, inDouble;
  } cases[] = {{17, false, false},     {3 * 47, true, true},       {2 * 53, false, true},  {4 * 149, true, true},
               {2 * 149, false, true}, {4 * 151, false, false},    {3 * 89, false, true},  {3 * 97, false, false},
               {47 * 47, true, true},  {4 * 53 * 53, false, true}, {89 * 89, false, true}, {4 * 97 * 97, false, false},
               {129140163, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(HasPlan<float>(c.n), c.inFloat) << c.n;
    EXPECT_EQ(HasPlan<double>(c.n), c.inDouble) << c.n;
  }
}

// The list of block counts may be shorter than that of the radices, and only the entries given are
// compared.
template <class T>
void ExpectPlan(int n, std::vector<int> radices, std::vector<int> blockCounts, size_t tableBytes, int workBytes) {
  SCOPED_TRACE(n);
  const MixedPlan<T> built(n, false);
  const DftPlan<T>& plan = built.plan;
  // lastStage is the index of the last stage but one: radices {5, 5, 5, 8} give 2, and the closing
  // 8 stands at stages[3]. This has to be an ASSERT, since the loop below indexes the stages by
  // the expected count.
  ASSERT_EQ(plan.lastStage + 2, std::ssize(radices));
  for (size_t j = 0; j < radices.size(); ++j) EXPECT_EQ(plan.stages[j].radix, radices[j]);
  for (size_t j = 0; j < blockCounts.size(); ++j) EXPECT_EQ(plan.stages[j].blockCount, blockCounts[j]);
  EXPECT_EQ(built.TableBytes(), tableBytes);
  EXPECT_EQ(plan.workBytes, workBytes);
}

TEST(DftMixedPlan, OrdersItsStagesAndReportsItsSizes) {
  ExpectPlan<double>(1000, {5, 5, 5, 8}, {1, 1, 5}, 19904, 16128);
  // The same radices carry other block counts in each precision, 1, 5, 25 here against 1, 1, 5 in
  // double.
  ExpectPlan<float>(1000, {5, 5, 5, 8}, {1, 5, 25}, 10048, 8128);
  ExpectPlan<double>(388, {97, 4}, {1}, 8640, 9440);
  ExpectPlan<float>(388, {97, 4}, {1}, 4800, 6336);
  ExpectPlan<double>(578, {17, 17, 2}, {1, 1}, 10368, 9920);
  ExpectPlan<double>(192, {3, 4, 16}, {1, 3}, 16 * (192 + 64) + 64, 16 * 192 + 128);
  ExpectPlan<double>(18, {3, 6}, {1}, 320 + 64, 16 * 18 + 128);
}

// Up to 700, every kernel meets every layout as an inner and as a last pass. The rest have generic stages in a row, or
// several levels of recursion.
template <class T>
std::vector<int> Lengths() {
  std::vector<int> lengths(700 - kMaxSmallDftLength);
  std::iota(lengths.begin(), lengths.end(), kMaxSmallDftLength + 1);
  lengths.insert(lengths.end(), {867, 1156, 1331, 2025, 2187, 2197, 2209, 3360, 4913, 6627, 7921, 8085, 19683, 22050});
  // The list differs by precision: 7921 = 89·89 stays for double and is dropped for float, while
  // 2209 = 47·47 stays for both.
  std::erase_if(lengths, [](int n) { return !HasPlan<T>(n); });
  return lengths;
}

template <class T>
class DftMixedRadix : public testing::Test {};
TYPED_TEST_SUITE(DftMixedRadix, Precisions);

TYPED_TEST(DftMixedRadix, ComplexAndSplitMatchTheOracle) {
  using T = TypeParam;
  for (const int n : Lengths<T>()) {
    // Some take every other root, as half of a real transform does.
    MixedPlan<T> mixed(n, false, n % 5 == 0 ? 2 : 1);
    const auto x = Noise<Complex<T>>(n, n);
    // One reference serves both directions, because the inverse is the forward spectrum with
    // outputs 1 to n - 1 in reverse order. The lambda reverses it in place, so the forward run has
    // to come first.
    Signal want = Reference(ToSignal(x), kForward);
    ForBothDirections([&]<Direction kDir> {
      SCOPED_TRACE(testing::Message() << "n " << n << ", inverse " << (kDir == kInverse));
      if (kDir == kInverse) std::reverse(want.begin() + 1, want.end());
      const auto y = RunChecked(x, [&](auto... arrays) { DftMixed<T, kDir>(mixed.plan, arrays..., mixed.Work()); });
      const auto split =
          RunSplit(x, [&](auto... arrays) { DftMixedSplit<T, kDir>(mixed.plan, arrays..., mixed.Work()); });
      ExpectClose<T>(ToSignal(y), want);
      ExpectClose<T>(ToSignal(split), want);
      // Only interleaved doubles take the reduced form of 8 and 16.
      EXPECT_EQ(bool{SameValues(split, y)}, sizeof(T) == sizeof(float) || n % 8 != 0);
    });
  }
}

TYPED_TEST(DftMixedRadix, RealMatchesTheOracle) {
  using T = TypeParam;
  for (const int n : Lengths<T>()) {
    // DftRealMixed is tried on odd lengths only, with oddReal set in the plan.
    if (n % 2 == 0) continue;
    MixedPlan<T> mixed(n, true);
    ForBothDirections([&]<Direction kDir> {
      SCOPED_TRACE(testing::Message() << "n " << n << ", inverse " << (kDir == kInverse));
      CheckReal<T>(n, kDir, [&](auto... arrays) { DftRealMixed<T, kDir>(mixed.plan, arrays..., mixed.Work()); });
    });
  }
}

// The reduced form of 8 points is written twice: plainly for the form of 16, and in Blocks for speed.
TEST(DftReducedForm, IsTheSameInBlocks) {
  ForBothDirections([]<Direction kDir> {
    for (int seed = 1; seed <= 20; ++seed) {
      const auto x = Noise<Vek64fc>(8, seed);
      const auto in = [&](int j) { return simd::Repeat<simd::Vec<double>>(x[j]); };
      const auto plain = dft::ReducedButterfly<kDir>(dft::Collect<8>(in));
      // Each block holds two outputs, both real parts before both imaginary ones: output 5 has its
      // imaginary part at blocks[2].parts[3]. The comparison is exact, so both forms must round
      // alike at every step.
      const auto blocks = dft::ReducedBlocks<kDir>(in);
      for (int k = 0; k < 8; ++k)
        for (int part = 0; part < 2; ++part) EXPECT_EQ(blocks[k / 2].parts[2 * part + k % 2], plain[k][part]);
    }
  });
}

// Blocks of 2m elements become a ± w·b, with every product rounded.
template <class T>
std::vector<Complex<T>> Radix2Model(std::vector<Complex<T>> x, const std::vector<Complex<T>>& w, Direction direction) {
  // The length of w sets m, and x must hold a whole number of blocks of 2m elements.
  const size_t m = w.size();
  for (size_t block = 0; block < x.size(); block += 2 * m) {
    for (size_t c = 0; c < m; ++c) {
      // Copies, since both places are overwritten below.
      const Complex<T> a = x[block + c], b = x[block + m + c];
      const T sine = direction == kForward ? w[c].im : -w[c].im;
      const Complex<T> t{w[c].re * b.re - sine * b.im, w[c].re * b.im + sine * b.re};
      x[block + c] = {a.re + t.re, a.im + t.im};
      x[block + m + c] = {a.re - t.re, a.im - t.im};
    }
  }
  return x;
}

// Regroups the elements into runs of kWidth real parts followed by kWidth imaginary parts. With a
// width of 4, element 5 puts its real part at 9 and its imaginary part at 13. The size of x must
// be a multiple of the width, or the last imaginary parts would fall past the end.
template <class Element>
std::vector<Part<Element>> ToBlocked(const std::vector<Element>& x) {
  constexpr size_t kWidth = dft::kBlockWidth<Part<Element>>;
  std::vector<Part<Element>> blocked(2 * x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    blocked[2 * i - i % kWidth] = x[i].re;
    blocked[2 * i - i % kWidth + kWidth] = x[i].im;
  }
  return blocked;
}

// No plan has a twiddle stage of radix 2, so these are called directly.
TYPED_TEST(DftMixedRadix, Radix2PassesRoundEveryProduct) {
  using T = TypeParam;
  ForBothDirections([]<Direction kDir> {
    for (const int m : {dft::kBlockWidth<T>, 3 * dft::kBlockWidth<T>}) {
      const auto w = Noise<Complex<T>>(m, 2);
      const GuardedArray<T> twiddles(ToBlocked(w));
      for (const int count : {1, 3}) {
        const auto x = Noise<Complex<T>>(2 * m * count), want = Radix2Model<T>(x, w, kDir);
        const DftStage<T> stage{2, m, 1, count, nullptr, twiddles.data()};
        const GuardedArray<T> data(ToBlocked(x));
        // LastPass is run on a single block of 2m only. Its source is the blocked data, so the
        // lambdas ignore the source arrays that the runners pass them.
        if (count == 1) {
          const auto interleaved = [&](auto, Complex<T>* dst) {
            dft::LastPass<T, kDir>(stage, data.data(), dft::Interleaved<T>{AsParts(dst)}, nullptr);
          };
          const auto split = [&](auto, auto, T* re, T* im) {
            dft::LastPass<T, kDir>(stage, data.data(), dft::Separate<T>{re, im}, nullptr);
          };
          EXPECT_TRUE(SameValues(RunChecked(x, interleaved), want));
          EXPECT_TRUE(SameValues(RunSplit(x, split), want));
        }
        // InnerPass works in place, so it must follow the LastPass runs, which read the same data.
        dft::InnerPass<T, kDir>(stage, data.data(), nullptr);
        EXPECT_TRUE(SameValues(data, ToBlocked(want)));
      }
    }
  });
}

}  // namespace
}  // namespace vek::test
