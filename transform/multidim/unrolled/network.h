// The arithmetic of a kernel, recorded at compile time.
//
// The transforms of this folder are constexpr functions over Values. Adding or multiplying Values computes nothing: it
// appends instructions to a Network, which expand.h then expands into straight-line code.
#pragma once

#include <cstdint>

namespace vek::unrolled {

inline constexpr int kMaxPoints = 64, kMaxInstructions = 2048;

// On vectors of one complex double. a and b are results of earlier instructions, and k is the constant.
enum class Op : uint8_t {
  kScale,      // Instruction 0, whose result is the scale. It fills every operand that an instruction does not name.
  kLoad,       // src[element]
  kStore,      // dst[element] = a·scale
  kAdd,        // a + b
  kSub,        // a - b
  kMul,        // k·a
  kMulAdd,     // k·a + b
  kMulSub,     // k·a - b
  kNegMulAdd,  // b - k·a
  kExchange,   // (a.im, a.re)
  kFlipSign,   // (-a.re, a.im): after an exchange, a multiplication by i.
};

struct Instruction {
  Op op;
  int a, b;
  double constant;  // Positive, so that zeros stay positive.
  bool signPair;    // k is (-constant, constant), which does the work of kFlipSign too.
  int element;
};

// Whether sines and cosines are the nearest doubles, or those of constants.h.
enum class Roots { kNearest, kStored };

struct Network {
  Roots roots;
  int size = 1;
  Instruction code[kMaxInstructions] = {};

  // For each result, the instructions that have last multiplied, exchanged or flipped it, so that each is done once.
  int product[kMaxInstructions] = {}, exchanged[kMaxInstructions] = {}, flipped[kMaxInstructions] = {};

  constexpr int Append(Op op, int a, int b = 0, double constant = 0, bool signPair = false, int element = 0) {
    code[size] = {op, a, b, constant, signPair, element};
    return size++;
  }
  constexpr int Load(int element) { return Append(Op::kLoad, 0, 0, 0, false, element); }
  constexpr int Exchange(int a) { return exchanged[a] ? exchanged[a] : exchanged[a] = Append(Op::kExchange, a); }
  constexpr int FlipSign(int a) { return flipped[a] ? flipped[a] : flipped[a] = Append(Op::kFlipSign, a); }
  constexpr int Multiply(int a, double constant, bool signPair) {
    if (code[product[a]].constant != constant) product[a] = Append(Op::kMul, a, 0, constant, signPair);
    return product[a];
  }
};

// factor·result, or i·factor·result if it is turned. The factor stays pending until an addition absorbs it: a sign as
// the choice between adding and subtracting, any other as a fused product. Value{} is a zero that costs nothing.
struct Value {
  Network* network;
  int result;
  double factor;
  bool turned;
  bool productSum;  // The result is Σ constant·value, into which Distribute may take a further factor.
};

struct Values {
  int size;
  Value at[kMaxPoints] = {};

