// One sample through a filter in transposed direct form II: y = b[0]·x + d[0], then d[k] = d[k+1] + b[k+1]·x -
// a[k+1]·y. Each step returns y in the taps' type. The kinds differ only in how they round, which is part of the
// result.
#pragma once

#include "filter/iir/state.h"

namespace vek::iir {

// The delay line of an arbitrary order, where it stays in memory: d[k] = update(x, b[k+1], y, a[k+1], d[k+1]) for k
// from first to before end, 16 bytes at a time.
template <class T>
struct LineInMemory {
  State<T>& state;

  VEK_INLINE int Order() const { return state.delayLength; }
  VEK_INLINE Value<T> First() const { return ValueAt(state.dlyLine, 0); }

  template <class Update>
  VEK_INLINE void Shift(ptrdiff_t first, ptrdiff_t end, Value<T> x, Value<T> y, Update update) const {
    constexpr int kCount = 16 / sizeof(T);
    const T *b = state.taps + 1, *a = b + state.delayLength;
    T* const d = state.dlyLine;
    const auto shift = [=]<class S>(ptrdiff_t k, S) VEK_INLINE_LAMBDA {
      update(S{x.v}, S::Load(b + k), S{y.v}, S::Load(a + k), S::Load(d + k + 1)).Store(d + k);
    };
    ptrdiff_t k = first;
    for (; k + kCount <= end; k += kCount) shift(k, Samples<T, kCount>{});
    for (; k < end; ++k) shift(k, Value<T>{});
  }

  // d[k] = update(k, x, y, d[k+1]) over the whole line, kGroup values at a time from k and then one.
  template <int kGroup, class Update>
  VEK_INLINE void ShiftGroups(Value<T> x, Value<T> y, Update update) const {
    T* const d = state.dlyLine;
    const auto shift = [=]<class S>(ptrdiff_t k, S)
                           VEK_INLINE_LAMBDA { update(k, S{x.v}, S{y.v}, S::Load(d + k + 1)).Store(d + k); };
    const ptrdiff_t order = state.delayLength;
    ptrdiff_t k = 0;
    for (; k + kGroup <= order; k += kGroup) shift(k, Samples<T, kGroup>{});
    if (k < order) shift(k, Value<T>{});
  }
};

// The same line of a constant order held in registers, value by value, with the value after it that stays 0. Each
// value comes out as it does in memory, where the lanes of a wider step are independent.
template <class T, int kOrder>
struct LineInRegisters {
  const T* taps;
  std::array<Value<T>, kOrder + 1> d;

  VEK_INLINE static LineInRegisters Load(const State<T>& state) {
    LineInRegisters line{state.taps, {}};
    simd::Unroll<kOrder + 1>([&](auto k) VEK_INLINE_LAMBDA { line.d[k] = ValueAt(state.dlyLine, k); });
    return line;
  }
  VEK_INLINE void Store(State<T>& state) const {
    simd::Unroll<kOrder>([&](auto k) VEK_INLINE_LAMBDA { d[k].Store(state.dlyLine + k); });
  }

  VEK_INLINE simd::Index<kOrder> Order() const { return {}; }
  VEK_INLINE Value<T> First() const { return d[0]; }

  template <class Update>
  VEK_INLINE void Shift(ptrdiff_t first, ptrdiff_t end, Value<T> x, Value<T> y, Update update) {
    const T *b = taps + 1, *a = b + kOrder;
    simd::Unroll<kOrder>([&](auto k) VEK_INLINE_LAMBDA {
      if (k >= first && k < end) d[k] = update(x, ValueAt(b, k), y, ValueAt(a, k), d[k + 1]);
    });
  }

