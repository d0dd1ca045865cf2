// How near each routine of the core comes to the true values, stated here alone: the bound, and the argument at which
// the accuracy test's sweep met the largest error. Each kernel names its record above it, beside the interval that its
// polynomial works on. The test reads the records, holds each routine to its bound over its sweep and at that
// argument, and prints the worst argument it finds. The callouts, which finish the arguments a kernel leaves, are held
// to their own bounds by the tests of their ranges.
#pragma once

#include <array>

namespace vek {

struct VecMathBound {
  enum Unit { kUlp, kRelative } unit;
  double limit;
  // The arguments: x; y and x; the parts of a complex number; or x and the power.
  std::array<double, 2> worst;
  // Added to the limit for each unit of the power's magnitude.
  double perUnitOfPower = 0;
};

// e^x
inline constexpr VecMathBound VecMathExpStdBound_32f{VecMathBound::kUlp, 2.9, {0x1.62d67cp+6}};
inline constexpr VecMathBound VecMathExpHiBound_32f{VecMathBound::kUlp, 1, {0x1.54bbc8p+6}};
inline constexpr VecMathBound VecMathExpFastBound_32f{VecMathBound::kRelative, 2e-4, {0x1.adc052p+5}};
inline constexpr VecMathBound VecMathExpStdBound_64f{VecMathBound::kUlp, 3.4, {0x1.0d95a107cf952p+8}};
inline constexpr VecMathBound VecMathExpHiBound_64f{VecMathBound::kUlp, 1, {0x1.a755b5bcba2f4p+8}};
inline constexpr VecMathBound VecMathExpFastBound_64f{VecMathBound::kRelative, 1e-8, {0x1.d6c5800cba03p+7}};

// ln x
inline constexpr VecMathBound VecMathLnStdBound_32f{VecMathBound::kUlp, 4.3, {0x1.c48d08p-1}};
inline constexpr VecMathBound VecMathLnHiBound_32f{VecMathBound::kUlp, 1, {0x1.429262p-1}};
inline constexpr VecMathBound VecMathLnFastBound_32f{VecMathBound::kRelative, 1.65e-4, {0x1.555556p+0}};
inline constexpr VecMathBound VecMathLnStdBound_64f{VecMathBound::kUlp, 1.76, {0x1.00f0368f89c79p+0}};
inline constexpr VecMathBound VecMathLnHiBound_64f{VecMathBound::kUlp, 0.82, {0x1.001d2dd55536p+0}};
inline constexpr VecMathBound VecMathLnFastBound_64f{VecMathBound::kRelative, 3.7e-10, {0x1.ff7031b915db3p-1}};

// atan x
inline constexpr VecMathBound VecMathAtanStdBound_32f{VecMathBound::kUlp, 2.53, {0x1.e58438p-1}};
inline constexpr VecMathBound VecMathAtanHiBound_32f{VecMathBound::kUlp, 0.91, {0x1.86e296p+0}};
inline constexpr VecMathBound VecMathAtanFastBound_32f{VecMathBound::kRelative, 2.5e-4, {0x1.65cc76p-1}};
inline constexpr VecMathBound VecMathAtanStdBound_64f{VecMathBound::kUlp, 2.86, {0x1.19c6db13d916ap-3}};
inline constexpr VecMathBound VecMathAtanHiBound_64f{VecMathBound::kUlp, 0.81, {0x1.6001aae459fedp-1}};
inline constexpr VecMathBound VecMathAtanFastBound_64f{VecMathBound::kRelative, 2.75e-9, {0x1.39a472a44b8aap-3}};

// atan2(y, x)
inline constexpr VecMathBound VecMathAtan2StdBound_32f{VecMathBound::kUlp, 3.74, {-0x1.104558p+90, 0x1.1dc588p+90}};
inline constexpr VecMathBound VecMathAtan2HiBound_32f{VecMathBound::kUlp, 0.94, {0x1.2d4444p+103, 0x1.a2b468p+103}};
inline constexpr VecMathBound VecMathAtan2FastBound_32f{
    VecMathBound::kRelative, 2.5e-4, {0x1.358652p+68, 0x1.c98416p+78}};
inline constexpr VecMathBound VecMathAtan2StdBound_64f{
    VecMathBound::kUlp, 2.75, {-0x1.0e8f834b9b3b2p+711, 0x1.0e8f73aa26926p+711}};
inline constexpr VecMathBound VecMathAtan2HiBound_64f{
    VecMathBound::kUlp, 0.88, {-0x1.b936f4ddf5442p-450, -0x1.bea297b568bd4p-451}};
inline constexpr VecMathBound VecMathAtan2FastBound_64f{
    VecMathBound::kRelative, 2.75e-9, {0x1.346fe4f075f6dp+200, 0x1.f93e572c1a124p+202}};

// sinh x and cosh x
inline constexpr VecMathBound VecMathSinhStdBound_64f{VecMathBound::kUlp, 2.09, {0x1.ad5f1504497e8p-1}};
inline constexpr VecMathBound VecMathSinhHiBound_64f{VecMathBound::kUlp, 0.96, {0x1.c2a93674e6527p-4}};
inline constexpr VecMathBound VecMathSinhFastBound_64f{VecMathBound::kUlp, 2.09, {0x1.ad5f1504497e8p-1}};
inline constexpr VecMathBound VecMathCoshStdBound_64f{VecMathBound::kUlp, 1.65, {0x1.ee856b96aa01ep+0}};
inline constexpr VecMathBound VecMathCoshHiBound_64f{VecMathBound::kUlp, 0.83, {0x1.2a6b8ed5eebc7p-3}};
inline constexpr VecMathBound VecMathCoshFastBound_64f{VecMathBound::kUlp, 1.65, {0x1.ee856b96aa01ep+0}};

// |z|
inline constexpr VecMathBound VecMathAbsStdBound_64fc{
    VecMathBound::kUlp, 1.32, {-0x1.62950450c955dp+1, 0x1.6d31391ed6476p+13}};
inline constexpr VecMathBound VecMathAbsHiBound_64fc{
    VecMathBound::kUlp, 0.59, {0x1.7fcd9d3edf00fp+8, 0x1.43208e9d6322p+7}};
// The fast series stops at e², so its error is about 5/16·|e|³, and e comes from the processor's estimate of 1/√s,
// which differs between processors: only its relative error of at most 1.5·2^-12 is promised, so |e| reaches
// 3·2^-12 and the bound is the 1.24e-10 that this allows. An estimate whose error reaches 1.34·2^-12 gives 8.1e-11
// at the argument given.
inline constexpr VecMathBound VecMathAbsFastBound_64fc{
    VecMathBound::kRelative, 1.24e-10, {-0x1.bded871c99129p+4, 0x1.6f95ebe5dec8ap+10}};
inline constexpr VecMathBound VecMathAbsHiEdgeBound_64fc{
    VecMathBound::kUlp, 1, {0x1.6bbea1886a0f5p-35, -0x1.421392540b4d8p-36}};

// 1/x, √x, 1/√x and x^(3/2)
inline constexpr VecMathBound VecMathInvStdBound_64f{VecMathBound::kUlp, 0.57, {0x1.fffffffffffffp+1021}};
inline constexpr VecMathBound VecMathInvHiBound_64f{VecMathBound::kUlp, 0.5, {0x1.fffffffffffffp-1022}};
inline constexpr VecMathBound VecMathInvFastBound_64f{VecMathBound::kRelative, 6e-11, {0x1.f91fe565108d8p-715}};
inline constexpr VecMathBound VecMathSqrtStdBound_64f{VecMathBound::kUlp, 2.6, {0x1.d98d62ceaef09p+1}};
inline constexpr VecMathBound VecMathSqrtHiBound_64f{VecMathBound::kUlp, 0.54, {0x1.ccd349adc7421p+627}};
inline constexpr VecMathBound VecMathSqrtFastBound_64f{VecMathBound::kRelative, 3.1e-11, {0x1.43ddbcdb5f6d8p+299}};
inline constexpr VecMathBound VecMathInvSqrtStdBound_64f{VecMathBound::kUlp, 1.76, {0x1.0579362d58119p-40}};
inline constexpr VecMathBound VecMathInvSqrtHiBound_64f{VecMathBound::kUlp, 0.58, {0x1.0acfc3512bdd5p+308}};
inline constexpr VecMathBound VecMathInvSqrtFastBound_64f{VecMathBound::kRelative, 3.4e-11, {0x1.cbcf4f19ec326p+1}};
inline constexpr VecMathBound VecMathPow3o2StdBound_64f{VecMathBound::kUlp, 2.5, {0x1.8586fe9d7c52cp+0}};
inline constexpr VecMathBound VecMathPow3o2HiBound_64f{VecMathBound::kUlp, 0.5, {0x1.782814da00f3bp+1}};
inline constexpr VecMathBound VecMathPow3o2FastBound_64f{VecMathBound::kRelative, 1.23e-10, {0x1.c19e9831474a4p+1}};
inline constexpr VecMathBound VecMathPow3o2HiEdgeBound_64f{VecMathBound::kUlp, 0.75, {0x1.7315b4d948848p-682}};

// ∛x, 1/∛x and x^(2/3)
inline constexpr VecMathBound VecMathCbrtStdBound_32f{VecMathBound::kUlp, 3.2, {0x1.b0008cp+2}};
inline constexpr VecMathBound VecMathCbrtHiBound_32f{VecMathBound::kUlp, 0.57, {0x1.302cd6p+18}};
inline constexpr VecMathBound VecMathCbrtFastBound_32f{VecMathBound::kRelative, 3e-5, {0x1p-126}};
inline constexpr VecMathBound VecMathCbrtFastBound_64f{VecMathBound::kRelative, 2.5e-9, {0x1.0000000000001p-1022}};
inline constexpr VecMathBound VecMathInvCbrtFastBound_64f{VecMathBound::kRelative, 1.2e-10, {0x1.0000000000001p-1022}};
inline constexpr VecMathBound VecMathPow2o3FastBound_64f{VecMathBound::kRelative, 1.87e-9, {0x1p+0}};

// sin x and cos x, alone and in pairs
inline constexpr VecMathBound VecMathSinStdBound_32f{VecMathBound::kUlp, 3.08, {0x1.5281b4p+9}};
inline constexpr VecMathBound VecMathSinHiBound_32f{VecMathBound::kUlp, 0.67, {0x1.0c046p+11}};
inline constexpr VecMathBound VecMathSinFastBound_32f{VecMathBound::kRelative, 2.1e-4, {0x1.23e88cp+2}};
inline constexpr VecMathBound VecMathCosStdBound_32f{VecMathBound::kUlp, 3.08, {0x1.07c9bcp-9}};
inline constexpr VecMathBound VecMathCosHiBound_32f{VecMathBound::kUlp, 0.67, {0x1.bfb19cp+10}};
inline constexpr VecMathBound VecMathCosFastBound_32f{VecMathBound::kRelative, 2.1e-4, {0x1.0c6b56p+12}};
inline constexpr VecMathBound VecMathSinCosStdBound_32f{VecMathBound::kUlp, 3.08, {0x1.078048p+12}};
inline constexpr VecMathBound VecMathSinCosHiBound_32f{VecMathBound::kUlp, 0.67, {0x1.bfb19cp+10}};
inline constexpr VecMathBound VecMathSinCosFastBound_32f{VecMathBound::kRelative, 2.1e-4, {0x1.23e88cp+2}};
inline constexpr VecMathBound VecMathSinStdBound_64f{VecMathBound::kUlp, 3.63, {0x1.2b5fcc254a74cp+2}};
inline constexpr VecMathBound VecMathSinHiBound_64f{VecMathBound::kUlp, 0.56, {0x1.54676b91d66a3p-8}};
inline constexpr VecMathBound VecMathSinFastBound_64f{VecMathBound::kRelative, 7.6e-9, {0x1.840c171cc84f5p+0}};
inline constexpr VecMathBound VecMathCosStdBound_64f{VecMathBound::kUlp, 3.63, {0x1.741808b34e53dp+22}};
inline constexpr VecMathBound VecMathCosHiBound_64f{VecMathBound::kUlp, 0.56, {0x1.5737765b0e2ebp+22}};
inline constexpr VecMathBound VecMathCosFastBound_64f{VecMathBound::kRelative, 7.6e-9, {0x1.da15ffa2cd3aep+2}};
inline constexpr VecMathBound VecMathSinCosStdBound_64f{VecMathBound::kUlp, 3.63, {0x1.8aae6e9c92d28p+22}};
inline constexpr VecMathBound VecMathSinCosHiBound_64f{VecMathBound::kUlp, 0.56, {0x1.54676b91d66a3p-8}};
inline constexpr VecMathBound VecMathSinCosFastBound_64f{VecMathBound::kRelative, 7.6e-9, {0x1.840c171cc84f5p+0}};

// x^c, with c the second argument
inline constexpr VecMathBound VecMathPowxStdBound_64f{VecMathBound::kUlp, 1, {0x1.9041d6a5fd737p+0, 2.5}};
inline constexpr VecMathBound VecMathPowxHiBound_64f{VecMathBound::kUlp, 0.51, {0x1.ac4ef7e9e8ef4p-1, 31.4159}};
inline constexpr VecMathBound VecMathPowxFastBound_64f{
    VecMathBound::kRelative, 1.5e-8, {0x1.51d1762f90c7bp+0, 2.5}, 1e-12};
inline constexpr VecMathBound VecMathPowxStdLargeBound_64f{VecMathBound::kUlp, 1.46, {0x1.001e9da5059b4p+0, -1.1e6}};
inline constexpr VecMathBound VecMathPowxHiLargeBound_64f{VecMathBound::kUlp, 0.87, {0x1.001d5ecb7f186p+0, -1.1e6}};
}  // namespace vek
