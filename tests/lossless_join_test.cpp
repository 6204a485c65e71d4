#include "analysis/lossless/lossless_join.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "analysis/lossless/chase_checks.h"
#include "escaped.h"
#include "frontend/input_reader.h"
#include "list_builders.h"
#include "lossless_checks.h"
#include "random_inputs.h"
#include "random_runs.h"
#include "reference_model.h"

namespace tiskorumo {
namespace {

// How facts show their answer, in a word for the tables.
std::string shown_by(const LosslessFacts& facts) {
  if (facts.lossless) {
    if (!facts.row_steps.empty()) return "steps for every row";
    return facts.steps.empty() ? "a row of every name" : "steps between rows";
  }
  if (!facts.unheld.empty()) return "unheld";
  switch (facts.proof) {
    case LossyProof::kClosures:
      return "closures";
    case LossyProof::kCells:
      return "cells";
    case LossyProof::kClosureRows:
      return "closure rows";
    case LossyProof::kNone:
      break;
  }
  return "no sub-schema";
}

// The engines each on their own, or turned off in turn: the answer must
// not change.
struct NamedOptions {
  const char* name;
  ChaseOptions options;
};
const NamedOptions kOptions[] = {
    {"default", {}},
    {"closures shown for every tableau", {.facts_tableau_cells = 0}},
    {"every tableau chased for its facts", {.facts_tableau_cells = SIZE_MAX}},
    {"no row masks", {.row_masks = false}},
    {"no closure test", {.row_masks = false, .closure_test = false}},
    {"no chase of a", {.row_masks = false, .distinguished_chase = false}},
    {"chase of a with no budget",
     {.row_masks = false, .closures_per_row = 0, .wakes_per_id = 0}},
    {"chase of a, rounds without bringing rows back",
     {.row_masks = false, .wakes_per_id = 0}},
    {"chase of a, large budgets",
     {.row_masks = false, .closures_per_row = 1000, .wakes_per_id = 1000}},
    {"general chase",
     {.row_masks = false,
      .verdict_chase = false,
      .closure_test = false,
      .distinguished_chase = false}},
    {"general chase, hashed cells",
     {.row_masks = false,
      .dense_cells = false,
      .verdict_chase = false,
      .closure_test = false,
      .distinguished_chase = false}},
};

TEST(LosslessJoinTest, TextbookCases) {
  const struct {
    const char* input;
    bool lossless;
    const char* shown;
  } kCases[] = {
      // The classic lossy split: the common B determines neither side, and
      // neither closure holds every name.
      {"A,B\nB,C\n\nA->B\n", false, "closures"},
      // A binary split on a key of one side.
      {"A,B\nB,C\n\nB->C\n", true, "steps for every row"},
      {"A,B\nB,C\n\nB->A\n", true, "steps for every row"},
      // Nothing in common: a cross product. The closure of A holds every
      // name, but row 1 agrees with no row: the tableau of a alone.
      {"A\nB\n\nA->B\n", false, "closure rows"},
      {"A\nB\n\nC->A\n", false, "unheld"},
      // Three ways, lossless only through a chain of applications.
      {"A,B\nB,C\nC,D\n\nB->C\nC->D\n", true, "steps for every row"},
      {"A,B\nB,C\nC,D\n\nA->B\nB->C\n", false, "closures"},
      // The textbook's five-attribute example: row 1 becomes all a only
      // after rows 2 and 3 are made to agree on a symbol that is not a.
      {"A,D\nA,B\nB,E\nC,D,E\nA,E\n\nA->C\nB->C\nC->D\nD,E->C\nC,E->A\n", true,
       "steps between rows"},
      {"A,B,C\nA,D,E\n\nA->B,C\nC,D->E\nB->D\nE->A\n", true,
       "steps for every row"},
      // Lossy though symbols other than a are shared: rows 1 and 2 agree
      // on B's b after A->B, which C->D cannot use.
      {"A,C\nA,D\nB,C,D\n\nA->B\nB->C\n", false, "cells"},
      // Rows 1, 2 and 4 share a symbol in X, which no left side holds: the
      // tableau of a with that symbol is the chase's end.
      {"A,D\nA,E\nX\nA,V\n\nA->X\nV->D,E,X\n", false, "closure rows"},
      // A name that no sub-schema holds cannot come back.
      {"A,B\n\nA->B\nA->C\n", false, "unheld"},
      // One sub-schema of every name; one of some.
      {"A,B\n\nA->B\n", true, "a row of every name"},
      {"A\n\nA->B\n", false, "unheld"},
      // No sub-schema at all, and nothing at all.
      {"\nA->B\n", false, "unheld"},
      {"", false, "no sub-schema"},
      // Repeated names count once; an empty name is a name.
      {"A,A\nA,B,B\n\nA,A->B\n", true, "a row of every name"},
      // "->B" has the empty name on its left, which row 2 lacks.
      {"A,\nB\n\n->B\n", false, "closure rows"},
      {"A,\nB,\n\n->A\n", true, "steps for every row"},
  };
  for (const auto& c : kCases) {
    ReadLists lists = parse_sorted(c.input);
    const LosslessProblem problem =
        make_lossless_problem(lists.decomposition, lists.dependencies);
    ASSERT_EQ(reference_chase(lists.decomposition, lists.dependencies).lossless,
              c.lossless)
        << "reference: " << escaped(c.input);
    for (const auto& entry : kOptions) {
      EXPECT_EQ(
          decide_lossless(problem, LosslessDetail::kVerdict, entry.options)
              .lossless,
          c.lossless)
          << entry.name << ": " << escaped(c.input);
      const LosslessFacts facts =
          decide_lossless(problem, LosslessDetail::kFacts, entry.options);
      EXPECT_EQ(check_lossless(lists.decomposition, lists.dependencies, problem,
                               facts),
                "")
          << entry.name << ": " << escaped(c.input);
    }
    EXPECT_EQ(shown_by(decide_lossless(problem, LosslessDetail::kFacts,
                                       {.facts_tableau_cells = 0})),
              c.shown)
        << escaped(c.input);
  }
}

// Sub-schemas {Ai, Ai+1} for i < n and Ai->Ai+1, last first, but for
// the one into A<skip> (none when skip is 0): row 1, the only row that
// holds A0, becomes all a through a chain of n steps, and cannot without
// the step into a column it lacks.
std::string chain_of_rows(int n, int skip) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += "A" + std::to_string(i) + ",A" + std::to_string(i + 1) + "\n";
  }
  text += "\n";
  for (int i = n - 1; i >= 0; --i) {
    if (i + 1 == skip) continue;
    text += "A" + std::to_string(i) + "->A" + std::to_string(i + 1) + "\n";
  }
  return text;
}

