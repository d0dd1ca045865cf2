#include "transform/dft/chirp.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "arith/mul_float.h"
#include "core/conj.h"
#include "core/copy.h"
#include "core/fill.h"
#include "core/flip.h"
#include "simd/complex.h"
#include "simd/loop.h"
#include "transform/dft/drivers.h"
#include "transform/dft/roots.h"

namespace vek {
namespace {

// Products of 2, 3 and 5, so the nested plan is never a chirp-z one itself. Beyond them come the powers of two.
constexpr int BluesteinLengths[] = {128,  144,  160,  192,  200,  256,  288,  320,  384,  400,  512,
                                    576,  640,  768,  800,  1024, 1152, 1280, 1536, 1600, 2048, 2304,
                                    2560, 3072, 3200, 4096, 4608, 5120, 6144, 6400, 8192};

int ConvolutionLength(int n) {
  const int least = 2 * n - 1;
  for (int length : BluesteinLengths)
    if (length >= least) return length;
  return std::bit_ceil(static_cast<unsigned>(least));
}

// The m values of the convolution, and behind them the nested plan's work buffer.
template <class T>
int64_t WorkBytes(int m, int64_t nestedWorkBytes) {
  return m * sizeof(Complex<T>) + nestedWorkBytes + kRecordAlignment;
}

// chirp[k] = roots[k² mod 2n], from the roots of order 2n.
template <class Element>
void BuildChirp(const Element* roots, int n, Element* chirp) {
  for (int k = 0, square = 0; k < n; ++k) {
    chirp[k] = roots[square];
    square += 2 * k + 1;
    if (square >= 2 * n) square -= 2 * n;
  }
}

// The conjugate chirp at the lags -(n - 1) to n - 1, round a circle of m.
template <class Element>
void BuildKernel(const Element* chirp, int n, int m, Element* kernel) {
  Conjugate(chirp, kernel, n);
  Zero(kernel + n, m - n);
  Flip(kernel + 1, kernel + m - (n - 1), n - 1);
}

// Convolves the first n values of data, which is the work buffer, with the conjugate chirp.
template <class T>
void Convolve(const DftPlan<T>& plan, Complex<T>* data, int n) {
  const int m = plan.chirpLength;
  auto* const nestedWork = reinterpret_cast<uint8_t*>(data + m);
  Zero(data + n, m - n);
  DftComplex<T, kForward>(data, data, plan.nestedPlan, nestedWork);
  MulInPlace(plan.filter, data, m);
  DftComplex<T, kInverse>(data, data, plan.nestedPlan, nestedWork);
}

// The inverse transform is the forward one read at (n - k) mod n.
template <class Element>
void Orient(Element* spectrum, int n, Direction direction) {
  if (direction == kInverse) FlipInPlace(spectrum + 1, n - 1);
}

// A register of real parts and a register of imaginary ones at a time.
template <class T>
VEK_INLINE void MapSplit(auto dst, int n, auto op, auto... sources) {
  simd::MapEach<simd::kWidth<T>, 1>(dst, n, op, sources...);
}

}  // namespace

template <class T>
VekResult DftBluesteinGetSize(int n, PlanSizes* sizes) {
  const int m = ConvolutionLength(n);
  PlanSizes nested;
  if (VekResult error = DftGetSize<T>(FftKind::kComplex, m, vekFftScaleNone, &nested)) return error;

  // Init transforms the filter in the init buffer, which is given as much room for that as a whole computation takes.
  const int64_t work = WorkBytes<T>(m, RoundUp(nested.work, kRecordAlignment));
  *sizes = {.plan = DftRootsSize<T>(n) + DftRootsSize<T>(m), .init = DftRootsSize<T>(2 * n)};
  sizes->Append(nested);
  sizes->Append({.init = work, .work = work});
  return vekResultOk;
}

template <class T>
VekResult DftBluesteinInit(DftPlan<T>& plan, int n, const Complex<T>* roots, RecordLayout& tables,
                           RecordLayout& scratch) {
  const int m = ConvolutionLength(n);
  auto* const chirp = tables.Take<Complex<T>>(n);
  auto* const filter = tables.Take<Complex<T>>(m);
  auto* const nestedPlan = tables.Take<DftPlan<T>>();
  plan.chirpLength = m;
  plan.chirp = chirp;
  plan.filter = filter;
  plan.nestedPlan = nestedPlan;

  BuildChirp(plan.length == n ? DftRootsBuild<T>(2 * n, scratch) : roots, n, chirp);
  BuildKernel(chirp, n, m, filter);

  uint8_t* const rest = scratch.Take<uint8_t>(0);
  if (VekResult error = DftInit(FftKind::kComplex, m, vekFftScaleNone, vekHintDefault, nestedPlan, rest)) return error;
  if (VekResult error = DftComplex<T, kForward>(filter, filter, nestedPlan, rest)) return error;
  MulCInPlace(1 / T(m), AsParts(filter), 2 * ptrdiff_t{m});
  return ReportSize(WorkBytes<T>(m, nestedPlan->workBytes), &plan.workBytes);
}

template <class T>
void DftBluesteinComplex(const DftPlan<T>& plan, const Complex<T>* src, Complex<T>* dst, int n, Direction direction,
                         uint8_t* work) {
  auto* const data = reinterpret_cast<Complex<T>*>(work);
  Mul(plan.chirp, src, data, n);
  Convolve(plan, data, n);
  Mul(plan.chirp, data, dst, n);
  Orient(dst, n, direction);
}

template <class T>
void DftBluesteinSplit(const DftPlan<T>& plan, const T* srcRe, const T* srcIm, T* dstRe, T* dstIm, Direction direction,
                       uint8_t* work) {
  using namespace simd;
  const int n = plan.length;
  auto* const data = reinterpret_cast<Complex<T>*>(work);
  const auto join = [](Vec<T> re, Vec<T> im, auto chirp) VEK_INLINE_LAMBDA {
    return ToInterleaved(ComplexProduct(Split<Vec<T>>{re, im}, ToSplit(chirp)));
  };
  const auto part = [](auto value, auto chirp) VEK_INLINE_LAMBDA {
    auto product = ComplexProduct(ToSplit(value), ToSplit(chirp));
    return std::pair{product.re, product.im};
  };
  MapSplit<T>(data, n, join, srcRe, srcIm, plan.chirp);
  Convolve(plan, data, n);
  MapSplit<T>(std::pair{dstRe, dstIm}, n, part, data, plan.chirp);
  Orient(dstRe, n, direction);
  Orient(dstIm, n, direction);
}

template <class T>
void DftBluesteinRealFwd(const DftPlan<T>& plan, const T* src, T* dst, uint8_t* work) {
  const int n = plan.length;
  auto* const data = reinterpret_cast<Complex<T>*>(work);
  const auto modulate = [](auto x, auto chirp) VEK_INLINE_LAMBDA {
    auto twice = simd::Interleave(x, x);
    return std::array{twice[0] * chirp[0], twice[1] * chirp[1]};
  };
  MapSplit<T>(data, n, modulate, src, plan.chirp);
  Convolve(plan, data, n);
  MulInPlace(plan.chirp, data, n);
  simd::Store(dst, data[0].re);
  Copy(AsParts(data + 1), dst + 1, n - 1);
}

// The forward transform of the conjugate spectrum is the inverse of the spectrum, since that is real.
template <class T>
void DftBluesteinRealInv(const DftPlan<T>& plan, const T* src, T* dst, uint8_t* work) {
  const int n = plan.length, pairs = n / 2;
  auto* const data = reinterpret_cast<Complex<T>*>(work);
  data[0] = {simd::Load<T>(src), 0};
  Conjugate(AsComplex(src + 1), data + 1, pairs);
  Flip(AsComplex(src + 1), data + 1 + pairs, pairs);
  MulInPlace(plan.chirp, data, n);
  Convolve(plan, data, n);
  const auto realPart = [](auto value, auto chirp) VEK_INLINE_LAMBDA {
    return simd::ComplexProduct(simd::ToSplit(value), simd::ToSplit(chirp)).re;
  };
  MapSplit<T>(dst, n, realPart, data, plan.chirp);
}

template VekResult DftBluesteinGetSize<float>(int, PlanSizes*);
template VekResult DftBluesteinGetSize<double>(int, PlanSizes*);
template VekResult DftBluesteinInit(DftPlan<float>&, int, const Vek32fc*, RecordLayout&, RecordLayout&);
template VekResult DftBluesteinInit(DftPlan<double>&, int, const Vek64fc*, RecordLayout&, RecordLayout&);
template void DftBluesteinComplex(const DftPlan<float>&, const Vek32fc*, Vek32fc*, int, Direction, uint8_t*);
template void DftBluesteinComplex(const DftPlan<double>&, const Vek64fc*, Vek64fc*, int, Direction, uint8_t*);
template void DftBluesteinSplit(const DftPlan<float>&, const float*, const float*, float*, float*, Direction, uint8_t*);
template void DftBluesteinSplit(const DftPlan<double>&, const double*, const double*, double*, double*, Direction,
                                uint8_t*);
template void DftBluesteinRealFwd(const DftPlan<float>&, const float*, float*, uint8_t*);
template void DftBluesteinRealFwd(const DftPlan<double>&, const double*, double*, uint8_t*);
template void DftBluesteinRealInv(const DftPlan<float>&, const float*, float*, uint8_t*);
template void DftBluesteinRealInv(const DftPlan<double>&, const double*, double*, uint8_t*);

}  // namespace vek
