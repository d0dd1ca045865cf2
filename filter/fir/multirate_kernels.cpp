/*
 * Computes whole cycles of 4U outputs of a multirate filter, with one kernel for each layout of
 * the polyphase taps. Each kernel walks the signal from a given base, takes its window positions
 * from the offset table or a constant step, and returns the base of the next cycle, from which the
 * next run or the tail in multirate.cpp goes on. The order of the additions is part of the result:
 * the tail repeats it product by product, so a change of order here needs the same change there.
 * The table's meaning differs by form: moves from window to window for dense and complex taps,
 * offsets from the cycle's base for the others, and bytes instead of samples for complex taps.
 */
#include "filter/fir/multirate_kernels.h"

#include <array>

#include "simd/element.h"
#include "simd/memory.h"
#include "simd/shuffle.h"
#include "simd/vec.h"

namespace vek::fir {
namespace {

using simd::Load;
using simd::Splat;
using simd::Store;
using simd::Unroll;
using simd::Vec;

// Four taps of a dense row, or four lane sums of an index-form output.
template <class T>
using Four = Vec<T, 4>;

// A 16-byte register: the lanes of the step kernel and of the complex sums.
template <class T>
using Narrow = Vec<Part<T>, 16 / sizeof(Part<T>)>;

// The sums over a dense window of the products q(c, i) of its rows i, lane by lane, for kChains windows at a time so
// that their chains of additions overlap.
template <class V, int kChains, class Product>
VEK_INLINE std::array<V, kChains> DenseSums(Product q, ptrdiff_t window) {
  // The four products are added among themselves before they meet the running sum, which keeps the
  // chain through sums[c] at one addition per four rows.
  const auto quad = [&](int c, ptrdiff_t i)
                        VEK_INLINE_LAMBDA { return (q(c, i) + q(c, i + 1)) + (q(c, i + 2) + q(c, i + 3)); };
  std::array<V, kChains> sums{};
  ptrdiff_t i = 0;
  // The two quads join the sum one after the other. Adding them to each other first would round
  // differently from DenseSum in the tail.
  for (; i + 8 <= window; i += 8) {
    Unroll<kChains>([&](auto c) VEK_INLINE_LAMBDA {
      sums[c] = sums[c] + quad(c, i);
      sums[c] = sums[c] + quad(c, i + 4);
    });
  }
  if (i + 4 <= window) {
    Unroll<kChains>([&](auto c) VEK_INLINE_LAMBDA { sums[c] = sums[c] + quad(c, i); });
    i += 4;
  }
  // Zero to three rows are left. A window of 15 takes rows 0 to 7 in the loop, 8 to 11 as a single
  // quad, and 12 to 14 here.
  Unroll<kChains>([&](auto c) VEK_INLINE_LAMBDA {
    switch (window - i) {
      case 1:
        sums[c] = sums[c] + q(c, i);
        break;
      case 2:
        sums[c] = sums[c] + (q(c, i) + q(c, i + 1));
        break;
      case 3:
        // Three leftover rows are grouped differently in the two precisions, and the tail makes
        // the same distinction.
        if constexpr (std::same_as<simd::Lane<V>, float>) {
          sums[c] = (sums[c] + q(c, i)) + (q(c, i + 1) + q(c, i + 2));
        } else {
          sums[c] = sums[c] + ((q(c, i) + q(c, i + 1)) + q(c, i + 2));
        }
        break;
    }
  });
  return sums;
}

// The cycles of the dense form two at a time: group g of both takes the same rows, which are loaded once. In single
// precision one register holds both groups, the first cycle's in its low half. Returns the outputs done.
template <class T>
size_t DenseCyclePairs(const T* blocks, const T* src, T* dst, size_t count, const int32_t* table, ptrdiff_t groups,
                       ptrdiff_t& base, ptrdiff_t window) {
  const size_t cycle = 4 * groups;
  // The table has groups + 1 entries, the last being the move from the last window to the next
  // cycle's base, so the loop includes it. With entries 2, 6 and 4 for two groups, the windows lie
  // at base + 2 and base + 8, and the cycle advances by 12.
  ptrdiff_t advance = 0;
  for (ptrdiff_t g = 0; g <= groups; ++g) advance += table[g];
  size_t done = 0;
  // base is the caller's variable and moves along with done, so the caller can resume right after
  // the last pair. With fewer than two cycles nothing is done and base is unchanged.
  for (; done + 2 * cycle <= count; done += 2 * cycle, base += 2 * advance) {
    ptrdiff_t p = base;
    for (ptrdiff_t g = 0; g < groups; ++g) {
      p += table[g];
      const T *rows = blocks + 4 * window * g, *x = src + p;
      T* const first = dst + done + 4 * g;
      if constexpr (std::same_as<T, float>) {
        using Eight = Vec<float, 8>;
        // The chain index is ignored, since a single register carries both cycles. The blend takes
        // the sample of the later cycle, advance samples on, into the upper four lanes, and the
        // row of taps is repeated in both halves.
        const auto q = [&](int, ptrdiff_t i) VEK_INLINE_LAMBDA {
          const Eight samples = _mm256_blend_ps(_mm256_broadcast_ss(x + i), _mm256_broadcast_ss(x + advance + i), 0xf0);
          return samples * Eight(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(rows + 4 * i)));
        };
        const Eight sums = DenseSums<Eight, 1>(q, window)[0];
        Store(first, simd::LowHalf(sums));
        Store(first + cycle, simd::HighHalf(sums));
      } else {
        // Here a register holds only one group, so c selects the cycle and the two cycles run as
        // two chains.
        const auto q = [&](int c, ptrdiff_t i) VEK_INLINE_LAMBDA {
          return Splat<Four<T>>(Load<T>(x + c * advance + i)) * Load<Four<T>>(rows + 4 * i);
        };
        const std::array<Four<T>, 2> sums = DenseSums<Four<T>, 2>(q, window);
        Store(first, sums[0]);
        Store(first + cycle, sums[1]);
      }
    }
  }
  return done;
}

// The groups of the dense form in order, across cycles.
template <class T>
class DenseGroups {
 public:
  // tableEnd points at the closing entry, not past it, so groups_ is the number of windows in a
  // cycle and table_[groups_] is still a valid read.
  DenseGroups(const T* blocks, const int32_t* table, const int32_t* tableEnd, ptrdiff_t start, int32_t window)
      : blocks_(blocks), table_(table), groups_(tableEnd - table), window_(window), position_(start) {}

