// Element-wise families: copying and conversion, arithmetic, the vector functions, reductions, tones and windows.
#include <immintrin.h>
#include <sleef.h>
#include <volk/volk.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

#include "bench/bench.h"
#include "bench/plain_calls.h"

namespace bench {
namespace {

// Each of VOLK's implementations of a kernel that the processor can run, short of AVX-512, to which the library is
// not held either. Called by name, as a call held to one implementation must be, each looks the implementation up
// first, which costs it some nanoseconds on short arrays. Its dispatcher is left out: on a processor with AVX-512 it
// picks those implementations.
Contenders Volk(volk_func_desc_t kernel, std::function<void(const char*)> run) {
  // An empty list is a valid result: a kernel with no implementation left after the filter simply
  // adds no peers. Names that begin with a_ are aligned variants, so the arrays passed to these
  // kernels must be aligned for them.
  Contenders peers;
  // Each closure takes its own copy of run and of the name. The pointer from c_str() therefore
  // points into a string that the closure owns, and stays valid whenever the benchmark calls it
  // later.
  for (std::string name : std::span(kernel.impl_names, kernel.n_impls))
    if (name.find("512") == std::string::npos && name != "generic")
      peers.push_back({"VOLK " + name, [=] { run(name.c_str()); }});
  return peers;
}
// The kernel's name is pasted into both the descriptor lookup and the _manual call, so the two
// cannot name different kernels. VOLK takes its output first and the count last, the reverse of
// the library's order of sources before destination. The arguments are captured by value, since
// the closure outlives the loop variable n.
#define BENCH_VOLK(kernel, ...)         \
  Volk(volk_##kernel##_get_func_desc(), \
       [=](const char* implementation) { volk_##kernel##_manual(__VA_ARGS__, implementation); })

// SLEEF's vector functions, eight floats or four doubles at a time; the lengths are multiples of eight.
#define BENCH_SLEEF(lanes, count, ...)                        \
  Contender {                                                 \
    "SLEEF", [=] {                                            \
      for (int i = 0; i < (count); i += (lanes)) __VA_ARGS__; \
    }                                                         \
  }

// Joins the list that BENCH_VOLK builds at run time with contenders written out in braces. The
// left list is taken by value, so it can be extended and returned without changing the caller's.
Contenders operator+(Contenders a, const Contenders& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Rounds half to even, as a positive scale factor does.
int16_t Scaled(int exact, int shift) {
  // The lowest bit of the truncated quotient decides ties. With shift 1, 3 gives (3 + 1 + 1 - 1)
  // >> 1 = 2 and 5 gives (5 + 0 + 1 - 1) >> 1 = 2, for 1.5 and 2.5. The shift must be at least 1,
  // because shift - 1 is itself a shift count. The clamp matters for -32768 * -32768 at shift 15,
  // which gives 32768 and becomes 32767.
  return int16_t(std::clamp((exact + ((exact >> shift) & 1) + (1 << (shift - 1)) - 1) >> shift, -32768, 32767));
}

}  // namespace

// Allocates one set of arrays and registers every family on it; the closures copy only the
// pointers, so the arrays must outlive this function. They are sized by the last entry of
// Lengths(), which must therefore be the greatest, and no entry of CallLengths() may exceed it.
void RegisterElementwise() {
  const int most = Lengths().back();
  // Twice the greatest length, because the same memory also serves as that many complex numbers,
  // and because the dot products read y up to element 2 * n. The range of y stays above zero for
  // the logarithms and the divisions.
  float *x = Noise<float>(2 * most), *y = Noise<float>(2 * most, 0.5, 2), *z = Zeros<float>(2 * most);
  float* zi = Zeros<float>(most);
  double *xd = Noise<double>(most), *yd = Noise<double>(most, 0.5, 2), *zd = Zeros<double>(most);
  // Sums reach about 60000 in magnitude, past int16_t, but halving brings them back to 30000;
  // products reach 9e8, which a shift of 15 brings to about 27466.
  int16_t *xs = Noise<int16_t>(most, -3e4, 3e4), *ys = Noise<int16_t>(most, -3e4, 3e4), *zs = Zeros<int16_t>(most);
  // Wider than int16_t can hold, so the narrowing conversion also meets values that do not fit.
  int32_t* wide = Noise<int32_t>(most, -1e5, 1e5);
  // Views of x, y and z as interleaved pairs, not arrays of their own: a complex result overwrites
  // what a real family left in z.
  auto *xc = reinterpret_cast<lv_32fc_t*>(x), *yc = reinterpret_cast<lv_32fc_t*>(y),
       *zc = reinterpret_cast<lv_32fc_t*>(z);
  const auto *vx = reinterpret_cast<const Vek32fc*>(x), *vy = reinterpret_cast<const Vek32fc*>(y);
  auto* vz = reinterpret_cast<Vek32fc*>(z);
  auto* index = Zeros<uint32_t>(1);
  const auto f = [](const float* p) { return _mm256_loadu_ps(p); };
  const auto d = [](const double* p) { return _mm256_loadu_pd(p); };

  // The families that race a plain call as well, at every length of CallLengths().
  for (const int n : CallLengths()) {
    // The number after the output pointer counts the values that a call leaves there: n here, 2 *
    // n floats for a complex result and 1 for a sum.
    Register(
        "Copy_32f", n, z, n, [=] { return veksCopy_32f(x, z, n); },
        {{"memcpy", [=] { std::memcpy(z, x, sizeof(float) * n); }}, Plain([=] { return plainCopy_32f(x, z, n); })});
    // VOLK divides by its scalar, so 1.0f leaves a plain conversion.
    Register(
        "Convert_16s32f", n, z, n, [=] { return veksConvert_16s32f(xs, z, n); },
        BENCH_VOLK(16i_s32f_convert_32f, z, xs, 1.0f, n) +
            Contenders{BENCH_LOOP(n, z[i] = xs[i]), Plain([=] { return plainConvert_16s32f(xs, z, n); })});
    Register(
        "Threshold_LT_32f", n, z, n, [=] { return veksThreshold_LT_32f(x, z, n, 0.25f); },
        {BENCH_LOOP(n, z[i] = std::max(x[i], 0.25f)), Plain([=] { return plainThreshold_LT_32f(x, z, n, 0.25f); })});
    // The imaginary parts go to an array of their own, which is aligned as VOLK's aligned kernels need it to be.
    Register(
        "CplxToReal_32fc", n, z, n, [=] { return veksCplxToReal_32fc(vx, z, zi, n); },
        BENCH_VOLK(32fc_deinterleave_32f_x2, z, zi, xc, n) +
            Contenders{Plain([=] { return plainCplxToReal_32fc(vx, z, zi, n); })});
    Register("RealToCplx_32f", n, z, 2 * n, [=] { return veksRealToCplx_32f(x, y, vz, n); },
             {Plain([=] { return plainRealToCplx_32f(x, y, vz, n); })});
    Register("Abs_32f", n, z, n, [=] { return veksAbs_32f(x, z, n); }, {Plain([=] { return plainAbs_32f(x, z, n); })});
    Register("AddC_32f", n, z, n, [=] { return veksAddC_32f(x, 0.25f, z, n); },
             {BENCH_LOOP(n, z[i] = x[i] + 0.25f), Plain([=] { return plainAddC_32f(x, 0.25f, z, n); })});
    Register(
        "Add_32f", n, z, n, [=] { return veksAdd_32f(x, y, z, n); },
        BENCH_VOLK(32f_x2_add_32f, z, x, y, n) +
            Contenders{BENCH_LOOP(n, z[i] = x[i] + y[i]), Plain([=] { return plainAdd_32f(x, y, z, n); })});
    Register(
        "Mul_32f", n, z, n, [=] { return veksMul_32f(x, y, z, n); },
        BENCH_VOLK(32f_x2_multiply_32f, z, x, y, n) + Contenders{Plain([=] { return plainMul_32f(x, y, z, n); })});
    Register(
        "Add_16s_Sfs", n, zs, n, [=] { return veksAdd_16s_Sfs(xs, ys, zs, n, 1); },
        {BENCH_LOOP(n, zs[i] = Scaled(xs[i] + ys[i], 1)), Plain([=] { return plainAdd_16s_Sfs(xs, ys, zs, n, 1); })});
    // The first source is the one subtracted: xs = 10 and ys = 4 give -6, halved to -3. Swapping
    // the arrays on one side only would flip the signs.
    Register(
        "Sub_16s_Sfs", n, zs, n, [=] { return veksSub_16s_Sfs(xs, ys, zs, n, 1); },
        {BENCH_LOOP(n, zs[i] = Scaled(ys[i] - xs[i], 1)), Plain([=] { return plainSub_16s_Sfs(xs, ys, zs, n, 1); })});
    // A shift of 15 treats the operands as fractions of 32768: 16384 * 16384 gives 8192, as a half
    // times a half is a quarter.
    Register(
        "Mul_16s_Sfs", n, zs, n, [=] { return veksMul_16s_Sfs(xs, ys, zs, n, 15); },
        {BENCH_LOOP(n, zs[i] = Scaled(xs[i] * ys[i], 15)), Plain([=] { return plainMul_16s_Sfs(xs, ys, zs, n, 15); })});
    // The library's first array is the divisor. Its quotients come from a refined reciprocal, the plain call's from
    // division.
    Register(
        "Div_32f", n, z, n, [=] { return veksDiv_32f(y, x, z, n); },
        BENCH_VOLK(32f_x2_divide_32f, z, x, y, n) +
            Contenders{BENCH_LOOP(n, z[i] = x[i] / y[i]), Plain([=] { return plainDiv_32f(y, x, z, n); })});
    Register("Sqr_32f", n, z, n, [=] { return veksSqr_32f(x, z, n); }, {Plain([=] { return plainSqr_32f(x, z, n); })});
    Register("Conj_32fc", n, z, 2 * n, [=] { return veksConj_32fc(vx, vz, n); },
             {Plain([=] { return plainConj_32fc(vx, vz, n); })});
    Register("Threshold_GTAbs_32f", n, z, n, [=] { return veksThreshold_GTAbs_32f(x, z, n, 0.25f); },
             {Plain([=] { return plainThreshold_GTAbs_32f(x, z, n, 0.25f); })});
    Register("MaxEvery_32f", n, z, n, [=] { return veksMaxEvery_32f(x, y, z, n); },
             {Plain([=] { return plainMaxEvery_32f(x, y, z, n); })});
    Register("PowerSpectr_32f", n, z, n, [=] { return veksPowerSpectr_32f(x, y, z, n); },
             {Plain([=] { return plainPowerSpectr_32f(x, y, z, n); })});
    Register("Convert_32s16s", n, zs, n, [=] { return veksConvert_32s16s(wide, zs, n); },
             {Plain([=] { return plainConvert_32s16s(wide, zs, n); })});
    // Taken over y, whose values are all positive, so the total grows with n and cannot cancel
    // towards zero.
    Register(
        "Sum_32f", n, z, 1, [=] { return veksSum_32f(y, n, z, vekHintSpeed); },
        BENCH_VOLK(32f_accumulator_s32f, z, y, n) +
            Contenders{Plain([=] { return plainSum_32f(y, n, z, vekHintSpeed); })});
  }

  for (const int n : Lengths()) {
    // The scale factor of -14 multiplies by 2^14, the 16384 that VOLK is given: 0.5 becomes 8192.
    Register(
        "Convert_32f16s_Sfs", n, zs, n, [=] { return veksConvert_32f16s_Sfs(x, zs, n, vekRoundingNearestEven, -14); },
        BENCH_VOLK(32f_s32f_convert_16i, zs, x, 16384.0f, n), 1e-3);
    Register(
        "Mul_32fc", n, z, 2 * n, [=] { return veksMul_32fc(vx, vy, vz, n); },
        BENCH_VOLK(32fc_x2_multiply_32fc, zc, xc, yc, n));

    // The SLEEF loop has no tail: at n = 12 its second step would write up to z[15], hence the
    // need for multiples of eight.
    Register("Exp_32f", n, z, n, [=] { return veksExp_32f(x, z, n); },
             {BENCH_SLEEF(8, n, _mm256_storeu_ps(z + i, Sleef_expf8_u10avx2(f(x + i))))});
    Register("Exp_64f", n, zd, n, [=] { return veksExp_64f(xd, zd, n); },
             {BENCH_SLEEF(4, n, _mm256_storeu_pd(zd + i, Sleef_expd4_u10avx2(d(xd + i))))});
    // Reads y and not x, since a logarithm needs positive input.
    Register("Ln_32f", n, z, n, [=] { return veksLn_32f(y, z, n); },
             {BENCH_SLEEF(8, n, _mm256_storeu_ps(z + i, Sleef_logf8_u10avx2(f(y + i))))});
    Register("Ln_64f", n, zd, n, [=] { return veksLn_64f(yd, zd, n); },
             {BENCH_SLEEF(4, n, _mm256_storeu_pd(zd + i, Sleef_logd4_u10avx2(d(yd + i))))});
    Register("Cubrt_32f", n, z, n, [=] { return veksCubrt_32f(y, z, n); },
             {BENCH_SLEEF(8, n, _mm256_storeu_ps(z + i, Sleef_cbrtf8_u10avx2(f(y + i))))});
    Register("Arctan_32f", n, z, n, [=] { return veksArctan_32f(x, z, n); },
             {BENCH_SLEEF(8, n, _mm256_storeu_ps(z + i, Sleef_atanf8_u10avx2(f(x + i))))});
    // The library takes the real parts first, while atan2 takes the ordinate first, so the arrays
    // swap places. Both compute the angle of y + ix; as y is positive, it stays within a quarter
    // turn of zero.
    Register("Phase_32f", n, z, n, [=] { return veksPhase_32f(y, x, z, n); },
             {BENCH_SLEEF(8, n, _mm256_storeu_ps(z + i, Sleef_atan2f8_u10avx2(f(x + i), f(y + i))))});
    Register(
        "Magnitude_32fc", n, z, n, [=] { return veksMagnitude_32fc(vx, z, n); },
        BENCH_VOLK(32fc_magnitude_32f, z, xc, n));

    // Reductions. The dot products are of positive values, whose sums cannot cancel.
    Register(
        "DotProd_32f", n, z, 1, [=] { return veksDotProd_32f(y, y + n, n, z); },
        BENCH_VOLK(32f_x2_dot_prod_32f, z, y, y + n, n));
    // Here n counts floats, so each operand has n / 2 complex numbers and the second starts at
    // float n of y. With n a multiple of eight, that start is a multiple of 32 bytes from y, which
    // keeps the alignment that AVX kernels need.
    Register(
        "DotProd_32fc", n, z, 2, [=] { return veksDotProd_32fc(vy, vy + n / 2, n / 2, vz); },
        BENCH_VOLK(32fc_x2_dot_prod_32fc, zc, yc, yc + n / 2, n / 2), 1e-3);
    // The library call is also given z, but VOLK's kernel delivers only the index, so the index is
    // the output registered.
    Register(
        "MaxIndx_32f", n, index, 1, [=] { return veksMaxIndx_32f(x, n, z, reinterpret_cast<int*>(index)); },
        BENCH_VOLK(32f_index_max_32u, index, x, n), 0);

    Register(
        "Tone_32f", n, z, n,
        [=] {
          // Set to zero on every run, because the call receives its address; a phase carried over
          // would not match the loop, which starts at i = 0. The frequency is 1/64, exact in a
          // float, so a period is 64 samples and z[32] is -1.
          float phase = 0;
          return veksTone_32f(z, n, 1.0f, 0.015625f, &phase, vekHintDefault);
        },
        {BENCH_LOOP(n, z[i] = float(std::cos(2 * M_PI * 0.015625 * i)))}, 1e-3);
    // Dividing by n - 1 puts a zero at both ends: for n = 8 the weight is 0 at i = 0 and 7 and
    // about 0.95 at 3 and 4. The loop needs n above 1, or it divides zero by zero.
    Register(
        "WinHann_32f", n, z, n, [=] { return veksWinHann_32f(x, z, n); },
        {BENCH_LOOP(n, z[i] = float(x[i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1)))))}, 1e-3);
  }
}

}  // namespace bench
