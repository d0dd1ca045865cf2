/*
 * Implements the exported power-of-two FFT calls as thin wrappers over a few templates, each
 * instantiated with a kind that fixes precision, layout and whether the data is real. A caller
 * asks for the buffer sizes, has a setup built inside its own memory, and then runs any number of
 * transforms through that setup. Direction and packed format are template arguments of the
 * transform call and are not told to the setup. Errors come back as status codes, and where
 * several arguments are bad the order of the checks decides which code is returned.
 */
#include "core/checks.h"
#include "transform/setup_record.h"
#include "veks/fft.h"

namespace vek {
namespace {

// Above this an order is refused before the pointers are looked at.
constexpr int kMaxPlausibleOrder = 30;

// Up to this order the sizes are published formulas, which exceed what the size pass would count.
constexpr int kMaxFormulaOrder = 10;

// The sizes are in bytes. Single complex data of order 10 gets (16 << 10) + 2048 = 18432 for the
// setup and (8 << 10) + 128 = 8320 for work.
template <class K>
void SizesByFormula(int order, int* specSize, int* initSize, int* workSize) {
  constexpr bool kSingle = kPrecisionOf<typename K::Real> == PrecisionSingle;
  constexpr int kSpecBytesPerPoint = !kSingle ? 18 : K::kReal ? 9 : 16, kSpecOverhead = 2048;
  constexpr int kWorkBytesPerPoint = (K::kReal ? 1 : 2) * sizeof(typename K::Real), kWorkOverhead = 128;
  // Up to this order the work size is 0. Real floats go from 0 at order 5 to (4 << 6) + 128 = 384
  // at order 6.
  constexpr int kMaxOrderWithoutWork = K::kReal ? 5 : 6;
  *specSize = (kSpecBytesPerPoint << order) + kSpecOverhead;
  *initSize = 0;
  *workSize = order > kMaxOrderWithoutWork ? (kWorkBytesPerPoint << order) + kWorkOverhead : 0;
}

// The formula branch ignores the hint; larger orders pass it on to SetupGetSize, which does the
// counting for the length 2^order.
template <class K>
VekResult GetSize(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  // The bound of 30 also keeps 1 << order within an int. An order of 31 with null pointers is thus
  // reported as a bad order, but one between the kind's own limit and 30 as a null pointer.
  if (order < 0 || order > kMaxPlausibleOrder) return vekResultBadFftOrder;
  if (VekResult error = CheckPointers(specSize, initSize, workSize)) return error;
  if (order > FftMaxOrder<typename K::Real>(K::kLayout)) return vekResultBadFftOrder;
  if (!IsScalingFlag(flag)) return vekResultBadScalingFlag;
  if (order > kMaxFormulaOrder)
    return SetupGetSize(kSetupKind<K>, 1 << order, flag, hint, kRecordAlignment, specSize, initSize, workSize);
  SizesByFormula<K>(order, specSize, initSize, workSize);
  return vekResultOk;
}

// Builds the setup inside specMem, which must therefore outlive every transform that uses it. The
// pointer stored in setupOut is specMem rounded up, so the buffer has to be freed through specMem
// and not through the setup.
template <class K, class T = typename K::Real>
VekResult Init(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem, uint8_t* initMem) {
  if (VekResult error = CheckPointers(setupOut)) return error;
  // The real kinds too stop at the complex limit.
  if (order < 0 || order > FftMaxOrder<T>(FftKind::kComplex)) return vekResultBadFftOrder;
  // A bad order wins over a null buffer. initMem is not tested here: GetSize reports 0 bytes for
  // it up to order 10.
  if (VekResult error = CheckPointers(specMem)) return error;

  if (VekResult error = SetupRefusal(kSetupKind<K>, 1 << order, flag, hint)) return error;

  auto* const setup = AlignUp<SetupRecord>(specMem);
  *setupOut = reinterpret_cast<VekFftSetup*>(setup);
  // setupOut is already stored at this point, so a failure here leaves it set, and only the
  // returned status tells whether the setup can be used. Transform later asks CheckSetup for the
  // same identifier.
  return SetupInit(kSetupKind<K>, FftIdentifier<T>(K::kLayout), 1 << order, flag, hint, setup, initMem);
}

// Shared body of the transform exports. The arrays arrive as a pack: source then destination, or
// for split data the real and imaginary parts of the source followed by those of the destination.
template <class K, Direction kDir, RealFormat kFormat = RealFormat{}>
VEK_INLINE VekResult Transform(const VekFftSetup* opaque, uint8_t* work, auto*... arrays) {
  const auto* setup = reinterpret_cast<const SetupRecord*>(opaque);
  if (VekResult error = CheckSetup(setup, FftIdentifier<typename K::Real>(K::kLayout))) return error;
  if (VekResult error = CheckPointers(arrays...)) return error;
  // A descriptor that holds handles of this kind runs its engine directly, with work passed on
  // unchecked. Otherwise the call takes the compute route below, where only the real kinds may
  // leave work null.
  if (const auto* handles = HandlesOf<K>(setup->descriptor)) return handles->fft.Run(kDir, kFormat, work, arrays...);

  // The fast path has no use for the buffer, but whether a call is valid should not hang on the backend.
  if (!K::kReal && !work) return vekResultNullPointer;
  return RunThroughCompute<K, kDir, kFormat>(setup->descriptor, work, arrays...);
}

// These test their array before the setup's kind.
template <class K, Direction kDir, RealFormat kFormat = RealFormat{}>
VEK_INLINE VekResult TransformInPlace(const VekFftSetup* setup, uint8_t* work, typename K::Element* srcDst) {
  // Transform tests the setup first, so this test has to stand before the call. The array is
  // tested there once more, without effect on the outcome.
  if (VekResult error = CheckPointers(srcDst)) return error;
  return Transform<K, kDir, kFormat>(setup, work, srcDst, srcDst);
}

}  // namespace
}  // namespace vek

