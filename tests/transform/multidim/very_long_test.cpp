// The four-step transform of very long lengths.
#include "transform/multidim/very_long.h"

#include "tests/support/fourier.h"
#include "tests/support/values.h"
#include "tests/transform/multidim/planned.h"

namespace vek::test {
namespace {

using namespace multidim;

// Runs the four-step transform through its kernels and compares it with a reference DFT, in both
// precisions, both directions and both placements. SetLength prepares a noise signal and its
// forward spectrum, and ExpectTransforms derives the expected result of either direction from that
// one spectrum. One test works in the caller's buffers, one forces the layout with a separate
// matrix, and the others check when the path is chosen and how a length is factored. The two
// scales differ from each other and from 1, so a scale that is left out or exchanged shows up as
// an error.
constexpr double kFwdScale = 0.25, kInvScale = 3;

template <class T>
class VeryLong : public testing::Test {
 protected:
  using C = Complex<T>;
  using K = Kind<T, FftKind::kComplex>;

  // The returned callable captures mode and placement by value, as it runs only after this
  // function has returned.
  static Configure Configured(LongSplitMode mode, TransformPlacement placement) {
    return [=](TransformDescriptor& desc) {
      desc.options.longSplitMode = mode, desc.options.placement = placement;
      desc.fwdScale = kFwdScale, desc.bwdScale = kInvScale;
    };
  }

  // Must come before ExpectTransforms, which takes its length and its reference from these two
  // members. The reference is costly, so it is computed once per length and serves every
  // placement.
  void SetLength(int64_t n) {
    signal_ = Noise<C>(n);
    spectrum_ = ReferenceDft(ToSignal(signal_), kForwardSign);
  }

  // run(direction, src, dst) in both directions. In place it is given no dst.
  void ExpectTransforms(TransformPlacement placement, const auto& run) {
    const size_t n = signal_.size();
    for (Direction direction : {kForward, kInverse}) {
      const bool inPlace = placement == PlacementInPlace, forward = direction == kForward;
      // Both directions start from a fresh copy of the same signal, so the inverse is checked by
      // itself and not as the undoing of the forward.
      const GuardedArray<C> src(signal_), dst(n);
      ASSERT_EQ(run(direction, src.data(), inPlace ? nullptr : dst.data()), DescOk);
      Signal want(n);
      // The unscaled inverse at k equals the forward at n - k. The remainder sends k = 0 to 0 and
      // not to n, which would be past the end.
      for (size_t k = 0; k < n; ++k)
        want[k] = spectrum_[forward ? k : (n - k) % n] * static_cast<long double>(forward ? kFwdScale : kInvScale);
      EXPECT_LE(RelativeError(ToSignal(inPlace ? src : dst), want), sizeof(T) == sizeof(float) ? 1e-5 : 1e-14)
          << "length " << n << ", placement " << placement << ", forward " << forward;
      // Out of place, the source must come back unchanged.
      EXPECT_TRUE(inPlace || ToSignal(src) == ToSignal(signal_));
    }
  }