  // The window and the rows of the next group.
  VEK_INLINE std::pair<ptrdiff_t, const T*> Next() {
    position_ += table_[group_];
    const std::pair<ptrdiff_t, const T*> next{position_, blocks_ + 4 * window_ * group_};
    // The closing move is applied as soon as the last group is taken, not on the next call, so
    // that Position() is already the next cycle's base when the outputs end with a cycle.
    if (++group_ == groups_) {
      position_ += table_[groups_];
      group_ = 0;
    }
    return next;
  }

  // The base of the next cycle after a whole number of cycles; in the middle of one, the window
  // start of the group taken last.
  ptrdiff_t Position() const { return position_; }

 private:
  const T* blocks_;
  const int32_t* table_;
  ptrdiff_t groups_, window_, position_, group_ = 0;
};

// q0, q0 + q1 or (q0 + q1) + q2 of the taps t and the window x, for L < 4.
template <class T>
VEK_INLINE T ShortSum(const T* t, const T* x, ptrdiff_t delay) {
  // Separate from LaneSums, whose first load reads a full vector of taps and samples and would run
  // past so short a window. A delay other than 1 or 2 is taken as 3.
  const auto q = [&](int i) VEK_INLINE_LAMBDA { return Load<T>(t + i) * Load<T>(x + i); };
  if (delay == 1) return q(0);
  if (delay == 2) return q(0) + q(1);
  return (q(0) + q(1)) + q(2);
}

// Lane sums over the taps of each residue, in order, the first products setting them. The leftover taps join the
// lanes that kLeftover names. Outputs that share their taps take them as t[0]. Where V is half a register, two outputs
// share one, each in its own half.
template <class V, std::array<int, 3> kLeftover, bool kSharedTaps, int kOutputs>
VEK_INLINE std::array<simd::Lane<V>, kOutputs> LaneSums(const std::array<const simd::Lane<V>*, kOutputs>& t,
                                                        const std::array<const simd::Lane<V>*, kOutputs>& x,
                                                        ptrdiff_t delay) {
  using T = simd::Lane<V>;
  constexpr int kLanes = simd::kLanes<V>, kPack = sizeof(V) < simd::kRegisterBytes ? 2 : 1;
  constexpr int kRegisters = kOutputs / kPack;
  static_assert(kOutputs % kPack == 0);
  using Packed = Vec<T, kLanes * kPack>;
  // With shared taps only t[0] is set by the caller and the other pointers are null, so every
  // access to the taps has to go through this lambda.
  const auto taps = [&](int m) VEK_INLINE_LAMBDA { return t[kSharedTaps ? 0 : m]; };
  // Register r holds outputs 2r and 2r + 1 when packed, which is why the stored lanes of output m
  // later begin at m * kLanes.
  const auto load = [&](auto pointers, int r, ptrdiff_t i) VEK_INLINE_LAMBDA {
    if constexpr (kPack == 1) {
      return Load<Packed>(pointers(r) + i);
    } else {
      return simd::Join(Load<V>(pointers(2 * r) + i), Load<V>(pointers(2 * r + 1) + i));
    }
  };
  const auto samples = [&](int m) VEK_INLINE_LAMBDA { return x[m]; };
  std::array<Packed, kRegisters> sums;
  // Setting the sums from the first products, instead of adding to zero, keeps a sum of negative
  // zeros negative. It needs at least kLanes taps, and the callers send fewer than four to
  // ShortSum.
  Unroll<kRegisters>([&](auto r) VEK_INLINE_LAMBDA { sums[r] = load(samples, r, 0) * load(taps, r, 0); });
  ptrdiff_t i = kLanes;
  for (; i + kLanes <= delay; i += kLanes) {
    std::array<Packed, kRegisters> h;
    Unroll<kRegisters>([&](auto r) VEK_INLINE_LAMBDA {
      // Shared taps are loaded once for register 0 and reused by the rest, so register 0 must come
      // first.
      h[r] = kSharedTaps && r > 0 ? h[0] : load(taps, r, i);
      sums[r] = sums[r] + load(samples, r, i) * h[r];
    });
  }
  // The sums go to memory so that single leftover products can be added to chosen lanes.
  std::array<T, kOutputs * kLanes> lanes;
  Unroll<kRegisters>([&](auto r) VEK_INLINE_LAMBDA { Store(lanes.data() + r * kPack * kLanes, sums[r]); });
  std::array<T, kOutputs> outputs;
  Unroll<kOutputs>([&](auto m) VEK_INLINE_LAMBDA {
    T* own = lanes.data() + m * kLanes;
    // Fewer than kLanes taps are left. With seven taps and four lanes, taps 4, 5 and 6 join lanes
    // 0, 1 and 0, or 0, 2 and 0, as kLeftover says.
    for (ptrdiff_t k = i; k < delay; ++k) {
      T& lane = own[kLeftover[k - i]];
      lane = lane + Load<T>(taps(m) + k) * Load<T>(x[m] + k);
    }
    outputs[m] = simd::SumOfHalves(Load<V>(own));
  });
  return outputs;
}

}  // namespace

