// The line copies, bit for bit against their index formula.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/guarded.h"
#include "tests/support/values.h"
#include "transform/multidim/copy/line_copy.h"

namespace vek::test {
namespace {

using namespace multidim;

// The array's strides count reals.
struct Geometry {
  // There are count lines of length elements. In the buffer, lines start pitch elements apart; in
  // the array, rowStep leads to the next element of a line and lineStep to the next line.
  int64_t length, count, pitch, rowStep, lineStep;
  int misalignment;
};

template <class E>
class LineCopy : public testing::Test {
 protected:
  using T = Part<E>;

  // copy(buffer, array) must move exactly the elements of the geometry.
  void Expect(const Geometry& g, bool gather, const auto& copy) {
    // A negative rowStep runs downward from the first element, so that element is moved up to keep
    // the last one inside. Length 4 and step -6 give a reach and an origin of -18 and 18.
    const int64_t reach = (g.length - 1) * g.rowStep, origin = std::max<int64_t>(0, -reach);
    const size_t arrayBytes = (std::abs(reach) + (g.count - 1) * g.lineStep + kParts<E>)*sizeof(T);
    // The two are cut from opposite ends of the noise and so hold different bytes, which makes an
    // element that was not copied show up.
    std::vector<uint8_t> array(noise_.begin(), noise_.begin() + arrayBytes);
    std::vector<uint8_t> buffer(noise_.end() - ((g.count - 1) * g.pitch + g.length) * sizeof(E), noise_.end());
    const GuardedArray<uint8_t> gotArray(array, AtOffset(g.misalignment)), gotBuffer(buffer, AtOffset(0));
    copy(reinterpret_cast<E*>(gotBuffer.data()), reinterpret_cast<T*>(gotArray.data()) + origin);

    // Applies the index formula to the plain vectors, which become the expected contents of the
    // guarded copies.
    for (int64_t j = 0; j < g.count; ++j) {
      for (int64_t i = 0; i < g.length; ++i) {
        uint8_t* const inBuffer = &buffer[(j * g.pitch + i) * sizeof(E)];
        uint8_t* const inArray = &array[(origin + i * g.rowStep + j * g.lineStep) * sizeof(T)];
        std::memcpy(gather ? inBuffer : inArray, gather ? inArray : inBuffer, sizeof(E));
      }
    }
    // Both arrays are compared whole, so a write into a gap or into the source fails as well.
    ASSERT_TRUE(gotArray.Values() == array && gotBuffer.Values() == buffer)
        << (gather ? "gather" : "scatter") << " of " << g.count << " lines of " << g.length << ", pitch " << g.pitch
        << ", steps " << g.rowStep << " and " << g.lineStep << ", misalignment " << g.misalignment;
  }

  // An ASSERT in Expect leaves only Expect, so the loop asks HasFailure itself and runs no further
  // sizes after the first failure.
  void ForEachSize(const auto& body) {
    for (int64_t count = 1; count <= 17; ++count)
      for (int64_t length : {1, 2, 4, 6, 7, 12, 15, 16})
        for (int misalignment : {0, 8})
          if (!HasFailure()) body(length, count, misalignment);
  }

  const std::vector<uint8_t> noise_ = Generate<uint8_t>(1 << 15, [](Random& random) { return random(); });
};
using Elements = testing::Types<float, double, Vek32fc, Vek64fc>;
TYPED_TEST_SUITE(LineCopy, Elements);

TYPED_TEST(LineCopy, Strided) {
  using E = TypeParam;
  this->ForEachSize([&](int64_t n, int64_t w, int misalignment) {
    // In elements: dense columns, columns walked upward with a gap, a padded buffer, contiguous
    // lines one element apart, and lines that use every other element.
    const struct {
      int64_t pitch, stride, distance;
    } cases[] = {{n, w, 1}, {n, -w - 1, 1}, {n + 1, w + 2, 1}, {n, 1, n + 1}, {n, 2 * w + 1, 2}};
    for (const auto c : cases) {
      const Geometry g{n, w, c.pitch, c.stride * kParts<E>, c.distance * kParts<E>, misalignment};
      this->Expect(g, true, [&](E* buffer, Part<E>* array) {
        StridedGather(n, w, buffer, c.pitch, reinterpret_cast<E*>(array), c.stride, c.distance);
      });
      this->Expect(g, false, [&](E* buffer, Part<E>* array) {
        StridedScatter(n, w, buffer, c.pitch, reinterpret_cast<E*>(array), c.stride, c.distance);
      });
    }
  });
}

TYPED_TEST(LineCopy, RowBlocksAnOddNumberOfRealsApart) {
  using E = TypeParam;
  this->ForEachSize([&](int64_t n, int64_t w, int misalignment) {
    // For complex elements an odd step puts every second row half an element off the grid of the
    // first, so the step cannot be expressed in whole elements.
    const Geometry g{n, w, n + 2, 2 * w + 1, kParts<E>, misalignment};
    this->Expect(g, true, [&](E* buffer, Part<E>* array) { RowBlockGather(n, w, buffer, g.pitch, array, g.rowStep); });
    this->Expect(g, false,
                 [&](E* buffer, Part<E>* array) { RowBlockScatter(n, w, buffer, g.pitch, array, g.rowStep); });
  });
}

template <class E>
using ColumnCopy = LineCopy<E>;
using ComplexElements = testing::Types<Vek32fc, Vek64fc>;
TYPED_TEST_SUITE(ColumnCopy, ComplexElements);

TYPED_TEST(ColumnCopy, EveryParity) {
  using E = TypeParam;
  for (int64_t w : {1, 2, 4, 8, 16})
    for (int64_t n = 1; n <= 8; ++n)
      for (int64_t stride : {w, w + 1, -w - 1})
        for (int misalignment : {0, 8, 4})
          this->Expect({n, w, n, 2 * stride, 2, misalignment}, true,
                       [&](E* buffer, Part<E>* array) { ColumnGather(n, w, buffer, n, AsComplex(array), stride); });
}

// The pointers are null, so an access would fault. Negative sizes must count as nothing and not
// wrap to huge ones.
TYPED_TEST(LineCopy, NothingBelowOne) {
  TypeParam* const none = nullptr;
  for (auto [n, w] : {std::pair{0, 8}, {8, 0}, {-5, 8}, {7, -4}}) {
    StridedGather(n, w, none, n, none, w, 1);
    StridedScatter(n, w, none, n, none, w, 1);
  }
}

}  // namespace
}  // namespace vek::test