// The star: sub-schemas {X, Yi} for i < n, X->Y0 and X,Yi->Yi+1, the rows
// in the order of order. Each row needs the others' a's on every earlier
// Y, so the chase of a needs the rows brought back whatever their order.
std::string star(int n, const std::vector<int>& order) {
  std::string text;
  for (int i : order) text += "X,Y" + std::to_string(i) + "\n";
  text += "\nX->Y0\n";
  for (int i = 0; i + 1 < n; ++i) {
    text += "X,Y" + std::to_string(i) + "->Y" + std::to_string(i + 1) + "\n";
  }
  return text;
}

// Rows {K, Xi} for i < n with K -> every Xi, and a row {Y, W} with Y->K:
// every closure but the last lacks Y, the last holds every name, and the
// rows of K end with a in every X, a the only symbol they share.
std::string keyed_rows(int n) {
  std::string text;
  std::string all;
  for (int i = 0; i < n; ++i) {
    text += "K,X" + std::to_string(i) + "\n";
    all += (i > 0 ? "," : "") + std::string("X") + std::to_string(i);
  }
  return text + "Y,W\n\nK->" + all + "\nY->K\n";
}

// Rows {A, Dj} for j < m, {X0..Xn-1} and {A, V}, with A -> every X and V
// -> every name: the rows of A share a symbol in each X, which no left
// side holds, and agree nowhere else.
std::string shared_group(int m, int n) {
  std::string text;
  std::string xs;
  std::string all;
  for (int j = 0; j < m; ++j) {
    text += "A,D" + std::to_string(j) + "\n";
    all += ",D" + std::to_string(j);
  }
  for (int i = 0; i < n; ++i) {
    xs += (i > 0 ? ",X" : "X") + std::to_string(i);
  }
  return text + xs + "\nA,V\n\nA->" + xs + "\nV->" + xs + all + "\n";
}