// Pairs of cycles go first, then the remaining groups by twos, then a single one. For U = 3 and 36
// outputs, the pairs yield 24, one pass of two groups yields 8, and the last group yields 4.
template <class T>
ptrdiff_t FirMrKernelDense(const T* blocks, const T* src, T* dst, size_t count, const int32_t* table,
                           const int32_t* tableEnd, ptrdiff_t start, int32_t window) {
  ptrdiff_t base = start;
  // This call advances base, so it must come before the walker below is built from it.
  size_t done = DenseCyclePairs(blocks, src, dst, count, table, tableEnd - table, base, window);
  // Two groups at a time, each in a register of its own.
  DenseGroups<T> groups(blocks, table, tableEnd, base, window);
  const auto product = [&](const std::array<std::pair<ptrdiff_t, const T*>, 2>& at) VEK_INLINE_LAMBDA {
    return [&](int c, ptrdiff_t i) VEK_INLINE_LAMBDA {
      return Splat<Four<T>>(Load<T>(src + at[c].first + i)) * Load<Four<T>>(at[c].second + 4 * i);
    };
  };
  for (; done + 8 <= count; done += 8) {
    // The elements of a braced list are evaluated left to right, so at[0] is the earlier group and
    // belongs to the lower outputs.
    const std::array at{groups.Next(), groups.Next()};
    const std::array<Four<T>, 2> sums = DenseSums<Four<T>, 2>(product(at), window);
    Store(dst + done, sums[0]);
    Store(dst + done + 4, sums[1]);
  }
  // One group is left when U is odd and the cycles do not pair up. It fills both entries only to
  // fit product, as a single chain reads just at[0].
  if (done < count) {
    const auto next = groups.Next();
    const std::array at{next, next};
    Store(dst + done, DenseSums<Four<T>, 1>(product(at), window)[0]);
  }
  return groups.Position();
}