  // Pairs are computed as pairs, as in memory, so that every lane holds a sample.
  template <int kGroup, class Update>
  VEK_INLINE void ShiftGroups(Value<T> x, Value<T> y, Update update) {
    static_assert(kGroup == 1 || kGroup == 2);
    using Pair = Samples<T, 2>;
    constexpr int kPaired = kGroup == 2 ? kOrder & ~1 : 0;
    if constexpr (kGroup == 2) {
      simd::Unroll<kPaired / 2>([&](auto i) VEK_INLINE_LAMBDA {
        constexpr int k = 2 * i;
        const Pair next = Splice<1>(Pair{d[k + 1].v}, Pair{d[k + 2].v});
        const Pair both = update(k, Pair{x.v}, Pair{y.v}, next);
        d[k] = {both.template Spread<0>().v}, d[k + 1] = {both.template Spread<1>().v};
      });
    }
    simd::Unroll<kOrder - kPaired>([&](auto i) VEK_INLINE_LAMBDA {
      constexpr int k = kPaired + i;
      d[k] = update(k, x, y, d[k + 1]);
    });
  }
};

inline constexpr auto kUnfusedUpdate = [](auto x, auto b, auto y, auto a, auto next)
                                           VEK_INLINE_LAMBDA { return (x * b - y * a) + next; };

template <class T, class Line>
VEK_INLINE Value<T> UnfusedStep(const State<T>& state, Line& line, Value<T> x) {
  const Value<T> y = ValueAt(state.taps, 0) * x + line.First();
  line.Shift(0, line.Order(), x, y, kUnfusedUpdate);
  return y;
}

// The last value of an odd order is not fused.
template <std::floating_point T, class Line>
VEK_INLINE Value<T> FusedStep(const State<T>& state, Line& line, Value<T> input) {
  const Value<T> output = MulAdd(input, ValueAt(state.taps, 0), line.First());
  const int order = line.Order(), paired = order & ~1;
  line.Shift(0, paired, input, output, [](auto x, auto b, auto y, auto a, auto next) VEK_INLINE_LAMBDA {
    // The product is rounded before it is negated: clang would otherwise multiply -y, which rounds the other way in
    // the directed modes.
    if constexpr (std::same_as<T, float>) return MulAdd(x, b, -decltype(y){simd::Pin((y * a).v)}) + next;
    if constexpr (std::same_as<T, double>) return MulAdd(x, b, -MulAdd(y, a, -next));
  });
  line.Shift(paired, order, input, output, kUnfusedUpdate);
  return output;
}

template <ComplexElement T, class Line>
VEK_INLINE Value<T> TableStep(const State<T>& state, Line& line, Value<T> x) {
  constexpr int kTaps = StepGroup<T>::kTaps;
  const StepTable<T> table(state.bqTaps);
  Value<T> y;
  if constexpr (std::same_as<T, Vek32fc>) y = (line.First() + table.b0->ByReal(x)) + table.b0->ByImag(x);
  if constexpr (std::same_as<T, Vek64fc>) y = table.b0->Times(x) + line.First();
  line.template ShiftGroups<kTaps>(x, y, [&](ptrdiff_t k, auto u, auto v, auto next) VEK_INLINE_LAMBDA {
    const StepGroup<T>& group = table.groups[k / kTaps];
    return (group.b.Times(u) + group.c.Times(v)) + next;
  });
  return y;
}

// The arbitrary order.
template <class Data, class T, class Line>
VEK_INLINE Value<T> IirArbStep(const State<T>& state, Line& line, Value<T> x) {
  constexpr int kLeastTableOrder = std::same_as<T, Vek32fc> ? 4 : 1;
  if constexpr (ComplexElement<T>) {
    return line.Order() >= kLeastTableOrder ? TableStep(state, line, x) : UnfusedStep(state, line, x);
  } else if constexpr (std::same_as<T, Data>) {
    return FusedStep(state, line, x);
  } else {
    return UnfusedStep(state, line, x);
  }
}

template <class Data, class T>
VEK_INLINE Value<T> IirArbStep(State<T>& state, Value<T> x) {
  LineInMemory<T> line{state};
  return IirArbStep<Data>(state, line, x);
}

// The arbitrary order for a state with a block matrix, which has no step table.
template <class T, class Line>
VEK_INLINE Value<T> IirBlkStep(const State<T>& state, Line& line, Value<T> input) {
  if constexpr (ComplexElement<T>) {
    const Value<T> output = FusedProduct(ValueAt(state.taps, 0), input) + line.First();
    line.Shift(0, line.Order(), input, output, [](auto x, auto b, auto y, auto a, auto next) VEK_INLINE_LAMBDA {
      return (FusedProduct(b, x) - FusedProduct(a, y)) + next;
    });
    return output;
  } else {
    return FusedStep(state, line, input);
  }
}

template <class T>
VEK_INLINE Value<T> IirBlkStep(State<T>& state, Value<T> input) {
  LineInMemory<T> line{state};
  return IirBlkStep(state, line, input);
}

// The two delay values of a section, in memory or in registers. A step reads both before it sets either.
template <class T>
struct LineAt {
  T* d;

  VEK_INLINE Value<T> Get(int k) const { return ValueAt(d, k); }
  VEK_INLINE void Set(int k, Value<T> value) const { value.Store(d + k); }
  VEK_INLINE void SetBoth(Samples<T, 2> both) const { both.Store(d); }
};

template <class T>
struct SectionLine {
  std::array<Value<T>, kSectionOrder> d;

