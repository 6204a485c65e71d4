#include "analysis/closures/rule_index.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tiskorumo {
namespace {

IdList sorted_members(const ClosureRun& run) {
  IdList members = run.members;
  std::sort(members.begin(), members.end());
  return members;
}

TEST(RuleIndexTest, RunsTakingTurnsOnOneIndex) {
  {
    RuleSides sides;
    sides.add(IdList{0, 1}, IdList{2});
    RuleIndex index(3, &sides);
    index.add_shared(0);
    ClosureRun first;
    ClosureRun second;
    index.start(first, {});
    add_to_run(first, 0);
    add_to_run(first, 1);
    index.propagate(first);
    EXPECT_EQ(sorted_members(first), (IdList{0, 1, 2}));
    // What the first run learnt about the left side must not carry over.
    index.start(second, {});
    add_to_run(second, 0);
    index.propagate(second);
    EXPECT_EQ(sorted_members(second), (IdList{0}));
  }
}

TEST(RuleIndexTest, StopsAtTargetAndGrowsFromAddedIds) {
  {
    // A chain 0 -> 1 -> 2 -> 3.
    RuleSides sides;
    for (AttributeId id = 0; id < 3; ++id) {
      sides.add(IdList{id}, IdList{id + 1});
    }
    RuleIndex index(4, &sides);
    for (std::uint32_t rule = 0; rule < 3; ++rule) index.add_shared(rule);
    ClosureRun run;
    index.start(run, IdList{1});
    add_to_run(run, 0);
    EXPECT_TRUE(index.propagate(run));
    EXPECT_FALSE(in_run(run, 3)) << "stops once the target is in";

    index.start(run, IdList{});
    add_to_run(run, 2);
    EXPECT_TRUE(index.propagate(run)) << "an empty target always lies in";
    EXPECT_EQ(sorted_members(run), (IdList{2, 3}));
    add_to_run(run, 0);
    index.propagate(run);
    EXPECT_EQ(sorted_members(run), (IdList{0, 1, 2, 3}))
        << "grows from added ids";
  }
}

TEST(RuleIndexTest, EmptyLeftSideFiresAtEveryStart) {
  {
    RuleSides sides;
    sides.add(IdList{}, IdList{1});
    RuleIndex index(2, &sides);
    index.add_shared(0);
    ClosureRun run;
    for (int i = 0; i < 2; ++i) {
      index.start(run, {});
      index.propagate(run);
      EXPECT_EQ(sorted_members(run), (IdList{1})) << "run " << i;
    }
  }
}

// Shared rules may be added in any order, between rules of the index's
// own, and a second time, which changes nothing.
TEST(RuleIndexTest, SharedRulesInAnyOrderAndOnce) {
  {
    RuleSides sides;
    sides.add(IdList{0, 1}, IdList{2});
    sides.add(IdList{2}, IdList{3});
    sides.add(IdList{3}, IdList{4});
    RuleIndex index(5, &sides);
    index.add_shared(2);
    index.add_rule(IdList{0}, IdList{1});
    index.add_shared(0);
    index.add_shared(2);
    index.add_shared(1);
    index.add_shared(0);
    ClosureRun run;
    run.keep_reasons = true;
    for (int i = 0; i < 2; ++i) {
      index.start(run, {});
      add_to_run(run, 0);
      index.propagate(run);
      EXPECT_EQ(run.members, (IdList{0, 1, 2, 3, 4})) << "run " << i;
      // Each id joined by the one rule that gives it.
      const std::uint32_t expected_rule[] = {0, 0, 0, 1, 2};
      const bool expected_shared[] = {false, false, true, true, true};
      for (std::size_t k = 1; k < run.members.size(); ++k) {
        const Reason reason = decode(run.reasons[k]);
        ASSERT_EQ(reason.kind, ReasonKind::kEntry) << "id " << k;
        const RuleIndex::EntryRule rule = index.entry_rule(reason.value);
        EXPECT_EQ(rule.shared, expected_shared[k]) << "id " << k;
        EXPECT_EQ(rule.rule, expected_rule[k]) << "id " << k;
      }
    }
  }
}

// A rule to a stored set adds the whole set, unless the set holds what the
// target lacks: then only that is added and the run stops.
TEST(RuleIndexTest, RuleToASetTestsTheTargetFirst) {
  {
    RuleSides sides;
    RuleIndex index(6, &sides);
    std::uint32_t set = index.add_set(IdList{1, 2, 3, 4});
    index.add_set_rule(IdList{0}, set);
    index.add_rule(IdList{4}, IdList{5});
    ClosureRun run;

    index.start(run, {});
    add_to_run(run, 0);
    index.propagate(run);
    EXPECT_EQ(sorted_members(run), (IdList{0, 1, 2, 3, 4, 5}));

    RunLimits limits;
    limits.bound = set;
    index.start(run, IdList{3}, limits);
    add_to_run(run, 0);
    EXPECT_TRUE(index.propagate(run));
    EXPECT_EQ(sorted_members(run), (IdList{0, 3}));
    EXPECT_TRUE(run.reached_bound);

    index.start(run, IdList{3, 5});
    add_to_run(run, 0);
    EXPECT_TRUE(index.propagate(run)) << "5 comes from 4, which the set holds";
    EXPECT_FALSE(run.reached_bound) << "no bound was given";
  }
  {
    // The bound's rule fires from 0 and 2, reached from start ids 0 and 1;
    // the core recorded names those two groups, not start id 3's.
    RuleSides sides;
    RuleIndex index(6, &sides);
    std::uint32_t set = index.add_set(IdList{0, 1, 2, 3, 4});
    index.add_rule(IdList{1}, IdList{2});
    index.add_set_rule(IdList{0, 2}, set);
    RunLimits limits;
    limits.bound = set;
    limits.keep_cores = true;
    ClosureRun run;
    index.start(run, IdList{4}, limits);
    for (AttributeId id : {0, 1, 3}) {
      run.core_source = std::uint64_t{1} << id;
      add_to_run(run, id);
    }
    run.core_source = 0;
    EXPECT_TRUE(index.propagate(run));
    EXPECT_TRUE(run.reached_bound);
    EXPECT_EQ(run.bound_core, std::uint64_t{0b11});
  }
  {
    // The first set lacks 5 and is walked; the second holds what is then
    // lacking, 5, and adds that alone.
    RuleSides sides;
    RuleIndex index(7, &sides);
    index.add_set_rule(IdList{0}, index.add_set(IdList{0, 1, 2, 3}));
    index.add_set_rule(IdList{1}, index.add_set(IdList{1, 5, 6}));
    ClosureRun run;
    index.start(run, IdList{2, 3, 5});
    add_to_run(run, 0);
    EXPECT_TRUE(index.propagate(run));
    EXPECT_EQ(sorted_members(run), (IdList{0, 1, 2, 3, 5}));
  }
}

// The test builds keep assert on, so that the preconditions the headers
// state are checked wherever the tests and the fuzzer run.
TEST(RuleIndexDeathTest, PreconditionsAreChecked) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are off in this build";
#else
  EXPECT_DEATH(encode({ReasonKind::kCaller, kIdLimit}), "kIdLimit");
#endif
}

}  // namespace
}  // namespace tiskorumo