// For windows a constant step apart. src already includes the offset of the first window, so the
// position returned is start + count * step, free of that offset. A step of 3 puts the windows of
// a pass at p, p + 3, p + 6 and p + 9, and the next pass at p + 12.
template <class T>
ptrdiff_t FirMrKernelStep(const T* taps, const T* src, T* dst, size_t count, ptrdiff_t start, int32_t delay,
                          int32_t step) {
  ptrdiff_t p = start;
  for (size_t done = 0; done < count; done += 4, p += 4 * ptrdiff_t{step}) {
    const std::array<const T*, 4> x{src + p, src + p + step, src + p + 2 * step, src + p + 3 * step};
    if (delay < 4) {
      // Each output reads its own block of taps here, while the lane sums below use block 0 for
      // all four, so the blocks must hold equal taps.
      Unroll<4>([&](auto m) VEK_INLINE_LAMBDA { Store(dst + done + m, ShortSum(taps + m * delay, x[m], delay)); });
      continue;
    }
    Store(dst + done, LaneSums<Narrow<T>, std::array{0, 1, 0}, true, 4>({taps}, x, delay));
  }
  return p;
}

template <class T>
ptrdiff_t FirMrKernelTable(const T* blocks, const T* src, T* dst, size_t count, const int32_t* table,
                           const int32_t* tableEnd, ptrdiff_t base, int32_t delay) {
  // The lanes that take the leftover taps differ by precision and must match those the tail passes
  // to LaneSum.
  constexpr std::array kLeftover = std::same_as<T, float> ? std::array{0, 1, 0} : std::array{0, 2, 0};
  const ptrdiff_t outputs = tableEnd - table;
  ptrdiff_t b = base;
  // Entries before tableEnd are offsets from b, and the one at tableEnd is the advance of a cycle.
  // With 0, 2, 4, 6 and then 8, the second cycle's windows start at b + 8, b + 10 and so on.
  for (size_t done = 0; done < count; done += outputs, b += *tableEnd) {
    if (delay < 4) {
      for (ptrdiff_t j = 0; j < outputs; ++j)
        Store(dst + done + j, ShortSum(blocks + j * delay, src + b + table[j], delay));
      continue;
    }
    // Four outputs at a time, each in its own order, so that their chains overlap.
    for (ptrdiff_t j = 0; j < outputs; j += 4) {
      std::array<const T*, 4> taps, x;
      Unroll<4>([&](auto m) VEK_INLINE_LAMBDA {
        taps[m] = blocks + (j + m) * delay;
        x[m] = src + b + table[j + m];
      });
      Store(dst + done + j, LaneSums<Four<T>, kLeftover, false, 4>(taps, x, delay));
    }
  }
  return b;
}

