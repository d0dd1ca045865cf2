// Shifts by a constant count.
#include "core/checks.h"
#include "core/copy.h"
#include "core/fill.h"
#include "simd/loop.h"
#include "simd/scale.h"
#include "veks/logic.h"

namespace vek {
namespace {

// Shifts every element of a vector left or right by one count. The public functions at the end fix
// an element type and go through LShiftC or RShiftC to Shift, which checks the arguments, hands
// counts with a trivial result to CopyOrZero and maps the rest over vector lanes. The in-place
// forms pass one pointer as both source and destination.
enum class Toward { kLeft, kRight };

// A count of 0 copies and a count that shifts every bit out zeros. Out of line and reached by a jump, so that the
// calls it makes leave the vector path a leaf, with no stack frame to realign.
template <class T>
[[gnu::noinline]] VekResult CopyOrZero(const T* src, int count, T* dst, int len) {
  // Shift sends a nonzero count here only once it reaches the lane width, so this test alone tells
  // zeroing from copying.
  if (count != 0) {
    Zero(dst, len);
  } else if (src != dst) {
    Copy(src, dst, len);
  }
  return vekResultOk;
}

template <Toward kToward, class T>
VekResult Shift(const T* src, int count, T* dst, int len) {
  // Length and pointers are judged before the count, so a call wrong in both gets the vector
  // error.
  if (VekResult error = CheckVectors(len, src, dst)) return error;
  if (count < 0) return vekResultNegativeShift;

  // Right shifts of signed lanes fill with the sign, so a large count leaves 0 or -1 and cannot be
  // sent to zeroing.
  constexpr bool kSignEnters = kToward == Toward::kRight && std::is_signed_v<T>;
  if (count == 0 || (count >= simd::kLaneBits<T> && !kSignEnters)) return CopyOrZero(src, count, dst, len);
  // The clamp acts only on signed right shifts, as other counts this high have left already. For
  // int16_t a count of 20 becomes 15, which turns -5 into -1 and 5 into 0; a shift by the full
  // lane width or more would be undefined.
  const auto shift = [count = std::min(count, simd::kLaneBits<T> - 1)](simd::Vec<T> x) {
    return kToward == Toward::kLeft ? simd::ShiftLeft(x, count) : simd::ShiftRight(x, count);
  };
  simd::MapEach(dst, len, shift, src);
  return vekResultOk;
}

template <class T>
VekResult LShiftC(const T* src, int count, T* dst, int len) {
  return Shift<Toward::kLeft>(src, count, dst, len);
}

template <class T>
VekResult RShiftC(const T* src, int count, T* dst, int len) {
  return Shift<Toward::kRight>(src, count, dst, len);
}

}  // namespace
}  // namespace vek

VekResult veksLShiftC_8u(const uint8_t* src, int count, uint8_t* dst, int len) {
  return vek::LShiftC(src, count, dst, len);
}
VekResult veksLShiftC_16u(const uint16_t* src, int count, uint16_t* dst, int len) {
  return vek::LShiftC(src, count, dst, len);
}
VekResult veksLShiftC_16s(const int16_t* src, int count, int16_t* dst, int len) {
  return vek::LShiftC(src, count, dst, len);
}
VekResult veksLShiftC_32s(const int32_t* src, int count, int32_t* dst, int len) {
  return vek::LShiftC(src, count, dst, len);
}
// With a count of 0 the equal pointers let CopyOrZero return without touching the data.
VekResult veksLShiftC_8u_I(int count, uint8_t* srcDst, int len) { return vek::LShiftC(srcDst, count, srcDst, len); }
VekResult veksLShiftC_16u_I(int count, uint16_t* srcDst, int len) { return vek::LShiftC(srcDst, count, srcDst, len); }
VekResult veksLShiftC_16s_I(int count, int16_t* srcDst, int len) { return vek::LShiftC(srcDst, count, srcDst, len); }
VekResult veksLShiftC_32s_I(int count, int32_t* srcDst, int len) { return vek::LShiftC(srcDst, count, srcDst, len); }

VekResult veksRShiftC_8u(const uint8_t* src, int count, uint8_t* dst, int len) {
  return vek::RShiftC(src, count, dst, len);
}
VekResult veksRShiftC_16u(const uint16_t* src, int count, uint16_t* dst, int len) {
  return vek::RShiftC(src, count, dst, len);
}
VekResult veksRShiftC_16s(const int16_t* src, int count, int16_t* dst, int len) {
  return vek::RShiftC(src, count, dst, len);
}
VekResult veksRShiftC_32s(const int32_t* src, int count, int32_t* dst, int len) {
  return vek::RShiftC(src, count, dst, len);
}
VekResult veksRShiftC_8u_I(int count, uint8_t* srcDst, int len) { return vek::RShiftC(srcDst, count, srcDst, len); }
VekResult veksRShiftC_16u_I(int count, uint16_t* srcDst, int len) { return vek::RShiftC(srcDst, count, srcDst, len); }
VekResult veksRShiftC_16s_I(int count, int16_t* srcDst, int len) { return vek::RShiftC(srcDst, count, srcDst, len); }
VekResult veksRShiftC_32s_I(int count, int32_t* srcDst, int len) { return vek::RShiftC(srcDst, count, srcDst, len); }
