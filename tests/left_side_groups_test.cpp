#include "analysis/preservation/left_side_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/model/problem.h"
#include "escaped.h"
#include "list_builders.h"

namespace tiskorumo {
namespace {

TEST(LeftSideGroupsTest, NextWithSameLeft) {
  const struct {
    std::string input;
    std::vector<std::uint32_t> next;
  } kCases[] = {
      {"A,B\n\n", {}},
      {"A,B\n\nA->B\n", {kNoNext}},
      // Apart, in a row, and a left side that only begins like another.
      {"A,B,C,D\n\nA->B\nB->C\nA->C\nA,B->C\nA->D\nB->A\n",
       {2, 5, 4, kNoNext, kNoNext, kNoNext}},
      // One left side written in two orders.
      {"A,B,C\n\nA,B->C\nB,A->C\nB->A\n", {1, kNoNext, kNoNext}},
  };
  for (const auto& c : kCases) {
    ReadLists lists = parse_sorted(c.input);
    const Problem problem =
        make_problem(lists.decomposition, lists.dependencies);
    EXPECT_EQ(next_with_same_left(problem.dependencies), c.next)
        << escaped(c.input);
  }
}

TEST(LeftSideGroupsTest, NamesNoSubSchemaHoldsLeftOut) {
  ReadLists lists = parse_sorted("A,B\nB,C\n\nA,P->B\nB->C\nA->C\nA,Q->C\n");
  const Problem problem = make_problem(lists.decomposition, lists.dependencies);
  const PreservationSearch search(problem, SearchOptions{});
  EXPECT_EQ(next_with_same_left(problem.dependencies, &search),
            (std::vector<std::uint32_t>{2, kNoNext, 3, kNoNext}));
  EXPECT_EQ(next_with_same_left(problem.dependencies),
            (std::vector<std::uint32_t>{kNoNext, kNoNext, kNoNext, kNoNext}));
}

}  // namespace
}  // namespace tiskorumo
