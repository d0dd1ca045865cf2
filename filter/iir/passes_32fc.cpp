// The vector passes with complex single-precision taps.
#include "filter/iir/pass_loops.h"
#include "filter/iir/passes.h"

namespace vek::iir {
namespace {

using T = Vek32fc;
using Four = Samples<T, kLookAhead>;

// For a source at a multiple of 32: whole complex products, in groups of four.
template <class Terms>
VEK_INLINE Four SumOfProducts(Terms t, int count) {
  // Up to four terms are returned without the zero start of the longer sums.
  if (count <= 4) return GroupSum(t, 0, count);
  Four sum{};
  int k = 0;
  for (; k + 4 <= count; k += 4) sum = sum + GroupSum(t, k, 4);
  return k < count ? sum + GroupSum(t, k, count - k) : sum;
}

// For any other, and for the last outputs: the products by the taps' real parts (p) and imaginary parts (q) apart.
template <class Terms>
VEK_INLINE auto SumOfParts(Terms t, int count) {
  // For each k, p(k) + q(k) is the complex product of one tap and one input. Keeping the halves
  // apart lets them be added in another order, which can round differently from SumOfProducts.
  const auto p = [=](int k) VEK_INLINE_LAMBDA { return t.Tap(k).ByReal(t.Input(k)); };
  const auto q = [=](int k) VEK_INLINE_LAMBDA { return t.Tap(k).ByImag(t.Input(k)); };
  if (count <= 2) return GroupSum(t, 0, count);
  if (count == 3) return (p(0) + p(1)) + ((p(2) + q(0)) + (q(1) + q(2)));
  if (count == 4) return GroupSum(p, 0, 4) + GroupSum(q, 0, 4);

  decltype(t(0)) sum{};
  int k = 0;
  // A single output adds p(k) and q(k) term by term, while four outputs at once add them in
  // groups. The last outputs of a chunk can therefore round differently from their neighbours.
  if constexpr (std::same_as<decltype(sum), Value<T>>) {
    for (; k < count; ++k) sum = (sum + p(k)) + q(k);
  } else {
    for (; k + 4 <= count; k += 4) sum = (sum + GroupSum(p, k, 4)) + GroupSum(q, k, 4);
    // Three terms are left over. For a count of 7, k is 4 and this is (sum + (q(5) + q(6))) +
    // ((p(4) + p(5)) + (p(6) + q(4))).
    if (count - k == 3) return (sum + GroupSum(q, k + 1, 2)) + (GroupSum(p, k, 2) + (p(k + 2) + q(k)));
    if (k < count) return sum + (GroupSum(p, k, count - k) + GroupSum(q, k, count - k));
  }
  return sum;
}

// Four outputs. The rows of the feed-forward values leave out the weight 1 that each has in its own output.
template <class Terms>
VEK_INLINE Four RecursionStep(const T* w, Terms q, const RecRow<T>* feedRows, int order) {
  // Only k = 0 to 2 have a share, as w[3] enters no output but its own. Four::Load(w) then adds
  // the weight 1 of all four values at once.
  const auto share = [=](int k) VEK_INLINE_LAMBDA { return feedRows[k].Times(Four::Broadcast(w + k)); };
  const auto feedTogether = [=](Four sum) VEK_INLINE_LAMBDA {
    return (sum + Four::Load(w)) + ((share(1) + share(0)) + share(2));
  };
  const auto feedInTurn = [=](Four sum)
                              VEK_INLINE_LAMBDA { return (((sum + share(0)) + Four::Load(w)) + share(1)) + share(2); };
  if (order == 1) return feedTogether(q(1));
  if (order == 2) return feedInTurn(q(2) + q(1));

  Four sum{};
  int lag = order;
  // Takes lags in pairs, the newer of each pair first: order 4 adds q(3), q(4), q(1), q(2). An odd
  // order leaves q(1) for the return.
  for (; lag >= 2; lag -= 2) sum = (sum + q(lag - 1)) + q(lag);
  // Even orders from 4 up end with feedTogether and odd ones with feedInTurn, the reverse of the
  // fixed orders 1 and 2 above.
  return lag == 0 ? feedTogether(sum) : feedInTurn(sum + q(1));
}

}  // namespace

template <class Data>
void FeedForwardPass(const Data* src, T* __restrict work, ptrdiff_t len, const FwdTap<T>* taps, int anyOrder) {
  // For complex float data the grouping, and so the last bits of the result, depends on the
  // address of src. Narrower data take the aligned way at any address.
  const bool aligned = !std::same_as<Data, T> || simd::IsAligned(src, 32);
  simd::WithConstant<1, 2, 3>(simd::kOrAsItIs, anyOrder, [&](auto order) VEK_INLINE_LAMBDA {
    FirPass<T, Data> pass{src, work, taps + order};
    const auto parts = [=](auto t) VEK_INLINE_LAMBDA { return SumOfParts(t, order + 1); };
    if (aligned) {
      // With order 2, whole products cover only full blocks of eight outputs. A len of 14 gives 8
      // by products, then 4 and 2 by parts.
      const ptrdiff_t end = order == 2 ? len - len % 8 : len;
      pass.template Run<4>(end, [=](auto t) VEK_INLINE_LAMBDA { return SumOfProducts(t, order + 1); });
    }
    // Goes on from pass.done: it does all the groups of four for an unaligned source, and
    // otherwise just those the run above left.
    pass.template Run<4>(len, parts);
    pass.template Run<1>(len, parts);
  });
}

template <class Data>
void RecursivePass(const T* work, T* y, ptrdiff_t len, const RecRow<T>* rows, int anyOrder, Output<T, Data> output) {
  simd::WithConstant<1, 2>(simd::kOrAsItIs, anyOrder, [&](auto order) VEK_INLINE_LAMBDA {
    RunRecursion(
        work, y, len, rows, order, output,
        [=](const T* w, auto q) VEK_INLINE_LAMBDA { return RecursionStep(w, q, rows + order, order); },
        [=](Value<T> w, auto q, const T* next) VEK_INLINE_LAMBDA {
          // The product with the previous output is split, and one half joins w before the other
          // is added. This needs y[n - 1] itself rather than q(1), which is why the address of the
          // output is passed in.
          if (order == 1) return rows[0].OfReal(ValueAt(next, -1)) + (w + rows[0].OfImag(ValueAt(next, -1)));
          if (order == 2) return (q(1) + w) + q(2);
          return OldestFirst(q, order) + w;
        });
  });
}

// One pair of passes for each sample type used with these taps. The definitions are in this file
// alone, so another type must be added here.
template void FeedForwardPass(const Vek32fc*, T*, ptrdiff_t, const FwdTap<T>*, int);
template void FeedForwardPass(const Vek16sc*, T*, ptrdiff_t, const FwdTap<T>*, int);
template void RecursivePass(const T*, T*, ptrdiff_t, const RecRow<T>*, int, Output<T, Vek32fc>);
template void RecursivePass(const T*, T*, ptrdiff_t, const RecRow<T>*, int, Output<T, Vek16sc>);

}  // namespace vek::iir
