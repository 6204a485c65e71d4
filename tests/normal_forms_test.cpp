#include "analysis/design/normal_forms.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analysis/design/set_problem.h"
#include "design_model.h"
#include "random_inputs.h"

namespace tiskorumo {
namespace {

// Checks a judged form and every fact it states against the model;
// returns the first that fails, or "".
std::string check_form(const ModelRelation& model, const Problem& problem,
                       IdSpan schema_ids, const SchemaForm& form,
                       bool decided) {
  const NameSet schema = set_names(problem, schema_ids);
  const NormalForm expected = model_normal_form(model, schema);
  if (decided && form.form != expected) {
    return "form " + std::string(form_name(form.form)) + ", model says " +
           std::string(form_name(expected));
  }
  if (form.form == NormalForm::kNotDecided) {
    if (decided) return "not decided without a budget";
  } else if (form.form != expected) {
    return "a decided form differs from the model";
  }
  if (form.form == NormalForm::kBoyceCodd) {
    switch (form.rule) {
      case BcnfRule::kFewNames:
        if (schema.size() > 2) return "few names";
        break;
      case BcnfRule::kSuperkeyLeftSides: {
        std::size_t count = 0;
        for (const auto& [left, right] : model.dependencies) {
          // Those whose right sides lie within their left sides add
          // nothing, and are not counted.
          if (!contains(schema, left) || contains(left, right)) continue;
          ++count;
          if (!contains(model_closure(model, left), schema)) {
            return "a left side within is no superkey";
          }
        }
        if (count != form.left_sides) return "count of left sides";
        break;
      }
      case BcnfRule::kClosedSets:
        if (form.closed_sets == 0) return "no closed set examined";
        break;
    }
    return "";
  }
  if (!form.has_violation) {
    return form.form == NormalForm::kNotDecided ? "" : "no violation";
  }
  const NameSet left = set_names(problem, form.left);
  const std::string right(problem.name_of_id[form.right]);
  const NameSet closure = model_closure(model, left);
  if (!contains(schema, left) || !contains(schema, {right}) ||
      contains(left, {right}) || !contains(closure, {right}) ||
      contains(closure, schema)) {
    return "violation";
  }
  if (form.form == NormalForm::kNotDecided) return "";
  const std::vector<NameSet> keys = model_keys(model, schema);
  std::vector<NameSet> found;
  for (const IdList& key : form.keys.keys) {
    found.push_back(set_names(problem, key));
  }
  std::sort(found.begin(), found.end());
  if (!form.keys.complete || found != keys) return "keys";
  const bool prime = contains(model_prime(keys), {right});
  if ((form.form == NormalForm::kThird) != prime) return "prime right side";
  if (form.form == NormalForm::kFirst) {
    const NameSet key = set_names(problem, form.part_of);
    if (std::find(keys.begin(), keys.end(), key) == keys.end() ||
        left.size() >= key.size() || !contains(key, left)) {
      return "part of a key";
    }
  } else if (!form.part_of.empty()) {
    return "part of a key given above 1NF";
  }
  return "";
}

// Every sub-schema of random cases judged without a budget, and again with
// a random one: a decided answer agrees with the model, and so does every
// fact it states.
// With every_form, every answer (not decided included) must come up in at
// least one case of a hundred for the comparison to mean much.
template <typename MakeCase>
void compare(const char* name, int runs, bool every_form, MakeCase make_case) {
  std::mt19937 random(2525);
  int forms[5] = {};
  int searched = 0;  // BCNF shown by the closed sets, or 3NF
  for (int i = 0; i < runs; ++i) {
    const RandomCase c = make_case(random);
    const Problem problem = make_set_problem(c.decomposition, c.dependencies);
    const ModelRelation model = model_relation(c.decomposition, c.dependencies);
    BoundedClosures closures(problem);
    SchemaJudge judge(closures);
    for (std::size_t s = 0; s < problem.schemas.size(); ++s) {
      const SchemaForm form = judge.judge(problem.schemas[s], SIZE_MAX);
      ++forms[static_cast<int>(form.form)];
      searched +=
          form.rule == BcnfRule::kClosedSets || form.form == NormalForm::kThird;
      ASSERT_EQ(check_form(model, problem, problem.schemas[s], form, true), "")
          << name << " case " << i << ", schema " << s << "\n"
          << describe(c);
      const std::size_t budget =
          std::uniform_int_distribution<std::size_t>(0, 64)(random);
      const SchemaForm bounded = judge.judge(problem.schemas[s], budget);
      forms[0] += bounded.form == NormalForm::kNotDecided;
      EXPECT_LE(bounded.work, budget);
      ASSERT_EQ(check_form(model, problem, problem.schemas[s], bounded, false),
                "")
          << name << " case " << i << ", schema " << s << ", budget " << budget
          << "\n"
          << describe(c);
    }
  }
  if (every_form) {
    EXPECT_GT(searched, runs / 100) << name;
  }
  for (int f = 0; f < 5 && every_form; ++f) {
    EXPECT_GT(forms[f], runs / 100) << name << ": " << form_name(NormalForm(f));
  }
}

TEST(NormalFormsTest, AgreeWithTheModelOnExercises) {
  compare("exercises", 8000, true,
          [](std::mt19937& random) { return random_exercise(random, {}); });
}

TEST(NormalFormsTest, AgreeWithTheModelOnLargerExercises) {
  compare("larger exercises", 1500, true, [](std::mt19937& random) {
    return random_exercise(random, {9, 3, 10, 3});
  });
}

// Repeats, empty names, empty lists and empty left sides.
TEST(NormalFormsTest, AgreeWithTheModelOnCorners) {
  compare("corners", 4000, false, [](std::mt19937& random) {
    return random_case(random, kSmallCases);
  });
}

}  // namespace
}  // namespace tiskorumo
