#include "analysis/design/minimal_cover.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analysis/design/set_problem.h"
#include "design_model.h"
#include "random_inputs.h"

namespace tiskorumo {
namespace {

// The cover against the model: equivalent to the dependencies, one name on
// each right side, no extraneous left name, no redundant entry, each entry
// from its own dependency, in input order, and every dependency's part that
// is not an entry accounted for as dropped.
std::string check_cover(const ModelRelation& model, const Problem& problem,
                        const MinimalCover& cover) {
  ModelRelation as_cover = model;
  as_cover.dependencies.clear();
  for (const CoverEntry& entry : cover.entries) {
    as_cover.dependencies.emplace_back(
        set_names(problem, entry.left),
        NameSet{std::string(problem.name_of_id[entry.right])});
  }
  for (const auto& [left, right] : model.dependencies) {
    if (!contains(model_closure(as_cover, left), right)) return "not implied";
  }
  for (std::size_t e = 0; e < cover.entries.size(); ++e) {
    const auto& [left, right] = as_cover.dependencies[e];
    if (!contains(model_closure(model, left), right)) return "not valid";
    for (const std::string& name : left) {
      if (contains(model_closure(model, subtract(left, {name})), right)) {
        return "extraneous left name";
      }
    }
    ModelRelation others = as_cover;
    others.dependencies.erase(others.dependencies.begin() +
                              static_cast<std::ptrdiff_t>(e));
    if (contains(model_closure(others, left), right)) return "redundant";
    const CoverEntry& entry = cover.entries[e];
    if (!contains(
            set_names(problem, problem.dependencies.left(entry.dependency)),
            left) ||
        !contains(
            set_names(problem, problem.dependencies.right(entry.dependency)),
            right)) {
      return "not from its dependency";
    }
    if (e > 0) {
      const CoverEntry& before = cover.entries[e - 1];
      if (before.dependency > entry.dependency ||
          (before.dependency == entry.dependency &&
           before.right >= entry.right)) {
        return "order";
      }
    }
  }
  // Each part left -> name of a dependency is an entry or dropped, once.
  std::size_t parts = 0;
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    parts += problem.dependencies.right(d).size();
  }
  if (parts != cover.entries.size() + cover.dropped.size()) return "parts";
  for (const CoverDrop& drop : cover.dropped) {
    const NameSet left =
        set_names(problem, problem.dependencies.left(drop.dependency));
    if (!contains(model_closure(as_cover, left),
                  {std::string(problem.name_of_id[drop.right])})) {
      return "a dropped part is not implied";
    }
  }
  return "";
}

template <typename MakeCase>
void compare(const char* name, int runs, MakeCase make_case) {
  std::mt19937 random(31);
  std::size_t dropped = 0;
  std::size_t narrowed = 0;
  for (int i = 0; i < runs; ++i) {
    const RandomCase c = make_case(random);
    const Problem problem = make_set_problem(c.decomposition, c.dependencies);
    const ModelRelation model = model_relation(c.decomposition, c.dependencies);
    const MinimalCover cover = minimal_cover(problem);
    dropped += cover.dropped.size();
    for (const CoverEntry& entry : cover.entries) {
      narrowed += entry.left.size() <
                  problem.dependencies.left(entry.dependency).size();
    }
    ASSERT_EQ(check_cover(model, problem, cover), "")
        << name << " case " << i << "\n"
        << describe(c);
    // The closures under the cover are those under the dependencies.
    CoverClosures closures(problem.universe(), cover);
    // Of x, the names the relation has.
    const IdList x = to_ids(problem, c.x);
    ASSERT_EQ(set_names(problem, closures.closure(x)),
              model_closure(model, set_names(problem, x)))
        << name << " case " << i;
  }
  EXPECT_GT(dropped, static_cast<std::size_t>(runs)) << name;
  EXPECT_GT(narrowed, static_cast<std::size_t>(runs / 10)) << name;
}

TEST(MinimalCoverTest, AgreesWithTheModelOnExercises) {
  compare("exercises", 6000, [](std::mt19937& random) {
    return random_exercise(random, {7, 2, 10, 3});
  });
}

TEST(MinimalCoverTest, AgreesWithTheModelOnCorners) {
  compare("corners", 4000, [](std::mt19937& random) {
    return random_case(random, kLargerCases);
  });
}

// The first of two dependencies that imply each other stays, and an
// earlier dependency stays before one composed of it.
TEST(MinimalCoverTest, KeepsTheInputsOrder) {
  // The problem's names are views of the lists, which must outlive it.
  const DependencyList dependencies{{{"A"}, {"B"}},
                                    {{"A"}, {"B"}},
                                    {{"B"}, {"C"}},
                                    {{"A"}, {"C"}},
                                    {{"A", "B"}, {"D"}}};
  const Problem problem = make_set_problem(Decomposition{}, dependencies);
  const MinimalCover cover = minimal_cover(problem);
  ASSERT_EQ(cover.entries.size(), 3u);
  EXPECT_EQ(cover.entries[0].dependency, 0u);
  EXPECT_EQ(cover.entries[1].dependency, 2u);
  EXPECT_EQ(cover.entries[2].dependency, 4u);
  EXPECT_EQ(set_names(problem, cover.entries[2].left), NameSet{"A"});
  ASSERT_EQ(cover.dropped.size(), 2u);
  EXPECT_EQ(cover.dropped[0].dependency, 1u);
  EXPECT_EQ(cover.dropped[1].dependency, 3u);
}

}  // namespace
}  // namespace tiskorumo
