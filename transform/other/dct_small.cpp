// The cosine transforms of 1, 2, 4 and 8 points in straight-line code, with their orthonormal scaling.
//
// fma(a, b, c) is MulAdd; a product passed to it as c is rounded first, and which one that is decides the last bit. A
// product that is subtracted is rounded before it is negated: clang would otherwise negate the constant factor, which
// rounds the other way in the directed modes.
#include <array>

#include "simd/memory.h"
#include "simd/vec.h"
#include "transform/other/dct.h"

namespace vek::dct {
namespace {

using simd::MulAdd;
using simd::Pin;

template <class T>
void Copy1(const T* x, T* y) {
  y[0] = x[0];
}

// Its own transpose, so it serves both directions.
template <class T>
void Both2(const T* x, T* y) {
  constexpr T c = 0.7071067811865476;
  const T x0 = x[0], x1 = x[1];
  y[0] = MulAdd(c, x0, c * x1);
  y[1] = MulAdd(c, x0, -Pin(c * x1));
}

// cos(pi/8)/sqrt(2) and cos(3pi/8)/sqrt(2).
template <class T>
constexpr T kA4 = 0.6532814824381883;
template <class T>
constexpr T kB4 = 0.2705980500730985;

template <class T>
void Forward4(const T* x, T* y) {
  constexpr T A = kA4<T>, B = kB4<T>;
  const T s03 = x[0] + x[3], s12 = x[1] + x[2], d03 = x[0] - x[3], d12 = x[1] - x[2];
  y[0] = (s03 + s12) * T{0.5};
  y[2] = (s03 - s12) * T{0.5};
  y[1] = MulAdd(d03, A, d12 * B);
  y[3] = MulAdd(B, d03, -Pin(A * d12));
}

template <class T>
void Inverse4(const T* x, T* y) {
  constexpr T A = kA4<T>, B = kB4<T>;
  const T X0 = x[0], X1 = x[1], X2 = x[2], X3 = x[3];
  const T t = MulAdd(A, X1, X3 * B), u = MulAdd(B, X1, -Pin(A * X3));
  const T even = (X0 + X2) * T{0.5}, odd = (X0 - X2) * T{0.5};
  y[0] = even + t;
  y[3] = even - t;
  y[1] = odd + u;
  y[2] = odd - u;
}

// 1/sqrt(8); cos(j·pi/16)/2 for j = 2, 6; cos(j·pi/16)/(2·sqrt(2)) for j = 1, 3, 5, 7; sqrt(2).
template <class T>
struct Constants8 {
  static constexpr T K0 = 0.3535533905932738, K2 = 0.46193976625564337, K6 = 0.1913417161825449;
  static constexpr T K1 = 0.3467599613305369, K3 = 0.2939689006048397, K5 = 0.1964237395967756;
  static constexpr T K7 = 0.06897484482073576, R = 1.4142135623730951;
};

template <class T>
void Forward8(const T* x, T* y) {
  using K = Constants8<T>;
  T a[4], b[4];
  for (int i = 0; i < 4; ++i) a[i] = x[i] + x[7 - i], b[i] = x[i] - x[7 - i];
  const T p = a[1] + a[2], q = a[1] - a[2], r = a[0] + a[3], u = a[0] - a[3];
  const T f = b[2] + b[1], g = b[1] - b[2], h3 = b[3] * K::R, h0 = b[0] * K::R;
  const T P = h0 + f, Q = h3 + g, U = h0 - f, V = h3 - g;
  y[0] = K::K0 * (r + p);
  y[4] = K::K0 * (r - p);
  y[2] = MulAdd(u, K::K2, q * K::K6);
  y[6] = MulAdd(K::K6, u, -Pin(K::K2 * q));
  y[1] = MulAdd(P, K::K1, Q * K::K7);
  y[7] = MulAdd(K::K7, P, -Pin(K::K1 * Q));
  y[5] = MulAdd(U, K::K5, V * K::K3);
  y[3] = MulAdd(K::K3, U, -Pin(K::K5 * V));
}

template <class T>
void Inverse8(const T* x, T* y) {
  using K = Constants8<T>;
  T X[8];
  for (int i = 0; i < 8; ++i) X[i] = x[i];
  const T t1 = MulAdd(K::K1, X[1], X[7] * K::K7), t7 = MulAdd(K::K7, X[1], -Pin(K::K1 * X[7]));
  const T t5 = MulAdd(K::K5, X[5], X[3] * K::K3), t3 = MulAdd(K::K3, X[5], -Pin(K::K5 * X[3]));
  const T P = (t1 - t5) - (t7 - t3), Q = (t1 + t5) * K::R, U = (t7 + t3) * K::R, V = (t1 - t5) + (t7 - t3);
  const T E0 = (X[0] + X[4]) * K::K0, E1 = (X[0] - X[4]) * K::K0;
  const T c2 = MulAdd(K::K2, X[2], X[6] * K::K6), c6 = MulAdd(K::K6, X[2], -Pin(K::K2 * X[6]));
  const T F0 = E0 + c2, F3 = E0 - c2, F1 = E1 + c6, F2 = E1 - c6;
  y[0] = Q + F0, y[7] = F0 - Q;
  y[1] = V + F1, y[6] = F1 - V;
  y[2] = P + F2, y[5] = F2 - P;
  y[3] = U + F3, y[4] = F3 - U;
}

// By N - 1. Init chooses this path for these four lengths alone.
template <class T, Direction kDirection>
constexpr std::array<SmallKernel<T>, 8> kSmallKernels = {
    Copy1<T>, Both2<T>, nullptr, kDirection == Direction::kForward ? Forward4<T> : Inverse4<T>,
    nullptr,  nullptr,  nullptr, kDirection == Direction::kForward ? Forward8<T> : Inverse8<T>,
};

}  // namespace

template <class T, Direction kDirection>
SmallKernel<T> SmallKernelOf(int len) {
  return kSmallKernels<T, kDirection>[len - 1];
}

template SmallKernel<float> SmallKernelOf<float, Direction::kForward>(int);
template SmallKernel<float> SmallKernelOf<float, Direction::kInverse>(int);
template SmallKernel<double> SmallKernelOf<double, Direction::kForward>(int);
template SmallKernel<double> SmallKernelOf<double, Direction::kInverse>(int);

}  // namespace vek::dct