TEST(LosslessJoinTest, LargerShapes) {
  std::vector<int> ascending(200);
  for (int i = 0; i < 200; ++i) ascending[i] = i;
  std::vector<int> descending(ascending.rbegin(), ascending.rend());
  std::vector<int> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(27));
  const struct {
    const char* name;
    std::string input;
    bool lossless;
    const char* shown;
  } kCases[] = {
      {"chain of 300", chain_of_rows(300, 0), true, "steps for every row"},
      {"chain of 300, 150 skipped", chain_of_rows(300, 150), false, "closures"},
      {"chain of 300, last skipped", chain_of_rows(300, 300), false,
       "closures"},
      {"chain of 65", chain_of_rows(65, 0), true, "steps for every row"},
      {"chain of 65, first skipped", chain_of_rows(65, 1), true,
       "steps for every row"},
      {"chain of 65, second skipped", chain_of_rows(65, 2), false, "closures"},
      {"star, rows ascending", star(200, ascending), true,
       "steps for every row"},
      {"star, rows descending", star(200, descending), true,
       "steps for every row"},
      {"star, rows shuffled", star(200, shuffled), true, "steps for every row"},
      {"rows of a key", keyed_rows(200), false, "closure rows"},
      {"a group sharing symbols", shared_group(100, 100), false,
       "closure rows"},
  };
  for (const auto& c : kCases) {
    ReadLists lists = parse_sorted(c.input);
    const LosslessProblem problem =
        make_lossless_problem(lists.decomposition, lists.dependencies);
    for (const auto& entry : kOptions) {
      EXPECT_EQ(
          decide_lossless(problem, LosslessDetail::kVerdict, entry.options)
              .lossless,
          c.lossless)
          << entry.name << ", " << c.name;
      // Too large for the literal chase; the checker alone.
      const LosslessFacts facts =
          decide_lossless(problem, LosslessDetail::kFacts, entry.options);
      EXPECT_EQ(facts.lossless, c.lossless) << entry.name << ", " << c.name;
      EXPECT_EQ(check_chase(problem, facts), "")
          << entry.name << ", " << c.name;
    }
    EXPECT_EQ(shown_by(decide_lossless(problem, LosslessDetail::kFacts)),
              c.shown)
        << c.name;
  }
}

TEST(LosslessJoinTest, StepsForEveryRowAreOnlyThoseTheRowNeeds) {
  const struct {
    const char* input;
    std::uint32_t row;
    std::vector<std::string> steps;  // dependency, column, row
  } kCases[] = {
      // Row 1 takes C from row 2 and D from row 3; D->B helps no row.
      {"A,B\nB,C\nC,D\n\nD->B\nB->C\nC->D\n", 0, {"B->C C 2", "C->D D 3"}},
      // Row 2, the first whose closure holds every name, takes C from row
      // 3 and A from row 1; B->C holds in no row and is not a step.
      {"A,B\nB,D\nC,D\n\nD->C\nB->C\nB->A\n", 1, {"D->C C 3", "B->A A 1"}},
  };
  for (const auto& c : kCases) {
    ReadLists lists = parse_sorted(c.input);
    const LosslessProblem problem =
        make_lossless_problem(lists.decomposition, lists.dependencies);
    const LosslessFacts facts = decide_lossless(problem, LosslessDetail::kFacts,
                                                {.facts_tableau_cells = 0});
    ASSERT_EQ(shown_by(facts), "steps for every row") << escaped(c.input);
    EXPECT_EQ(facts.row, c.row) << escaped(c.input);
    std::vector<std::string> steps;
    for (const RowStep& step : facts.row_steps) {
      const Dependency& d =
          *std::next(lists.dependencies.begin(),
                     static_cast<std::ptrdiff_t>(
                         problem.dependency_origin[step.dependency]));
      steps.push_back(d.left.front() + "->" + d.right.front() + " " +
                      std::string(problem.name_of_id[step.column]) + " " +
                      std::to_string(step.row + 1));
    }
    EXPECT_EQ(steps, c.steps) << escaped(c.input);
  }
}

TEST(LosslessJoinTest, StepsNameRowsPastSixteenBits) {
  // Row 1 holds every x_i; row i + 2 holds x_i and y_i and shows x_i->y_i,
  // so the last steps come from rows whose numbers need more than 16 bits.
  constexpr std::uint32_t kPairs = 70000;
  std::string text;
  std::string pairs = "\n";
  std::string rules = "\n";
  for (std::uint32_t i = 0; i < kPairs; ++i) {
    const std::string n = std::to_string(i);
    text.append(i > 0 ? ",x" : "x").append(n);
    pairs.append("x").append(n).append(",y").append(n).append("\n");
    rules.append("x").append(n).append("->y").append(n).append("\n");
  }
  text.append(pairs).append(rules);
  ReadLists lists = parse_sorted(text);
  const LosslessProblem problem =
      make_lossless_problem(lists.decomposition, lists.dependencies);
  const LosslessFacts facts =
      decide_lossless(problem, LosslessDetail::kFacts, {});
  ASSERT_EQ(shown_by(facts), "steps for every row");
  EXPECT_EQ(facts.row, 0u);
  ASSERT_EQ(facts.row_steps.size(), kPairs);
  for (std::uint32_t k = 0; k < kPairs; ++k) {
    ASSERT_EQ(facts.row_steps[k].row, k + 1) << "step " << k;
  }
  EXPECT_EQ(check_chase(problem, facts), "");
}

