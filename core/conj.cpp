// Conjugates, and the whole spectrum of a real signal from its packed half.
#include "core/conj.h"

#include "core/checks.h"
#include "core/copy.h"
#include "veks/complex.h"

namespace vek {
namespace {

template <class T>
VekResult CheckedConj(const T* src, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  Conjugate(src, dst, len);
  return vekResultOk;
}

// The caller must keep the arrays apart, as ConjFlip requires. No in-place export leads here.
template <class T>
VekResult CheckedConjFlip(const T* src, T* dst, int len) {
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  ConjFlip(src, dst, len);
  return vekResultOk;
}

// How many of n bins have a mirror image other than themselves: bins 1 to this.
constexpr int MirroredBins(int n) { return (n - 1) / 2; }

// n counts the bins of the whole spectrum, of which src holds the first n / 2 + 1. The rest follow
// by symmetry: bin n - k is the conjugate of bin k.
template <class T>
VekResult ConjCcs(const T* src, T* dst, int n) {
  if (VekResult error = CheckVectors(n, src, dst)) return error;
  if (src != dst) Copy(src, dst, n / 2 + 1);
  // For n = 8, bins 5, 6, 7 become the conjugates of 3, 2, 1; for n = 7, bins 4, 5, 6 do. The
  // ranges read and written stay apart even in place.
  ConjFlip(src + 1, dst + n / 2 + 1, MirroredBins(n));
  return vekResultOk;
}

// Where n packed real numbers keep the middle bin of an even n: kPack puts it last, kPerm second,
// right after bin 0. An odd n has no middle bin, and the two layouts agree.
enum Layout { kPack, kPerm };

template <Layout kLayout, class T>
VekResult ConjPacked(const T* src, Complex<T>* dst, int n) {
  if (VekResult error = CheckVectors(n, src, dst)) return error;
  const bool even = n % 2 == 0, middleComesSecond = kLayout == kPerm && even;
  const Complex<T>* const pairs = AsComplex(src + (middleComesSecond ? 2 : 1));
  const Complex<T> first = {simd::Load<T>(src), 0};

  // In place, the middle bin and the mirrored ones lie beyond the input, so they are written first.
  if (even) simd::Store(dst + n / 2, Complex<T>{simd::Load<T>(src + (middleComesSecond ? 1 : n - 1)), 0});
  // Must read the pairs before they are shifted below. For n = 8 this writes bins 5 to 7, while
  // the input in place fills only bins 0 to 3.
  ConjFlip(pairs, dst + n / 2 + 1, MirroredBins(n));
  if (src != AsParts(dst)) {
    Copy(pairs, dst + 1, MirroredBins(n));
  } else if (!middleComesSecond) {
    // The pairs start one real number before dst + 1, so they shift across themselves, which takes
    // a Move. For n = 8 this overwrites src[7], the middle bin, which has been stored above by
    // now. With the middle bin second, the pairs already lie at dst + 1 and stay.
    Move(pairs, dst + 1, MirroredBins(n));
  }
  // Comes last: in place, its zero lands on src[1], which may hold the real part of bin 1 until
  // the pairs have moved.
  simd::Store(dst, first);
  return vekResultOk;
}

}  // namespace
}  // namespace vek

VekResult veksConj_16sc(const Vek16sc* src, Vek16sc* dst, int len) { return vek::CheckedConj(src, dst, len); }
VekResult veksConj_32fc(const Vek32fc* src, Vek32fc* dst, int len) { return vek::CheckedConj(src, dst, len); }
VekResult veksConj_64fc(const Vek64fc* src, Vek64fc* dst, int len) { return vek::CheckedConj(src, dst, len); }
VekResult veksConj_16sc_I(Vek16sc* srcDst, int len) { return vek::CheckedConj(srcDst, srcDst, len); }
VekResult veksConj_32fc_I(Vek32fc* srcDst, int len) { return vek::CheckedConj(srcDst, srcDst, len); }
VekResult veksConj_64fc_I(Vek64fc* srcDst, int len) { return vek::CheckedConj(srcDst, srcDst, len); }

VekResult veksConjFlip_16sc(const Vek16sc* src, Vek16sc* dst, int len) { return vek::CheckedConjFlip(src, dst, len); }
VekResult veksConjFlip_32fc(const Vek32fc* src, Vek32fc* dst, int len) { return vek::CheckedConjFlip(src, dst, len); }
VekResult veksConjFlip_64fc(const Vek64fc* src, Vek64fc* dst, int len) { return vek::CheckedConjFlip(src, dst, len); }

VekResult veksConjCcs_32fc(const Vek32fc* src, Vek32fc* dst, int lenDst) { return vek::ConjCcs(src, dst, lenDst); }
VekResult veksConjCcs_64fc(const Vek64fc* src, Vek64fc* dst, int lenDst) { return vek::ConjCcs(src, dst, lenDst); }
// srcDst needs room for lenDst bins, though only the first lenDst / 2 + 1 are read.
VekResult veksConjCcs_32fc_I(Vek32fc* srcDst, int lenDst) { return vek::ConjCcs(srcDst, srcDst, lenDst); }
VekResult veksConjCcs_64fc_I(Vek64fc* srcDst, int lenDst) { return vek::ConjCcs(srcDst, srcDst, lenDst); }

VekResult veksConjPack_32fc(const float* src, Vek32fc* dst, int lenDst) {
  return vek::ConjPacked<vek::kPack>(src, dst, lenDst);
}
VekResult veksConjPack_64fc(const double* src, Vek64fc* dst, int lenDst) {
  return vek::ConjPacked<vek::kPack>(src, dst, lenDst);
}
// The view as parts starts at the same address, which is how ConjPacked recognises a call in
// place. On entry srcDst holds lenDst real numbers, on return lenDst complex ones, twice the
// space.
VekResult veksConjPack_32fc_I(Vek32fc* srcDst, int lenDst) {
  return vek::ConjPacked<vek::kPack>(vek::AsParts(srcDst), srcDst, lenDst);
}
VekResult veksConjPack_64fc_I(Vek64fc* srcDst, int lenDst) {
  return vek::ConjPacked<vek::kPack>(vek::AsParts(srcDst), srcDst, lenDst);
}

VekResult veksConjPerm_32fc(const float* src, Vek32fc* dst, int lenDst) {
  return vek::ConjPacked<vek::kPerm>(src, dst, lenDst);
}
VekResult veksConjPerm_64fc(const double* src, Vek64fc* dst, int lenDst) {
  return vek::ConjPacked<vek::kPerm>(src, dst, lenDst);
}
VekResult veksConjPerm_32fc_I(Vek32fc* srcDst, int lenDst) {
  return vek::ConjPacked<vek::kPerm>(vek::AsParts(srcDst), srcDst, lenDst);
}
VekResult veksConjPerm_64fc_I(Vek64fc* srcDst, int lenDst) {
  return vek::ConjPacked<vek::kPerm>(vek::AsParts(srcDst), srcDst, lenDst);
}