using namespace vek;
using enum RealFormat;

// Sizes belong to one kind: ask with the same suffix, order, flag and hint that Init will be
// given.
VekResult veksFFTGetSize_C_32fc(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Complex32>(order, flag, hint, specSize, initSize, workSize);
}
VekResult veksFFTGetSize_C_64fc(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Complex64>(order, flag, hint, specSize, initSize, workSize);
}
// Up to order 10 split data reports the same sizes as interleaved data of its precision, since the
// formulas look only at precision and at whether the kind is real.
VekResult veksFFTGetSize_C_32f(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Split32>(order, flag, hint, specSize, initSize, workSize);
}
VekResult veksFFTGetSize_C_64f(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Split64>(order, flag, hint, specSize, initSize, workSize);
}
VekResult veksFFTGetSize_R_32f(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Real32>(order, flag, hint, specSize, initSize, workSize);
}
VekResult veksFFTGetSize_R_64f(int order, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Real64>(order, flag, hint, specSize, initSize, workSize);
}

// The flag chosen here holds for both directions, as the transform calls take no flag of their
// own.
VekResult veksFFTInit_C_32fc(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                             uint8_t* initMem) {
  return Init<Complex32>(setupOut, order, flag, hint, specMem, initMem);
}
VekResult veksFFTInit_C_64fc(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                             uint8_t* initMem) {
  return Init<Complex64>(setupOut, order, flag, hint, specMem, initMem);
}
VekResult veksFFTInit_C_32f(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                            uint8_t* initMem) {
  return Init<Split32>(setupOut, order, flag, hint, specMem, initMem);
}
VekResult veksFFTInit_C_64f(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                            uint8_t* initMem) {
  return Init<Split64>(setupOut, order, flag, hint, specMem, initMem);
}
// A real order is measured here against the complex limit but in the size call against that of its
// own layout, so a reported size does not settle that the order is accepted.
VekResult veksFFTInit_R_32f(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                            uint8_t* initMem) {
  return Init<Real32>(setupOut, order, flag, hint, specMem, initMem);
}
VekResult veksFFTInit_R_64f(VekFftSetup** setupOut, int order, int flag, VekHint hint, uint8_t* specMem,
                            uint8_t* initMem) {
  return Init<Real64>(setupOut, order, flag, hint, specMem, initMem);
}

VekResult veksFFTFwd_CToC_32fc(const Vek32fc* src, Vek32fc* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Complex32, kForward>(setup, work, src, dst);
}
VekResult veksFFTFwd_CToC_64fc(const Vek64fc* src, Vek64fc* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Complex64, kForward>(setup, work, src, dst);
}
VekResult veksFFTFwd_CToC_32fc_I(Vek32fc* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Complex32, kForward>(setup, work, srcDst);
}
VekResult veksFFTFwd_CToC_64fc_I(Vek64fc* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Complex64, kForward>(setup, work, srcDst);
}
// The same setup serves the forward calls, since Init is never told a direction.
VekResult veksFFTInv_CToC_32fc(const Vek32fc* src, Vek32fc* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Complex32, kInverse>(setup, work, src, dst);
}
VekResult veksFFTInv_CToC_64fc(const Vek64fc* src, Vek64fc* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Complex64, kInverse>(setup, work, src, dst);
}
VekResult veksFFTInv_CToC_32fc_I(Vek32fc* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Complex32, kInverse>(setup, work, srcDst);
}
VekResult veksFFTInv_CToC_64fc_I(Vek64fc* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Complex64, kInverse>(setup, work, srcDst);
}

