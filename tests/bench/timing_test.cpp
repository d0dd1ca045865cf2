// How time_libraries times a row: a call that returns an error is never timed, in the first call or in any batch; an
// in-place array is handed back fresh to every call, however little of it the call writes; and every export that
// the tool can call, set up as it sets it up, is one that this tree's library accepts.
#include "bench/timing.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/exports.h"

namespace exports {
namespace {

template <class Kernel>
Call AsCall(Kernel kernel) {
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(kernel));
}

long laterCalls = 0;
int Accept(float*) { return 0; }
int Refuse(float*) { return -7; }
int Warn(float*) { return 5; }
// Accepts its first calls, enough to size the batches, and refuses from then on.
int RefuseLater(float*) { return ++laterCalls > 20000 ? -3 : 0; }

TEST(Timing, NeverTimesACallThatReturnsAnError) {
  struct Case {
    int (*a)(float*), (*b)(float*);
    bool refused, atFirstCall;
    int resultA, resultB;
  };
  const Case cases[] = {
      {Accept, Accept, false, false, 0, 0},      {Warn, Accept, false, false, 5, 0},  // a warning is a result
      {Refuse, Accept, true, true, -7, 0},       {Accept, Refuse, true, true, 0, -7},
      {Accept, RefuseLater, true, false, 0, -3},
  };
  for (const Case& c : cases) {
    laterCalls = 0;
    float dst[4] = {};
    Side a{AsCall(c.a)}, b{AsCall(c.b)};
    for (Side* side : {&a, &b}) side->registers.Clear(), side->registers.Put({kInteger, 0}, uint64_t(dst));
    std::vector<Restored> none;
    const Outcome outcome = Time(a, b, {{a.call, b.call}}, none, {.runs = 2, .rounds = 20});
    SCOPED_TRACE(c.resultA * 10 + c.resultB);
    EXPECT_EQ(c.refused, outcome.refused);
    EXPECT_EQ(c.atFirstCall, outcome.atFirstCall);
    if (c.refused) {
      EXPECT_EQ(c.resultA, outcome.resultA);
      EXPECT_EQ(c.resultB, outcome.resultB);
      continue;
    }
    ASSERT_EQ(2u, outcome.runs.size());
    EXPECT_GT(outcome.median.a, 0);
    EXPECT_GT(outcome.median.ratio, 0);
  }
}

int RefuseEveryLength(float*, int) { return -5; }
int RefuseTypeOne(float*, int, int type) { return type == 1 ? -59 : 0; }

// A call refused at its first choice takes the next; one without a choice, or refused at every value, is refused
// once.
TEST(Timing, TriesAnotherValueOnlyOfAChoice) {
  Export plain{"veksPlain_32f", "Plain"};
  plain.parameters = {{Kind::kArray, FindType("float"), "dst", true, {}, {{kInteger, 0}}},
                      {Kind::kLength, FindType("int"), "len", false, {}, {{kInteger, 1}}}};
  Export typed = plain;
  typed.parameters.push_back({Kind::kChoice, FindType("int"), "type", false, {0, 1, 2}, {{kInteger, 2}}});
  const Call refuseAll = AsCall(RefuseEveryLength), refuseOne = AsCall(RefuseTypeOne);
  const Budget brief{.runs = 1, .rounds = 1};
  const Outcome plainOutcome = TimeRow(plain, 7, 0, {}, {{refuseAll, refuseAll}}, brief);
  EXPECT_TRUE(plainOutcome.refused);
  EXPECT_EQ(-5, plainOutcome.resultA);
  EXPECT_FALSE(TimeRow(typed, 7, 0, {}, {{refuseOne, refuseOne}}, brief).refused);
  EXPECT_TRUE(TimeRow(typed, 7, 0, {}, {{refuseAll, refuseAll}}, brief).refused);
}

// In-place kernels that refuse an array they have already written on: byte 100 or byte 4000 must hold 7, and becomes
// 8.
int Bump100(uint8_t* srcDst) { return srcDst[100] == 7 ? (srcDst[100] = 8, 0) : -1; }
int Bump4000(uint8_t* srcDst) { return srcDst[4000] == 7 ? (srcDst[4000] = 8, 0) : -1; }
// One that only reads, and one that writes what it reads.
int Read(uint8_t* srcDst) { return srcDst[100] == 7 ? 0 : -1; }
int Rewrite(uint8_t* srcDst) { return srcDst[100] == 7 ? (srcDst[100] = 7, 0) : -1; }

TEST(Timing, RestoresWhatACallChangesBeforeEveryCall) {
  struct Case {
    int (*kernel)(uint8_t*);
    size_t restore;
  };
  const Case cases[] = {{Bump100, 128}, {Bump4000, 4032}, {Read, 0}, {Rewrite, 0}};
  constexpr size_t kBytes = 4096 + 40;
  std::vector<uint8_t> original(kBytes, 7);
  for (const Case& c : cases) {
    std::vector<Restored> restored;
    restored.push_back({{kInteger, 0}, original.data(), kBytes, kBytes + 88, 0, kBytes});
    Side a{AsCall(c.kernel)}, b{AsCall(c.kernel)};
    a.registers.Clear(), b.registers.Clear();
    const Outcome outcome = Time(a, b, {{a.call, b.call}}, restored, {.runs = 1, .rounds = 20});
    SCOPED_TRACE(c.restore);
    EXPECT_FALSE(outcome.refused) << outcome.resultA << " " << outcome.resultB;
    EXPECT_EQ(c.restore, restored[0].restore);
    // A call that changes nothing runs on one copy, however many calls a batch makes.
    if (c.restore) {
      EXPECT_GT(restored[0].capacity, 1);
    } else {
      EXPECT_EQ(1, restored[0].capacity);
    }
  }
}

TEST(Timing, NamesARowByTheValuesThatSetItApart) {
  const std::vector<Export> exports = ReadExports(VEKS_HEADERS);
  std::vector<std::string> medians, tones;
  for (const Export& e : exports)
    for (const Variant& v : Variants(e)) {
      if (e.name == "veksFilterMedian_32f") medians.push_back(RowName(e, v));
      if (e.name == "veksTone_32f") tones.push_back(RowName(e, v));
    }
  EXPECT_EQ((std::vector<std::string>{"veksFilterMedian_32f(maskSize=3)", "veksFilterMedian_32f(maskSize=25)"}),
            medians);
  EXPECT_EQ(std::vector<std::string>{"veksTone_32f"}, tones);
}

#ifdef VEKS_LIBRARY
// The whole path of the tool over this tree's library, the same build on both sides, briefly: a row that the library
// refuses would be left out of every table.
TEST(Timing, EveryRowIsOneThatTheLibraryAccepts) {
  const std::vector<Export> exports = ReadExports(VEKS_HEADERS);
  void* library = Open(VEKS_LIBRARY);
  std::string refused;
  int rows = 0;
  for (const Export& e : exports) {
    const auto call = reinterpret_cast<Call>(dlsym(library, e.name.c_str()));
    if ((!e.skip.empty() && !TakesSetup(e)) || !call) continue;
    for (const Variant& v : Variants(e))
      for (const int64_t len : {7, 48, 4096}) {
        std::vector<Pair> loads = {{call, call}};
        std::vector<Memory> setups;
        int result = 0;
        if (TakesSetup(e) && !BuildSetups(e, v, {library}, {library}, loads, setups, result)) {
          refused += " " + RowName(e, v) + " setup " + std::to_string(result);
          continue;
        }
        const Outcome outcome = TimeRow(e, len, 0, v, loads, {.runs = 1, .rounds = 1});
        ++rows;
        if (outcome.refused) refused += " " + RowName(e, v) + " at " + std::to_string(len);
      }
  }
  EXPECT_GT(rows, 2500);
  EXPECT_EQ("", refused);
}
#endif

}  // namespace
}  // namespace exports
