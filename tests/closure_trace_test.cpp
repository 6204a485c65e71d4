#include "analysis/closures/closure_trace.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analysis/design/set_problem.h"
#include "design_model.h"
#include "random_inputs.h"

namespace tiskorumo {
namespace {

// The steps shown for a closure, checked against the model: each from
// names held already, adding names of its dependency's right side, and
// together reaching every name of the target that the closure holds.
TEST(ClosureTraceTest, StepsReachTheTargetOnRandomCases) {
  std::mt19937 random(99);
  std::size_t steps_seen = 0;
  for (int i = 0; i < 10000; ++i) {
    const RandomCase c = i % 2 == 0 ? random_exercise(random, {8, 2, 10, 3})
                                    : random_case(random, kLargerCases);
    const Problem problem = make_set_problem(c.decomposition, c.dependencies);
    const ModelRelation model = model_relation(c.decomposition, c.dependencies);
    ClosureTracer tracer(problem);
    IdList start;
    IdList target;
    for (AttributeId id = 0; id < problem.universe(); ++id) {
      const int pick = std::uniform_int_distribution<int>(0, 3)(random);
      if (pick == 0) start.push_back(id);
      if (pick >= 2) target.push_back(id);
    }
    auto name = [&](AttributeId id) {
      return std::string(problem.name_of_id[id]);
    };
    NameSet held;
    for (AttributeId id : start) held = unite(held, {name(id)});
    const NameSet closure = model_closure(model, held);
    for (const ClosureStep& step : tracer.steps(start, target)) {
      ++steps_seen;
      for (AttributeId id : problem.dependencies.left(step.dependency)) {
        ASSERT_TRUE(contains(held, {name(id)})) << "case " << i << "\n"
                                                << describe(c);
      }
      const IdSpan right = problem.dependencies.right(step.dependency);
      for (AttributeId id : step.adds) {
        ASSERT_NE(std::find(right.begin(), right.end(), id), right.end());
        held = unite(held, {name(id)});
      }
    }
    for (AttributeId id : target) {
      ASSERT_EQ(contains(held, {name(id)}), contains(closure, {name(id)}))
          << "case " << i << "\n"
          << describe(c);
    }
  }
  EXPECT_GT(steps_seen, 5000u);
}

}  // namespace
}  // namespace tiskorumo
