// Holds a transform of any layout against the long double DFT, out of place and in place, on guarded arrays.
#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fourier.h"
#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "transform/fft/direction.h"

namespace vek::test {

using Precisions = testing::Types<float, double>;

// Calls body.operator()<direction>() for both.
template <class Body>
void ForBothDirections(Body body) {
  body.template operator()<kForward>();
  body.template operator()<kInverse>();
}

inline Signal Reference(const Signal& x, Direction direction) {
  return ReferenceDft(x, direction == kForward ? kForwardSign : kInverseSign);
}

// A relative error of 2ε·log2(n), which leaves room for the constants that are not the nearest.
template <class T>
void ExpectClose(const Signal& got, const Signal& want) {
  const long double bound = 2 * std::numeric_limits<T>::epsilon() * std::log2(std::max<double>(want.size(), 2));
  EXPECT_LE(RelativeError(got, want), bound);
}

// The result of transform(src, dst), which must leave its source alone and give the same bits in place.
template <class Element, class Transform>
std::vector<Element> RunChecked(const std::vector<Element>& x, Transform transform) {
  const GuardedArray<Element> src(x), dst(x.size()), both(x, AtOffset(alignof(Element)));
  transform(src.data(), dst.data());
  EXPECT_TRUE(SameValues(src, x));
  transform(both.data(), both.data());
  EXPECT_TRUE(SameValues(both, dst)) << "in place";
  return dst.Values();
}

// The same for transform(srcRe, srcIm, dstRe, dstIm).
template <class Element, class Transform>
std::vector<Element> RunSplit(const std::vector<Element>& x, Transform transform) {
  const size_t n = x.size();
  const GuardedArray<Part<Element>> re(n), im(n), dstRe(n), dstIm(n);
  for (size_t j = 0; j < n; ++j) re[j] = x[j].re, im[j] = x[j].im;
  transform(re.data(), im.data(), dstRe.data(), dstIm.data());
  transform(re.data(), im.data(), re.data(), im.data());
  EXPECT_TRUE(SameValues(re, dstRe) && SameValues(im, dstIm)) << "in place";
  std::vector<Element> y(n);
  for (size_t k = 0; k < n; ++k) y[k] = {dstRe[k], dstIm[k]};
  return y;
}

// The inverse gets an arbitrary spectrum in Perm order: a round trip would hide an error that both directions share.
template <class T, class Transform>
void CheckReal(int n, Direction direction, Transform transform, T factor = 1) {
  const std::vector<T> x = Noise<T>(n, n), y = RunChecked(x, transform);
  const auto unpacked = [n](const std::vector<T>& perm, long double scale) {
    Signal spectrum = UnpackSpectrum({perm.begin(), perm.end()}, n, Packing::kPerm);
    for (Precise& bin : spectrum) bin *= scale;
    return spectrum;
  };
  if (direction == kForward) {
    ExpectClose<T>(unpacked(y, 1), Reference(ToSignal(x, factor), direction));
  } else {
    ExpectClose<T>(ToSignal(y), Reference(unpacked(x, factor), direction));
  }
}

}  // namespace vek::test