  VEK_INLINE Value<T> Get(int k) const { return d[k]; }
  VEK_INLINE void Set(int k, Value<T> value) { d[k] = value; }
  VEK_INLINE void SetBoth(Samples<T, 2> both) {
    d = {Value<T>{both.template Spread<0>().v}, Value<T>{both.template Spread<1>().v}};
  }
};

// One section, from its row of the step table.

template <class Line>
VEK_INLINE Value<float> RowStep(const SectionRow<float>& row, Line& d, Value<float> x) {
  const Value<float> y = ValueAt(row.b, 0) * x + d.Get(0);
  d.Set(0, (ValueAt(row.b, 1) * x + d.Get(1)) + ValueAt(row.c, 0) * y);
  d.Set(1, ValueAt(row.b, 2) * x + ValueAt(row.c, 1) * y);
  return y;
}

template <class Line>
VEK_INLINE Value<double> RowStep(const SectionRow<double>& row, Line& d, Value<double> x) {
  using Two = Samples<double, 2>;
  const Two y = Two::Load(row.b0) * Two{x.v} + Two{d.Get(0).v};
  const Two feedback = Two::Load(row.c) * y;
  d.SetBoth(Two::Load(row.b) * Two{x.v} + Splice<1>(feedback + Two{d.Get(1).v}, feedback));
  return {y.v};
}

template <class Line>
VEK_INLINE Value<Vek32fc> RowStep(const SectionRow<Vek32fc>& row, Line& d, Value<Vek32fc> x) {
  using Two = Samples<Vek32fc, 2>;
  const Value<Vek32fc> y = row.b0.Times(x) + d.Get(0);
  d.SetBoth((Splice<1>(Two{d.Get(1).v}, Two{}) + row.b.Times(Two{x.v})) + row.c.Times(Two{y.v}));
  return y;
}

template <class Line>
VEK_INLINE Value<Vek64fc> RowStep(const SectionRow<Vek64fc>& row, Line& d, Value<Vek64fc> x) {
  const Value<Vek64fc> y{simd::SubAdd(simd::RealTwice(x.v) * ValueAt(&row.b[0].tap, 0).v + d.Get(0).v,
                                      simd::ImagTwice(x.v) * ValueAt(&row.b[0].swapped, 0).v)};
  d.Set(0, (d.Get(1) + row.b[1].Times(x)) + row.c[0].Times(y));
  d.Set(1, row.c[1].Times(y) + row.b[2].Times(x));
  return y;
}

// One section, from its plain taps b0, b1, b2, a1, a2.

template <std::floating_point T, class Line>
VEK_INLINE Value<T> TapsStep(const T* taps, Line& d, Value<T> x) {
  const Value<T> y = MulAdd(x, ValueAt(taps, 0), d.Get(0));
  d.Set(0, MulAdd(-y, ValueAt(taps, 3), MulAdd(x, ValueAt(taps, 1), d.Get(1))));
  d.Set(1, MulAdd(-y, ValueAt(taps, 4), x * ValueAt(taps, 2)));
  return y;
}

template <class Line>
VEK_INLINE Value<Vek32fc> TapsStep(const Vek32fc* taps, Line& d, Value<Vek32fc> x) {
  // The delay value joins between the two halves of the product.
  const auto productPlus = [=](Value<Vek32fc> tap, Value<Vek32fc> delay) VEK_INLINE_LAMBDA {
    return Value<Vek32fc>{(simd::RealTwice(tap.v) * x.v + delay.v) + simd::ImagTwice(tap.v) * simd::TimesI(x.v)};
  };
  const Value<Vek32fc> y = productPlus(ValueAt(taps, 0), d.Get(0));
  d.Set(0, productPlus(ValueAt(taps, 1), d.Get(1)) - ValueAt(taps, 3) * y);
  d.Set(1, ValueAt(taps, 2) * x - ValueAt(taps, 4) * y);
  return y;
}

// Section `index` of a cascade, whose delay values d hold.
template <class Data, class T, class Line>
VEK_INLINE Value<T> IirBqStep(const State<T>& state, ptrdiff_t index, Line& d, Value<T> x) {
  constexpr int kLeastTableSections = 5;
  if constexpr (std::same_as<T, Vek32fc>) {
    if (state.sectionCount < kLeastTableSections) return TapsStep(state.taps + kSectionTaps * index, d, x);
  }
  if constexpr (std::floating_point<T> && std::same_as<T, Data>) {
    return TapsStep(state.taps + kSectionTaps * index, d, x);
  } else {
    return RowStep(static_cast<const SectionRow<T>*>(state.bqTaps)[index], d, x);
  }
}

}  // namespace vek::iir
