// What every routine of the core does around its mathematics: the checks, the environment and the walk.
//
// A routine is a kernel and a callout. The kernel computes a vector of elements and marks those it could not finish;
// it meets every input, so its table indices must be in range whatever the bits. The callout finishes one element.
//
//   Computed<V> Kernel(V x);                        VecMathErrorClass Callout(T x, T& result);
//   Computed<V> Kernel(V y, V x);                   VecMathErrorClass Callout(T y, T x, T& result);
//   ComputedPair<V> Kernel(V x);                    VecMathErrorClass Callout(T x, T& first, T& second);
//   Computed<V> Kernel(std::array<V, 2> complex);   VecMathErrorClass Callout(Vek64fc z, double& result);
//
// The callout finds the kernel's values in its results, and may leave them.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "core/checks.h"
#include "core/fp_env.h"
#include "simd/loop.h"
#include "vecmath/error_class.h"

namespace vek::vecmath {

// A lane is special if its top bit is set in `special`.
template <class V>
struct Computed {
  V value;
  simd::Signed<V> special = {};
};
template <class V>
using ComputedPair = Computed<std::pair<V, V>>;
template <class V>
struct Computed<std::pair<V, V>> {
  std::pair<V, V> value;
  simd::Signed<V> special = {};
};

// The callout of a kernel that finishes every lane.
inline constexpr auto kNoCallout = [](auto...) { return VecMathErrorNone; };

// Masks every exception and rounds to nearest, with subnormals. A caller who was in that mode already is left with
// no flag but precision; any other gets MXCSR back as it was. The x87 flags are cleared for both.
class Environment {
 public:
  Environment() : x87_(GetX87ControlWord()), mxcsr_(GetMxcsr()) {
    if (ChangesX87()) [[unlikely]] {
      ClearX87Flags();
      SetX87ControlBits(kX87Masks, kX87Masks);
    }
    if (ChangesMxcsr()) RestoreMxcsr((mxcsr_ & ~mxcsr::kControl) | mxcsr::kDefault);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  ~Environment() {
    ClearX87Flags();
    if (ChangesX87()) [[unlikely]]
      SetX87ControlBits(x87_, kX87Masks);
    if (ChangesMxcsr()) {
      RestoreMxcsr(mxcsr_);
    } else if (const uint32_t now = GetMxcsr(); now & kFlagsButPrecision) {
      RestoreMxcsr(now & ~kFlagsButPrecision);
    }
  }

 private:
  static constexpr uint32_t kX87Masks = 0x3f, kX87Flags = 0xff, kFlagsButPrecision = 0x1f;

  // Looking is much quicker than clearing.
  static void ClearX87Flags() {
    uint16_t status;
    asm volatile("fnstsw %0" : "=a"(status));
    if (status & kX87Flags) asm volatile("fnclex");
  }

  bool ChangesX87() const { return (x87_ & kX87Masks) != kX87Masks; }
  bool ChangesMxcsr() const { return (mxcsr_ & mxcsr::kControl) != mxcsr::kDefault; }

  uint32_t x87_, mxcsr_;
};

namespace frame {

template <class Source>
VEK_INLINE auto ElementAt(Source source, ptrdiff_t i) {
  if constexpr (std::is_pointer_v<Source>) {
    return simd::Load<std::remove_cvref_t<decltype(*source)>>(source + i);
  } else {
    return source;
  }
}

template <auto kCallout, simd::Vector V, class... Elements>
VEK_INLINE VecMathErrorClass CallOut(V& values, int lane, Elements... elements) {
  simd::Lane<V> result = values[lane];
  const VecMathErrorClass error = kCallout(elements..., result);
  values[lane] = result;
  return error;
}
template <auto kCallout, simd::Vector V, class... Elements>
VEK_INLINE VecMathErrorClass CallOut(std::pair<V, V>& values, int lane, Elements... elements) {
  simd::Lane<V> first = values.first[lane], second = values.second[lane];
  const VecMathErrorClass error = kCallout(elements..., first, second);
  values.first[lane] = first, values.second[lane] = second;
  return error;
}

template <auto kCallout, class Values, class... Sources>
[[gnu::cold, gnu::noinline]] void CallOutLanes(Values& values, uint32_t lanes, VekResult& status, Sources... sources) {
  for (; lanes; lanes &= lanes - 1) {
    const int lane = std::countr_zero(lanes);
    if (VecMathErrorClass error = CallOut<kCallout>(values, lane, ElementAt(sources, lane)...)) status = error;
  }
}

// The elements first to end - 1, a vector at a time, with their special lanes and a short last vector.
template <auto kKernel, auto kCallout, class Dst, class... Sources>
[[gnu::noinline]] VekResult RunCarefully(VekResult status, ptrdiff_t first, ptrdiff_t end, Dst dst,
                                         Sources... sources) {
  constexpr int N = simd::kOperandWidth<Dst>;
  for (ptrdiff_t i = first; i < end; i += N) {
    const simd::Block<N, false> whole{i};
    const simd::Block<N, true> part{i, std::min<ptrdiff_t>(end - i, N)};
    auto [values, special] = kKernel((part.count == N ? whole.Load(sources) : part.Load(sources))...);
    if (const uint32_t lanes = simd::MaskBits(special) & ((1u << part.count) - 1)) [[unlikely]]
      CallOutLanes<kCallout>(values, lanes, status, simd::Advance(sources, i)...);
    part.count == N ? whole.Store(dst, values) : part.Store(dst, values);
  }
  return status;
}

// A block of a source. A short block of one or two real elements is read an element at a time and put together in
// registers, the last repeated as in its partial load. A call for a value or two has just stored them, and the masked
// load of the partial one waits on an AMD EPYC of family 26 until those stores have left, where a plain load takes its
// element from the store: the Blackman windows of 7 floats, which ask for one cosine, took 46 ns under g++ against 29
// under clang, and those of 7 doubles, which ask for two, 42 ns under clang against 29 under g++; now 29 under both.
template <int N, bool kShort, class Source>
VEK_INLINE auto LoadBlock(simd::Block<N, kShort> block, Source source) {
  if constexpr (kShort && std::is_pointer_v<Source>) {
    using T = std::remove_cvref_t<decltype(*source)>;
    if constexpr (!ComplexElement<T> && N <= simd::kWidth<T>) {
      if (block.count <= 2) {
        auto lanes = block.Load(simd::At(source, block.offset + block.count - 1));
        lanes[0] = simd::At(source, block.offset);
        return lanes;
      }
    }
  }
  return block.Load(source);
}

// Stores kVectors vectors of results from element i, unless one of them has a special lane; count is that of a short
// block. A spare lane repeats a real element, so it is special only where that one is.
template <auto kKernel, int kVectors, bool kShort, class Dst, class... Sources>
VEK_INLINE bool StoreIfOrdinary(ptrdiff_t i, ptrdiff_t count, Dst dst, Sources... sources) {
  constexpr int N = simd::kOperandWidth<Dst>;
  using Block = simd::Block<N, kShort>;
  std::array<decltype(kKernel(Block{}.Load(sources)...)), kVectors> computed;
  decltype(computed[0].special) special{};
  simd::Unroll<kVectors>([&](auto k) VEK_INLINE_LAMBDA {
    computed[k] = kKernel(LoadBlock(Block{i + k * N, count}, sources)...);
    special |= computed[k].special;
  });
  if (simd::Any(special)) [[unlikely]]
    return false;
  simd::Unroll<kVectors>([&](auto k) VEK_INLINE_LAMBDA { Block{i + k * N, count}.Store(dst, computed[k].value); });
  return true;
}

// The walk over the elements. The quick way takes blocks of kUnroll vectors, then single vectors for fewer than a
// block at the end, the last of them short, and stores each only if none of its lanes is special. Where it meets a
// special lane it stops; that block, or the rest if less is left, is done again by kFullKernel with the callouts, and
// the quick way goes on after it. A block's bounds do not depend on where the special lanes are.
//
// The blocks, the single vectors and the special lanes each run in a function of their own. In one function, g++ 12
// keeps fewer of a kernel's constants in registers: the single-precision arctangent read 16 of them from the stack
// there, against 3 where the blocks run alone.

// The quick way over whole blocks from element i. Returns where it stopped: at a block with a special lane, or where
// less than a block is left.
template <auto kKernel, int kUnroll, class Dst, class... Sources>
VEK_INLINE ptrdiff_t RunBlocksWhileOrdinary(ptrdiff_t i, ptrdiff_t len, Dst dst, Sources... sources) {
  constexpr int N = simd::kOperandWidth<Dst>;
  for (; i + N * kUnroll <= len; i += N * kUnroll)
    if (!StoreIfOrdinary<kKernel, kUnroll, false>(i, N, dst, sources...)) [[unlikely]]
      break;
  return i;
}

// The quick way over single vectors from element i to the end. Returns where it stopped: at a vector with a special
// lane, or at len.
template <auto kKernel, class Dst, class... Sources>
VEK_INLINE ptrdiff_t RunVectorsWhileOrdinary(ptrdiff_t i, ptrdiff_t len, Dst dst, Sources... sources) {
  constexpr int N = simd::kOperandWidth<Dst>;
#pragma GCC unroll 1
  for (; i + N <= len; i += N)
    if (!StoreIfOrdinary<kKernel, 1, false>(i, N, dst, sources...)) [[unlikely]]
      return i;
  if (i < len && !StoreIfOrdinary<kKernel, 1, true>(i, len - i, dst, sources...)) [[unlikely]]
    return i;
  return len;
}

// From the block or vector at i, which has a special lane, to the end.
template <auto kKernel, auto kCallout, int kUnroll, auto kFullKernel, class Dst, class... Sources>
[[gnu::noinline]] VekResult RunFromSpecial(ptrdiff_t i, ptrdiff_t len, Dst dst, Sources... sources) {
  constexpr ptrdiff_t kBlock = simd::kOperandWidth<Dst> * kUnroll;
  VekResult status = vekResultOk;
  while (i < len) {
    const ptrdiff_t end = std::min(i + kBlock, len);
    status = RunCarefully<kFullKernel, kCallout>(status, i, end, dst, sources...);
    i = RunBlocksWhileOrdinary<kKernel, kUnroll>(end, len, dst, sources...);
    if (len - i < kBlock) i = RunVectorsWhileOrdinary<kKernel>(i, len, dst, sources...);
  }
  return status;
}

// What the blocks leave from element i on: single vectors, unless they stopped at a special lane.
template <auto kKernel, auto kCallout, int kUnroll, auto kFullKernel, class Dst, class... Sources>
[[gnu::noinline]] VekResult RunTail(ptrdiff_t i, ptrdiff_t len, Dst dst, Sources... sources) {
  if (len - i < simd::kOperandWidth<Dst> * kUnroll) i = RunVectorsWhileOrdinary<kKernel>(i, len, dst, sources...);
  if (i == len) [[likely]]
    return vekResultOk;
  return RunFromSpecial<kKernel, kCallout, kUnroll, kFullKernel>(i, len, dst, sources...);
}

// All the elements. A call that meets no special lane and leaves no tail returns from here, and calls nothing.
template <auto kKernel, auto kCallout, int kUnroll, auto kFullKernel, class Dst, class... Sources>
[[gnu::noinline]] VekResult Walk(ptrdiff_t len, Dst dst, Sources... sources) {
  const ptrdiff_t i = RunBlocksWhileOrdinary<kKernel, kUnroll>(0, len, dst, sources...);
  if (i == len) [[likely]]
    return vekResultOk;
  return RunTail<kKernel, kCallout, kUnroll, kFullKernel>(i, len, dst, sources...);
}

template <class T>
constexpr VekResult CheckDestination(T* dst) {
  return CheckPointers(dst);
}
template <class T>
constexpr VekResult CheckDestination(std::pair<T*, T*> dst) {
  return CheckPointers(dst.first, dst.second);
}

}  // namespace frame

// The core looks at the length first. dst is an array or a pair of them.
template <class Dst, class... Sources>
[[nodiscard]] constexpr VekResult CheckArguments(Dst dst, int len, Sources... sources) {
  if (VekResult error = CheckLength(len)) return error;
  if (VekResult error = CheckPointers(sources...)) return error;
  return frame::CheckDestination(dst);
}

// A whole routine: dst[n] = kKernel(sources[n]...). A source is an array or a constant, and may be a destination.
// Blocks with a special lane are done again by kFullKernel, which may finish more of them in vector code.
template <auto kKernel, auto kCallout, int kUnroll = 2, auto kFullKernel = kKernel, class Dst, class... Sources>
VekResult Run(Dst dst, int len, Sources... sources) {
  if (VekResult error = CheckArguments(dst, len, sources...)) return error;
  // All the arithmetic is behind a call, so none of it can be moved out of the environment.
  const Environment environment;
  return frame::Walk<kKernel, kCallout, kUnroll, kFullKernel>(len, dst, sources...);
}

}  // namespace vek::vecmath
