// The butterfly of any length n, by its defining sum over a direct table: the kernel of the direct transforms and of
// the generic passes.
//
// Inputs j and n - j enter as their sum S and their difference D, which lie in scratch with their lanes alternating.
// One product with the root (cos, -sin) of j·k then advances both Σ cos·S and Σ -sin·D, and those two give the outputs
// k and n - k.
#pragma once

#include <algorithm>
#include <array>

#include "transform/dft/gather.h"
#include "transform/dft/roots.h"

namespace vek::dft {

// How the terms of an output are added up. Only the last fuses its products.
enum class Summation {
  kFromFirst,    // One sum, begun with the unpaired input.
  kFirstLast,    // One sum from zero; the unpaired input is added last.
  kAlternating,  // Odd terms onto the unpaired input and even terms onto zero; then their sum; then a last odd term.
  kFused,        // As kFromFirst. Exponents are reduced by a subtraction, not through the index list.
};

// A value Z is a real number, a Single or a Block. Zip puts two of them into a record, and Unzip takes them out. The
// record of a Block is two registers, for which a Split stands in.

template <std::floating_point T>
VEK_INLINE auto Zip(T a, T b) {
  return simd::SplatComplex<Half<T>>(a, b);
}
template <simd::Vector V>
VEK_INLINE auto Zip(V a, V b) {
  constexpr int N = simd::kLanes<V>;
  if constexpr (sizeof(V) == 16) {
    return simd::Join(simd::UnpackLow(a, b), simd::UnpackHigh(a, b));
  } else {
    return simd::Shuffle<2 * N, simd::pattern::Zipped<N, 1, 0>>(a, b);
  }
}
template <class V>
VEK_INLINE Split<V> Zip(Block<V> a, Block<V> b) {
  return {simd::UnpackLow(a.parts, b.parts), simd::UnpackHigh(a.parts, b.parts)};
}

template <class Z, class Record>
VEK_INLINE std::array<Z, 2> Unzip(Record record) {
  if constexpr (std::is_same_v<Z, Block<Vec<float>>>) {
    return {Z{_mm256_shuffle_ps(record.re, record.im, _MM_SHUFFLE(2, 0, 2, 0))},
            Z{_mm256_shuffle_ps(record.re, record.im, _MM_SHUFFLE(3, 1, 3, 1))}};
  } else if constexpr (kIsBlock<Z>) {
    return {Z{simd::UnpackLow(record.re, record.im)}, Z{simd::UnpackHigh(record.re, record.im)}};
  } else if constexpr (simd::Vector<Z>) {
    return simd::Deinterleave(simd::LowHalf(record), simd::HighHalf(record));
  } else {
    return {record[0], record[1]};
  }
}

template <Summation kSummation, class Z>
class RootSums {
 public:
  using T = simd::Lane<Factor<Z>>;

  // scratch holds n - 1 values.
  RootSums(ptrdiff_t n, const T* table, T* scratch) : n_(n), pairs_((n - 1) / 2), table_(table), scratch_(scratch) {}

  // Records pair(j) = {S, D} for j = 1 to (n - 1)/2, and returns total + Σ S.
  template <class Pair>
  VEK_INLINE Z RecordPairs(Z total, Pair pair) const {
    for (ptrdiff_t j = 1; j <= pairs_; ++j) {
      std::array<Z, 2> values = pair(j);
      StoreRecord(j, values[0], values[1]);
      total = total + values[0];
    }
    return total;
  }

  // Σ (-1)^j·x[j] over an even length, without a product.
  VEK_INLINE Z AlternatingTotal(Z first, Z middle) const {
    Z total = first;
    for (ptrdiff_t j = 1; j <= pairs_; ++j) total = Unzip<Z>(LoadRecord(j))[0] - total;
    return n_ % 4 == 0 ? -(total - middle) : total - middle;
  }

  // Calls emit(k, start(k) + Σ cos·S, Σ -sin·D) for k = 1 to (n - 1)/2; for some k more than once.
  template <class Start, class Emit>
  VEK_INLINE void ForEachOutputPair(Start start, Emit emit) const {
    if (pairs_ < kSideBySide) {
      for (ptrdiff_t k = 1; k <= pairs_; ++k) SumOutputs<1>(k, start, emit);
    } else {
      for (ptrdiff_t k = 1; k <= pairs_; k += kSideBySide)
        SumOutputs<kSideBySide>(std::min(k, pairs_ + 1 - kSideBySide), start, emit);
    }
  }

