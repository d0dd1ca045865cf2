// The size queries' refusals, which Init repeats before it writes a byte, and the longest lengths that they accept.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "tests/transform/exported_kinds.h"

namespace vek::test {
namespace {

// Above it the DFT takes only powers of two.
constexpr int kLongestLength = (1 << 26) - 1;

// Init gets the block that the query reported, or a small one where it reported none: it must give the query's code
// and leave both of its blocks as they were.
void ExpectInitRefusesLikeTheQuery(const ExportedKind& kind, int size, int flag) {
  SCOPED_TRACE(testing::Message() << kind.name << ", size " << size << ", flag " << flag);
  int spec = 0, init = 0, work = 0;
  const VekResult refused = kind.getSize(size, flag, vekHintDefault, &spec, &init, &work);
  ASSERT_NE(refused, vekResultOk);
  const GuardedBytes block(std::max(spec, 64), kAtPageEnd), initBlock(64, kAtPageEnd);
  const std::vector<uint8_t> before = block.Contents(), initBefore = initBlock.Contents();
  void* setup = nullptr;
  EXPECT_EQ(kind.init(&setup, size, flag, block.data(), initBlock.data()), refused);
  EXPECT_EQ(block.Contents(), before);
  EXPECT_EQ(initBlock.Contents(), initBefore);
  if (kind.isFft) {
    EXPECT_EQ(setup, nullptr);
  }
}

// The longest length below the limit that the query accepts. Every longer one up to the limit it refuses, for want
// of a plan or of sizes that fit an int.
int LastAccepted(const ExportedKind& kind) {
  int length = kLongestLength, size;
  while (kind.getSize(length, vekFftScaleNone, vekHintDefault, &size, &size, &size) != vekResultOk) --length;
  return length;
}

// Init used to write the identifier before it looked at the flag, and to build the setups of a length whose sizes the
// query had refused: 2^26 - 1 wrote its roots far past the block of 64 bytes that the query reports then.
TEST(Limits, InitRefusesWhatTheSizeQueryRefuses) {
  for (const ExportedKind& kind : ExportedKinds()) {
    ExpectInitRefusesLikeTheQuery(kind, kind.isFft ? 8 : 100, 3);
    if (kind.isFft) continue;
    for (int length = LastAccepted(kind) + 1; length <= kLongestLength; ++length)
      ExpectInitRefusesLikeTheQuery(kind, length, vekFftScaleNone);
    ExpectInitRefusesLikeTheQuery(kind, kLongestLength + 2, vekFftScaleNone);
  }
}

// A transform takes a null work buffer where the query reports none, and the real ones up to order 7 also where it
// reports some, as their plans need none; it then gives the bits that it gives with a buffer.
TEST(Limits, NullWorkWhereTheTransformNeedsNone) {
  for (const ExportedKind& kind : ExportedKinds()) {
    if (!kind.isFft) continue;
    for (int order = 0; order <= 12; ++order) {
      SCOPED_TRACE(testing::Message() << kind.name << ", order " << order);
      int spec, init, work;
      ASSERT_EQ(kind.getSize(order, vekFftScaleNone, vekHintDefault, &spec, &init, &work), vekResultOk);
      std::vector<uint8_t> specMem(spec), initMem(init + 1), workMem(work + 1);
      void* setup = nullptr;
      ASSERT_EQ(kind.init(&setup, order, vekFftScaleNone, specMem.data(), initMem.data()), vekResultOk);
      const bool mayBeNull = work == 0 || (kind.layout == Layout::kReal && order <= 7);
      const size_t values = 4 << order;
      const std::vector<double> input = Noise<double>(4 * values, order);
      for (const Export& function : kind.exports) {
        std::vector<double> withNull(input), withWork(input);
        const auto arrays = [&](std::vector<double>& data) {
          std::vector<void*> pointers;
          for (int i = 0; i < 4; ++i) pointers.push_back(&data[i * values]);
          return pointers;
        };
        EXPECT_EQ(function.call(arrays(withNull).data(), setup, nullptr),
                  mayBeNull ? vekResultOk : vekResultNullPointer)
            << function.name;
        ASSERT_EQ(function.call(arrays(withWork).data(), setup, workMem.data()), vekResultOk) << function.name;
        if (mayBeNull) {
          EXPECT_EQ(std::memcmp(withNull.data(), withWork.data(), 8 * input.size()), 0) << function.name;
        }
      }
    }
  }
}

// Noise too long to keep beside the data, made again from its index. The values are exact in single precision.
float Sample(uint64_t n) {
  uint64_t h = (n + 1) * 0x9E3779B97F4A7C15u;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
  h ^= h >> 31;
  return static_cast<float>(static_cast<int64_t>(h >> 40) - (1 << 23)) / (1 << 23);
}

// Bin k by its sum, the turn begun again from its angle every 1024 steps so that its rounding does not grow.
Precise Bin(bool complex, int64_t n, int64_t k) {
  const long double step = -2 * std::numbers::pi_v<long double> / n;
  const Precise rotation = std::polar(1.0L, step * k);
  Precise sum, turn;
  for (int64_t j = 0; j < n; ++j, turn *= rotation) {
    if (j % 1024 == 0) turn = std::polar(1.0L, step * static_cast<long double>(j * k % n));
    sum += (complex ? Precise(Sample(2 * j), Sample(2 * j + 1)) : Precise(Sample(j))) * turn;
  }
  return sum;
}

template <class T>
void Fill(const ExportedKind& kind, int64_t n, T* data) {
  for (int64_t j = 0; j < n; ++j) {
    if (kind.layout == Layout::kReal) {
      data[j] = Sample(j);
    } else if (kind.layout == Layout::kComplex) {
      data[2 * j] = Sample(2 * j), data[2 * j + 1] = Sample(2 * j + 1);
    } else {
      data[j] = Sample(2 * j), data[n + j] = Sample(2 * j + 1);
    }
  }
}

template <class T>
Precise BinOf(const ExportedKind& kind, int64_t n, const T* data, int64_t k) {
  if (kind.layout == Layout::kSplit) return {data[k], data[n + k]};
  return {data[2 * k], data[2 * k + 1]};
}

// The forward transform, in place, at the longest length that each kind takes; a few bins against their sums.
template <class T>
void TransformAtTheLongest(const ExportedKind& kind, int n) {
  SCOPED_TRACE(testing::Message() << kind.name << ", " << n << " points");
  int spec, init, work;
  ASSERT_EQ(kind.getSize(n, vekFftScaleNone, vekHintDefault, &spec, &init, &work), vekResultOk);
  const std::unique_ptr<uint8_t[]> specMem(new uint8_t[spec]), workMem(new uint8_t[work]);
  void* setup = nullptr;
  {
    const std::unique_ptr<uint8_t[]> initMem(new uint8_t[init]);
    ASSERT_EQ(kind.init(&setup, n, vekFftScaleNone, specMem.get(), initMem.get()), vekResultOk);
  }
  const bool real = kind.layout == Layout::kReal;
  const int64_t values = real ? n + 2 : 2 * int64_t{n};
  const std::unique_ptr<T[]> data(new T[values]);
  Fill(kind, n, data.get());

  const auto forward = std::find_if(kind.exports.begin(), kind.exports.end(), [&](const Export& e) {
    return e.sign == kForwardSign && (!real || e.packing == Packing::kCcs);
  });
  ASSERT_NE(forward, kind.exports.end());
  void* const arrays[4] = {data.get(), data.get() + (real ? 0 : n), data.get(), data.get() + (real ? 0 : n)};
  void* const interleaved[2] = {data.get(), data.get()};
  ASSERT_EQ(forward->call(kind.layout == Layout::kSplit ? arrays : interleaved, setup, workMem.get()), vekResultOk);

  Signal got, want;
  for (int64_t k : {int64_t{0}, int64_t{1}, int64_t{n / 3}, real ? int64_t{n / 2} : int64_t{n - 1}}) {
    got.push_back(BinOf(kind, n, data.get(), k));
    want.push_back(Bin(!real, n, k));
  }
  EXPECT_LT(RelativeError(got, want), 2 * (kind.isSingle ? FLT_EPSILON : DBL_EPSILON) * std::log2(2.0 * n));
}

TEST(LargeLimits, EachDftKindTransformsItsLongestLength) {
  for (const ExportedKind& kind : ExportedKinds()) {
    if (kind.isFft) continue;
    const int n = LastAccepted(kind);
    kind.isSingle ? TransformAtTheLongest<float>(kind, n) : TransformAtTheLongest<double>(kind, n);
  }
}

}  // namespace
}  // namespace vek::test
