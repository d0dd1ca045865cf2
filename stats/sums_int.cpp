// Sums and means of integer vectors: exact, then scaled by the rule of each form.
#include <climits>

#include "simd/convert.h"
#include "stats/integer_sums.h"
#include "veks/stats.h"

namespace vek {
namespace {

using namespace simd;
using Exact = __int128;

constexpr double kInt32Low = INT32_MIN, kInt32High = INT32_MAX, kInt16Low = INT16_MIN, kInt16High = INT16_MAX;

int64_t ExactSum(const int32_t* src, ptrdiff_t len) {
  using Wide = Vec<int64_t>;
  const auto step = [](Wide sum, Vec<int32_t> x) VEK_INLINE_LAMBDA {
    const auto wide = Unpack(x);
    return sum + wide[0] + wide[1];
  };
  return FoldHalves(Reduce<spare::Zero>(len, Wide{}, step, std::plus<>(), src), std::plus<>());
}

// |numerator| / len, rounded half to even on the remainder. Every numerator here lies within 2^62 either way: a sum of
// at most 2^31 elements of 32 bits, or one that fits 32 bits shifted by at most 31.
uint64_t RoundedQuotient(int64_t numerator, int64_t len) {
  const uint64_t magnitude = numerator < 0 ? -static_cast<uint64_t>(numerator) : numerator;
  const uint64_t divisor = len;
  uint64_t q = magnitude / divisor;
  const uint64_t twice = 2 * (magnitude % divisor);
  q += twice > divisor || (twice == divisor && q % 2);
  return q;
}

// The mean of a 32-bit vector: rounded half to even, then for a positive scaleFactor shifted half up; for a negative
// one the sum is shifted first if it fits 32 bits, and the rounded mean otherwise.
int32_t ScaledMean(int64_t total, int64_t len, int scaleFactor) {
  const bool negative = total < 0;
  const auto signedValue = [&](Exact magnitude) { return Saturate<int32_t>(negative ? -magnitude : magnitude); };
  if (scaleFactor >= 0) {
    Exact q = RoundedQuotient(total, len);
    if (scaleFactor > 0) q = scaleFactor > 63 ? 0 : (q + (Exact{1} << (scaleFactor - 1))) >> scaleFactor;
    return signedValue(q);
  }
  if (scaleFactor < -31) {
    const uint64_t q = RoundedQuotient(total, len);
    return q == 0 ? 0 : negative ? INT32_MIN : INT32_MAX;
  }
  const int n = -scaleFactor;
  if (total >= INT32_MIN && total <= INT32_MAX) return signedValue(RoundedQuotient(total * (int64_t{1} << n), len));
  return signedValue(Exact{RoundedQuotient(total, len)} << n);
}

// The scaled sums of a complex vector's parts, returned in registers. The 16-bit form once read them back from the
// 32-bit form's result: two stores of 32 bits read as one load of 64, which waited for the stores to retire (clang,
// 1.4 times as long at 7 elements as g++ on an AMD EPYC of family 26).
VEK_INLINE Vek32sc ScaledComplexSum(const Vek16sc* src, int len, int scaleFactor) {
  const auto [re, im] = ExactSums<2>(AsParts(src), 2 * int64_t{len});
  return {ScaleToInt32(re, scaleFactor, kInt32Low, kInt32High), ScaleToInt32(im, scaleFactor, kInt32Low, kInt32High)};
}

}  // namespace
}  // namespace vek

using vek::ExactSums;
using vek::ScaleToInt32;

VekResult veksSum_16s32s_Sfs(const int16_t* src, int len, int32_t* sum, int scaleFactor) {
  if (VekResult error = vek::CheckVectors(len, src, sum)) return error;
  *sum = ScaleToInt32(ExactSums<1>(src, len)[0], scaleFactor, vek::kInt32Low, vek::kInt32High);
  return vekResultOk;
}
VekResult veksSum_16s_Sfs(const int16_t* src, int len, int16_t* sum, int scaleFactor) {
  int32_t wide;
  if (VekResult error = vek::CheckVectors(len, src, sum)) return error;
  if (VekResult error = veksSum_16s32s_Sfs(src, len, &wide, scaleFactor)) return error;
  *sum = vek::simd::Saturate<int16_t>(wide);
  return vekResultOk;
}
VekResult veksSum_16sc32sc_Sfs(const Vek16sc* src, int len, Vek32sc* sum, int scaleFactor) {
  if (VekResult error = vek::CheckVectors(len, src, sum)) return error;
  *sum = vek::ScaledComplexSum(src, len, scaleFactor);
  return vekResultOk;
}
VekResult veksSum_16sc_Sfs(const Vek16sc* src, int len, Vek16sc* sum, int scaleFactor) {
  if (VekResult error = vek::CheckVectors(len, src, sum)) return error;
  const Vek32sc wide = vek::ScaledComplexSum(src, len, scaleFactor);
  *sum = {vek::simd::Saturate<int16_t>(wide.re), vek::simd::Saturate<int16_t>(wide.im)};
  return vekResultOk;
}
VekResult veksSum_32s_Sfs(const int32_t* src, int len, int32_t* sum, int scaleFactor) {
  if (VekResult error = vek::CheckVectors(len, src, sum)) return error;
  *sum = vek::ShiftedToInt32<63>(vek::ExactSum(src, len), scaleFactor);
  return vekResultOk;
}

VekResult veksMean_16s_Sfs(const int16_t* src, int len, int16_t* mean, int scaleFactor) {
  if (VekResult error = vek::CheckVectors(len, src, mean)) return error;
  const double sum = ExactSums<1>(src, len)[0];
  *mean = static_cast<int16_t>(ScaleToInt32(sum / len, scaleFactor, vek::kInt16Low, vek::kInt16High));
  return vekResultOk;
}
// Here the factor multiplies the sum before the division by len.
VekResult veksMean_16sc_Sfs(const Vek16sc* src, int len, Vek16sc* mean, int scaleFactor) {
  if (VekResult error = vek::CheckVectors(len, src, mean)) return error;
  const auto sums = ExactSums<2>(vek::AsParts(src), 2 * int64_t{len});
  const double factor = vek::ScaleFactorPower(scaleFactor);
  const auto part = [&](int64_t s) {
    const double w = s == 0 ? 0 : static_cast<double>(s) * factor / len;
    return static_cast<int16_t>(vek::LimitAndRound(w, vek::kInt16Low, vek::kInt16High));
  };
  *mean = {part(sums[0]), part(sums[1])};
  return vekResultOk;
}
VekResult veksMean_32s_Sfs(const int32_t* src, int len, int32_t* mean, int scaleFactor) {
  if (VekResult error = vek::CheckVectors(len, src, mean)) return error;
  *mean = vek::ScaledMean(vek::ExactSum(src, len), len, scaleFactor);
  return vekResultOk;
}