TEST(LosslessJoinTest, InputAndListsGiveTheSameProblem) {
  const std::string text = "A,B,A\n,C\n\nA,B->C,A\nC->\n->B\nB->B\n";
  std::istringstream in(text);
  ReadInput read = read_input(in);
  ReadLists lists = parse_sorted(text);
  const LosslessProblem from_input = make_lossless_problem(read.input);
  const LosslessProblem from_lists =
      make_lossless_problem(lists.decomposition, lists.dependencies);
  EXPECT_EQ(from_input.name_of_id, from_lists.name_of_id);
  ASSERT_EQ(from_input.schemas.size(), 2u);
  ASSERT_EQ(from_input.dependencies.size(), 3u);
  EXPECT_EQ(from_input.dependency_origin,
            (std::vector<std::uint32_t>{0, 1, 2}));
  for (std::uint32_t d = 0; d < 3; ++d) {
    EXPECT_TRUE(std::ranges::equal(from_input.dependencies.left(d),
                                   from_lists.dependencies.left(d)));
    EXPECT_TRUE(std::ranges::equal(from_input.dependencies.right(d),
                                   from_lists.dependencies.right(d)));
  }
  // Names "", A, B, C: A,B,A is {A, B}; A,B->C,A keeps only C on the right.
  EXPECT_TRUE(std::ranges::equal(from_input.schemas[0], IdList{1, 2}));
  EXPECT_TRUE(std::ranges::equal(from_input.dependencies.right(0), IdList{3}));
  // For the verdict alone, a sub-schema of one name that another holds, or
  // that an earlier one of one name holds, is dropped.
  std::istringstream ones("A\nA,B\nC\nC\nA\n\nA->C\n");
  const LosslessProblem verdict =
      make_lossless_problem(read_input(ones).input, ProblemDetail::kIdsOnly);
  EXPECT_EQ(verdict.schemas.size(), 2u);
}

TEST(LosslessJoinTest, MatchesTheLiteralChaseOnRandomInputs) {
  const RandomShape kShapes[] = {{"small", kSmallCases, 6000},
                                 {"larger", kLargerCases, 2000},
                                 {"wide", {6, 7, 5, 10, 2}, 2000},
                                 // More rows than the row masks take.
                                 {"many rows", {8, 90, 3, 9, 2}, 40}};
  std::map<std::string, int> shown;
  bool every = true;
  for (const RandomShape& shape : kShapes) {
    int lossless = 0;
    const bool all_of_shape = check_random_cases(
        shape, 1616, [&](const RandomCase& c, const std::string& at) {
          const LosslessProblem problem =
              make_lossless_problem(c.decomposition, c.dependencies);
          const bool expected =
              reference_chase(c.decomposition, c.dependencies).lossless;
          lossless += expected;
          // The verdict's own problem, without the sub-schemas of one name
          // that others hold.
          ASSERT_EQ(decide_lossless(
                        make_lossless_problem(c.decomposition, c.dependencies,
                                              ProblemDetail::kIdsOnly))
                        .lossless,
                    expected)
              << "ids only, " << at;
          for (const auto& entry : kOptions) {
            ASSERT_EQ(decide_lossless(problem, LosslessDetail::kVerdict,
                                      entry.options)
                          .lossless,
                      expected)
                << entry.name << ", " << at;
            const LosslessFacts facts =
                decide_lossless(problem, LosslessDetail::kFacts, entry.options);
            ASSERT_EQ(
                check_lossless(c.decomposition, c.dependencies, problem, facts),
                "")
                << entry.name << ", " << at;
            ++shown[shown_by(facts)];
          }
        });
    every = every && all_of_shape;
    if (!all_of_shape) continue;
    // Both verdicts must be well represented for the comparison to mean much.
    EXPECT_GT(lossless, shape.runs / 10) << shape.name;
    EXPECT_LT(lossless, shape.runs - shape.runs / 10) << shape.name;
  }
  if (!every) return;
  // Every way of showing an answer is reached, each engine among them (the
  // steps between rows mostly with the chase of a turned off).
  for (const char* way :
       {"a row of every name", "steps for every row", "steps between rows",
        "unheld", "closures", "cells", "closure rows", "no sub-schema"}) {
    EXPECT_GT(shown[way], 20) << way;
  }
}

}  // namespace
}  // namespace tiskorumo
