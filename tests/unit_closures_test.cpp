#include "analysis/closures/unit_closures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "analysis/closures/rule_index.h"

namespace tiskorumo {
namespace {

// Every single id's closure, one run each on an index of id lists.
std::vector<IdList> one_by_one(const RuleSides& sides, std::size_t universe) {
  RuleIndex index(universe, &sides);
  for (std::uint32_t rule = 0; rule < sides.size(); ++rule) {
    index.add_shared(rule);
  }
  std::vector<IdList> closures;
  ClosureRun run;
  for (AttributeId id = 0; id < universe; ++id) {
    index.start(run, {});
    add_to_run(run, id);
    index.propagate(run);
    IdList members = run.members;
    std::sort(members.begin(), members.end());
    closures.push_back(members);
  }
  return closures;
}

TEST(UnitClosuresTest, MatchRunsOfOneIdEach) {
  std::mt19937 random(7);
  // Universes across the word edges, rules with one to three left ids and
  // now and then none.
  for (std::size_t universe : {1, 5, 63, 64, 65, 130, 256}) {
    for (int round = 0; round < 20; ++round) {
      std::uniform_int_distribution<AttributeId> pick(
          0, static_cast<AttributeId>(universe - 1));
      RuleSides sides;
      const int rules = std::uniform_int_distribution<int>(0, 300)(random);
      for (int k = 0; k < rules; ++k) {
        IdList left;
        const int size = std::uniform_int_distribution<int>(0, 39)(random) == 0
                             ? 0
                             : std::uniform_int_distribution<int>(1, 3)(random);
        for (int i = 0; i < size; ++i) left.push_back(pick(random));
        std::sort(left.begin(), left.end());
        left.erase(std::unique(left.begin(), left.end()), left.end());
        sides.add(left, IdList{pick(random)});
      }
      std::vector<std::uint32_t> which(sides.size());
      std::iota(which.begin(), which.end(), 0);
      UnitClosures found = unit_closures(sides, which, universe, true);
      ASSERT_EQ(found.closures, one_by_one(sides, universe))
          << "universe " << universe << " round " << round;
      // Each reached id's rule has its left side reached before it.
      for (std::size_t a = 0; a < universe; ++a) {
        for (AttributeId b : found.closures[a]) {
          const std::uint32_t rule = found.rule[a * universe + b];
          if (b == a) {
            EXPECT_EQ(rule, UnitClosures::kNoRule);
            continue;
          }
          ASSERT_NE(rule, UnitClosures::kNoRule) << a << " reaches " << b;
          for (AttributeId l : sides.left(rule)) {
            EXPECT_TRUE(l == a || found.order[a * universe + l] <
                                      found.order[a * universe + b])
                << "rule " << rule << " fires before " << l << " is in";
          }
          IdSpan right = sides.right(rule);
          EXPECT_TRUE(std::find(right.begin(), right.end(), b) != right.end());
        }
      }
    }
  }
}

TEST(UnitClosuresTest, OnlyTheGivenRules) {
  RuleSides sides;
  sides.add(IdList{0}, IdList{1});
  sides.add(IdList{1}, IdList{2});
  const std::uint32_t which[] = {1};
  EXPECT_EQ(unit_closures(sides, which, 3).closures,
            (std::vector<IdList>{{0}, {1, 2}, {2}}));
}

}  // namespace
}  // namespace tiskorumo
