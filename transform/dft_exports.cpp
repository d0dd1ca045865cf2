/*
 * Implements the C entry points of the DFT as thin wrappers over three templates, whose tag K
 * stands for a precision and a data layout. A caller first asks GetSize for the sizes, then has
 * Init build a setup in the caller's own memory, and then runs transforms with it. Init and
 * Transform derive the same identifier from K, which ties a setup to the functions of its own
 * precision and layout. Arguments are checked here before control passes to the shared setup code,
 * to the setup's handles or to the compute path.
 */
#include "core/checks.h"
#include "transform/setup_record.h"
#include "veks/dft.h"

namespace vek {
namespace {

// Powers of two may be longer, as far as the FFT reaches.
constexpr int kMaxLength = (1 << 26) - 1;

// The limit is 2^26 - 1 = 67108863. Length 67108864 exceeds it but is a power of two, so
// CheckLength decides about it, while 67108865 is refused here. Zero and negative lengths are not
// above the limit and are left to CheckLength as well.
VekResult CheckDftLength(int length) {
  if (length > kMaxLength && !IsPowerOfTwo(length)) return vekResultBadLength;
  return CheckLength(length);
}

template <class K>
VekResult GetSize(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  // The first failing check decides the result: a null pointer is reported before a bad length,
  // and a bad length before a bad flag. Using the error as a condition relies on success being
  // zero.
  if (VekResult error = CheckPointers(specSize, initSize, workSize)) return error;
  if (VekResult error = CheckDftLength(length)) return error;
  if (!IsScalingFlag(flag)) return vekResultBadScalingFlag;
  return SetupGetSize(kSetupKind<K>, length, flag, hint, 0, specSize, initSize, workSize);
}

template <class K>
VekResult Init(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem) {
  if (VekResult error = CheckPointers(setup)) return error;
  if (VekResult error = CheckDftLength(length)) return error;
  // Unlike GetSize, Init does not test the flag itself, so SetupRefusal has to see it, together
  // with the kind and hint, before SetupInit writes anything.
  if (VekResult error = SetupRefusal(kSetupKind<K>, length, flag, hint)) return error;
  // The caller's memory need not be aligned for a SetupRecord, as the record goes to the first
  // aligned address at or after setup. With an alignment of 64, say, address 100 would give 128.
  // Transform rounds its pointer in the same way and so finds the record, provided that the setup
  // has not been moved.
  return SetupInit(kSetupKind<K>, DftIdentifier<typename K::Real>(K::kLayout), length, flag, hint,
                   AlignUp<SetupRecord>(setup), initMem);
}

// The arrays come last because they are a deduced pack: two pointers for interleaved or real data,
// four for split data. The complex entry points leave kFormat at its default.
template <class K, Direction kDir, RealFormat kFormat = RealFormat{}>
VEK_INLINE VekResult Transform(const VekDftSetup* opaque, uint8_t* work, auto*... arrays) {
  const auto* setup = AlignUp<const SetupRecord>(opaque);
  // The identifier covers precision and layout but not direction, so one setup serves forward and
  // inverse calls, while a setup for split floats does not match interleaved ones. It is checked
  // before the arrays, and its error therefore comes first.
  if (VekResult error = CheckSetup(setup, DftIdentifier<typename K::Real>(K::kLayout))) return error;
  if (VekResult error = CheckPointers(arrays...)) return error;
  // A descriptor that yields handles gets direction and format as run-time arguments; otherwise
  // they select an instance of the compute path. Either way work is passed on without a check
  // here.
  if (const auto* handles = HandlesOf<K>(setup->descriptor)) return handles->Run(kDir, kFormat, work, arrays...);
  return RunThroughCompute<K, kDir, kFormat>(setup->descriptor, work, arrays...);
}

}  // namespace
}  // namespace vek

using namespace vek;
using enum RealFormat;

VekResult veksDFTGetSize_C_32fc(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Complex32>(length, flag, hint, specSize, initSize, workSize);
}
VekResult veksDFTGetSize_C_64fc(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Complex64>(length, flag, hint, specSize, initSize, workSize);
}
// The split functions take real and imaginary parts in separate arrays, hence a tag other than
// that of the interleaved 32fc functions, and a setup that cannot be exchanged with theirs.
VekResult veksDFTGetSize_C_32f(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Split32>(length, flag, hint, specSize, initSize, workSize);
}
VekResult veksDFTGetSize_C_64f(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Split64>(length, flag, hint, specSize, initSize, workSize);
}
// No spectrum format is asked for, since the setup does not depend on it.
VekResult veksDFTGetSize_R_32f(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Real32>(length, flag, hint, specSize, initSize, workSize);
}
VekResult veksDFTGetSize_R_64f(int length, int flag, VekHint hint, int* specSize, int* initSize, int* workSize) {
  return GetSize<Real64>(length, flag, hint, specSize, initSize, workSize);
}

