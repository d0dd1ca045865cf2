// The size queries return published formulas; the layout that Init runs must fit in them, for every kind and count.
#include <gtest/gtest.h>

#include "filter/iir/init.h"

namespace vek::test {
namespace {

using namespace iir;

// Compares the two byte counts by arithmetic alone, with no state allocated, which is why counts
// up to ten million cost nothing.
template <class T, class Data>
void ExpectLayoutsFit() {
  constexpr std::array kForms{Form::kArbitrary, Form::kBiQuad, Form::kDf1};
  for (const Form form : kForms) {
    // Not every pair of types has a DF1 form, and KindOf is not asked for one that is absent.
    if (form == Form::kDf1 && !kHasDf1<T, Data>) continue;
    const Kind kind = form == Form::kArbitrary ? kArbitrary<T, Data>
                      : form == Form::kBiQuad  ? kBiQuad<T, Data>
                                               : KindOf<T, Data>(Form::kDf1);
    const bool df1On32s = form == Form::kDf1 && std::same_as<Data, int32_t>;
    // Neighbours such as 7, 8, 9 and 16, 17 catch padding that changes when a count crosses a
    // multiple of 8.
    for (int count : {1, 2, 3, 7, 8, 9, 16, 17, 31, 64, 100, 255, 1000, 4099, 100000, 10000000}) {
      int64_t laidOut;
      // Has to be constexpr: Df1State is then instantiated with double taps only. DF1 on float
      // taps is measured with GeneralState.
      if constexpr (std::same_as<T, double>) {
        laidOut = df1On32s ? LaidOutBytes<Df1State, T>(kind, count) : LaidOutBytes<GeneralState<T>, T>(kind, count);
      } else {
        laidOut = LaidOutBytes<GeneralState<T>, T>(kind, count);
      }
      // Slack is allowed, overrun is not.
      EXPECT_LE(laidOut, StateBytes<T>(kind, count)) << kind.id << " count " << count;
    }
  }
}

TEST(IirLayout, FitsInThePublishedSize) {
  ExpectLayoutsFit<float, float>();
  ExpectLayoutsFit<Vek32fc, Vek32fc>();
  ExpectLayoutsFit<float, int16_t>();
  ExpectLayoutsFit<Vek32fc, Vek16sc>();
  ExpectLayoutsFit<double, double>();
  ExpectLayoutsFit<Vek64fc, Vek64fc>();
  ExpectLayoutsFit<double, float>();
  ExpectLayoutsFit<Vek64fc, Vek32fc>();
  ExpectLayoutsFit<double, int32_t>();
  ExpectLayoutsFit<Vek64fc, Vek32sc>();
  ExpectLayoutsFit<double, int16_t>();
  ExpectLayoutsFit<Vek64fc, Vek16sc>();
}

}  // namespace
}  // namespace vek::test
