// Vectors, their lanes, and the arithmetic that the operators do not spell.
//
// Vec<T, N> is the compiler's own vector type, so a + b, a > b ? a : b, a >> n and a[i] work for every element type.
// Keep to 32 bytes: g++ takes wider vectors apart lane by lane.
//
// In hot code, do not declare a local struct or array of vectors const: g++ 12 then keeps it in memory.
#pragma once

#include <immintrin.h>

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

// A helper that is not inlined passes its vectors through memory. VEK_INLINE_LAMBDA follows a lambda's parameters.
#define VEK_INLINE [[gnu::always_inline]] inline
#define VEK_INLINE_LAMBDA __attribute__((always_inline))

// The constraint of a vector operand of inline assembly that the instruction may also read from memory: its last
// source. There g++ folds the load of an array's element into the instruction; held in a register instead, that
// element costs g++'s complex products up to a tenth more time. clang 16 never takes the register half of such a
// choice: it stores the operand to the stack and reads it back, every time, so under clang the operand is a register.
// Every other vector operand is "x".
#ifdef __clang__
#define VEK_LOADABLE "x"
#else
#define VEK_LOADABLE "xm"
#endif

namespace vek::simd {

// For the few places where the two compilers need different code for one result.
#ifdef __clang__
inline constexpr bool kBuiltByClang = true;
#else
inline constexpr bool kBuiltByClang = false;
#endif

inline constexpr int kRegisterBytes = 32;

// How many T a register holds.
template <class T>
inline constexpr int kWidth = kRegisterBytes / sizeof(T);

template <class T, int N>
struct VecType {
  typedef T Type __attribute__((vector_size(N * sizeof(T))));
};

template <class T, int N = kWidth<T>>
using Vec = typename VecType<T, N>::Type;

template <class V>
concept Vector = !std::is_class_v<V> && !std::is_pointer_v<V> && !std::is_array_v<V> && requires(V v) { v[0]; };

template <class V>
struct LaneType {
  using Type = V;
};
template <Vector V>
struct LaneType<V> {
  using Type = std::remove_cvref_t<decltype(std::declval<V>()[0])>;
};

// The type and the number of V's lanes. A scalar counts as one lane, so that a formula can be written once for both.
template <class V>
using Lane = typename LaneType<V>::Type;
template <class V>
inline constexpr int kLanes = sizeof(V) / sizeof(Lane<V>);

// As many lanes as V has, of type T.
template <class T, class V>
using WithLanes = std::conditional_t<Vector<V>, Vec<T, kLanes<V>>, T>;

template <int kBytes>
using IntOfSize = std::conditional_t<kBytes == 1, int8_t,
                                     std::conditional_t<kBytes == 2, int16_t,  //
                                                        std::conditional_t<kBytes == 4, int32_t, int64_t>>>;

// Integer lanes as wide as V's. A comparison of two V gives Signed<V>: all ones where it holds.
template <class V>
using Signed = WithLanes<IntOfSize<sizeof(Lane<V>)>, V>;
template <class V>
using Unsigned = WithLanes<std::make_unsigned_t<IntOfSize<sizeof(Lane<V>)>>, V>;

// The same bits as another type.
template <class To, class From>
VEK_INLINE constexpr To As(From from) {
  return __builtin_bit_cast(To, from);
}
template <class V>
VEK_INLINE constexpr Signed<V> AsSigned(V v) {
  return As<Signed<V>>(v);
}
template <class V>
VEK_INLINE constexpr Unsigned<V> AsUnsigned(V v) {
  return As<Unsigned<V>>(v);
}

// The bits of an integer vector, as the intrinsics take them.
template <Vector V>
VEK_INLINE auto Raw(V v) {
  return As<Vec<long long, sizeof(V) / 8>>(v);
}

template <int kIndex>
using Index = std::integral_constant<int, kIndex>;

// Calls body(Index<0>{}) to body(Index<kCount - 1>{}): a loop whose counter is a constant.
template <int kCount, class Body>
VEK_INLINE constexpr void Unroll(Body&& body) {
  [&]<int... kIndex>(std::integer_sequence<int, kIndex...>)
      VEK_INLINE_LAMBDA { (body(Index<kIndex>{}), ...); }(std::make_integer_sequence<int, kCount>{});
}

// What WithConstant does with a value that is none of its constants: nothing, or call the body with it as it is.
struct OrNothing {};
struct OrAsItIs {};
inline constexpr OrNothing kOrNothing;
inline constexpr OrAsItIs kOrAsItIs;

// Calls body(Index<value>{}) if value is one of kValues, so that the code for those is straight-line, and says
// whether it did. With kOrAsItIs, calls body(value) for any other value.
template <int... kValues, class Otherwise, class Value, class Body>
VEK_INLINE bool WithConstant(Otherwise, Value value, Body body) {
  if (((value == kValues && (body(Index<kValues>{}), true)) || ...)) return true;
  if constexpr (std::same_as<Otherwise, OrAsItIs>) body(value);
  return false;
}

// The vector whose lane i is laneAt(i).
template <Vector V, class LaneAt>
VEK_INLINE constexpr V MakeVec(LaneAt laneAt) {
  return [&]<int... kIndex>(std::integer_sequence<int, kIndex...>) VEK_INLINE_LAMBDA {
    return V{static_cast<Lane<V>>(laneAt(kIndex))...};
  }(std::make_integer_sequence<int, kLanes<V>>{});
}

template <class V>
VEK_INLINE constexpr V Splat(Lane<V> value) {
  if constexpr (Vector<V>) {
    return MakeVec<V>([value](int) VEK_INLINE_LAMBDA { return value; });
  } else {
    return value;
  }
}

// 0, 1, 2, ...
template <Vector V>
VEK_INLINE constexpr V Iota() {
  return MakeVec<V>([](int i) VEK_INLINE_LAMBDA { return i; });
}

// Like the processor's instructions, these give b when the operands are equal or either is a NaN.
template <class V>
VEK_INLINE V Min(V a, V b) {
  // g++ makes a comparison and a blend of the conditional when a floating-point operand is constant.
  if constexpr (std::same_as<V, Vec<float>>) return _mm256_min_ps(a, b);
  if constexpr (std::same_as<V, Vec<double>>) return _mm256_min_pd(a, b);
  return a < b ? a : b;
}
template <class V>
VEK_INLINE V Max(V a, V b) {
  if constexpr (std::same_as<V, Vec<float>>) return _mm256_max_ps(a, b);
  if constexpr (std::same_as<V, Vec<double>>) return _mm256_max_pd(a, b);
  return a > b ? a : b;
}
// A NaN gives low.
template <class V>
VEK_INLINE V Clamp(V v, Lane<V> low, Lane<V> high) {
  return Min(Max(v, Splat<V>(low)), Splat<V>(high));
}

template <class V>
concept Floating = std::floating_point<Lane<V>>;
template <class V>
concept Integer = std::integral<Lane<V>>;

// mask ? a : b, lane by lane, by the bits of a and b. The mask is hidden from the compiler, which would otherwise see
// a min or a max in a blend on a compare of its own operands, and make one.
template <class V>
VEK_INLINE V Blend(Signed<V> mask, V a, V b) {
  if constexpr (Vector<V> && sizeof(V) < 16) {
    return MakeVec<V>([&](int i) VEK_INLINE_LAMBDA { return Blend<Lane<V>>(mask[i], a[i], b[i]); });
  } else if constexpr (Vector<V>) {
    asm("" : "+x"(mask));
    if constexpr (std::same_as<V, Vec<float>>) return _mm256_blendv_ps(b, a, As<__m256>(mask));
    if constexpr (std::same_as<V, Vec<double>>) return _mm256_blendv_pd(b, a, As<__m256d>(mask));
    if constexpr (std::same_as<V, Vec<float, 4>>) return _mm_blendv_ps(b, a, As<__m128>(mask));
    if constexpr (std::same_as<V, Vec<double, 2>>) return _mm_blendv_pd(b, a, As<__m128d>(mask));
  } else {
    asm("" : "+r"(mask));
    return As<V>(mask ? As<Signed<V>>(a) : As<Signed<V>>(b));
  }
}

// Min and Max as a selection needs them: one operand's own bits, b on a tie or a NaN. Under the caller's DAZ the
// processor's min and max give a subnormal operand as the zero that they read it as; the compare here reads it so
// too, so the same operand wins, and the blend keeps its bits.
// Where an operand is loaded, the compare and the blend would each load it: the operands are held in registers.
template <class V>
VEK_INLINE V SelectMin(V a, V b) {
  if constexpr (Floating<V> && Vector<V> && sizeof(V) >= 16) asm("" : "+x"(a), "+x"(b));
  if constexpr (Floating<V>) return Blend<V>(static_cast<Signed<V>>(a < b), a, b);
  if constexpr (!Floating<V>) return Min(a, b);
}
template <class V>
VEK_INLINE V SelectMax(V a, V b) {
  if constexpr (Floating<V> && Vector<V> && sizeof(V) >= 16) asm("" : "+x"(a), "+x"(b));
  if constexpr (Floating<V>) return Blend<V>(static_cast<Signed<V>>(a > b), a, b);
  if constexpr (!Floating<V>) return Max(a, b);
}

// How a min or a max gives the operand that it picks: as the processor's instruction does, or as its bits. The two
// differ only under the caller's DAZ, where the instruction gives a subnormal as a zero.
enum class Pick { kProcessor, kBits };

template <Pick kPick, class V>
VEK_INLINE V MinBy(V a, V b) {
  if constexpr (kPick == Pick::kBits) return SelectMin(a, b);
  if constexpr (kPick == Pick::kProcessor) return Min(a, b);
}
template <Pick kPick, class V>
VEK_INLINE V MaxBy(V a, V b) {
  if constexpr (kPick == Pick::kBits) return SelectMax(a, b);
  if constexpr (kPick == Pick::kProcessor) return Max(a, b);
}

// Bitwise operations on floating-point lanes.
template <Floating V>
VEK_INLINE V And(V a, V b) {
  return As<V>(AsSigned(a) & AsSigned(b));
}
template <Floating V>
VEK_INLINE V Or(V a, V b) {
  return As<V>(AsSigned(a) | AsSigned(b));
}
template <Floating V>
VEK_INLINE V Xor(V a, V b) {
  return As<V>(AsSigned(a) ^ AsSigned(b));
}

// -0 in the lanes whose sign bit is set, +0 in the others.
template <Floating V>
VEK_INLINE V SignBit(V v) {
  return And(v, Splat<V>(-0.0));
}
template <Floating V>
VEK_INLINE V Abs(V v) {
  return As<V>(AsSigned(v) & std::numeric_limits<Lane<Signed<V>>>::max());
}
template <Floating V>
VEK_INLINE V CopySign(V magnitude, V sign) {
  return Or(Abs(magnitude), SignBit(sign));
}

// Masks of the lanes that are finite, and of those that are neither zero nor subnormal as well.
template <Floating V>
VEK_INLINE auto IsFinite(V v) {
  return Abs(v) <= std::numeric_limits<Lane<V>>::max();
}
template <Floating V>
VEK_INLINE auto IsNormal(V v) {
  return IsFinite(v) & (Abs(v) >= std::numeric_limits<Lane<V>>::min());
}

// a < b, quietly: false where either is a NaN, with invalid raised for a signalling NaN alone, where `<` raises it for
// a quiet one as well. The instruction is written out, since clang gives the intrinsics' quiet predicate the signalling
// encoding.
template <Floating V>
VEK_INLINE Signed<V> QuietLess(V a, V b) {
  V less;
  if constexpr (sizeof(Lane<V>) == 4) asm("vcmpps $0x11, %2, %1, %0" : "=x"(less) : "x"(a), "x"(b));
  if constexpr (sizeof(Lane<V>) == 8) asm("vcmppd $0x11, %2, %1, %0" : "=x"(less) : "x"(a), "x"(b));
  return AsSigned(less);
}

// One overload per width, for the operations that only an intrinsic can name.
// clang-format off
VEK_INLINE float Sqrt(float v) { return __builtin_sqrtf(v); }
VEK_INLINE double Sqrt(double v) { return __builtin_sqrt(v); }
VEK_INLINE Vec<float, 4> Sqrt(Vec<float, 4> v) { return _mm_sqrt_ps(v); }
VEK_INLINE Vec<float, 8> Sqrt(Vec<float, 8> v) { return _mm256_sqrt_ps(v); }
VEK_INLINE Vec<double, 2> Sqrt(Vec<double, 2> v) { return _mm_sqrt_pd(v); }
VEK_INLINE Vec<double, 4> Sqrt(Vec<double, 4> v) { return _mm256_sqrt_pd(v); }

// The processor's estimates of 1/v and 1/sqrt(v): within 1.5·2^-12, relative; a subnormal v counts as zero.
VEK_INLINE float ReciprocalEstimate(float v) { return _mm_rcp_ss(_mm_set_ss(v))[0]; }
VEK_INLINE Vec<float, 4> ReciprocalEstimate(Vec<float, 4> v) { return _mm_rcp_ps(v); }
VEK_INLINE Vec<float, 8> ReciprocalEstimate(Vec<float, 8> v) { return _mm256_rcp_ps(v); }
VEK_INLINE float RsqrtEstimate(float v) { return _mm_rsqrt_ss(_mm_set_ss(v))[0]; }
VEK_INLINE Vec<float, 4> RsqrtEstimate(Vec<float, 4> v) { return _mm_rsqrt_ps(v); }
VEK_INLINE Vec<float, 8> RsqrtEstimate(Vec<float, 8> v) { return _mm256_rsqrt_ps(v); }

// a·b + c with one rounding.
VEK_INLINE float MulAdd(float a, float b, float c) { return __builtin_fmaf(a, b, c); }
VEK_INLINE double MulAdd(double a, double b, double c) { return __builtin_fma(a, b, c); }
VEK_INLINE Vec<float, 4> MulAdd(Vec<float, 4> a, Vec<float, 4> b, Vec<float, 4> c) { return _mm_fmadd_ps(a, b, c); }
VEK_INLINE Vec<float, 8> MulAdd(Vec<float, 8> a, Vec<float, 8> b, Vec<float, 8> c) { return _mm256_fmadd_ps(a, b, c); }
VEK_INLINE Vec<double, 2> MulAdd(Vec<double, 2> a, Vec<double, 2> b, Vec<double, 2> c) { return _mm_fmadd_pd(a, b, c); }
VEK_INLINE Vec<double, 4> MulAdd(Vec<double, 4> a, Vec<double, 4> b, Vec<double, 4> c) {
  return _mm256_fmadd_pd(a, b, c);
}
// clang-format on

// a·b - c and c - a·b, each with one rounding. The signs fold into the instruction.
template <class V>
VEK_INLINE V MulSub(V a, V b, V c) {
  return MulAdd(a, b, -c);
}
template <class V>
VEK_INLINE V NegMulAdd(V a, V b, V c) {
  // Where a does not change in a loop, g++ would negate it beforehand and spend a register on that.
  if constexpr (std::same_as<V, Vec<float>>) return _mm256_fnmadd_ps(a, b, c);
  if constexpr (std::same_as<V, Vec<double>>) return _mm256_fnmadd_pd(a, b, c);
  return MulAdd(-a, b, c);
}

// Bit i is the top bit of lane i.
template <Vector V>
VEK_INLINE uint32_t MaskBits(V mask) {
  constexpr int kLaneBytes = sizeof(Lane<V>);
  if constexpr (sizeof(V) == 32) {
    if constexpr (kLaneBytes == 1) return _mm256_movemask_epi8(Raw(mask));
    if constexpr (kLaneBytes == 2)
      return _mm_movemask_epi8(
          _mm_packs_epi16(_mm256_castsi256_si128(Raw(mask)), _mm256_extracti128_si256(Raw(mask), 1)));
    if constexpr (kLaneBytes == 4) return _mm256_movemask_ps(As<Vec<float>>(mask));
    if constexpr (kLaneBytes == 8) return _mm256_movemask_pd(As<Vec<double>>(mask));
  } else {
    if constexpr (kLaneBytes == 1) return _mm_movemask_epi8(Raw(mask));
    if constexpr (kLaneBytes == 2) return _mm_movemask_epi8(_mm_packs_epi16(Raw(mask), _mm_setzero_si128()));
    if constexpr (kLaneBytes == 4) return _mm_movemask_ps(As<Vec<float, 4>>(mask));
    if constexpr (kLaneBytes == 8) return _mm_movemask_pd(As<Vec<double, 2>>(mask));
  }
}

// Whether a comparison held in any lane, and in all.
template <Vector V>
VEK_INLINE bool Any(V mask) {
  return MaskBits(mask) != 0;
}
template <Vector V>
VEK_INLINE bool All(V mask) {
  return MaskBits(mask) == ~0u >> (32 - kLanes<V>);
}

}  // namespace vek::simd