namespace {

// With U = 1 every output takes block 0, which then serves all four outputs of a pass.
template <bool kOneBlock, class T>
ptrdiff_t ComplexSums(const void* taps, const T* src, T* dst, size_t count, const int32_t* table, int32_t up,
                      ptrdiff_t start, int32_t delay, int32_t even) {
  using P = Part<T>;
  using V = Narrow<T>;
  // Four outputs to a pass, two to a register: the chains of additions are as long as the taps, so that only
  // independent outputs overlap.
  constexpr int kOutputs = 4, kLanes = simd::kLanes<V>, kPerRegister = sizeof(V) / sizeof(T);
  using Packed = Vec<P, 2 * kLanes>;
  const P* const first = static_cast<const P*>(taps);
  // The array of (im t, re t) pairs follows that of (re t, -im t) pairs, each with a row of `even`
  // pairs for every output of a cycle. For U = 2 and even = 6 the distance is 2 * 8 * 6 = 96
  // scalars.
  const ptrdiff_t outputs = 4 * ptrdiff_t{up}, second = 2 * outputs * even;
  // Where an odd last tap joins the real sum.
  constexpr int kLastLane = kOneBlock ? 0 : 2;
  ptrdiff_t p = start, j = 0;
  for (size_t done = 0; done < count; done += kOutputs) {
    std::array<const P*, kOutputs> x, t;
    Unroll<kOutputs>([&](auto m) VEK_INLINE_LAMBDA {
      // Entries are byte moves from the previous window, so p accumulates and the outputs must be
      // visited in order. The cast keeps the division signed: with a plain sizeof a negative entry
      // would become a huge unsigned number.
      p += table[j + m] / ptrdiff_t{sizeof(T)};
      x[m] = AsParts(src + p);
      t[m] = kOneBlock ? first : first + 2 * (j + m) * even;
    });
    const auto pair = [&](int r, ptrdiff_t k) VEK_INLINE_LAMBDA {
      return simd::Join(Load<V>(x[2 * r] + 2 * k), Load<V>(x[2 * r + 1] + 2 * k));
    };
    const auto tapPair = [&](int r, ptrdiff_t offset, ptrdiff_t k) VEK_INLINE_LAMBDA {
      return simd::Join(Load<V>(t[2 * r] + offset + 2 * k), Load<V>(t[2 * r + 1] + offset + 2 * k));
    };
    std::array<Packed, kOutputs / 2> re{}, im{};
    ptrdiff_t k = 0;
    for (; k + kPerRegister <= delay; k += kPerRegister) {
      Unroll<kOutputs / 2>([&](auto r) VEK_INLINE_LAMBDA {
        const Packed samples = pair(r, k);
        // Each lane pair adds x.re * re t and x.im * -im t separately, and only the final fold
        // joins them into the real part. The other array does the same for the imaginary part.
        re[r] = re[r] + samples * tapPair(r, 0, k);
        im[r] = im[r] + samples * tapPair(r, second, k);
      });
    }
    std::array<P, kOutputs * kLanes> reLanes, imLanes;
    Unroll<kOutputs / 2>([&](auto r) VEK_INLINE_LAMBDA {
      Store(reLanes.data() + 2 * r * kLanes, re[r]);
      Store(imLanes.data() + 2 * r * kLanes, im[r]);
    });
    Unroll<kOutputs>([&](auto m) VEK_INLINE_LAMBDA {
      P* const reOwn = reLanes.data() + m * kLanes;
      P* const imOwn = imLanes.data() + m * kLanes;
      // Reached only in single precision with an odd number of taps: five taps leave tap 4. In
      // double precision a 16-byte half holds one tap, so k always reaches delay and lanes 2 and
      // 3, which do not exist there, are not touched.
      if (k < delay) {
        const P xr = Load<P>(x[m] + 2 * k), xi = Load<P>(x[m] + 2 * k + 1);
        reOwn[kLastLane] = reOwn[kLastLane] + xr * Load<P>(t[m] + 2 * k);
        reOwn[kLastLane + 1] = reOwn[kLastLane + 1] + xi * Load<P>(t[m] + 2 * k + 1);
        imOwn[0] = imOwn[0] + xr * Load<P>(t[m] + second + 2 * k);
        imOwn[1] = imOwn[1] + xi * Load<P>(t[m] + second + 2 * k + 1);
      }
      Store(dst + done + m, T{simd::SumOfHalves(Load<V>(reOwn)), simd::SumOfHalves(Load<V>(imOwn))});
    });
    j += kOutputs;
    // Passes of four always end exactly at a cycle's end, as outputs is 4U. The extra table entry
    // then leads from the last window to the next base.
    if (j == outputs) {
      p += table[outputs] / ptrdiff_t{sizeof(T)};
      j = 0;
    }
  }
  return p;
}

}  // namespace

template <class T>
ptrdiff_t FirMrKernelComplex(const void* taps, const T* src, T* dst, size_t count, const int32_t* table, int32_t up,
                             ptrdiff_t start, int32_t delay, int32_t even) {
  // The choice is made once per call, so that the shared block and the lane of an odd last tap are
  // constants inside the loops. The tail picks that lane by the same test on U.
  const auto sums = up == 1 ? ComplexSums<true, T> : ComplexSums<false, T>;
  return sums(taps, src, dst, count, table, up, start, delay, even);
}