  constexpr Value& operator[](int i) { return at[i]; }
  constexpr const Value& operator[](int i) const { return at[i]; }
};

constexpr int Mod(int k, int n) { return (k % n + n) % n; }
constexpr double Magnitude(double x) { return x < 0 ? -x : x; }
constexpr double SignOf(double x) { return x < 0 ? -1 : 1; }
constexpr double Alternate(int k) { return k % 2 ? -1 : 1; }

constexpr bool IsZero(const Value& v) { return v.factor == 0; }
constexpr bool IsProduct(const Value& v) { return v.factor != 0 && v.factor != 1 && v.factor != -1; }

// Does a pending product on its own, where it would otherwise be fused.
constexpr Value Rounded(const Value& v) {
  if (!IsProduct(v)) return v;
  const int operand = v.turned ? v.network->Exchange(v.result) : v.result;
  return {v.network, v.network->Multiply(operand, Magnitude(v.factor), v.turned), SignOf(v.factor), false, false};
}

constexpr Value operator*(double constant, Value v) {
  if (constant == 0) return {};
  if (constant != 1 && constant != -1) {
    v = Rounded(v);
    v.productSum = false;
  }
  v.factor *= constant;
  return v;
}

constexpr Value operator-(Value v) {
  v.factor = -v.factor;
  return v;
}

constexpr Value TimesI(const Value& v) {
  return {v.network, v.result, v.turned ? -v.factor : v.factor, !v.turned, false};
}

// The instruction that holds v up to its sign. v is no product.
constexpr int Unturned(const Value& v) {
  return v.turned ? v.network->FlipSign(v.network->Exchange(v.result)) : v.result;
}

constexpr Value FusedSum(const Value& product, const Value& addend) {
  Network* network = product.network;
  const int a = product.turned ? network->Exchange(product.result) : product.result, b = Unturned(addend);
  const bool minusA = product.factor < 0, minusB = addend.factor < 0;
  const Op op = minusA == minusB ? Op::kMulAdd : minusB ? Op::kMulSub : Op::kNegMulAdd;
  const int result = network->Append(op, a, b, Magnitude(product.factor), product.turned);
  return {network, result, minusA && minusB ? -1.0 : 1.0, false, false};
}

// Of two pending products the second is rounded and the first fused.
constexpr Value operator+(const Value& x, const Value& y) {
  if (IsZero(x) || IsZero(y)) return IsZero(x) ? y : x;
  if (IsProduct(x)) return FusedSum(x, Rounded(y));
  if (IsProduct(y)) return FusedSum(y, x);

  Network* network = x.network;
  const bool turned = x.turned && y.turned;
  const int a = turned ? x.result : Unturned(x), b = turned ? y.result : Unturned(y);
  if (x.factor == y.factor) return {network, network->Append(Op::kAdd, a, b), x.factor, turned, false};
  return {network, x.factor > 0 ? network->Append(Op::kSub, a, b) : network->Append(Op::kSub, b, a), 1, turned, false};
}

constexpr Value operator-(const Value& x, const Value& y) { return x + -y; }

// A value whose last instruction fuses a product into an addend, taken apart again.
struct FusedParts {
  Value product, addend;
};

constexpr bool EndsInFusedProduct(const Value& v) {
  if (IsZero(v) || IsProduct(v) || v.turned) return false;
  const Instruction& last = v.network->code[v.result];
  return !last.signPair && (last.op == Op::kMulAdd || last.op == Op::kMulSub || last.op == Op::kNegMulAdd);
}

constexpr FusedParts Unfused(const Value& v) {
  const Instruction& last = v.network->code[v.result];
  const double product = last.op == Op::kNegMulAdd ? -last.constant : last.constant;
  const double addend = last.op == Op::kMulSub ? -1 : 1;
  return {{v.network, last.a, v.factor * product, false, false}, {v.network, last.b, v.factor * addend, false, false}};
}

// x - y. Where both end in a fused product, the two products go into the difference of their addends instead, which is
// formed once for all the differences that share it: those of the two outputs of a 3-point block.
class FusedDifferences {
 public:
  constexpr Value operator()(const Value& x, const Value& y) {
    if (!EndsInFusedProduct(x) || !EndsInFusedProduct(y)) return x - y;
    const FusedParts left = Unfused(x), right = Unfused(y);
    return Of(left.addend, right.addend) + left.product - right.product;
  }

 private:
  struct Formed {
    Value left, right, difference;
  };

  static constexpr bool Same(const Value& a, const Value& b) { return a.result == b.result && a.factor == b.factor; }

  constexpr Value Of(const Value& left, const Value& right) {
    for (int i = 0; i < size_; ++i)
      if (Same(formed_[i].left, left) && Same(formed_[i].right, right)) return formed_[i].difference;
    formed_[size_] = {left, right, left - right};
    return formed_[size_++].difference;
  }

  Formed formed_[kMaxPoints] = {};
  int size_ = 0;
};

// sum + term, as one more link of a chain of products.
constexpr Value ProductSum(const Value& sum, const Value& term) {
  Value total = sum + term;
  total.productSum = (IsProduct(sum) || sum.productSum) && IsProduct(term);
  return total;
}

// constant·v, or i·constant·v if turn is set. A sum of products is formed anew with the factor inside its constants,
// each the double product of the two, which saves the multiplication or the change of sign.
constexpr Value Distribute(double constant, bool turn, const Value& v) {
  if (!v.productSum) return constant * (turn ? TimesI(v) : v);
  const Instruction last = v.network->code[v.result];
  const Value term{v.network, last.a, constant * v.factor * last.constant, turn, false};
  if (last.op == Op::kMul) return Rounded(term);
  const Value rest = Distribute(constant, turn, {v.network, last.b, v.factor, false, true});
  return (last.op == Op::kNegMulAdd ? -term : term) + (last.op == Op::kMulSub ? -rest : rest);
}

// count values of v, step apart and wrapping round.
constexpr Values Gather(const Values& v, int first, int step, int count) {
  Values gathered{count};
  for (int j = 0; j < count; ++j) gathered[j] = v[(first + step * j) % v.size];
  return gathered;
}

}  // namespace vek::unrolled
