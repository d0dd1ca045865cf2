// Every Init was sized by its query, so it refuses, with the query's code and before it writes a byte, what the query
// refuses: here the first order or section count whose state passes INT_MAX. The taps are never read then, so a few
// stand for millions.

#include "tests/filter/iir/kinds.h"
#include "tests/support/refusals.h"

namespace vek::test {
namespace {

// The queries refuse every count from some point on; this finds the point by their answers.
int FirstRefused(SizeQuery query) {
  int accepted = 1, refused = INT_MAX, size;
  while (refused - accepted > 1) {
    const int middle = accepted + (refused - accepted) / 2;
    (query(middle, &size) == vekResultOk ? accepted : refused) = middle;
  }
  return refused;
}

TEST(IirInit, RefusesWhatTheSizeQueryRefuses) {
  ForEachKind([]<class Kind>(const Kind& api) {
    const int count = FirstRefused(api.getSize);
    int size;
    const std::vector<typename Kind::Tap> taps(64);
    ExpectInitRefusesLikeTheQuery(api.getSize(count, &size), [&](uint8_t* block) {
      VekIirState* state;
      return api.init(&state, taps.data(), count, nullptr, block);
    });
  });
}

// The zero-phase state adds to the plain one, which still fits at the first order that the zero-phase query refuses.
TEST(IirInit, ZeroPhaseRefusesWhatItsSizeQueryRefuses) {
  const auto check = [](SizeQuery query, SizeQuery plainQuery, auto init, auto tap) {
    const int order = FirstRefused(query);
    int size;
    EXPECT_EQ(plainQuery(order, &size), vekResultOk);
    const std::vector<decltype(tap)> taps(64);
    ExpectInitRefusesLikeTheQuery(query(order, &size), [&](uint8_t* block) {
      VekIirIirState* state;
      return init(&state, taps.data(), order, nullptr, block);
    });
  };
  check(veksIIRIIRGetStateSize_32f, veksIIRGetStateSize_32f, veksIIRIIRInit_32f, 0.0f);
  check(veksIIRIIRGetStateSize_64f, veksIIRGetStateSize_64f, veksIIRIIRInit_64f, 0.0);
  check(veksIIRIIRGetStateSize64f_32f, veksIIRGetStateSize64f_32f, veksIIRIIRInit64f_32f, 0.0);
}

TEST(IirInit, SparseRefusesWhatItsSizeQueryRefuses) {
  const float taps[2] = {1, 0.5f};
  const int32_t positions[2] = {0, 1 << 28};
  int size;
  ExpectInitRefusesLikeTheQuery(veksIIRSparseGetStateSize_32f(1, 1, 0, positions[1], &size), [&](uint8_t* block) {
    VekIirSparseState* state;
    return veksIIRSparseInit_32f(&state, taps, positions, 1, 1, nullptr, block);
  });
}

}  // namespace
}  // namespace vek::test
