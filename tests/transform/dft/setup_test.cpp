// The choice of a method, and the paths of the drivers that no export reaches.
#include "transform/dft/setup.h"

#include <array>
#include <cmath>

#include "core/record_layout.h"
#include "tests/support/fourier.h"
#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "transform/dft/drivers.h"
#include "transform/dft/recombine.h"
#include "transform/dft/roots.h"

namespace vek::test {
namespace {

using enum FftKind;

// Takes a plan through the size query and the init as a caller would. The initialiser of queried
// fills sizes, which the three buffers then read, so the order of these members matters.
template <class T>
struct Planned {
  PlanSizes sizes;
  VekResult queried;
  GuardedBytes memory, init, work;
  DftPlan<T>* plan;

  // The plan's memory starts at the worst alignment, hence the AlignUp to find where the plan
  // itself goes. The init buffer is spoiled once DftInit is done, so a plan that still read from
  // it would give wrong results.
  Planned(FftKind kind, int n, int flag = vekFftScaleNone)
      : queried(DftGetSize<T>(kind, n, flag, &sizes)),
        memory(sizes.plan, kWorstAlignment),
        init(sizes.init, kWorstAlignment),
        work(sizes.work, kWorstAlignment),
        plan(AlignUp<DftPlan<T>>(memory.data())) {
    EXPECT_EQ(queried, vekResultOk);
    EXPECT_EQ(DftInit(kind, n, flag, vekHintDefault, plan, init.data()), vekResultOk);
    init.Spoil();
  }
};

// Names the method by what the finished plan holds, asking in a fixed order: a chirp length first,
// then mixed radix, then a power of two, then a direct table, and "small" when none is set. The
// prefix "half" marks a real transform that runs a complex one of half its length, so a real
// length of 178 is listed with the method of 89.
template <class T>
std::string MethodOf(FftKind kind, int n) {
  const Planned<T> planned(kind, n);
  const DftPlan<T>& plan = *planned.plan;
  EXPECT_LE(plan.workBytes, planned.sizes.work);
  const std::string half = plan.recombFwd ? "half " : "";
  if (plan.chirpLength) return half + "chirp " + std::to_string(plan.chirpLength);
  if (plan.isMixedRadix) return half + (plan.oddReal ? "real mixed" : "mixed");
  return half + (plan.isPowerOfTwo ? "fft" : plan.directTable ? "direct" : "small");
}

// The chirp lengths are at least 2n - 1, as the convolution needs: 4093 asks for 8185 and fits in
// 8192, while 4099 asks for 8197 and has to go on to 16384.
TEST(DftSetup, ChoosesTheMethodByLengthAndPrecision) {
  const struct {
    FftKind kind;
    int n;
    const char *ofSingle, *ofDouble;
  } cases[] = {
      {kComplex, 16, "small", "small"},
      {kComplex, 32, "fft", "fft"},
      {kComplex, 47, "direct", "direct"},
      {kSplit, 53, "chirp 128", "direct"},
      {kComplex, 89, "chirp 192", "direct"},
      {kComplex, 97, "chirp 200", "chirp 200"},
      {kComplex, 106, "chirp 256", "mixed"},
      {kComplex, 4093, "chirp 8192", "chirp 8192"},
      {kComplex, 4099, "chirp 16384", "chirp 16384"},
      {kReal, 30, "half small", "half small"},
      {kReal, 35, "real mixed", "real mixed"},
      {kReal, 70, "half mixed", "half mixed"},
      {kReal, 178, "half chirp 192", "half direct"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MethodOf<float>(c.kind, c.n), c.ofSingle) << c.n;
    EXPECT_EQ(MethodOf<double>(c.kind, c.n), c.ofDouble) << c.n;
  }
}

// Sizes are compared after failures too, and show how far the query got. Length 0 with a bad flag
// reports the length and zeros throughout, so the length is looked at before the flag. Length 17
// with the same flag has its 896 bytes already set.
TEST(DftSetup, ReportsThePublishedSizes) {
  using Sizes = std::array<int64_t, 3>;
  const struct {
    FftKind kind;
    int n, flag;
    VekResult result;
    Sizes sizes;
  } cases[] = {
      {kSplit, 16, 1, vekResultOk, {896, 0, 0}},
      {kComplex, 32, 8, vekResultOk, {1152, 0, 0}},
      {kReal, 17, 8, vekResultOk, {1344, 384, 256}},
      {kReal, 18, 8, vekResultOk, {1152, 384, 0}},
      // m = 256, whose FFT asks for 4736, 0 and 4160 bytes: as a nested plan, 5632, 0 and 4224.
      {kComplex, 101, 8, vekResultOk, {832 + 1664 + 4096 + 5632 + 64, 1664 + 3264 + 8384 + 64, 4224 + 8384 + 64}},
      {kComplex, 0, 3, vekResultBadLength, {0, 0, 0}},
      {kComplex, 17, 3, vekResultBadScalingFlag, {896, 0, 0}},
      {kReal, (1 << 26) + 2, 8, vekResultBadLength, {896, 0, 0}},
      {kComplex, (1 << 26) - 1, 8, vekResultBadLength, {896, (1 << 30) + 64, 0}},
      {kComplex, 1 << 28, 8, vekResultBadFftOrder, {896, 0, 0}},
  };
  for (const auto& c : cases) {
    PlanSizes sizes;
    EXPECT_EQ(DftGetSize<double>(c.kind, c.n, c.flag, &sizes), c.result) << c.n;
    EXPECT_EQ((Sizes{sizes.plan, sizes.init, sizes.work}), c.sizes) << c.n;
  }
}

// Most calls here break several rules at once, and the result tells which check comes first.
TEST(DftSetup, InitAndTheWorkSizeCheckInOrder) {
  const Planned<double> planned(kComplex, 17);
  int bytes = 0;
  // The kind is wrong here as well, yet the null pointer is reported.
  EXPECT_EQ(DftGetWorkSize(kSplit, planned.plan, nullptr), vekResultNullPointer);
  EXPECT_EQ(DftGetWorkSize(kSplit, planned.plan, &bytes), vekResultRecordMismatch);
  EXPECT_EQ(DftGetWorkSize(kComplex, planned.plan, &bytes), vekResultOk);
  EXPECT_EQ(bytes, 336);

  const auto init = [](int n, int flag, DftPlan<double>* plan) {
    return DftInit(kComplex, n, flag, vekHintDefault, plan, nullptr);
  };
  EXPECT_EQ(init(0, 3, nullptr), vekResultNullPointer);
  EXPECT_EQ(init(0, 3, planned.plan), vekResultBadLength);
  EXPECT_EQ(init(17, 3, planned.plan), vekResultBadScalingFlag);
  EXPECT_EQ(init((1 << 26) + 1, 8, planned.plan), vekResultBadLength);
  // This length passes, so the result is that of the missing init buffer. Length 16 below needs no
  // such buffer and succeeds without one.
  EXPECT_EQ(init((1 << 25) + 1, 8, planned.plan), vekResultNullPointer);
  EXPECT_EQ(init(16, 8, planned.plan), vekResultOk);
  // The same memory held a plan of 17 points before, so a second init must leave no table pointer
  // behind from the first.
  EXPECT_EQ(planned.plan->directTable, nullptr);
}

template <class T>
class DftDrivers : public testing::Test {
 protected:
  // The bound grows with the number of radix-2 levels plus one: 26 epsilons at n = 4096, and still
  // 2 at n = 1, where log2(n) alone would allow none.
  static long double Bound(int n) { return 2 * std::numeric_limits<T>::epsilon() * std::log2(2 * n); }

