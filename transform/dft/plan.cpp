#include "transform/dft/plan.h"

#include <array>

#include "transform/dft/stage_layout.h"

namespace vek {
namespace {

template <class T>
constexpr int kMaxFactor = sizeof(T) == sizeof(float) ? 50 : 90;

// The generic passes are faster on blocked data, so there the largest factor may be larger.
constexpr int kMaxBlockedCofactor = 150;

}  // namespace

// The factors come as a lone 2, the 4s, then the odd primes in rising order. Without 4s, the 2 and a 3 make a 6.
template <class T>
bool DftChooseFactors(DftPlan<T>& plan, int n) {
  std::array<int, kMaxDftStages> radices;
  int count = 0, rest = n;
  const auto append = [&](int radix) {
    radices[count++] = radix;
    rest /= radix;
  };

  if (n % 12 == 6) {
    append(6);
  } else if (__builtin_ctz(n) % 2 == 1) {
    append(2);
  }
  while (rest % 4 == 0) append(4);
  for (int divisor = 3; divisor * divisor <= rest;) {
    if (rest % divisor == 0) {
      append(divisor);
    } else if ((divisor += 2) > kMaxFactor<T>) {
      return false;
    }
  }
  if (count == 0 || rest > (dft::IsBlocked<T>(n) ? kMaxBlockedCofactor : kMaxFactor<T>)) return false;
  append(rest);

  for (int j = 0; j < count; ++j) plan.stages[j].radix = radices[j];
  plan.lastStage = count - 2;
  plan.isMixedRadix = 1;
  return true;
}

template bool DftChooseFactors(DftPlan<float>&, int);
template bool DftChooseFactors(DftPlan<double>&, int);

}  // namespace vek