ptrdiff_t FirMrKernelRealTaps(const Vek32fc* taps, const Vek32fc* src, Vek32fc* dst, size_t count, const int32_t* table,
                              int32_t up, ptrdiff_t start, int32_t delay) {
  using Eight = Vec<float, 8>;
  using Two = Vec<float, 2>;
  const float* const t = AsParts(taps);
  // With U = 1 each tap is stored twice in a row, so a plain load lines it up with both the real
  // and the imaginary part of its sample.
  if (up == 1) {
    const ptrdiff_t step = table[1] - table[0];
    ptrdiff_t p = start + table[0];
    for (size_t done = 0; done < count; ++done, p += step) {
      const float* x = AsParts(src + p);
      Eight sum{};
      ptrdiff_t i = 0;
      for (; i + 4 <= delay; i += 4) sum = sum + Load<Eight>(x + 2 * i) * Load<Eight>(t + 2 * i);
      // The lanes are folded down to one complex number before the leftover taps are added one by
      // one. Six taps take one pass of four, the folds, then taps 4 and 5.
      const auto half = simd::LowHalf(sum) + simd::HighHalf(sum);
      Two folded = simd::LowHalf(half) + simd::HighHalf(half);
      for (; i < delay; ++i) folded = folded + Load<Two>(x + 2 * i) * Load<Two>(t + 2 * i);
      Store(dst + done, folded);
    }
    // p also contains table[0], which the next run adds again, so the base is computed without it.
    return start + static_cast<ptrdiff_t>(count) * step;
  }
  const ptrdiff_t outputs = 4 * ptrdiff_t{up};
  ptrdiff_t b = start;
  for (size_t done = 0; done < count; done += outputs, b += table[outputs]) {
    for (ptrdiff_t g = 0; g < up; ++g) {
      const float* rows = t + 8 * g * delay;
      std::array<const double*, 4> x;
      // A complex sample is moved as one 8-byte double, purely to gather four of them. No
      // arithmetic is done on these values before they are viewed as floats again.
      Unroll<4>([&](auto r) VEK_INLINE_LAMBDA { x[r] = reinterpret_cast<const double*>(src + b + table[4 * g + r]); });
      Eight sum{};
      for (ptrdiff_t i = 0; i < delay; ++i) {
        const auto samples =
            simd::MakeVec<Vec<double, 4>>([&](int r) VEK_INLINE_LAMBDA { return Load<double>(x[r] + i); });
        // Each row holds the taps of four outputs in its even floats, and the duplication spreads
        // each over the real and imaginary lanes. The odd floats have no effect.
        sum = sum + simd::As<Eight>(samples) * Eight(_mm256_moveldup_ps(Load<Eight>(rows + 8 * i)));
      }
      // No fold is needed: each output owned two lanes throughout, so the register already holds
      // four complex results in order.
      Store(dst + done + 4 * g, sum);
    }
  }
  return b;
}

// The template bodies exist only in this file, so other files can link only to the types listed
// here. A new sample type needs its own line for each kernel it uses.
template ptrdiff_t FirMrKernelDense(const float*, const float*, float*, size_t, const int32_t*, const int32_t*,
                                    ptrdiff_t, int32_t);
template ptrdiff_t FirMrKernelDense(const double*, const double*, double*, size_t, const int32_t*, const int32_t*,
                                    ptrdiff_t, int32_t);
template ptrdiff_t FirMrKernelStep(const float*, const float*, float*, size_t, ptrdiff_t, int32_t, int32_t);
template ptrdiff_t FirMrKernelStep(const double*, const double*, double*, size_t, ptrdiff_t, int32_t, int32_t);
template ptrdiff_t FirMrKernelTable(const float*, const float*, float*, size_t, const int32_t*, const int32_t*,
                                    ptrdiff_t, int32_t);
template ptrdiff_t FirMrKernelTable(const double*, const double*, double*, size_t, const int32_t*, const int32_t*,
                                    ptrdiff_t, int32_t);
template ptrdiff_t FirMrKernelComplex(const void*, const Vek32fc*, Vek32fc*, size_t, const int32_t*, int32_t, ptrdiff_t,
                                      int32_t, int32_t);
template ptrdiff_t FirMrKernelComplex(const void*, const Vek64fc*, Vek64fc*, size_t, const int32_t*, int32_t, ptrdiff_t,
                                      int32_t, int32_t);

}  // namespace vek::fir
