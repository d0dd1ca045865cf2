// The vector passes with complex double-precision taps. They take two outputs at a time.
#include "filter/iir/pass_loops.h"
#include "filter/iir/passes.h"

namespace vek::iir {
namespace {

using T = Vek64fc;
using One = Value<T>;
using Two = Samples<T, 2>;

// The terms in groups. From the second group on, the two outputs differ in where the sum so far joins.
template <class Terms>
VEK_INLINE Two SumInGroups(Terms p, int count, int groupSize) {
  // p(k) is term k for both outputs at once, and the last index given to AddInTurn is included. A
  // first group of 4 therefore starts at p(0) and adds p(1) to p(3).
  Two sum = AddInTurn(p(0), p, 1, std::min(count, groupSize) - 1);
  for (int k = groupSize; k < count; k += groupSize) {
    const int size = std::min(count - k, groupSize);
    const Two p0 = p(k);
    // Only the last group can be short, so both early returns end the sum. With 7 terms in groups
    // of 4, k = 4 leaves size 3, which passes both tests, and p(6) is added at the end.
    if (size == 1) return p0 + sum;
    const Two p1 = p(k + 1);
    if (size == 2) return (p0 + p1) + sum;
    // Splice<1> takes the first output from its first argument and the second from the other. The
    // two hold the same terms and differ only in rounding, so merging the groupings would change
    // the last bits.
    sum = AddInTurn(Splice<1>((p0 + p1) + sum, (p0 + sum) + p1), p, k + 2, k + size - 1);
  }
  return sum;
}

template <class Data>
void SumInOrder(const Data* src, T* work, ptrdiff_t len, const FwdTap<T>* taps, auto order) {
  FirPass<T, Data> pass{src, work, taps + order};
  const auto sum = [=](auto p) VEK_INLINE_LAMBDA { return AddInTurn(p(0), p, 1, order); };
  // The pairs go first and the single pass then takes an odd last output. Both runs work on the
  // same pass object, so their order matters.
  pass.template Run<2>(len, sum);
  pass.template Run<1>(len, sum);
}

// The groupings of the recursion. Those for an output at a multiple of 16 are marked.
enum class Variant { kOrder1, kOrder2, kOrder2Aligned, kOrder4Aligned, kGeneral };

// y[n] and y[n + 1]. p(lag) and q(lag) are the shares of y[n - lag] in the two, and carried is that of w0 in the
// second.
template <Variant kVariant, class P, class Q>
VEK_INLINE std::array<One, 2> PairOfOutputs(One w0, One w1, One carried, P p, Q q, int order) {
  if constexpr (kVariant == Variant::kOrder1) {
    // The second output does not use y[n], so neither waits for the other. With a feedback weight
    // of 0.5, y[n - 1] = 4 and w0 = w1 = 1, the first is 2 + 1 = 3. The second is 1 + 1 + 0.5 =
    // 2.5, which equals 1 + 0.5 · 3.
    return {p(1) + w0, (q(1) + w1) + carried};
  } else if constexpr (kVariant == Variant::kOrder2) {
    return {(p(2) + p(1)) + w0, ((q(1) + q(2)) + w1) + carried};
  } else if constexpr (kVariant == Variant::kOrder2Aligned) {
    return {(p(2) + p(1)) + w0, ((q(1) + carried) + q(2)) + w1};
  } else if constexpr (kVariant == Variant::kOrder4Aligned) {
    return {(((p(4) + w0) + p(3)) + p(2)) + p(1), q(1) + ((((q(4) + w1) + q(3)) + q(2)) + carried)};
  } else {
    One first{}, second{};
    int lag = order;
    // Order 5 takes lags 5 and 4, then 3 and 2, and leaves lag 1 for the next line. The first
    // output adds each pair as one sum, the second adds its terms singly.
    for (; lag >= 2; lag -= 2) first = first + (p(lag) + p(lag - 1)), second = (second + q(lag - 1)) + q(lag);
    if (lag == 1) first = first + p(1), second = second + q(1);
    return {first + w0, (second + w1) + carried};
  }
}

template <Variant kVariant, class P>
VEK_INLINE One LoneOutput(One w, P p, int order) {
  if (kVariant == Variant::kOrder1) return p(1) + w;
  // Here w joins after two terms, but in a pair it joins right after p(4).
  if (kVariant == Variant::kOrder4Aligned) return (((p(4) + p(3)) + w) + p(2)) + p(1);
  if (kVariant == Variant::kGeneral) return OldestFirst(p, order) + w;
  return (p(1) + p(2)) + w;
}

template <Variant kVariant, class Data>
void Recurse(const T* work, T* y, ptrdiff_t len, const RecRow<T>* rows, int order, Output<T, Data> output) {
  y += order;
  // The `order` earlier outputs lie just before y. Order 1 has no y[-2], so a zero takes its place
  // and is not used.
  One last = ValueAt(y, -1), lastButOne = order > 1 ? ValueAt(y, -2) : One{};
  ptrdiff_t n = 0;
  const auto past = [&](int lag) VEK_INLINE_LAMBDA {
    // Lags 1 and 2 come from registers, so the loop need not read back what it has just stored.
    // The general variant loads every lag from y, relying on the stores of the step before.
    if (kVariant == Variant::kGeneral || lag > 2) return ValueAt(y, n - lag);
    return lag == 1 ? last : lastButOne;
  };
  const auto p = [&](int lag) VEK_INLINE_LAMBDA { return rows[lag - 1].weight[0].Times(past(lag)); };
  const auto q = [&](int lag) VEK_INLINE_LAMBDA { return rows[lag - 1].weight[1].Times(past(lag)); };
  const auto store = [&](ptrdiff_t i, One value) VEK_INLINE_LAMBDA {
    value.Store(y + i);
    output.Store(order + i, value);
  };

  for (; n + 2 <= len; n += 2) {
    const One w0 = ValueAt(work, n);
    const auto pair = PairOfOutputs<kVariant>(w0, ValueAt(work, n + 1), rows[0].weight[0].Times(w0), p, q, order);
    // The pair is complete by now, so replacing the two kept outputs cannot disturb its terms.
    store(n, lastButOne = pair[0]);
    store(n + 1, last = pair[1]);
  }
  if (n < len) store(n, LoneOutput<kVariant>(ValueAt(work, n), p, order));
}

}  // namespace

template <class Data>
void FeedForwardPass(const Data* src, T* work, ptrdiff_t len, const FwdTap<T>* taps, int anyOrder) {
  if constexpr (std::same_as<Data, T>) {
    // A sample fills 16 bytes, so either every element of work is aligned or none is. The address
    // thus selects the grouping, and with it the rounding of longer sums.
    const int groupSize = simd::IsAligned(work, 16) ? 8 : 4;
    simd::WithConstant<2>(simd::kOrAsItIs, anyOrder, [&](auto order) VEK_INLINE_LAMBDA {
      FirPass<T, T> pass{src, work, taps + order};
      pass.template Run<2>(len, [=](auto p) VEK_INLINE_LAMBDA {
        return order == 2 ? GroupSum(p, 0, 3) : SumInGroups(p, order + 1, groupSize);
      });
      pass.template Run<1>(len, [=](auto p) VEK_INLINE_LAMBDA { return AddInTurn(One{}, p, 0, order); });
    });
  } else if (anyOrder == 1) {
    SumInOrder(src, work, len, taps, simd::Index<1>{});
  } else {
    // Each input is converted once. The sums then replace the inputs, for no later output reads back.
    FirPass<T, Data> widening{src, work, taps};
    const auto input = [](auto p) VEK_INLINE_LAMBDA { return p.Input(0); };
    // The anyOrder samples of history are converted too. At order 2, output 0 reads work[0] to
    // work[2] and replaces work[0], which output 1 no longer needs.
    widening.template Run<2>(len + anyOrder, input);
    widening.template Run<1>(len + anyOrder, input);
    simd::WithConstant<2, 3, 4, 5, 6, 7>(simd::kOrAsItIs, anyOrder,
                                         [&](auto order) { SumInOrder<T>(work, work, len, taps, order); });
  }
}

template <class Data>
void RecursivePass(const T* work, T* y, ptrdiff_t len, const RecRow<T>* rows, int order, Output<T, Data> output) {
  const bool aligned = !std::same_as<Data, T> || simd::IsAligned(y, 16);
  if (order == 1) return Recurse<Variant::kOrder1>(work, y, len, rows, order, output);
  if (order == 2 && aligned) return Recurse<Variant::kOrder2Aligned>(work, y, len, rows, order, output);
  if (order == 2) return Recurse<Variant::kOrder2>(work, y, len, rows, order, output);
  // Order 4 on an unaligned y falls through to the general variant, as do order 3 and those above
  // 4.
  if (order == 4 && aligned) return Recurse<Variant::kOrder4Aligned>(work, y, len, rows, order, output);
  Recurse<Variant::kGeneral>(work, y, len, rows, order, output);
}

// The templates are defined in this source file, so other files can link only to the types listed
// here. A new Data type needs a line for each pass.
template void FeedForwardPass(const Vek64fc*, T*, ptrdiff_t, const FwdTap<T>*, int);
template void FeedForwardPass(const Vek32fc*, T*, ptrdiff_t, const FwdTap<T>*, int);
template void FeedForwardPass(const Vek32sc*, T*, ptrdiff_t, const FwdTap<T>*, int);
template void FeedForwardPass(const Vek16sc*, T*, ptrdiff_t, const FwdTap<T>*, int);
template void RecursivePass(const T*, T*, ptrdiff_t, const RecRow<T>*, int, Output<T, Vek64fc>);
template void RecursivePass(const T*, T*, ptrdiff_t, const RecRow<T>*, int, Output<T, Vek32fc>);
template void RecursivePass(const T*, T*, ptrdiff_t, const RecRow<T>*, int, Output<T, Vek32sc>);
template void RecursivePass(const T*, T*, ptrdiff_t, const RecRow<T>*, int, Output<T, Vek16sc>);

}  // namespace vek::iir
