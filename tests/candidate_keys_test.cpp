#include "analysis/design/candidate_keys.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>

#include "analysis/design/set_problem.h"
#include "design_model.h"
#include "random_inputs.h"

namespace tiskorumo {
namespace {

std::vector<NameSet> names_of(const Problem& problem,
                              const std::vector<IdList>& keys) {
  std::vector<NameSet> names;
  for (const IdList& key : keys) {
    NameSet set;
    for (AttributeId id : key) set.emplace_back(problem.name_of_id[id]);
    names.push_back(std::move(set));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The keys of every name and of each sub-schema against the model: all of
// them without limits; with few keys asked for or a small budget, keys of
// the model each, and "more" only when there are more.
// With spread, targets with several keys and targets whose rules could miss
// one must each come up in a tenth of the cases.
template <typename MakeCase>
void compare(const char* name, int runs, bool spread, MakeCase make_case) {
  std::mt19937 random(77);
  int completions = 0;  // targets whose rules could miss a key
  int many = 0;         // targets with two keys or more
  for (int i = 0; i < runs; ++i) {
    const RandomCase c = make_case(random);
    const Problem problem = make_set_problem(c.decomposition, c.dependencies);
    const ModelRelation model = model_relation(c.decomposition, c.dependencies);
    BoundedClosures closures(problem);
    KeyFinder finder(closures);
    std::vector<IdList> targets(problem.schemas.size());
    for (std::size_t s = 0; s < targets.size(); ++s) {
      targets[s].assign(problem.schemas[s].begin(), problem.schemas[s].end());
    }
    targets.emplace_back(problem.universe());
    std::iota(targets.back().begin(), targets.back().end(), 0u);
    for (std::size_t t = 0; t < targets.size(); ++t) {
      NameSet target;
      for (AttributeId id : targets[t]) {
        target.emplace_back(problem.name_of_id[id]);
      }
      const std::vector<NameSet> expected = model_keys(model, target);
      closures.start_question(SIZE_MAX);
      completions += finder.reaches_in_from_outside(targets[t]).value();
      const Keys keys = finder.keys(targets[t]);
      many += keys.keys.size() > 1;
      ASSERT_TRUE(keys.complete) << name << " case " << i << "\n"
                                 << describe(c);
      ASSERT_EQ(names_of(problem, keys.keys), expected)
          << name << " case " << i << ", target " << t << "\n"
          << describe(c);
      // Limits: what is listed is right, and incomplete says why.
      const std::size_t most =
          std::uniform_int_distribution<std::size_t>(1, 3)(random);
      const std::size_t budget =
          std::uniform_int_distribution<std::size_t>(0, 80)(random);
      closures.start_question(budget);
      const Keys bounded = finder.keys(targets[t], most);
      const std::vector<NameSet> listed = names_of(problem, bounded.keys);
      ASSERT_LE(listed.size(), most);
      for (const NameSet& key : listed) {
        ASSERT_TRUE(std::find(expected.begin(), expected.end(), key) !=
                    expected.end())
            << name << " case " << i << ", target " << t << "\n"
            << describe(c);
      }
      ASSERT_TRUE(!bounded.complete || listed == expected)
          << name << " case " << i << ", target " << t << "\n"
          << describe(c);
      ASSERT_FALSE(bounded.more && expected.size() <= listed.size());
      ASSERT_EQ(bounded.complete || bounded.more, !closures.exhausted());
      EXPECT_LE(closures.spent(), budget);
    }
  }
  if (spread) {
    EXPECT_GT(completions, runs / 10) << name;
    EXPECT_GT(many, runs / 10) << name;
  }
}

TEST(CandidateKeysTest, AgreeWithTheModelOnExercises) {
  compare("exercises", 6000, true, [](std::mt19937& random) {
    return random_exercise(random, {8, 3, 8, 3});
  });
}

TEST(CandidateKeysTest, AgreeWithTheModelOnCorners) {
  compare("corners", 4000, false, [](std::mt19937& random) {
    return random_case(random, kSmallCases);
  });
}

// A name that no right side holds is in every key; the keys of a cycle are
// each of its names.
TEST(CandidateKeysTest, TextbookCases) {
  const struct {
    const char* name;
    Decomposition schemas;
    DependencyList dependencies;
    std::vector<NameSet> keys;
  } kCases[] = {
      {"cycle",
       {{"A", "B", "C"}},
       {{{"A"}, {"B"}}, {{"B"}, {"C"}}, {{"C"}, {"A"}}},
       {{"A"}, {"B"}, {"C"}}},
      {"undetermined name", {{"A", "B", "C"}}, {{{"A"}, {"B"}}}, {{"A", "C"}}},
      {"address",
       {{"City", "Street", "Zip"}},
       {{{"City", "Street"}, {"Zip"}}, {{"Zip"}, {"City"}}},
       {{"City", "Street"}, {"Street", "Zip"}}},
  };
  for (const auto& c : kCases) {
    const Problem problem = make_set_problem(c.schemas, c.dependencies);
    BoundedClosures closures(problem);
    KeyFinder finder(closures);
    closures.start_question(SIZE_MAX);
    const Keys keys = finder.keys(problem.schemas[0]);
    EXPECT_TRUE(keys.complete) << c.name;
    EXPECT_EQ(names_of(problem, keys.keys), c.keys) << c.name;
  }
}

}  // namespace
}  // namespace tiskorumo