 private:
  using Record = decltype(Zip(Z{}, Z{}));
  static constexpr int kRecordParts = 2 * sizeof(Z) / sizeof(T);

  // Each addition and each exponent waits for the one before, so this many outputs are summed at once.
  static constexpr int kSideBySide = 4;

  VEK_INLINE void StoreRecord(ptrdiff_t j, Z sum, Z difference) const {
    T* const record = scratch_ + (j - 1) * kRecordParts;
    if constexpr (kIsBlock<Z>) {
      simd::Store(record, Zip(sum, difference).re);
      simd::Store(record + kRecordParts / 2, Zip(sum, difference).im);
    } else if constexpr (simd::Vector<Z>) {
      simd::Store(record, Zip(sum, difference));
    } else {
      simd::Store(record, Single<T>{sum, difference});
    }
  }

  VEK_INLINE Record LoadRecord(ptrdiff_t j) const {
    const T* const record = scratch_ + (j - 1) * kRecordParts;
    if constexpr (kIsBlock<Z>) {
      return {simd::Load<Vec<T>>(record), simd::Load<Vec<T>>(record + kRecordParts / 2)};
    } else if constexpr (simd::Vector<Z>) {
      return simd::Load<Record>(record);
    } else {
      return RepeatPair<Record>(record);
    }
  }

  // Adds term j to the sums of the outputs from k, and moves their roots on.
  template <size_t kCount>
  VEK_INLINE void AddTerm(ptrdiff_t j, ptrdiff_t k, std::array<Record, kCount>& sums, Offsets<kCount>& roots) const {
    Record record = LoadRecord(j);
    Unroll<kCount>([&](auto i) VEK_INLINE_LAMBDA {
      const auto root = RepeatPair<Factor<Record>>(table_ + roots[i]);
      if constexpr (kSummation == Summation::kFused) {
        sums[i] = AddProduct(sums[i], record, root);
        roots[i] += 2 * (k + i);
        roots[i] -= roots[i] >= 2 * n_ ? 2 * n_ : 0;
      } else {
        sums[i] = sums[i] + record * root;
        // Entry roots[i]/2 + k + i, addressed in half entries to save the shift.
        roots[i] = simd::Load<int32_t>(reinterpret_cast<const int16_t*>(DftIndexList(table_, n_) + k + i) + roots[i]);
      }
    });
  }

  template <int kCount, class Start, class Emit>
  VEK_INLINE void SumOutputs(ptrdiff_t k, Start start, Emit emit) const {
    constexpr bool kFirstLast = kSummation == Summation::kFirstLast;
    auto sums = Collect<kCount>([&](auto i) VEK_INLINE_LAMBDA { return Zip(kFirstLast ? Z{} : start(k + i), Z{}); });
    auto roots = Collect<kCount>([&](auto i) VEK_INLINE_LAMBDA { return 2 * (k + i); });

    ptrdiff_t j = 1;
    if (kSummation == Summation::kAlternating && pairs_ > 1) {
      std::array<Record, kCount> evenSums{};
      for (; j < pairs_; j += 2) {
        AddTerm(j, k, sums, roots);
        AddTerm(j + 1, k, evenSums, roots);
      }
      Unroll<kCount>([&](auto i) VEK_INLINE_LAMBDA { sums[i] = sums[i] + evenSums[i]; });
    }
    for (; j <= pairs_; ++j) AddTerm(j, k, sums, roots);

    Unroll<kCount>([&](auto i) VEK_INLINE_LAMBDA {
      auto parts = Unzip<Z>(sums[i]);
      emit(k + i, kFirstLast ? parts[0] + start(k + i) : parts[0], parts[1]);
    });
  }