// The pack keeps this order all the way down, and the compiler cannot catch a mix-up of the parts,
// since real and imaginary arrays have the same type.
VekResult veksFFTFwd_CToC_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                              const VekFftSetup* setup, uint8_t* work) {
  return Transform<Split32, kForward>(setup, work, srcRe, srcIm, dstRe, dstIm);
}
VekResult veksFFTFwd_CToC_64f(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm,
                              const VekFftSetup* setup, uint8_t* work) {
  return Transform<Split64, kForward>(setup, work, srcRe, srcIm, dstRe, dstIm);
}
// Each array is passed twice, straight to Transform, as TransformInPlace takes a single array. The
// setup is therefore tested before the arrays here, the reverse of the interleaved in-place calls.
VekResult veksFFTFwd_CToC_32f_I(float* srcDstRe, float* srcDstIm, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Split32, kForward>(setup, work, srcDstRe, srcDstIm, srcDstRe, srcDstIm);
}
VekResult veksFFTFwd_CToC_64f_I(double* srcDstRe, double* srcDstIm, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Split64, kForward>(setup, work, srcDstRe, srcDstIm, srcDstRe, srcDstIm);
}
VekResult veksFFTInv_CToC_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                              const VekFftSetup* setup, uint8_t* work) {
  return Transform<Split32, kInverse>(setup, work, srcRe, srcIm, dstRe, dstIm);
}
VekResult veksFFTInv_CToC_64f(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm,
                              const VekFftSetup* setup, uint8_t* work) {
  return Transform<Split64, kInverse>(setup, work, srcRe, srcIm, dstRe, dstIm);
}
VekResult veksFFTInv_CToC_32f_I(float* srcDstRe, float* srcDstIm, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Split32, kInverse>(setup, work, srcDstRe, srcDstIm, srcDstRe, srcDstIm);
}
VekResult veksFFTInv_CToC_64f_I(double* srcDstRe, double* srcDstIm, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Split64, kInverse>(setup, work, srcDstRe, srcDstIm, srcDstRe, srcDstIm);
}

// CCS keeps both parts of each of the n/2 + 1 points of the half spectrum. For order 3, 8 real
// values become 5 complex points, so dst needs room for 10.
VekResult veksFFTFwd_RToCCS_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real32, kForward, kCcs>(setup, work, src, dst);
}
VekResult veksFFTFwd_RToCCS_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real64, kForward, kCcs>(setup, work, src, dst);
}
// srcDst must have room for the CCS output and not just for the input: 10 values for order 3.
VekResult veksFFTFwd_RToCCS_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real32, kForward, kCcs>(setup, work, srcDst);
}
VekResult veksFFTFwd_RToCCS_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real64, kForward, kCcs>(setup, work, srcDst);
}
// Pack leaves out the imaginary parts that are zero for any real input, so dst takes as many
// values as src.
VekResult veksFFTFwd_RToPack_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real32, kForward, kPack>(setup, work, src, dst);
}
VekResult veksFFTFwd_RToPack_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real64, kForward, kPack>(setup, work, src, dst);
}
VekResult veksFFTFwd_RToPack_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real32, kForward, kPack>(setup, work, srcDst);
}
VekResult veksFFTFwd_RToPack_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real64, kForward, kPack>(setup, work, srcDst);
}
// Perm takes the same room as Pack and differs in where the real part of the middle point stands:
// second instead of last.
VekResult veksFFTFwd_RToPerm_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real32, kForward, kPerm>(setup, work, src, dst);
}
VekResult veksFFTFwd_RToPerm_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real64, kForward, kPerm>(setup, work, src, dst);
}
VekResult veksFFTFwd_RToPerm_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real32, kForward, kPerm>(setup, work, srcDst);
}
VekResult veksFFTFwd_RToPerm_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real64, kForward, kPerm>(setup, work, srcDst);
}

// The format is named by the call and not recorded in the setup, so the caller must choose the
// function that matches how the spectrum was written. Nothing here could detect a mismatch.
VekResult veksFFTInv_CCSToR_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real32, kInverse, kCcs>(setup, work, src, dst);
}
VekResult veksFFTInv_CCSToR_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real64, kInverse, kCcs>(setup, work, src, dst);
}
VekResult veksFFTInv_CCSToR_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real32, kInverse, kCcs>(setup, work, srcDst);
}
VekResult veksFFTInv_CCSToR_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real64, kInverse, kCcs>(setup, work, srcDst);
}
VekResult veksFFTInv_PackToR_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real32, kInverse, kPack>(setup, work, src, dst);
}
VekResult veksFFTInv_PackToR_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real64, kInverse, kPack>(setup, work, src, dst);
}
VekResult veksFFTInv_PackToR_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real32, kInverse, kPack>(setup, work, srcDst);
}
VekResult veksFFTInv_PackToR_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real64, kInverse, kPack>(setup, work, srcDst);
}
VekResult veksFFTInv_PermToR_32f(const float* src, float* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real32, kInverse, kPerm>(setup, work, src, dst);
}
VekResult veksFFTInv_PermToR_64f(const double* src, double* dst, const VekFftSetup* setup, uint8_t* work) {
  return Transform<Real64, kInverse, kPerm>(setup, work, src, dst);
}
// One real setup serves all three formats in both directions, in place or not.
VekResult veksFFTInv_PermToR_32f_I(float* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real32, kInverse, kPerm>(setup, work, srcDst);
}
VekResult veksFFTInv_PermToR_64f_I(double* srcDst, const VekFftSetup* setup, uint8_t* work) {
  return TransformInPlace<Real64, kInverse, kPerm>(setup, work, srcDst);
}
