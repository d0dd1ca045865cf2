#include <climits>

#include "tests/range/judge.h"
#include "veks.h"

namespace vek::test {
namespace {

using Wide = unsigned __int128;

template <class T, class Val>
struct ScaledInputs {
  Placed<T> src;
  Val val;
  int scaleFactor;
};

// A scale factor that brings the product of an element and val near the range of the result, or one time in eight any
// of the extremes.
int ScaleNear(Random& random, int valExponent, int resultBits) {
  const int extremes[] = {INT_MIN, -1000, -200, 0, 200, 1000, INT_MAX};
  if (random() % 8 == 0) return extremes[random() % std::size(extremes)];
  return valExponent + static_cast<int>(random() % (resultBits + 16)) - 8;
}

// x·val·2^-scaleFactor with val's exact value (an infinity as 2^1024 with its sign, a NaN as -(2^52 + fraction)·2^972),
// rounded half to even and saturated, in every mode.
int64_t ExactScaledProduct(int64_t x, double val, int scaleFactor) {
  const uint64_t bits = std::bit_cast<uint64_t>(val);
  const int field = static_cast<int>(bits >> 52 & 0x7ff);
  const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | (field > 0 ? uint64_t{1} << 52 : 0);
  const bool negative = std::isnan(val) || (bits >> 63);
  // The product is significand·|x|·2^shift, significand·|x| below 2^117.
  const int64_t shift = int64_t{std::max(field, 1)} - 1075 - scaleFactor;
  const Wide magnitude = static_cast<Wide>(significand) * (x < 0 ? 0 - uint64_t(x) : uint64_t(x));
  const bool resultNegative = negative != (x < 0);
  const Wide limit = resultNegative ? Wide{1} << 63 : (Wide{1} << 63) - 1;
  Wide result;
  if (magnitude == 0) {
    result = 0;
  } else if (shift >= 0) {
    result = shift >= 64 || magnitude > (limit >> shift) ? limit : magnitude << shift;
  } else if (-shift >= 128) {
    result = 0;
  } else {
    const int right = static_cast<int>(-shift);
    const Wide kept = magnitude >> right, rest = magnitude - (kept << right), half = Wide{1} << (right - 1);
    result = kept + (rest > half || (rest == half && (kept & 1)));
    result = std::min(result, limit);
  }
  return resultNegative ? static_cast<int64_t>(0 - static_cast<uint64_t>(result)) : static_cast<int64_t>(result);
}

double ConstantAnywhere(Random& random) {
  const double special[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
  if (random() % 16 == 0) return special[random() % 4];
  // A subnormal one time in six, where denormals-are-zero reads the constant as a zero.
  if (random() % 6 == 0) return std::bit_cast<double>(random() % (uint64_t{1} << 52)) * (random() % 2 ? 1 : -1);
  return Scalar<double>(random);
}

int ExponentOf(double val) { return std::isfinite(val) && val != 0 ? std::ilogb(val) : 0; }

TEST(RangeScaledConstant, MulC_64f64s_ISfs) {
  using Drawn = ScaledInputs<int64_t, double>;
  Family<int64_t, Drawn> family;
  family.draw = [](Random& random, int len) {
    const double val = ConstantAnywhere(random);
    return Drawn{{random, len}, val, ScaleNear(random, ExponentOf(val), 64)};
  };
  family.run = [](const Drawn& in, int64_t* dst, int len) {
    std::copy(in.src.data(), in.src.data() + len, dst);
    return veksMulC_64f64s_ISfs(in.val, dst, static_cast<uint32_t>(len), in.scaleFactor);
  };
  // The constant's exact value in every mode, as the header says.
  family.formula = [](const Reading&, const Drawn& in, int n, int, const CallerMode&) {
    return Expected{static_cast<long double>(ExactScaledProduct(in.src[n], in.val, in.scaleFactor))};
  };
  family.describe = [](const Drawn& in, int n) {
    return Inputs("src", in.src[n], "val", in.val, "scaleFactor", in.scaleFactor);
  };
  JudgeExport("veksMulC_64f64s_ISfs", kExact, family);
}

// src[n]·(val·2^-scaleFactor), the scaled constant rounded in the caller's mode (scaleFactor limited to -127..126, and
// val itself at 0), the product to nearest, then to the nearest integer, ties to even, and saturated; a NaN gives
// 32767. An infinite scaled constant of a finite val stands for a finite number, whose product with zero is zero.
long double ScaledFloatProduct(const Reading& read, float x, float val, int scaleFactor) {
  const int clamped = std::clamp(scaleFactor, -127, 126);
  const long double exactFactor = std::ldexp(static_cast<long double>(read(val)), -clamped);
  const float factor =
      scaleFactor == 0 ? static_cast<float>(read(val)) : static_cast<float>(read.Rounded<float>(exactFactor));
  const long double element = read(x);
  float product;
  if (std::isinf(factor) && std::isfinite(val) && element == 0) {
    product = 0;
  } else {
    product = static_cast<float>(element * factor);
  }
  if (std::isnan(product)) return INT16_MAX;
  return std::clamp(std::nearbyint(static_cast<long double>(product)), static_cast<long double>(INT16_MIN),
                    static_cast<long double>(INT16_MAX));
}

TEST(RangeScaledConstant, MulC_32f16s_Sfs) {
  using Drawn = ScaledInputs<float, float>;
  Family<int16_t, Drawn> family;
  family.draw = [](Random& random, int len) {
    const float val = Scalar<float>(random);
    const Generator<float> near = [](Random& r) {
      return std::ldexp(std::abs(Anywhere<float>(r)) + 1, static_cast<int>(r() % 20)) * (r() % 2 ? 1 : -1);
    };
    return Drawn{random() % 2 ? Placed<float>(random, len) : Placed<float>(random, len, near), val,
                 ScaleNear(random, std::isfinite(val) && val != 0 ? std::ilogb(val) : 0, 16)};
  };
  family.run = [](const Drawn& in, int16_t* dst, int len) {
    return veksMulC_32f16s_Sfs(in.src.data(), in.val, dst, len, in.scaleFactor);
  };
  family.formula = [](const Reading& read, const Drawn& in, int n, int, const CallerMode&) {
    return Expected{ScaledFloatProduct(read, in.src[n], in.val, in.scaleFactor)};
  };
  family.describe = [](const Drawn& in, int n) {
    return Inputs("src", in.src[n], "val", in.val, "scaleFactor", in.scaleFactor);
  };
  JudgeExport("veksMulC_32f16s_Sfs", kExact, family);
}

}  // namespace
}  // namespace vek::test
