#include "analysis/explanation/explanation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explanation_checks.h"
#include "option_table.h"
#include "random_inputs.h"
#include "random_runs.h"

namespace tiskorumo {
namespace {

// Checks every claim of both levels of explanation on random cases of one
// shape, under each of options; with check, also that the explanation's
// own checks pass.
void check_claims(const RandomShape& shape,
                  const std::vector<NamedOptions>& options,
                  bool check = false) {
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
        for (const NamedOptions& entry : options) {
          for (const auto& level : kLevels) {
            ClosureCache closures(problem);
            Explanation explanation =
                explain(problem, closures, level.limits, entry.options, check);
            EXPECT_FALSE(explanation.check_failed)
                << entry.name << ", " << level.name << ", " << at;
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

std::vector<NamedOptions> few_options() {
  SearchOptions no_memo;
  no_memo.memoize = false;
  SearchOptions no_lemmas;
  no_lemmas.lemmas = false;
  no_lemmas.budget_per_id = 0;
  no_lemmas.budget_floor = 0;
  return {{"default", {}}, {"no memo", no_memo}, {"no lemmas", no_lemmas}};
}

// One test a shape, so that they run side by side.
TEST(ExplanationTest, ClaimsHoldOnSmallInputs) {
  check_claims({"small", kSmallCases, 4000}, few_options());
}

TEST(ExplanationTest, ClaimsHoldOnLargerInputs) {
  check_claims({"larger", kLargerCases, 1500}, few_options());
}

// The derivations rest on the shortcuts of the search they come from, the
// kept looks and cores among them, which the option rows reach in corners
// that the defaults leave on small inputs.
TEST(ExplanationTest, ClaimsHoldOnSmallInputsUnderEveryOptionRow) {
  check_claims({"small", kSmallCases, 300}, option_table(), true);
}

TEST(ExplanationTest, ClaimsHoldOnLargerInputsUnderEveryOptionRow) {
  check_claims({"larger", kLargerCases, 100}, option_table(), true);
}

// A walk whose steps each add a name of one large sub-schema R, through a
// name in no sub-schema, all of which t needs, through another: every look at R
// after the first goes on from the kept one, and the step that reaches t starts
// from all that the walk gave R, whichever look added the last of it.
TEST(ExplanationTest, StepOfAContinuedLookStartsFromAllItsLooksGave) {
  constexpr int kSteps = 6;
  RandomCase c;
  AttributeList large;
  auto name = [](char prefix, int i) { return prefix + std::to_string(i); };
  for (int i = 0; i < kSteps; ++i) {
    c.decomposition.push_back({name('c', i), name('c', i + 1), name('r', i)});
    c.dependencies.push_back({{name('c', i)}, {name('h', i)}});
    c.dependencies.push_back(
        {{name('h', i)}, {name('c', i + 1), name('r', i)}});
    large.push_back(name('r', i));
  }
  c.dependencies.push_back({large, {"u"}});
  c.dependencies.push_back({{"u"}, {"t"}});
  large.push_back("t");
  c.decomposition.push_back(large);
  c.dependencies.push_front({{"c0"}, {"t"}});
  const Problem problem = make_problem(c.decomposition, c.dependencies);
  SearchOptions kept;
  kept.continued_min_start = 0;
  for (const SearchOptions& options : {kept, SearchOptions{}}) {
    ClosureCache closures(problem);
    const Explanation explanation =
        explain(problem, closures, ExplainLimits::all(), options);
    EXPECT_EQ(check_explanation(c, problem, explanation, closures,
                                ExplainLimits::all()),
              "");
    ASSERT_GE(explanation.derivations.size(), 1u);
    ASSERT_EQ(explanation.derivations.dependency(0), 0u);
    const std::vector<Derivations::Step> steps =
        explanation.derivations.steps(0);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().from.size(), std::size_t{kSteps});
  }
}

}  // namespace
}  // namespace tiskorumo
