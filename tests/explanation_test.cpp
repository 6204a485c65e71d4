#include "analysis/explanation/explanation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explanation_checks.h"
#include "random_inputs.h"
#include "random_runs.h"

namespace tiskorumo {
namespace {

// Checks every claim of both levels of explanation on random cases of one
// shape, under a few of the search's options.
void check_claims(const RandomShape& shape) {
  SearchOptions no_memo;
  no_memo.memoize = false;
  SearchOptions no_lemmas;
  no_lemmas.lemmas = false;
  no_lemmas.budget_per_id = 0;
  no_lemmas.budget_floor = 0;
  const struct {
    const char* name;
    SearchOptions options;
  } kOptions[] = {
      {"default", {}}, {"no memo", no_memo}, {"no lemmas", no_lemmas}};
  // Everything, and limits small enough for the cases to pass them.
  const struct {
    const char* name;
    ExplainLimits limits;
  } kLevels[] = {{"all", ExplainLimits::all()},
                 {"bounded", {1, 2, 8}},
                 {"no derivations", {SIZE_MAX, 0, SIZE_MAX}}};
  std::size_t lost = 0;
  std::size_t derived = 0;
  const bool every = check_random_cases(
      shape, 4242, [&](const RandomCase& c, const std::string& at) {
        Problem problem = make_problem(c.decomposition, c.dependencies);
        for (const auto& entry : kOptions) {
          for (const auto& level : kLevels) {
            ClosureCache closures(problem);
            Explanation explanation =
                explain(problem, closures, level.limits, entry.options);
            lost += explanation.lost.size();
            derived += explanation.derivations.size();
            ASSERT_EQ(check_explanation(c, problem, explanation, closures,
                                        level.limits),
                      "")
                << entry.name << ", " << level.name << ", " << at;
          }
        }
      });
  if (!every) return;
  // Both kinds of claim must be well represented for the check to mean
  // much.
  const auto quarter = static_cast<std::size_t>(shape.runs / 4);
  EXPECT_GT(lost, quarter) << shape.name;
  EXPECT_GT(derived, quarter) << shape.name;
}

// One test a shape, so that they run side by side.
TEST(ExplanationTest, ClaimsHoldOnSmallInputs) {
  check_claims({"small", kSmallCases, 4000});
}

TEST(ExplanationTest, ClaimsHoldOnLargerInputs) {
  check_claims({"larger", kLargerCases, 1500});
}

}  // namespace
}  // namespace tiskorumo
