// The loops of the vector passes, and the sums that several of them share.
#pragma once

#include "filter/iir/output.h"
#include "filter/iir/tables.h"

namespace vek::iir {

// The terms of the feed-forward sums of kCount consecutive outputs. Term 0 has the oldest input.
template <class T, int kCount, class Data>
struct FirTerms {
  const Data* src;
  const FwdTap<T>* oldestTap;

  VEK_INLINE Samples<T, kCount> Input(int k) const { return Samples<T, kCount>::Load(src + k); }
  VEK_INLINE const FwdTap<T>& Tap(int k) const { return oldestTap[-k]; }
  VEK_INLINE Samples<T, kCount> operator()(int k) const { return Tap(k).Times(Input(k)); }
};

// A feed-forward pass, which is run in stretches that may differ in their sums.
template <class T, class Data>
struct FirPass {
  const Data* src;
  T* work;
  const FwdTap<T>* oldestTap;
  ptrdiff_t done = 0;

  // Stores sum(terms), kCount outputs at a time, as long as they lie before end.
  template <int kCount, class Sum>
  VEK_INLINE void Run(ptrdiff_t end, Sum sum) {
    for (; done + kCount <= end; done += kCount)
      sum(FirTerms<T, kCount, Data>{src + done, oldestTap}).Store(work + done);
  }
};

// Terms k to k + count - 1, for a count of 1 to 4: neighbours first.
template <class Terms>
VEK_INLINE auto GroupSum(Terms p, int k, int count) {
  if (count == 1) return p(k);
  if (count == 2) return p(k) + p(k + 1);
  if (count == 3) return (p(k) + p(k + 1)) + p(k + 2);
  return (p(k) + p(k + 1)) + (p(k + 2) + p(k + 3));
}

// sum and the terms from first to last, one after the other.
template <class S, class Terms>
VEK_INLINE S AddInTurn(S sum, Terms p, int first, int last) {
  for (int k = first; k <= last; ++k) sum = sum + p(k);
  return sum;
}

// Zero and the feedback terms q(order) to q(1), the oldest first.
template <class Terms>
VEK_INLINE auto OldestFirst(Terms q, int order) {
  decltype(q(1)) sum{};
  for (int lag = order; lag >= 1; --lag) sum = sum + q(lag);
  return sum;
}

// One output of a real recursion, from its feed-forward value and the terms q(lag) = c[lag]·y[n - lag].
template <class S, class Terms>
VEK_INLINE S RealSingle(S w, Terms q, int order) {
  if (order == 1) return q(1) + w;
  if (order == 2) return (w + q(2)) + q(1);
  if (order == 3) return (q(1) + q(2)) + (w + q(3));
  if (order == 4) return (q(1) + q(2)) + ((q(3) + q(4)) + w);
  return OldestFirst(q, order) + w;
}

// A recursive pass of four outputs a step. step(w, q) gives them from the address of their feed-forward values and
// q(lag), the shares of y[n - lag] in all four. single(w, q, y) gives one of the outputs left over, at the address y.
// If the order is an Index, the previous outputs stay in registers.
template <class T, class Order, class Data, class Step, class Single>
VEK_INLINE void RunRecursion(const T* work, T* y, ptrdiff_t len, const RecRow<T>* rows, Order order,
                             Output<T, Data> output, Step step, Single single) {
  using Four = Samples<T, kLookAhead>;
  constexpr bool kInRegisters = !std::same_as<Order, int>;
  std::array<Four, kLookAhead> recent{};
  if constexpr (kInRegisters)
    simd::Unroll<Order::value>([&](auto k) VEK_INLINE_LAMBDA { recent[k] = Four::Broadcast(y + order - 1 - k); });

  ptrdiff_t n = order;
  for (; n - order + kLookAhead <= len; n += kLookAhead) {
    const Four next = step(work + (n - order), [&](int lag) VEK_INLINE_LAMBDA {
      return rows[lag - 1].Times(kInRegisters ? recent[(lag - 1) % kLookAhead] : Four::Broadcast(y + n - lag));
    });
    next.Store(y + n);
    output.Store(n, next);
    simd::Unroll<kLookAhead>([&](auto k) VEK_INLINE_LAMBDA { recent[k] = next.template Spread<kLookAhead - 1 - k>(); });
  }
  for (; n - order < len; ++n) {
    const auto q = [&](int lag) VEK_INLINE_LAMBDA { return rows[lag - 1].Times(ValueAt(y, n - lag)); };
    const Value<T> next = single(ValueAt(work, n - order), q, y + n);
    next.Store(y + n);
    output.Store(n, next);
  }
}

}  // namespace vek::iir