  template <RealFormat kFormat>
  static void CheckReal(int n, Packing packing) {
    // With this flag the forward transform is unscaled and the inverse divides by n, so the round
    // trip below must return x itself.
    const Planned<T> planned(kReal, n, vekFftScaleInvByN);
    const auto x = Noise<T>(n);
    const auto want = PackSpectrum(ReferenceDft(ToSignal(x), kForwardSign), packing);
    const GuardedArray<T> spectrum(want.size()), back(n);
    // The outer parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_EQ((DftFwdReal<T, kFormat>(x.data(), spectrum.data(), planned.plan, planned.work.data())), vekResultOk);
    EXPECT_LT(RelativeError(ToSignal(spectrum), ToSignal(want)), Bound(n)) << n;
    EXPECT_EQ((DftInvReal<T, kFormat>(spectrum.data(), back.data(), planned.plan, planned.work.data())), vekResultOk);
    EXPECT_LT(RelativeError(ToSignal(back), ToSignal(x)), Bound(n)) << n;
  }
};

using Precisions = testing::Types<float, double>;
TYPED_TEST_SUITE(DftDrivers, Precisions);

TYPED_TEST(DftDrivers, RunRealAndSplitPowersOfTwo) {
  using T = TypeParam;
  for (int n : {1, 2, 16, 32, 256, 4096}) {
    this->template CheckReal<RealFormat::kCcs>(n, Packing::kCcs);
    this->template CheckReal<RealFormat::kPack>(n, Packing::kPack);
    this->template CheckReal<RealFormat::kPerm>(n, Packing::kPerm);

    const Planned<T> planned(kSplit, n, vekFftScaleInvByN);
    auto re = Noise<T>(n, 1), im = Noise<T>(n, 2);
    // Reads re and im at the time of the call: before the transform it gives the input, afterwards
    // the output. The factor n then undoes the scaling by 1/n, to match the unscaled reference.
    const auto joined = [&](long double factor) {
      Signal signal(n);
      for (int i = 0; i < n; ++i) signal[i] = factor * Precise(re[i], im[i]);
      return signal;
    };
    const Signal want = ReferenceDft(joined(1), kInverseSign);
    // Runs in place, so the reference has to be taken before this line.
    DftSplit<T, kInverse>(re.data(), im.data(), re.data(), im.data(), planned.plan, planned.work.data());
    EXPECT_LT(RelativeError(joined(n), want), this->Bound(n)) << n;
  }
}

// Against the formulas one pair at a time, each precision with its own fused products.
TYPED_TEST(DftDrivers, RecombineToTheBit) {
  using T = TypeParam;
  using Z = Complex<T>;
  constexpr bool kSingle = sizeof(T) == sizeof(float);
  for (int half = 9; half <= 27; ++half) {
    if (IsPowerOfTwo(half)) continue;
    const Planned<T> planned(kReal, 2 * half);
    // The init memory is free once the plan is made, and serves here to hold the roots of the full
    // length.
    RecordLayout scratch(planned.init.data());
    const Z* const roots = DftRootsBuild<T>(2 * half, scratch);

    const auto in = Noise<Z>(half);
    auto forward = in, inverse = in;
    // Bin 0 has no partner: both directions take the sum and the difference of its two parts.
    forward[0] = inverse[0] = {in[0].re + in[0].im, in[0].re - in[0].im};
    // Bins k and half - k are worked out together. For an even half the last pair is one bin with
    // itself, as k = 5 of 10, and the second assignment stands.
    for (int k = 1; 2 * k <= half; ++k) {
      const auto [a, b] = in[k];
      const auto [c, d] = in[half - k];
      const T C = roots[k].re, D = roots[k].im, A = C / 2, B = 0.5 * D + 0.5, s = a - c, t = b + d;
      // The two precisions differ in which product is rounded before the fused step: A·t in
      // single, B·s in double. Swapping them would change last bits, and the comparison below is
      // exact.
      const T t1 = kSingle ? std::fma(B, s, A * t) : std::fma(A, t, B * s), t2 = std::fma(B, t, -(A * s));
      const T u = std::fma(D, s, -(C * t)), v = kSingle ? std::fma(D, t, C * s) : std::fma(C, s, D * t);
      forward[k] = {c + t1, t2 - d}, forward[half - k] = {a - t1, t2 - b};
      inverse[k] = {a + c + u, b - d + v}, inverse[half - k] = {a + c - u, v - (b - d)};
    }

    const GuardedArray<Z> data(in), out(half);
    // The inverse goes first, since it reads data and writes to out, whereas the forward form
    // overwrites data.
    DftRealRecombineInv(AsParts(data.data()), AsParts(out.data()), half, planned.plan->recombInv);
    DftRealRecombineFwd(AsParts(data.data()), half, planned.plan->recombFwd);
    EXPECT_TRUE(SameValues(data, forward)) << half;
    EXPECT_TRUE(SameValues(out, inverse)) << half;
  }
}

}  // namespace
}  // namespace vek::test