  std::vector<C> signal_;
  Signal spectrum_;
};
using Precisions = testing::Types<float, double>;
TYPED_TEST_SUITE(VeryLong, Precisions);

TYPED_TEST(VeryLong, InTheCallersBuffers) {
  // A square power of two, 256·256, and a length with unequal factors, 198·331.
  for (int64_t n : {65536, 65538}) {
    this->SetLength(n);
    for (TransformPlacement placement : {PlacementInPlace, PlacementOutOfPlace}) {
      Planned<typename TestFixture::K> planned({n}, this->Configured(LongSplitInBuffers, placement));
      // Only one of the two kernel pointers is expected to be set, according to the precision. The
      // comparison shows that the commit chose this path, since right values alone would not.
      ASSERT_EQ(planned.desc->fwdKernel32 ? planned.desc->fwdKernel32 : planned.desc->fwdKernel64,
                VeryLongKernel<TypeParam>(kForward));
      this->ExpectTransforms(placement,
                             [&](Direction way, void* src, void* dst) { return planned.Compute(way, src, dst); });
    }
  }
}

// A commit takes this layout only for hundreds of megabytes, so the setup is called directly.
TYPED_TEST(VeryLong, InThePlansMatrixOrAnother) {
  using T = TypeParam;
  for (int64_t n : {65536, 65538, 7 * 37}) {
    this->SetLength(n);
    for (TransformPlacement placement : {PlacementInPlace, PlacementOutOfPlace}) {
      // Room for the ordinary plan, and then for a very long one.
      const SizePassOf<typename TestFixture::K> ordinary({n});
      // The second setup draws on the same memory as the commit, hence 2 MiB more for the spec and
      // 1 MiB more for the init.
      SetupMemory memory(ordinary.arenas.specCount.cursor + (2 << 20), ordinary.arenas.initCount.cursor + (1 << 20));
      TransformDescriptor* desc;
      ASSERT_EQ(
          CreateAndCommit<typename TestFixture::K>(&desc, {n}, this->Configured(LongSplitDefault, placement), &memory),
          DescOk);
      ASSERT_EQ(desc->veryLongPlan, nullptr);
      ASSERT_EQ(VeryLongSetup<T>(*desc), DescOk);
      auto& plan = *static_cast<VeryLongPlan<T>*>(desc->veryLongPlan);
      // Allocated after VeryLongSetup, so that workBytes is read as it stands then.
      const GuardedBytes work(desc->workBytes, kWorstAlignment);

      for (bool busy : {true, false}) {
        plan.matrixBusy = busy;
        // A marker in the plan's matrix. It must survive while the matrix is busy, and be
        // overwritten when the matrix is free and the kernel uses it.
        plan.matrix[0] = {1, 1};
        this->ExpectTransforms(placement, [&](Direction way, void* src, void* dst) {
          // Without work memory the call must fail whether or not the matrix is free.
          EXPECT_EQ(VeryLongKernel<T>(way)(src, dst, desc, nullptr), DescNoMemory);
          return VeryLongKernel<T>(way)(src, dst, desc, work.data());
        });
        // The flag must end as it began: a matrix that the kernel took is released, and one that
        // was already busy is not.
        EXPECT_EQ(plan.matrixBusy, busy);
        EXPECT_EQ(plan.matrix[0].re == 1, busy);
      }

      DescUncommit(desc);
      EXPECT_TRUE(!desc->veryLongPlan && plan.sub1->state == StateUncommitted && plan.sub2->state == StateUncommitted);
    }
  }
}

// The size pass is enough to show the choice. It must count a matrix as large as the data.
TYPED_TEST(VeryLong, IsChosenByLength) {
  using T = TypeParam;
  // With 8 bytes for a complex float and 16 for a complex double, both limits come to 2^30 bytes
  // of data.
  constexpr int64_t kLimit = int64_t{1} << (sizeof(T) == sizeof(float) ? 27 : 26);
  const struct {
    int64_t length, stride;
    LongSplitMode mode;
    bool veryLong;
  } cases[] = {
      {kLimit, 1, LongSplitDefault, false},        {2 * kLimit, 1, LongSplitDefault, true},
      {2 * kLimit, 2, LongSplitDefault, false},    {kLimit / 4 - 2, 1, LongSplitDefault, false},
      {kLimit / 4 + 2, 1, LongSplitDefault, true}, {int64_t{1} << 33, 1, LongSplitDefault, true},
      {1 << 15, 1, LongSplitInBuffers, false},     {65537, 1, LongSplitInBuffers, false},
  };
  for (const auto c : cases) {
    const SizePassOf<typename TestFixture::K> sizes({c.length}, [&](TransformDescriptor& desc) {
      desc.options.longSplitMode = c.mode, desc.dims.items[0].inStride = c.stride;
    });
    EXPECT_EQ(sizes.status, DescOk) << c.length;
    EXPECT_EQ(ComplexKernelOf<T>(sizes.desc, kInverse) == VeryLongKernel<T>(kInverse), c.veryLong) << c.length;
    if (c.veryLong) {
      EXPECT_GT(sizes.arenas.specCount.cursor, c.length * sizeof(Complex<T>));
    }
  }
}

TEST(VeryLongFactors, AreNearTheRoot) {
  const std::pair<int64_t, int64_t> factors[] = {
      {25165824, 3072}, {65538, 198},  {23437500, 3125}, {7436429, 2093},
      {199982, 2},      {16777259, 1}, {2, 1},           {int64_t{1} << 33, 65536}};
  // The factor need not be the divisor closest to the root: 4096 also divides 25165824 and lies
  // nearer to its root, about 5016, than 3072. A prime gives 1.
  for (auto [n, factor] : factors) EXPECT_EQ(FactorNearSqrt(n), factor) << n;
  const std::pair<int64_t, int64_t> roots[] = {{65536, 256}, {65537, 257}, {100000000, 10000}, {100000001, 10001}};
  for (auto [n, root] : roots) EXPECT_EQ(IntSqrtCeil(n), root);
}

}  // namespace
}  // namespace vek::test
