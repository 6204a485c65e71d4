/*
 * Checks sorting and the pairwise operations on attribute lists against tables of expected
 * results. Names go into lists through the helpers, and what comes back is turned into names again
 * for comparison. The tables treat a list as a multiset, so how often a name occurs matters as
 * much as whether it does.
 */
#include "analysis/attribute_sets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_builders.h"

namespace tiskorumo {
namespace {

using namespace std::string_literals;

TEST(AttributeSetsTest, SortOrdersBytesUnsignedShorterPrefixFirst) {
  // The bytes from 0x80 up catch a comparison of signed chars, which would put "\x80" and "\xe9"
  // before "z". The s suffix keeps the zero byte: as a plain C string, "\0" would be read as the
  // empty name.
  const struct {
    Names input;
    Names sorted;
  } kCases[] = {
      {{"b", "B", "a", "A", ""}, {"", "A", "B", "a", "b"}},
      {{"AB", "A"}, {"A", "AB"}},
      {{"\xe9", "z", "\x7f", "\x80"}, {"z", "\x7f", "\x80", "\xe9"}},
      {{"A", "\0"s, "", " "}, {"", "\0"s, " ", "A"}},
      {{"B", "A", "B", "A"}, {"A", "A", "B", "B"}},
      {{}, {}},
  };
  for (const auto& c : kCases) {
    // The same list goes in twice, so a sort that stopped after the first schema, or after the
    // left side of a dependency, would fail.
    Decomposition decomposition = to_decomposition({c.input, c.input});
    Sort(decomposition);
    EXPECT_EQ(to_names(decomposition), (std::vector<Names>{c.sorted, c.sorted}))
        << escaped(testing::PrintToString(c.input));
    DependencyList dependencies = to_dependencies({{c.input, c.input}});
    Sort(dependencies);
    EXPECT_EQ(to_names(dependencies),
              (std::vector<NamesPair>{{c.sorted, c.sorted}}));
  }
}

struct PairCase {
  Names a;
  Names b;
  bool subset;  // a in b
  bool equals;
  Names union_;
  Names intersection;
};

// Both inputs are written in sorted order, as are the results. A union takes the larger count of
// each name and an intersection the smaller: {A, A, B} and {A, B, B} give {A, A, B, B} and {A, B}.
// A subset needs enough copies, so {A, A} does not lie in {A, B}.
const PairCase kPairCases[] = {
    {{}, {}, true, true, {}, {}},
    {{}, {"A"}, true, false, {"A"}, {}},
    {{"A"}, {}, false, false, {"A"}, {}},
    {{"A", "B"}, {"A", "B", "C"}, true, false, {"A", "B", "C"}, {"A", "B"}},
    {{"A", "D"}, {"A", "B", "C"}, false, false, {"A", "B", "C", "D"}, {"A"}},
    {{"A", "A"}, {"A"}, false, false, {"A", "A"}, {"A"}},
    {{"A", "A"}, {"A", "B"}, false, false, {"A", "A", "B"}, {"A"}},
    {{"A"}, {"A", "A"}, true, false, {"A", "A"}, {"A"}},
    {{"A", "B"}, {"A", "B"}, true, true, {"A", "B"}, {"A", "B"}},
    {{"A", "B"}, {"A", "C"}, false, false, {"A", "B", "C"}, {"A"}},
    {{"A", "C"}, {"B", "C"}, false, false, {"A", "B", "C"}, {"C"}},
    {{"A"}, {"B"}, false, false, {"A", "B"}, {}},
    {{"", "A"}, {"", "A", "B"}, true, false, {"", "A", "B"}, {"", "A"}},
    {{"A", "A", "B"},
     {"A", "B", "B"},
     false,
     false,
     {"A", "A", "B", "B"},
     {"A", "B"}},
};

TEST(AttributeSetsTest, PairOperations) {
  for (const PairCase& c : kPairCases) {
    std::string label =
        testing::PrintToString(c.a) + " " + testing::PrintToString(c.b);
    AttributeList a = to_list(c.a);
    AttributeList b = to_list(c.b);
    EXPECT_EQ(Subset(a, b), c.subset) << label;
    EXPECT_EQ(Equals(a, b), c.equals) << label;
    // Equality, union and intersection must not depend on the order of their arguments, so each is
    // asked both ways; the subset test has a direction and is asked once.
    EXPECT_EQ(Equals(b, a), c.equals) << label;
    EXPECT_EQ(to_names(Union(a, b)), c.union_) << label;
    EXPECT_EQ(to_names(Union(b, a)), c.union_) << label;
    EXPECT_EQ(to_names(Intersection(a, b)), c.intersection) << label;
    EXPECT_EQ(to_names(Intersection(b, a)), c.intersection) << label;
    EXPECT_EQ(to_names(a), c.a) << "arguments stay unchanged: " << label;
  }
}

}  // namespace
}  // namespace tiskorumo