  ptrdiff_t n_, pairs_;
  const T* table_;
  T* scratch_;
};

// The whole butterfly, from the unpaired inputs and pair(j). emit(0, total) comes after the last input has been read.
// An even length also has a middle input, and then emit(n/2, total) follows.
template <Summation kSummation, bool kMayBeEven, class Z, class T, class Pair, class Emit, class EmitPair>
VEK_INLINE void SumOverRoots(ptrdiff_t n, const T* table, T* scratch, Z first, Z middle, Pair pair, Emit emit,
                             EmitPair emitPair) {
  const RootSums<kSummation, Z> sums(n, table, scratch);
  const bool even = kMayBeEven && n % 2 == 0;
  Z evenStart = even ? first + middle : first, oddStart = even ? first - middle : first;
  emit(0, sums.RecordPairs(evenStart, pair));
  if (even) emit(n / 2, sums.AlternatingTotal(first, middle));
  sums.ForEachOutputPair([&](ptrdiff_t k) VEK_INLINE_LAMBDA { return k % 2 ? oddStart : evenStart; }, emitPair);
}

template <class Z>
VEK_INLINE std::array<Z, 2> SumAndDifference(Z a, Z b) {
  return {a + b, a - b};
}

// Complex values: from `first`, and low(j) and high(n - j) for the pairs, to outLow(k, y) and outHigh(n - k, y). The
// first and the middle places count as low.
template <Direction kDir, Summation kSummation, bool kMayBeEven = false, class T, class Z, class Low, class High,
          class OutLow, class OutHigh>
VEK_INLINE void GenericButterfly(ptrdiff_t n, const T* table, T* scratch, Z first, Low low, High high, OutLow outLow,
                                 OutHigh outHigh) {
  const auto pair = [&](ptrdiff_t j) VEK_INLINE_LAMBDA { return SumAndDifference(low(j), high(n - j)); };
  SumOverRoots<kSummation, kMayBeEven>(n, table, scratch, first, kMayBeEven ? low(n / 2) : Z{}, pair, outLow,
                                       [&](ptrdiff_t k, Z cosines, Z sines) VEK_INLINE_LAMBDA {
                                         Z turned = Turn<kDir>(sines);
                                         outLow(k, cosines - turned);
                                         outHigh(n - k, cosines + turned);
                                       });
}

// The order of a complex column on its own.
template <class T>
inline constexpr Summation kColumnSummation =
    std::is_same_v<T, float> ? Summation::kAlternating : Summation::kFromFirst;

// The plain transform of the elements src[j·step].
template <Direction kDir, bool kMayBeEven, class T, class Source, class Sink>
VEK_INLINE void GenericTransform(ptrdiff_t n, const T* table, T* scratch, Source src, ptrdiff_t step, Sink dst) {
  const auto in = [&](ptrdiff_t j) VEK_INLINE_LAMBDA { return LoadAt(src + j * step); };
  const auto out = [&](ptrdiff_t k, Single<T> y) VEK_INLINE_LAMBDA { StoreAt(dst + k, y); };
  GenericButterfly<kDir, kColumnSummation<T>, kMayBeEven>(n, table, scratch, in(0), in, in, out, out);
}

// Real samples from in(j) to bins: out(k, re, im), and outReal(k, re) for bin 0 and the middle one.
template <Summation kSummation, bool kMayBeEven = false, class T, class In, class OutReal, class Out>
VEK_INLINE void GenericRealButterflyFwd(ptrdiff_t n, const T* table, T* scratch, In in, OutReal outReal, Out out) {
  const auto pair = [&](ptrdiff_t j) VEK_INLINE_LAMBDA { return SumAndDifference(in(j), in(n - j)); };
  SumOverRoots<kSummation, kMayBeEven>(n, table, scratch, in(0), in(n / 2), pair, outReal, out);
}

// The reverse, from the two real bins and the Single in(k) to out(j, sample).
template <Summation kSummation, bool kMayBeEven = false, class T, class In, class Out>
VEK_INLINE void GenericRealButterflyInv(ptrdiff_t n, const T* table, T* scratch, T first, T middle, In in, Out out) {
  const auto doubled = [&](ptrdiff_t k) VEK_INLINE_LAMBDA {
    const Single<T> bin = in(k);
    return std::array<T, 2>{bin[0] + bin[0], bin[1] + bin[1]};
  };
  SumOverRoots<kSummation, kMayBeEven>(n, table, scratch, first, middle, doubled, out,
                                       [&](ptrdiff_t j, T cosines, T sines) VEK_INLINE_LAMBDA {
                                         out(j, cosines + sines);
                                         out(n - j, cosines - sines);
                                       });
}

}  // namespace vek::dft
