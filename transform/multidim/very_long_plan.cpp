/*
 * Plans the four-step transform: splits the length into n1 by n2, takes the record, matrix and
 * twiddle table from the spec arena, and commits a sub-descriptor for each side. VeryLongSetup
 * serves both the size pass and the build, which must take the same pieces in the same order for
 * the counted sizes to hold. The twiddles are computed last, once the sub-descriptors are
 * committed.
 */
#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "transform/descriptor_methods.h"
#include "transform/fast_path.h"
#include "transform/multidim/commit.h"
#include "transform/multidim/very_long.h"

namespace vek::multidim {
namespace {

// More than any memory holds, and little enough that no size overflows.
constexpr int64_t kMaxVeryLongLength = int64_t{1} << 48;

// The sub-descriptors need a backend that fills the kernel slots, and that leaves the arenas ready for another plan.
template <class T>
constexpr const BackendMethods* kSubBackends[] = {&kMultiDimMethods<Complex64>, nullptr};
template <>
constexpr const BackendMethods* kSubBackends<float>[] = {&FastPathMethods, &kMultiDimMethods<Complex32>, nullptr};

template <class T>
int64_t PitchOf(int64_t n) {
  // The OR makes the number of cache lines odd. A block of float is 8 elements, so 10 rounds up to
  // 16, and 16 | 8 is 24, or three lines.
  return RoundUp(n, kVeryLongBlock<T>) | kVeryLongBlock<T>;
}

template <class T>
void BuildTwiddles(int64_t n1, int64_t n2, Complex<T>* table) {
  Complex<T>* const t = table + kVeryLongBlock<T>;
  const int64_t period = 4 * n1 * n2;
  const double step = std::numbers::pi * (-2.0 / period);
  for (int64_t m = 0; m < n1 + n2; ++m) {
    // The values repeat when m² grows by 4N, so the reduction keeps the angle within one turn and
    // precise. With n1 = 2 and n2 = 8 the period is 64, and m = 9 uses 81 - 64 = 17.
    const double angle = step * (m * m % period);
    t[m] = {static_cast<T>(std::cos(angle)), static_cast<T>(std::sin(angle))};
    // t is even in m. These mirrored entries are the guard that vector loads of t(j - k) reach
    // near the diagonal.
    if (m <= kVeryLongBlock<T>) t[-m] = t[m];
  }
}

template <class T>
void VeryLongCleanup(TransformLevel* level) {
  const auto* plan = static_cast<VeryLongPlan<T>*>(level->veryLongPlan);
  DescDestroy(plan->sub1);
  // Equal lengths share one descriptor, which must be destroyed only once.
  if (plan->sub2 != plan->sub1) DescDestroy(plan->sub2);
  level->veryLongPlan = nullptr;
}

// A sub-descriptor has the default longSplitMode: if it is very long itself, it keeps its matrix in its plan.
template <class T>
DescriptorStatus CommitSub(TransformDescriptor** sub, int64_t length, const DescriptorArenas* arenas) {
  if (DescriptorStatus status = DescCreate(sub, kPrecisionOf<T>, DomainComplex, 1, &length, arenas)) return status;
  (*sub)->backendList = kSubBackends<T>;
  (*sub)->requestedThreads = 1;
  return (*sub)->methods->commit(*sub);
}

template <class T>
DescriptorStatus CommitSubs(VeryLongPlan<T>& plan, TransformLevel& level) {
  if (DescriptorStatus status = CommitSub<T>(&plan.sub1, plan.n1, level.arenas)) return status;
  if (plan.n1 == plan.n2) {
    plan.sub2 = plan.sub1;
  } else if (DescriptorStatus status = CommitSub<T>(&plan.sub2, plan.n2, level.arenas)) {
    return status;
  }
  // This reads the workBytes of both sub-descriptors, so it has to follow their commits.
  level.workBytes = VeryLongWorkBytes(plan);
  return DescOk;
}

}  // namespace

int64_t IntSqrtCeil(int64_t n) {
  // Truncation can leave the root one short: 10 gives 3, which the loop raises to 4.
  uint64_t root = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  while (root * root < static_cast<uint64_t>(n)) ++root;
  return root;
}

int64_t FactorNearSqrt(int64_t n) {
  const int64_t root = IntSqrtCeil(n);
  int64_t primes[64], bound = root;
  int count = 0;
  const auto divideOut = [&](int64_t p) {
    while (n % p == 0) primes[count++] = p, n /= p, bound = IntSqrtCeil(n);
  };
  divideOut(2), divideOut(3);
  // Candidates are 6k - 1 and 6k + 1. A composite one divides nothing, since its primes are
  // already out, and the bound shrinks with n.
  for (int64_t p = 5; p <= bound; p += 6) divideOut(p), divideOut(p + 2);
  if (n > 1) primes[count++] = n;

  // Deals out the primes from the largest down. For 12 the root is 4: 3 goes to a, then both 2s go
  // to b, which gives 3 by 4. A prime exceeds the root or leaves b at 1, so the result is 1.
  int64_t a = 1, b = 1;
  while (count-- > 0) (b >= a && a * primes[count] <= root ? a : b) *= primes[count];
  return std::min(a, b);
}

template <class T>
DescriptorStatus VeryLongSetup(TransformLevel& level) {
  using C = Complex<T>;
  const int64_t n = level.length;
  if (n > kMaxVeryLongLength) return DescInternal;
  // A power of two needs no search: 2^21 splits into 2^10 by 2^11.
  const int64_t n1 = n == int64_t{1} << level.log2Length ? int64_t{1} << level.log2Length / 2 : FactorNearSqrt(n);
  if (n1 == 1) return BackendRefusedLast;
  const int64_t n2 = n / n1, pitch1 = PitchOf<T>(n1), pitch2 = PitchOf<T>(n2);
  const bool inBuffer = level.options.longSplitMode == LongSplitInBuffers;

  const DescriptorArenas& arenas = *level.arenas;
  uint8_t* const record = arenas.spec->Take(sizeof(VeryLongPlan<T>));
  C* const matrix = reinterpret_cast<C*>(arenas.spec->Take(n1 * pitch2 * sizeof(C)));
  C* const table = reinterpret_cast<C*>(arenas.spec->Take((n1 + n2 + kVeryLongBlock<T>)*sizeof(C)));
  if (arenas.mode == SizePass) {
    ScratchDescriptor<> sub1, sub2;
    VeryLongPlan<T> plan{n1, n2, pitch1, pitch2, &sub1, &sub2, nullptr, inBuffer, false, nullptr};
    const DescriptorStatus status = CommitSubs(plan, level);
    arenas.work->Take(level.workBytes);
    return status;
  }
  if (!record) {
    level.uncommitEntry(&level);
    return DescNoMemory;
  }

  // From here on an uncommit releases whatever the plan holds.
  auto* const plan =
      new (record) VeryLongPlan<T>{n1, n2, pitch1, pitch2, nullptr, nullptr, table, inBuffer, false, matrix};
  level.veryLongPlan = plan;
  level.veryLongCleanup = VeryLongCleanup<T>;
  if (DescriptorStatus status = CommitSubs(*plan, level)) return status;
  BuildTwiddles<T>(n1, n2, table);
  return DescOk;
}

template DescriptorStatus VeryLongSetup<float>(TransformLevel&);
template DescriptorStatus VeryLongSetup<double>(TransformLevel&);

}  // namespace vek::multidim
