// Expands the program of a length into straight-line code.
#pragma once

#include <utility>

#include "simd/memory.h"
#include "simd/vec.h"
#include "transform/fft/direction.h"
#include "transform/multidim/unrolled/kernels.h"
#include "transform/multidim/unrolled/program.h"

namespace vek::unrolled {

using Element = simd::Vec<double, 2>;

// The inverse runs the forward program with -i in place of i, which conjugates every root.
template <Direction kDirection>
VEK_INLINE Element SignPair(double c) {
  return kDirection == kForward ? Element{-c, c} : Element{c, -c};
}

template <Direction kDirection, Op kOp, bool kSignPair>
VEK_INLINE Element Execute(Element a, Element b, double constant, const char* src, char* dst, int element) {
  [[maybe_unused]] const Element k = kSignPair ? SignPair<kDirection>(constant) : Element{constant, constant};
  if constexpr (kOp == Op::kLoad) return simd::LoadPinned<Element>(src + element * sizeof(Element));
  if constexpr (kOp == Op::kStore) simd::Store(dst + element * sizeof(Element), a * b);
  if constexpr (kOp == Op::kAdd) return a + b;
  if constexpr (kOp == Op::kSub) return a - b;
  if constexpr (kOp == Op::kMul) return a * k;
  if constexpr (kOp == Op::kMulAdd) return _mm_fmadd_pd(a, k, b);
  if constexpr (kOp == Op::kMulSub) return _mm_fmsub_pd(a, k, b);
  if constexpr (kOp == Op::kNegMulAdd) return _mm_fnmadd_pd(a, k, b);
  if constexpr (kOp == Op::kExchange) return _mm_shuffle_pd(a, a, 1);
  if constexpr (kOp == Op::kFlipSign) return _mm_xor_pd(a, SignPair<kDirection>(0));
  return a;
}

template <int kLength>
inline constexpr Program kProgram = ProgramOf(kLength);

// The results are indexed by constants alone and their address is never taken, so each becomes a variable of its own.
template <int kLength, Direction kDirection, int... kStep>
VEK_INLINE DescriptorStatus Run(const void* src, void* dst, double scale, std::integer_sequence<int, kStep...>) {
  using simd::Index;
  constexpr const Instruction* kCode = kProgram<kLength>.code;
  Element results[sizeof...(kStep)];
  results[0] = Element{scale, scale};
  // A list and not a fold, whose length clang limits.
  [[maybe_unused]] const bool inOrder[] = {
      (results[kStep] = Execute<kDirection, kCode[kStep].op, kCode[kStep].signPair>(
           results[Index<kCode[kStep].a>::value], results[Index<kCode[kStep].b>::value], kCode[kStep].constant,
           static_cast<const char*>(src), static_cast<char*>(dst), kCode[kStep].element),
       true)...};
  return DescOk;
}

template <int kLength>
using Steps = std::make_integer_sequence<int, kProgram<kLength>.size>;

template <int kLength>
DescriptorStatus Kernels<kLength>::UnrolledDftFwd_64fc(const void* src, void* dst, const TransformDescriptor* level,
                                                       uint8_t*) {
  return Run<kLength, kForward>(src, dst, level->levelFwdScale, Steps<kLength>{});
}

template <int kLength>
DescriptorStatus Kernels<kLength>::UnrolledDftInv_64fc(const void* src, void* dst, const TransformDescriptor* level,
                                                       uint8_t*) {
  return Run<kLength, kInverse>(src, dst, level->levelInvScale, Steps<kLength>{});
}

}  // namespace vek::unrolled
