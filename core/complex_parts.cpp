/*
 * Converts between interleaved complex arrays and separate arrays of real and imaginary parts. The
 * exports at the end deduce the element type from their pointers and forward to three templates,
 * which check the arguments and then run the loops of the header. Taking one part of a long array
 * of doubles goes another way, through non-temporal stores. A refused call writes nothing.
 */
#include "core/complex_parts.h"

#include "core/checks.h"
#include "veks/complex.h"

namespace vek {
namespace {

// Beyond this many doubles, source and result together outgrow 4 MiB.
constexpr ptrdiff_t kStreamAbove = 174770;

// Needs dst on a multiple of 8 bytes, which OnePart tests: the head is counted in whole doubles
// and could otherwise never bring dst to the alignment that the streaming stores need.
template <WhichPart kPart>
void StreamPart(const Vek64fc* src, double* dst, ptrdiff_t count) {
  using V = simd::Vec<double>;
  simd::ForHeadGroupsTail(
      count, simd::HeadToAlignment(dst), simd::kLanes<V>,
      [=](ptrdiff_t first, ptrdiff_t n) { TakePart<kPart>(src + first, dst + first, n); },
      [=](ptrdiff_t first, ptrdiff_t n) {
        // Two loads of two complex numbers each give the four parts of one store.
        for (ptrdiff_t i = first; i < first + n; i += simd::kLanes<V>)
          simd::Stream(dst + i, simd::Deinterleave(simd::Load<V>(src + i), simd::Load<V>(src + i + 2))[kPart]);
      });
  // Non-temporal stores are weakly ordered. Without the fence another thread could see a later
  // store, such as a ready flag, before the data.
  simd::StoreFence();
}

template <WhichPart kPart, class T>
VekResult OnePart(const Complex<T>* src, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if constexpr (std::same_as<T, double>) {
    // Elements before a 16-byte boundary are not counted: with dst 8 bytes past one, streaming
    // starts at 174772 elements instead of 174771.
    if (len - simd::HeadToAlignment(dst, 16) > kStreamAbove && simd::IsAligned(dst, sizeof(T))) {
      StreamPart<kPart>(src, dst, len);
      return vekResultOk;
    }
  }
  TakePart<kPart>(src, dst, len);
  return vekResultOk;
}

template <class T>
VekResult CplxToReal(const Complex<T>* src, T* dstRe, T* dstIm, int len) {
  if (VekResult error = CheckVectors(len, src, dstRe, dstIm)) return error;
  SplitParts(src, dstRe, dstIm, len);
  return vekResultOk;
}

// Either source may be null and then stands for zeros, so CheckVectors sees dst alone. The length
// is thus refused before two null sources are: len 0 with both null gives vekResultBadLength.
template <class T>
VekResult RealToCplx(const T* srcRe, const T* srcIm, Complex<T>* dst, int len) {
  if (VekResult error = CheckVectors(len, dst)) return error;
  if (srcRe && srcIm) {
    JoinParts(srcRe, srcIm, dst, len);
  } else if (srcRe) {
    JoinParts(srcRe, T{0}, dst, len);
  } else if (srcIm) {
    JoinParts(T{0}, srcIm, dst, len);
  } else {
    return vekResultNullPointer;
  }
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksCplxToReal_16sc(const Vek16sc* src, int16_t* dstRe, int16_t* dstIm, int len) {
  return vek::CplxToReal(src, dstRe, dstIm, len);
}
VekResult veksCplxToReal_32fc(const Vek32fc* src, float* dstRe, float* dstIm, int len) {
  return vek::CplxToReal(src, dstRe, dstIm, len);
}
VekResult veksCplxToReal_64fc(const Vek64fc* src, double* dstRe, double* dstIm, int len) {
  return vek::CplxToReal(src, dstRe, dstIm, len);
}

VekResult veksReal_16sc(const Vek16sc* src, int16_t* dstRe, int len) {
  return vek::OnePart<vek::kRealPart>(src, dstRe, len);
}
VekResult veksReal_32fc(const Vek32fc* src, float* dstRe, int len) {
  return vek::OnePart<vek::kRealPart>(src, dstRe, len);
}
VekResult veksReal_64fc(const Vek64fc* src, double* dstRe, int len) {
  return vek::OnePart<vek::kRealPart>(src, dstRe, len);
}
VekResult veksImag_16sc(const Vek16sc* src, int16_t* dstIm, int len) {
  return vek::OnePart<vek::kImagPart>(src, dstIm, len);
}
VekResult veksImag_32fc(const Vek32fc* src, float* dstIm, int len) {
  return vek::OnePart<vek::kImagPart>(src, dstIm, len);
}
VekResult veksImag_64fc(const Vek64fc* src, double* dstIm, int len) {
  return vek::OnePart<vek::kImagPart>(src, dstIm, len);
}

VekResult veksRealToCplx_16s(const int16_t* srcRe, const int16_t* srcIm, Vek16sc* dst, int len) {
  return vek::RealToCplx(srcRe, srcIm, dst, len);
}
VekResult veksRealToCplx_32f(const float* srcRe, const float* srcIm, Vek32fc* dst, int len) {
  return vek::RealToCplx(srcRe, srcIm, dst, len);
}
VekResult veksRealToCplx_64f(const double* srcRe, const double* srcIm, Vek64fc* dst, int len) {
  return vek::RealToCplx(srcRe, srcIm, dst, len);
}
