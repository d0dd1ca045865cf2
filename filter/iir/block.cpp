#include "filter/iir/block.h"

#include "core/convert.h"
#include "core/record_layout.h"
#include "filter/iir/delay_line.h"
#include "filter/iir/steps.h"

namespace vek::iir {
namespace {

template <class T>
constexpr int kBlock = kBlockSamples<T>;
template <class T>
using Block = Samples<T, kBlock<T>>;

// The matrix is built in double precision.
template <class T>
using Wide = std::conditional_t<ComplexElement<T>, Vek64fc, double>;

// Substitutes the block's earlier outputs into its later ones, in one row.
template <class T>
void UnrollFeedback(Wide<T>* row, const T* a, int order) {
  for (int column = 1; column < kBlockColumns; ++column) {
    const int terms = std::min(column, order);
    auto sum = ValueAt(row, column);
    for (int k = 1; k <= terms; ++k) {
      const auto tap = Value<Wide<T>>::Load(a + k), earlier = ValueAt(row, column - k);
      if constexpr (std::same_as<T, float>) {
        sum = k == terms && terms % 2 == 1 ? MulAdd(-tap, earlier, sum) : sum + -tap * earlier;
      } else if constexpr (std::same_as<T, Vek32fc>) {
        sum = sum - FusedProduct(tap, earlier);
      } else {
        sum = sum - tap * earlier;
      }
    }
    sum.Store(row + column);
  }
}

namespace lanes {
// Part kPart of each sample of one vector, then of the other.
template <int kLanes, int kPart>
constexpr int PartOfEach(int i) {
  return i / 2 * 2 + kPart + i % 2 * kLanes;
}
}  // namespace lanes

// The sum of value(i)·row(i) over kTerms terms, dealt in turn to kChains chains of fused multiply-adds.
template <int kTerms, int kChains, class ValueAt, class RowAt>
VEK_INLINE auto SumRows(ValueAt value, RowAt row) {
  std::array<decltype(row(0)), kChains> chains;
  simd::Unroll<kTerms>([&](auto i) VEK_INLINE_LAMBDA {
    if constexpr (i < kChains) chains[i] = value(i) * row(i);
    if constexpr (i >= kChains) chains[i % kChains] = simd::MulAdd(value(i), row(i), chains[i % kChains]);
  });
  if constexpr (kChains == 2) return chains[0] + chains[1];
  if constexpr (kChains == 4) return (chains[0] + chains[1]) + (chains[2] + chains[3]);
}

// One block of outputs from its N + kBlock inputs, and the N outputs before it, each repeated over a register.
template <class T, size_t N>
VEK_INLINE Block<T> BlockProduct(const T* matrix, const T* x, const std::array<Block<T>, N>& past) {
  constexpr int kInputs = N + kBlock<T>, kTerms = kInputs + N;
  const auto value = [&](auto i) VEK_INLINE_LAMBDA {
    if constexpr (i < kInputs) return Block<T>::Broadcast(x + i).v;
    if constexpr (i >= kInputs) return past[i - kInputs].v;
  };
  const auto rowsOf = [](const T* first) VEK_INLINE_LAMBDA {
    return [=](int i) VEK_INLINE_LAMBDA {
      return Block<T>::Load(first + (i < kInputs ? i : i + kBlockColumns - kBlock<T>)*kBlockColumns).v;
    };
  };
  if constexpr (!ComplexElement<T>) {
    return {SumRows < kTerms, N == 1 || N == 4 ? 2 : 4 > (value, rowsOf(matrix))};
  } else {
    // (re·re, im·im) and (re·im, im·re), lane by lane. The parts are put together once a block.
    constexpr int kLanes = Block<T>::kLanes;
    const auto straight = SumRows<kTerms, 2>(value, rowsOf(matrix));
    const auto crossed = SumRows<kTerms, 2>(value, rowsOf(matrix + BlockRows(N) * kBlockColumns));
    return {simd::SubAdd(simd::Shuffle<kLanes, lanes::PartOfEach<kLanes, 0>>(straight, crossed),
                         simd::Shuffle<kLanes, lanes::PartOfEach<kLanes, 1>>(straight, crossed))};
  }
}

// Writes len outputs to y. x begins with the N inputs before the first, and yHist holds the N outputs before it.
template <class T, int N>
void IirBlkFilter(const T* x, const T* yHist, T* y, int len, const T* matrix) {
  constexpr int K = kBlock<T>;
  // In a short last block, the inputs that are yet to come have no weight in the outputs that are stored.
  T padded[N + K] = {};
  if (const int rest = len % K) Copy(x + len - rest, padded, N + rest);

  std::array<Block<T>, N> past;
  simd::Unroll<N>([&](auto i) VEK_INLINE_LAMBDA { past[i] = Block<T>::Broadcast(yHist + i); });
  for (; len > 0; len -= K, x += K, y += K) {
    const Block<T> block = BlockProduct(matrix, len < K ? padded : x, past);
    if (len < K) return simd::StorePartial(y, block.v, len);
    block.Store(y);
    simd::Unroll<N>([&](auto i) VEK_INLINE_LAMBDA {
      if constexpr (i + K < N) past[i] = past[i + K];
      if constexpr (i + K >= N) past[i] = block.template Spread<i + K - N>();
    });
  }
}

}  // namespace

template <class T>
void IirBlkRun(const T* x, const T* yHist, T* y, int len, const State<T>& state) {
  static constexpr std::array<decltype(&IirBlkFilter<T, 1>), kMaxBlockOrder> kFilters{
      IirBlkFilter<T, 1>, IirBlkFilter<T, 2>, IirBlkFilter<T, 3>, IirBlkFilter<T, 4>,
      IirBlkFilter<T, 5>, IirBlkFilter<T, 6>, IirBlkFilter<T, 7>, IirBlkFilter<T, 8>};
  kFilters[state.delayLength - 1](x, yHist, y, len, AlignUp<const T>(state.recTaps, kBlockAlignment));
}

namespace {

// Keeps the last `size` samples of a signal that goes on with len more.
template <class T>
void Remember(const T* samples, int len, T* history, int size) {
  const int fresh = std::min(len, size);
  Move(history + fresh, history, size - fresh);
  Copy(samples + len - fresh, history + size - fresh, fresh);
}

// The first N samples after a start come from the delay line, and begin the history.
template <class T>
void StartUp(const T* src, T* dst, int len, GeneralState<T>& state) {
  const int kept = state.delayLength + kBlock<T>;
  Remember(src, len, state.histX, kept);
  for (int i = 0; i < len; ++i) IirBlkStep<T>(state, ValueAt(src, i)).Store(dst + i);
  Remember(dst, len, state.histY, kept);
  state.sampleCount += len;
}

template <class T>
void FilterOnGrid(const T* src, T* dst, int len, GeneralState<T>& state) {
  constexpr int K = kBlock<T>;
  const int order = state.delayLength, phase = state.blockPhase, kept = order + K;
  // A block reads inputs whose outputs an earlier block has written.
  T* const out = src == dst ? state.workBuffer : dst;

  // The head is the block under way, computed again from its start, and as many more as reach back before the chunk.
  const int head = std::min<int>(len, RoundUp(phase + order, K) - phase);
  Copy(state.histY + K - phase, state.headY, order);
  Copy(state.histX + K - phase, state.headX, order + phase);
  Copy(src, state.headX + order + phase, head);
  IirBlkRun<T>(state.headX, state.headY, state.headY + order, phase + head, state);
  Copy(state.headY + order + phase, out, head);
  if (len > head) IirBlkRun<T>(src + head - order, state.headY + phase + head, out + head, len - head, state);
  state.blockPhase = (phase + len) % K;

  Remember(src, len, state.histX, kept);
  Remember(out, len, state.histY, kept);
  if (out != dst) Copy(out, dst, len);
  RebuildLine<T>(state, state.histX + kept, state.histY + kept);
}

}  // namespace

template <class T>
void IirBlkMatrices(State<T>& state) {
  using W = Wide<T>;
  const int order = state.delayLength, rows = BlockRows(order), entries = rows * kBlockColumns;
  const T *b = state.taps, *a = b + order;

  W matrix[kParts<T> * BlockRows(kMaxBlockOrder) * kBlockColumns] = {};
  const auto entry = [&](int row, int column) { return matrix + row * kBlockColumns + column; };
  for (int column = 0; column < kBlockColumns; ++column) {
    for (int k = 0; k <= order; ++k) *entry(order + column - k, column) = Cast<W>(b[k]);
    for (int k = column + 1; k <= order; ++k) (-Value<W>::Load(a + k)).Store(entry(rows + column - k, column));
  }
  for (int row = 0; row < rows; ++row) UnrollFeedback(entry(row, 0), a, order);
  if constexpr (ComplexElement<T>)
    for (int i = 0; i < entries; ++i) matrix[entries + i] = {matrix[i].im, matrix[i].re};

  T* const area = AlignUp<T>(state.recTaps, kBlockAlignment);
  if constexpr (std::same_as<T, W>) {
    Copy(matrix, area, kParts<T> * entries);
  } else {
    // This conversion saturates, so the weights of an unstable filter stay finite.
    ConvertToFloat(AsParts(matrix), AsParts(area), kParts<T> * kParts<T> * entries);
  }
}

template <class T>
void IirBlkChunk(const T* src, T* dst, int len, GeneralState<T>& state) {
  const int steps = std::min(len, state.delayLength - state.sampleCount);
  if (steps > 0) StartUp(src, dst, steps, state);
  if (len > steps) FilterOnGrid(src + steps, dst + steps, len - steps, state);
}

template void IirBlkMatrices(State<float>&);
template void IirBlkMatrices(State<double>&);
template void IirBlkMatrices(State<Vek32fc>&);
template void IirBlkMatrices(State<Vek64fc>&);
template void IirBlkChunk(const float*, float*, int, GeneralState<float>&);
template void IirBlkChunk(const double*, double*, int, GeneralState<double>&);
template void IirBlkChunk(const Vek32fc*, Vek32fc*, int, GeneralState<Vek32fc>&);
template void IirBlkChunk(const Vek64fc*, Vek64fc*, int, GeneralState<Vek64fc>&);
template void IirBlkRun(const float*, const float*, float*, int, const State<float>&);
template void IirBlkRun(const double*, const double*, double*, int, const State<double>&);
template void IirBlkRun(const Vek32fc*, const Vek32fc*, Vek32fc*, int, const State<Vek32fc>&);
template void IirBlkRun(const Vek64fc*, const Vek64fc*, Vek64fc*, int, const State<Vek64fc>&);

}  // namespace vek::iir
