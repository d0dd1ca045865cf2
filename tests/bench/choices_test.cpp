// How the tools that call every export choose the values of its scalars: every value of every parameter is taken.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bench/comparing.h"
#include "bench/exports.h"

namespace exports {
namespace {

// The parameters with a value that none of the calls takes.
std::vector<size_t> Unreached(const std::vector<size_t>& counts) {
  std::vector<std::vector<bool>> reached;
  for (const size_t n : counts) reached.emplace_back(n, false);
  for (size_t c = 0; c < CountCombinations(counts); ++c) {
    const std::vector<size_t> pick = PickCombination(counts, c);
    for (size_t k = 0; k < counts.size(); ++k) reached[k].at(pick[k]) = true;
  }
  std::vector<size_t> unreached;
  for (size_t k = 0; k < counts.size(); ++k)
    if (std::find(reached[k].begin(), reached[k].end(), false) != reached[k].end()) unreached.push_back(k);
  return unreached;
}

TEST(PickCombination, TakesEachCombinationOfAFew) {
  const std::vector<std::vector<size_t>> table = {{1}, {16}, {2, 8}, {4, 2, 2}, {3, 5}, {1, 1, 7, 2}};
  for (const std::vector<size_t>& counts : table) {
    size_t product = 1;
    for (const size_t n : counts) product *= n;
    ASSERT_EQ(CountCombinations(counts), product);
    std::set<std::vector<size_t>> taken;
    for (size_t c = 0; c < product; ++c) taken.insert(PickCombination(counts, c));
    EXPECT_EQ(taken.size(), product) << ::testing::PrintToString(counts);
  }
}

// More than 16 combinations: as many calls as the widest parameter has values, and each value of each parameter in one
// of them, whatever factors the counts share with the strides that set the parameters apart.
TEST(PickCombination, TakesEachValueOfMany) {
  const std::vector<std::vector<size_t>> table = {
      {7, 7, 7, 7}, {6, 6, 6, 6}, {17}, {3, 9, 15, 21, 25, 27}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 35, 5, 7},
  };
  for (const std::vector<size_t>& counts : table) {
    EXPECT_EQ(CountCombinations(counts), *std::max_element(counts.begin(), counts.end()));
    EXPECT_EQ(Unreached(counts), std::vector<size_t>{}) << ::testing::PrintToString(counts);
  }
}

// Each export that the tools call, with the values that compare_libraries and probe_flags give its scalars.
TEST(PickCombination, TakesEachValueOfEveryExport) {
  const std::vector<Export> exports = ReadExports(VEKS_HEADERS);
  Random random{1};
  const std::pair<std::string, std::function<std::vector<Scalar>(const Parameter&, const Parameter*)>> tools[] = {
      {"compare_libraries", [](const Parameter& p, const Parameter* firstArray) { return Values(p, firstArray); }},
      {"probe_flags",
       [&random](const Parameter& p, const Parameter* firstArray) { return FiniteValues(p, firstArray, random); }},
  };
  for (const auto& [tool, valuesOf] : tools) {
    long called = 0;
    std::vector<std::string> missed;
    for (const Export& e : exports) {
      if (!e.skip.empty()) continue;
      ++called;
      const Parameter* firstArray = FirstArray(e);
      const Choices choices = ChoicesOf(e, [&](const Parameter& p) { return valuesOf(p, firstArray); });
      const std::vector<size_t> unreached = Unreached(choices.counts);
      if (!unreached.empty()) missed.push_back(e.name + " " + e.parameters[unreached[0]].name);
    }
    ASSERT_GT(called, 0);
    EXPECT_TRUE(missed.empty()) << tool << ": in " << missed.size() << " of the " << called
                                << " exports that it calls a parameter misses a value, such as "
                                << ::testing::PrintToString(std::vector(
                                       missed.begin(), missed.begin() + std::min<size_t>(missed.size(), 4)));
  }
}

}  // namespace
}  // namespace exports
