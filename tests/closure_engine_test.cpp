/*
 * Drives the closure engine step by step: dependencies go into an index, a run is started on it
 * with a target, ids are added, and propagate extends the run's members. The tests look at what
 * one start or run leaves behind for the next, on the index as well as in the run.
 */
#include "analysis/closure_engine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tiskorumo {
namespace {

// Sorts a copy, so the checks don't depend on the order in which ids were reached and the run
// itself can still be continued.
IdList sorted_members(const ClosureRun& run) {
  IdList members = run.members;
  std::sort(members.begin(), members.end());
  return members;
}

TEST(ClosureEngineTest, RunsTakingTurnsOnOneIndex) {
  ClosureIndex index = make_closure_index(3);
  add_dependency(index, IdList{0, 1}, IdList{2});
  ClosureRun first;
  ClosureRun second;
  start_run(index, first, {});
  add_to_run(first, 0);
  add_to_run(first, 1);
  propagate(index, first);
  EXPECT_EQ(sorted_members(first), (IdList{0, 1, 2}));
  // What the first run learnt about the left side must not carry over.
  start_run(index, second, {});
  add_to_run(second, 0);
  propagate(index, second);
  EXPECT_EQ(sorted_members(second), (IdList{0}));
}

TEST(ClosureEngineTest, StopsAtTargetAndGoesOnWhenAskedAgain) {
  // A chain 0 -> 1 -> 2 -> 3.
  ClosureIndex index = make_closure_index(4);
  for (AttributeId id = 0; id < 3; ++id) {
    add_dependency(index, IdList{id}, IdList{id + 1});
  }
  ClosureRun run;
  start_run(index, run, IdList{1});
  add_to_run(run, 0);
  EXPECT_TRUE(propagate(index, run));
  EXPECT_FALSE(in_run(run, 3)) << "stops once the target is in";

  // Starting again empties the run: 0 and 1 were members before, yet only 2 and the 3 it leads to
  // are expected below.
  start_run(index, run, IdList{});
  add_to_run(run, 2);
  EXPECT_TRUE(propagate(index, run)) << "an empty target always lies in";
  EXPECT_EQ(sorted_members(run), (IdList{2, 3}));
  add_to_run(run, 0);
  propagate(index, run);
  EXPECT_EQ(sorted_members(run), (IdList{0, 1, 2, 3}))
      << "grows from added ids";
}

TEST(ClosureEngineTest, EmptyLeftSideFiresAtEveryStart) {
  ClosureIndex index = make_closure_index(2);
  add_dependency(index, IdList{}, IdList{1});
  ClosureRun run;
  // No id is ever added, so only the empty left side can bring in 1; the second round reuses both
  // index and run.
  for (int i = 0; i < 2; ++i) {
    start_run(index, run, {});
    propagate(index, run);
    EXPECT_EQ(sorted_members(run), (IdList{1})) << "run " << i;
  }
}

}  // namespace
}  // namespace tiskorumo
