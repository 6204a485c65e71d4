#include "analysis/design/synthesis.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analysis/design/design.h"
#include "analysis/design/set_problem.h"
#include "design_model.h"
#include "random_inputs.h"

namespace tiskorumo {
namespace {

std::vector<NameSet> schemas_of(const Problem& problem,
                                const std::vector<IdList>& schemas) {
  std::vector<NameSet> sets;
  sets.reserve(schemas.size());
  for (const IdList& schema : schemas) {
    sets.push_back(set_names(problem, schema));
  }
  return sets;
}

bool at_least_third(NormalForm form) {
  return form == NormalForm::kThird || form == NormalForm::kBoyceCodd;
}

// Both syntheses and what the tool says of them against the model.
std::string check_syntheses(const ModelRelation& model, const Problem& problem,
                            const DesignAnswers& answers) {
  const SynthesisAnswer& synthesis = *answers.synthesis;
  const std::vector<NameSet> third =
      schemas_of(problem, synthesis.third.schemas);
  for (std::size_t d = 0; d < model.dependencies.size(); ++d) {
    if (!model_preserves(model, third, d)) return "3NF: not preserving";
  }
  if (!model_lossless(model, third)) return "3NF: not lossless";
  for (std::size_t s = 0; s < third.size(); ++s) {
    if (!at_least_third(model_normal_form(model, third[s]))) {
      return "3NF: a sub-schema below 3NF";
    }
    for (std::size_t t = 0; t < third.size(); ++t) {
      if (s != t && contains(third[t], third[s])) return "3NF: one in another";
    }
  }
  for (const CoverEntry& entry : answers.cover->entries) {
    NameSet needed = set_names(problem, entry.left);
    needed = unite(needed, {std::string(problem.name_of_id[entry.right])});
    if (std::none_of(third.begin(), third.end(), [&](const NameSet& schema) {
          return contains(schema, needed);
        })) {
      return "3NF: an entry of the cover in no sub-schema";
    }
  }
  const DecompositionChecks& checks = synthesis.third_checks;
  if (!checks.preserving || !checks.lossless) return "3NF: its own checks";
  for (const SchemaForm& form : checks.forms) {
    if (!at_least_third(form.form)) return "3NF: its own check of a form";
  }

  const BcnfDecomposition& bcnf = synthesis.boyce_codd;
  const std::vector<NameSet> split = schemas_of(problem, bcnf.schemas);
  if (!bcnf.complete) return "BCNF: not complete";
  NameSet covered;
  for (const NameSet& schema : split) {
    covered = unite(covered, schema);
    if (model_normal_form(model, schema) != NormalForm::kBoyceCodd) {
      return "BCNF: a sub-schema below BCNF";
    }
  }
  if (covered != model.names) return "BCNF: names left out";
  if (!model_lossless(model, split)) return "BCNF: not lossless";
  std::vector<std::uint32_t> lost;
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    const std::size_t origin = problem.dependency_origin[d];
    if (!model_preserves(model, split, origin)) lost.push_back(d);
  }
  const DecompositionChecks& bcnf_checks = synthesis.boyce_codd_checks;
  if (bcnf_checks.lost != lost) return "BCNF: the lost dependencies";
  if (bcnf_checks.preserving != lost.empty() || !bcnf_checks.lossless) {
    return "BCNF: its own checks";
  }
  for (const SchemaForm& form : bcnf_checks.forms) {
    if (form.form != NormalForm::kBoyceCodd) return "BCNF: its own forms";
  }
  for (const BcnfSplit& s : bcnf.splits) {
    if (!contains(
            set_names(problem, s.schema),
            unite(set_names(problem, s.closed), set_names(problem, s.rest)))) {
      return "BCNF: a split's parts";
    }
  }
  return "";
}

template <typename MakeCase>
void compare(const char* name, int runs, MakeCase make_case) {
  std::mt19937 random(12);
  int keys_added = 0;
  int losing = 0;
  for (int i = 0; i < runs; ++i) {
    const RandomCase c = make_case(random);
    const ModelRelation model = model_relation(c.decomposition, c.dependencies);
    DesignRequest request;
    request.synthesize = true;
    request.budget = SIZE_MAX;
    const DesignAnswers answers = answer_design(
        make_set_problem(c.decomposition, c.dependencies), request);
    keys_added += answers.synthesis->third.key_added;
    losing += !answers.synthesis->boyce_codd_checks.preserving;
    ASSERT_EQ(check_syntheses(model, answers.relation, answers), "")
        << name << " case " << i << "\n"
        << describe(c);
  }
  EXPECT_GT(keys_added, runs / 10) << name;
  EXPECT_GT(losing, runs / 20) << name;
}

TEST(SynthesisTest, AgreesWithTheModelOnExercises) {
  compare("exercises", 3000, [](std::mt19937& random) {
    return random_exercise(random, {7, 1, 7, 2});
  });
}

TEST(SynthesisTest, AgreesWithTheModelOnCorners) {
  compare("corners", 2000, [](std::mt19937& random) {
    return random_case(random, kSmallCases);
  });
}

// A budget too small to decide the first split leaves the relation whole
// and says so.
TEST(SynthesisTest, BoyceCoddWithinTheBudget) {
  // The problem's names are views of the lists, which must outlive it.
  const Decomposition schemas{{"A", "B", "C"}};
  const DependencyList dependencies{{{"A"}, {"B"}}, {{"B"}, {"C"}}};
  const Problem problem = make_set_problem(schemas, dependencies);
  BoundedClosures closures(problem);
  SchemaJudge judge(closures);
  const BcnfDecomposition none = decompose_boyce_codd(judge, 0);
  EXPECT_FALSE(none.complete);
  EXPECT_EQ(schemas_of(problem, none.schemas),
            (std::vector<NameSet>{{"A", "B", "C"}}));
  const BcnfDecomposition whole = decompose_boyce_codd(judge, SIZE_MAX);
  EXPECT_TRUE(whole.complete);
  EXPECT_EQ(schemas_of(problem, whole.schemas),
            (std::vector<NameSet>{{"B", "C"}, {"A", "B"}}));
}

}  // namespace
}  // namespace tiskorumo
