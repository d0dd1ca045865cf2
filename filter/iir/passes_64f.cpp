// The vector passes with real double-precision taps.
#include "filter/iir/pass_loops.h"
#include "filter/iir/passes.h"

namespace vek::iir {
namespace {

using Four = Samples<double, kLookAhead>;

// Four outputs of order 4 or more. The first two take each group of terms in pieces, the other two as a whole.
template <bool kHalfAligned, class Terms>
VEK_INLINE Four LongFirSum(Terms p, int count) {
  // Both groupings are computed for all four outputs, and the splice then keeps outputs 0 and 1 of
  // early and 2 and 3 of late.
  Four early{}, late{};
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    const Four p0 = p(k), p1 = p(k + 1), newer = GroupSum(p, k + 2, 2);
    // For the first four terms, early is ((0 + p0) + p1) + (p2 + p3), or (0 + (p0 + p1)) + (p2 +
    // p3) if kHalfAligned; late adds all four as one group.
    early = (kHalfAligned ? early + (p0 + p1) : (early + p0) + p1) + newer;
    late = late + ((p0 + p1) + newer);
  }
  const Four sum = Splice<2>(early, late);
  return k < count ? sum + GroupSum(p, k, count - k) : sum;
}

// The shares of four feed-forward values in their outputs. None meets the zero weight that it has in an earlier one.
VEK_INLINE Four FeedForwardShare(const double* w, const RecRow<double>* feedRows) {
  const auto share = [=](int k) VEK_INLINE_LAMBDA { return feedRows[k].Times(Four::Broadcast(w + k)); };
  // Output 0 comes before w[1], whose weight there is zero. Splicing in a true zero matters when
  // w[1] is infinite or NaN: multiplying it by zero would give NaN and spoil output 0.
  const Four firstTwo = Splice<1>(Four{}, share(1)) + share(0);
  // Likewise w[2] and w[3] are added only to the last two outputs. The first two are taken from
  // firstTwo as it stands.
  return Splice<2>(firstTwo, firstTwo + (share(2) + Splice<3>(Four{}, Four::Load(w))));
}

// Adds the shares of the previous outputs, each order with its own grouping. Order 6 gives ((0 +
// (q(6) + q(5))) + (q(4) + q(3))) + (q(2) + q(1)).
template <class Terms>
VEK_INLINE Four FeedbackShare(Terms q, int order) {
  if (order == 1) return q(1);
  if (order == 2) return q(1) + q(2);
  if (order == 3) return q(2) + (q(1) + q(3));
  if (order == 4) return (q(4) + q(3)) + (q(2) + q(1));

  Four sum{};
  int lag = order;
  // Leaves one to four lags, which the returns below group in their own ways.
  for (; lag > 4; lag -= 4) sum = (sum + (q(lag) + q(lag - 1))) + (q(lag - 2) + q(lag - 3));
  if (lag == 1) return sum + q(1);
  if (lag == 2) return sum + (q(2) + q(1));
  if (lag == 3) return sum + ((q(1) + q(2)) + q(3));
  return (sum + ((q(2) + q(3)) + q(4))) + q(1);
}

// kSection matters only for order 2, and there only for the single outputs at the end: (w + q(2))
// + q(1) in a section, (q(1) + w) + q(2) otherwise.
template <bool kSection, class Order, class Data>
VEK_INLINE void Recurse(const double* work, double* y, ptrdiff_t len, const RecRow<double>* rows, Order order,
                        Output<double, Data> output) {
  RunRecursion(
      work, y, len, rows, order, output,
      [=](const double* w, auto q)
          VEK_INLINE_LAMBDA { return FeedbackShare(q, order) + FeedForwardShare(w, rows + order); },
      [=](auto w, auto q, const double*)
          VEK_INLINE_LAMBDA { return order == 2 && !kSection ? (q(1) + w) + q(2) : RealSingle(w, q, order); });
}

}  // namespace

template <class Data>
void FeedForwardPass(const Data* src, double* __restrict work, ptrdiff_t len, const FwdTap<double>* taps,
                     int anyOrder) {
  // Narrower data are summed like doubles at a multiple of 16.
  const ptrdiff_t misalignment = std::same_as<Data, double> ? simd::Misalignment(src, 16) : 0;
  simd::WithConstant<1, 2, 3>(simd::kOrAsItIs, anyOrder, [&](auto order) VEK_INLINE_LAMBDA {
    FirPass<double, Data> pass{src, work, taps + order};
    // The order is a plain int only when it is none of 1, 2 and 3, so LongFirSum gets at least
    // five terms.
    if constexpr (std::same_as<decltype(order), int>) {
      // This run takes every full group of four, so the next one, for the other grouping, then
      // finds nothing left to do.
      if (misalignment == 8)
        pass.template Run<4>(len, [=](auto p) VEK_INLINE_LAMBDA { return LongFirSum<true>(p, order + 1); });
      pass.template Run<4>(len, [=](auto p) VEK_INLINE_LAMBDA { return LongFirSum<false>(p, order + 1); });
      pass.template Run<1>(len, [=](auto p) VEK_INLINE_LAMBDA { return AddInTurn(Value<double>{}, p, 0, order); });
    } else {
      // With order 2 and an aligned source, full blocks of eight add the two newer terms first.
      // For terms 1e16, -1e16 and 1 that gives 0 in the default rounding mode, while the grouping
      // of the remaining outputs, (p(0) + p(1)) + p(2), gives 1.
      if (order == 2 && misalignment == 0)
        pass.template Run<4>(len - len % 8, [](auto p) VEK_INLINE_LAMBDA { return p(0) + (p(1) + p(2)); });
      const auto grouped = [=](auto p) VEK_INLINE_LAMBDA { return GroupSum(p, 0, order + 1); };
      pass.template Run<4>(len, grouped);
      pass.template Run<1>(len, grouped);
    }
  });
}

template <class Data>
void RecursivePass(const double* work, double* y, ptrdiff_t len, const RecRow<double>* rows, int anyOrder,
                   Output<double, Data> output) {
  simd::WithConstant<1, 2, 3, 4>(simd::kOrAsItIs, anyOrder, [&](auto order) VEK_INLINE_LAMBDA {
    Recurse<false>(work, y, len, rows, order, output);
  });
}

// The order is a constant, so the two previous outputs stay in registers. The empty Output stores
// nothing, as the results are already in y.
void SectionRecursivePass_64f(const double* work, double* y, ptrdiff_t len, const RecRow<double>* rows) {
  Recurse<true>(work, y, len, rows, simd::Index<2>{}, Output<double, double>{});
}

// Four sample types share the double taps. The pass bodies are in this file alone, so a fifth
// needs a line for each pass.
template void FeedForwardPass(const double*, double*, ptrdiff_t, const FwdTap<double>*, int);
template void FeedForwardPass(const float*, double*, ptrdiff_t, const FwdTap<double>*, int);
template void FeedForwardPass(const int32_t*, double*, ptrdiff_t, const FwdTap<double>*, int);
template void FeedForwardPass(const int16_t*, double*, ptrdiff_t, const FwdTap<double>*, int);
template void RecursivePass(const double*, double*, ptrdiff_t, const RecRow<double>*, int, Output<double, double>);
template void RecursivePass(const double*, double*, ptrdiff_t, const RecRow<double>*, int, Output<double, float>);
template void RecursivePass(const double*, double*, ptrdiff_t, const RecRow<double>*, int, Output<double, int32_t>);
template void RecursivePass(const double*, double*, ptrdiff_t, const RecRow<double>*, int, Output<double, int16_t>);

}  // namespace vek::iir