// Length, flag and hint should be those given to the matching GetSize call, because the caller's
// buffers were sized for them.
VekResult veksDFTInit_C_32fc(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem) {
  return Init<Complex32>(length, flag, hint, setup, initMem);
}
VekResult veksDFTInit_C_64fc(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem) {
  return Init<Complex64>(length, flag, hint, setup, initMem);
}
VekResult veksDFTInit_C_32f(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem) {
  return Init<Split32>(length, flag, hint, setup, initMem);
}
VekResult veksDFTInit_C_64f(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem) {
  return Init<Split64>(length, flag, hint, setup, initMem);
}
VekResult veksDFTInit_R_32f(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem) {
  return Init<Real32>(length, flag, hint, setup, initMem);
}
VekResult veksDFTInit_R_64f(int length, int flag, VekHint hint, VekDftSetup* setup, uint8_t* initMem) {
  return Init<Real64>(length, flag, hint, setup, initMem);
}

VekResult veksDFTFwd_CToC_32fc(const Vek32fc* src, Vek32fc* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Complex32, kForward>(setup, work, src, dst);
}
VekResult veksDFTFwd_CToC_64fc(const Vek64fc* src, Vek64fc* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Complex64, kForward>(setup, work, src, dst);
}
VekResult veksDFTInv_CToC_32fc(const Vek32fc* src, Vek32fc* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Complex32, kInverse>(setup, work, src, dst);
}
VekResult veksDFTInv_CToC_64fc(const Vek64fc* src, Vek64fc* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Complex64, kInverse>(setup, work, src, dst);
}

VekResult veksDFTFwd_CToC_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                              const VekDftSetup* setup, uint8_t* work) {
  return Transform<Split32, kForward>(setup, work, srcRe, srcIm, dstRe, dstIm);
}
VekResult veksDFTFwd_CToC_64f(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm,
                              const VekDftSetup* setup, uint8_t* work) {
  return Transform<Split64, kForward>(setup, work, srcRe, srcIm, dstRe, dstIm);
}
VekResult veksDFTInv_CToC_32f(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm,
                              const VekDftSetup* setup, uint8_t* work) {
  return Transform<Split32, kInverse>(setup, work, srcRe, srcIm, dstRe, dstIm);
}
VekResult veksDFTInv_CToC_64f(const double* srcRe, const double* srcIm, double* dstRe, double* dstIm,
                              const VekDftSetup* setup, uint8_t* work) {
  return Transform<Split64, kInverse>(setup, work, srcRe, srcIm, dstRe, dstIm);
}

// The format is fixed by the function called, so a single real setup can produce CCS, Pack and
// Perm spectra in turn.
VekResult veksDFTFwd_RToCCS_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real32, kForward, kCcs>(setup, work, src, dst);
}
VekResult veksDFTFwd_RToCCS_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real64, kForward, kCcs>(setup, work, src, dst);
}
VekResult veksDFTFwd_RToPack_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real32, kForward, kPack>(setup, work, src, dst);
}
VekResult veksDFTFwd_RToPack_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real64, kForward, kPack>(setup, work, src, dst);
}
// Perm order keeps as many values as there are samples. Six points give re0, re3, re1, im1, re2,
// im2, and five give re0, re1, im1, re2, im2, since an odd length has no real middle bin.
VekResult veksDFTFwd_RToPerm_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real32, kForward, kPerm>(setup, work, src, dst);
}
VekResult veksDFTFwd_RToPerm_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real64, kForward, kPerm>(setup, work, src, dst);
}

// The checks do not look at the data, so a spectrum in a format other than the one named is not
// detected and gives wrong samples.
VekResult veksDFTInv_CCSToR_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real32, kInverse, kCcs>(setup, work, src, dst);
}
VekResult veksDFTInv_CCSToR_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real64, kInverse, kCcs>(setup, work, src, dst);
}
VekResult veksDFTInv_PackToR_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real32, kInverse, kPack>(setup, work, src, dst);
}
VekResult veksDFTInv_PackToR_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real64, kInverse, kPack>(setup, work, src, dst);
}
VekResult veksDFTInv_PermToR_32f(const float* src, float* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real32, kInverse, kPerm>(setup, work, src, dst);
}
VekResult veksDFTInv_PermToR_64f(const double* src, double* dst, const VekDftSetup* setup, uint8_t* work) {
  return Transform<Real64, kInverse, kPerm>(setup, work, src, dst);
}
