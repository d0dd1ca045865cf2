// The vector passes with real single-precision taps.
#include "filter/iir/pass_loops.h"
#include "filter/iir/passes.h"

namespace vek::iir {
namespace {

using Four = Samples<float, kLookAhead>;

// Adds count = order + 1 terms, the oldest first, in groups of four and then the rest. Seven terms
// give (sum + p(6)) + (p(4) + p(5)), where sum holds the group of p(0) to p(3).
template <class Terms>
VEK_INLINE auto FirSum(Terms p, int count) {
  if (count <= 4) return GroupSum(p, 0, count);
  // Only sums of more than four terms start from zero.
  decltype(p(0)) sum{};
  int k = 0;
  for (; k + 4 <= count; k += 4) sum = sum + GroupSum(p, k, 4);
  if (count - k == 3) return (sum + p(k + 2)) + GroupSum(p, k, 2);
  return k < count ? sum + GroupSum(p, k, count - k) : sum;
}

// Four outputs. u0, u1, u2 and v are the shares of their four feed-forward values.
template <class Terms>
VEK_INLINE Four RecursionStep(const float* w, Terms q, const RecRow<float>* feedRows, int order) {
  // Row k holds the weights of w[k] in the four outputs. For order 1 with c[1] = 0.5, row 0 is 1,
  // 0.5, 0.25, 0.125.
  const Four u0 = feedRows[0].Times(Four::Broadcast(w));
  const Four u1 = feedRows[1].Times(Four::Broadcast(w + 1));
  const Four u2 = feedRows[2].Times(Four::Broadcast(w + 2));
  // w[3] reaches only the last output, with weight 1, so it needs no row: v is 0, 0, 0, w[3].
  const Four v = Splice<3>(Four{}, Four::Load(w));
  const Four feed = (u0 + u1) + (u2 + v);
  const auto fourFrom = [&](int lag) VEK_INLINE_LAMBDA { return (q(lag) + q(lag - 1)) + (q(lag - 2) + q(lag - 3)); };

  if (order == 1) return (q(1) + u0) + ((u1 + u2) + v);
  if (order == 2) return (q(2) + q(1)) + feed;
  if (order == 3) return ((q(3) + q(2)) + v) + ((q(1) + u0) + (u1 + u2));
  if (order == 4) return fourFrom(4) + feed;

  Four sum{};
  int lag = order;
  // Stops with one to four lags left, not zero, because the last ones are grouped with the
  // feed-forward shares. Order 8 takes lags 8 to 5 here and 4 to 1 in the final return.
  for (; lag > 4; lag -= 4) sum = sum + fourFrom(lag);
  if (lag == 1) return sum + (((q(1) + u0) + v) + (u1 + u2));
  if (lag == 2) return sum + ((q(2) + q(1)) + feed);
  if (lag == 3) return (sum + v) + ((u1 + u2) + ((q(3) + q(2)) + (q(1) + u0)));
  return sum + (fourFrom(4) + feed);
}

}  // namespace

template <class Data>
void FeedForwardPass(const Data* src, float* __restrict work, ptrdiff_t len, const FwdTap<float>* taps, int anyOrder) {
  simd::WithConstant<1, 2, 3>(simd::kOrAsItIs, anyOrder, [&](auto order) VEK_INLINE_LAMBDA {
    // Term k pairs src[i + k] with taps[order - k], hence the start at the last tap.
    FirPass<float, Data> pass{src, work, taps + order};
    const auto grouped = [=](auto p) VEK_INLINE_LAMBDA { return FirSum(p, order + 1); };
    // The three runs share pass.done, so each goes on where the one before stopped: a len of 15 is
    // done as 8, 4 and three single outputs.
    pass.template Run<8>(len, grouped);
    pass.template Run<4>(len, grouped);
    pass.template Run<1>(len, [=](auto p) VEK_INLINE_LAMBDA {
      return order <= 3 ? grouped(p) : AddInTurn(Value<float>{}, p, 0, order);
    });
  });
}

template <class Data>
void RecursivePass(const float* work, float* y, ptrdiff_t len, const RecRow<float>* rows, int anyOrder,
                   Output<float, Data> output) {
  // Orders 1 to 4 become constants, which lets RunRecursion keep the previous outputs in
  // registers. The rows of the feed-forward values follow the `order` feedback rows, hence rows +
  // order.
  simd::WithConstant<1, 2, 3, 4>(simd::kOrAsItIs, anyOrder, [&](auto order) VEK_INLINE_LAMBDA {
    RunRecursion(
        work, y, len, rows, order, output,
        [=](const float* w, auto q) VEK_INLINE_LAMBDA { return RecursionStep(w, q, rows + order, order); },
        [=](auto w, auto q, const float*) VEK_INLINE_LAMBDA { return RealSingle(w, q, order); });
  });
}

// The template bodies are visible only in this file, so a new sample type needs its own lines here
// to link.
template void FeedForwardPass(const float*, float*, ptrdiff_t, const FwdTap<float>*, int);
template void FeedForwardPass(const int16_t*, float*, ptrdiff_t, const FwdTap<float>*, int);
template void RecursivePass(const float*, float*, ptrdiff_t, const RecRow<float>*, int, Output<float, float>);
template void RecursivePass(const float*, float*, ptrdiff_t, const RecRow<float>*, int, Output<float, int16_t>);

}  // namespace vek::iir
