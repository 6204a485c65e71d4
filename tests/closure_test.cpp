#include "analysis/closures/closure.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "list_builders.h"
#include "random_inputs.h"
#include "reference_model.h"

namespace tiskorumo {
namespace {

TEST(ClosureTest, Cases) {
  const std::vector<NamesPair> kCycle = {
      {{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"C"}, {"A"}}};
  const struct {
    Names x;
    std::vector<NamesPair> dependencies;
    Names closed;
  } kCases[] = {
      {{}, {{{"A"}, {"B"}}}, {}},
      {{}, {{{}, {"A"}}, {{"A"}, {"B"}}}, {"A", "B"}},
      {{"A"}, kCycle, {"A", "B", "C"}},
      {{"C"}, kCycle, {"A", "B", "C"}},
      {{"B"}, {{{"A"}, {"B"}}}, {"B"}},
      {{"A", "B"}, {}, {"A", "B"}},
      {{"Z"}, kCycle, {"Z"}},
      {{"A"}, {{{""}, {"B"}}}, {"A"}},
      {{"", "A"}, {{{""}, {"B"}}}, {"", "A", "B"}},
      {{"A"}, {{{"A", "A"}, {"B"}}}, {"A"}},
      {{"A", "A"}, {{{"A", "A"}, {"B"}}}, {"A", "A", "B"}},
      {{"A"}, {{{"A"}, {"B", "B"}}, {{"B", "B"}, {"C"}}}, {"A", "B", "B", "C"}},
      {{"A"}, {{{"A"}, {"A", "A"}}}, {"A", "A"}},
      {{"A", "B"},
       {{{"A", "B"}, {"C"}}, {{"C", "A"}, {"D"}}},
       {"A", "B", "C", "D"}},
  };
  for (const auto& c : kCases) {
    DependencyList dependencies = to_dependencies(c.dependencies);
    EXPECT_EQ(to_names(closure(to_list(c.x), dependencies)), c.closed)
        << testing::PrintToString(c.x) << " under "
        << testing::PrintToString(c.dependencies);
  }
}

TEST(ClosureTest, LongChainInBothOrders) {
  for (bool reversed : {false, true}) {
    DependencyList dependencies;
    Names all;
    for (int i = 0; i < 2000; ++i) {
      dependencies.push_back(
          Dependency{{"A" + std::to_string(i)}, {"A" + std::to_string(i + 1)}});
      all.push_back("A" + std::to_string(i));
    }
    all.push_back("A2000");
    if (reversed) dependencies.reverse();
    AttributeList closed = closure({"A0"}, dependencies);
    closed.sort();
    AttributeList expected = to_list(all);
    expected.sort();
    EXPECT_EQ(closed, expected) << "reversed=" << reversed;
  }
}

TEST(ClosureTest, MatchesReferenceOnRandomInputs) {
  std::mt19937 random(20261220);
  for (int i = 0; i < 20000; ++i) {
    RandomCase c = random_case(random);
    ASSERT_EQ(closure(c.x, c.dependencies),
              reference_closure(c.x, c.dependencies))
        << "case " << i << "\n"
        << describe(c);
  }
}

}  // namespace
}  // namespace tiskorumo
