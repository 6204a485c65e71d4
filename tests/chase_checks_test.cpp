#include "analysis/lossless/chase_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "analysis/lossless/lossless_join.h"
#include "chase_inputs.h"
#include "escaped.h"
#include "list_builders.h"

namespace tiskorumo {
namespace {

// The textbook's five-way decomposition: lossless through steps between
// rows, some of which equate symbols that are not a.
constexpr char kBetweenRows[] =
    "A,D\nA,B\nB,E\nC,D,E\nA,E\n\nA->C\nB->C\nC->D\nD,E->C\nC,E->A\n";
// Lossless through steps for every row.
constexpr char kForEveryRow[] = "A,B\nB,C\nC,D\n\nD->B\nB->C\nC->D\n";
// Lossy, shown by closures, by a tableau of cells, by a tableau of
// closures; and two sub-schemas with the textbook test.
constexpr char kByClosures[] = "A,B\nB,C\nC,D\n\nA->B\nB->C\n";
constexpr char kByCells[] = "A,C\nA,D\nB,C,D\n\nA->B\nB->C\n";
constexpr char kByClosureRows[] = "K,X\nK,Z\nY,W\n\nK->X,Z\nY->K\n";
constexpr char kTwo[] = "A,B\nB,C\n\nB->C\n";

TEST(ChaseChecksTest, AcceptsWhatTheChaseFinds) {
  for (const char* input :
       {kBetweenRows, kForEveryRow, kByClosures, kByCells, kByClosureRows, kTwo,
        "A,B\n\nA->B\n", "\nA->B\n", ""}) {
    ReadLists lists = parse_sorted(input);
    const LosslessProblem problem =
        make_lossless_problem(lists.decomposition, lists.dependencies);
    const LosslessFacts facts =
        decide_lossless(problem, LosslessDetail::kFacts,
                        {.closure_test = false, .distinguished_chase = false});
    EXPECT_EQ(check_chase(problem, facts), "") << escaped(input);
    for (const ChaseOptions& options :
         {ChaseOptions{}, ChaseOptions{.facts_tableau_cells = 0}}) {
      EXPECT_EQ(
          check_chase(problem, decide_lossless(problem, LosslessDetail::kFacts,
                                               options)),
          "")
          << escaped(input);
    }
  }
}

TEST(ChaseChecksTest, RejectsFactsThatDoNotProveTheirAnswer) {
  using Change = std::function<void(LosslessFacts&)>;
  const ChaseOptions cells{.closure_test = false, .distinguished_chase = false};
  const ChaseOptions closures{.facts_tableau_cells = 0};
  const struct {
    const char* what;
    const char* input;
    ChaseOptions options;
    Change change;
    const char* failure;
  } kCases[] = {
      {"a step left out", kBetweenRows, cells,
       [](LosslessFacts& f) { f.steps.erase(f.steps.begin()); },
       "step symbols"},
      {"the last step left out", kBetweenRows, cells,
       [](LosslessFacts& f) { f.steps.pop_back(); },
       "steps do not make the row all a"},
      {"another row all a", kBetweenRows, cells,
       [](LosslessFacts& f) { f.row = (f.row + 1) % 5; },
       "steps do not make the row all a"},
      {"rows swapped", kBetweenRows, cells,
       [](LosslessFacts& f) {
         std::swap(f.steps[0].rows[0], f.steps[0].rows[1]);
       },
       "step rows"},
      {"a column off the right side", kBetweenRows, cells,
       [](LosslessFacts& f) { f.steps[0].column = 0; },
       "step column not on the right side"},
      {"symbols swapped", kBetweenRows, cells,
       [](LosslessFacts& f) {
         std::swap(f.steps[0].kept, f.steps[0].replaced);
       },
       "step symbols"},
      {"a step for every row left out",
       kForEveryRow,
       {},
       [](LosslessFacts& f) { f.row_steps.erase(f.row_steps.begin()); },
       "steps do not make the row all a"},
      {"a step for every row from a row without its a",
       kForEveryRow,
       {},
       [](LosslessFacts& f) { f.row_steps[0].row = 2; },
       "step row lacks a"},
      {"steps of both kinds",
       kForEveryRow,
       {},
       [](LosslessFacts& f) {
         const RowStep& step = f.row_steps[1];
         f.steps.push_back(
             ChaseStep{step.dependency, {step.row, step.row + 1}, step.column});
         f.row_steps.erase(f.row_steps.begin() + 1);
       },
       "steps of two kinds"},
      {"a name a closure holds", kByClosures, closures,
       [](LosslessFacts& f) { f.lacking[0] = 0; },
       "a closure holds the name it is said to lack"},
      {"a name too few", kByClosures, closures,
       [](LosslessFacts& f) { f.lacking.pop_back(); }, "lacking"},
      {"a cell that breaks a dependency", kByCells, cells,
       [](LosslessFacts& f) {
         *std::find_if(f.cell_class.begin(), f.cell_class.end(),
                       [](std::uint32_t cls) { return cls != 0; }) = 77;
       },
       "tableau breaks a dependency"},
      {"a row of own symbols where its sub-schema holds a", kByCells, cells,
       [](LosslessFacts& f) { f.cell_class[0] = 5; }, "projection not all a"},
      {"a gain that makes a row all a",
       kByClosureRows,
       {},
       [](LosslessFacts& f) {
         IdLists gains;
         IdList all = {0, 1, 2, 3, 4};
         for (std::size_t d = 0; d < f.gains.size(); ++d) {
           gains.add(d == 0 ? IdList(f.gains[d].begin(), f.gains[d].end())
                            : all);
         }
         f.gains = gains;
       },
       "gain beyond the right side"},
      {"a gain taken back",
       kByClosureRows,
       {},
       [](LosslessFacts& f) {
         IdLists gains;
         for (std::size_t d = 0; d < f.gains.size(); ++d) gains.add({});
         f.gains = gains;
       },
       "tableau breaks a dependency"},
      {"the verdict turned", kByClosures, closures,
       [](LosslessFacts& f) { f.lossless = true; },
       "steps do not make the row all a"},
      {"lossy with nothing to show",
       kByClosureRows,
       {},
       [](LosslessFacts& f) { f.proof = LossyProof::kNone; },
       "lossy without a proof"},
      {"the textbook test turned",
       kTwo,
       {},
       [](LosslessFacts& f) { f.binary.covers = 0; },
       "binary test: what it covers"},
      {"the textbook test's closure",
       kTwo,
       {},
       [](LosslessFacts& f) { f.binary.closure.pop_back(); },
       "binary test: closure"},
  };
  for (const auto& c : kCases) {
    ReadLists lists = parse_sorted(c.input);
    const LosslessProblem problem =
        make_lossless_problem(lists.decomposition, lists.dependencies);
    LosslessFacts facts =
        decide_lossless(problem, LosslessDetail::kFacts, c.options);
    c.change(facts);
    EXPECT_EQ(check_chase(problem, facts), c.failure) << c.what;
  }
}

// The checks that close a sub-schema per step or build a final tableau
// are left out of a release run where they would cost more than its
// bounds; steps seen on their sub-schemas never count against them.
TEST(ChaseChecksTest, AffordableWithinTheRunsBounds) {
  std::string chain = "A0,B\nA0";
  std::string rules;
  for (int i = 1; i <= 3000; ++i) {
    chain += ",A" + std::to_string(i);
    rules += "A" + std::to_string(i - 1) + "->A" + std::to_string(i) + "\n";
  }
  chain += "\n\n" + rules;
  const ChaseOptions cells{.closure_test = false, .distinguished_chase = false};
  const struct {
    const char* what;
    std::string input;
    ChaseOptions options;
    bool affordable;
  } kCases[] = {
      {"between rows", kBetweenRows, cells, true},
      {"for every row", kForEveryRow, {}, true},
      {"by cells", kByCells, cells, true},
      {"a chain within one sub-schema", chain, {}, true},
      {"a final tableau of 2,000 by 4,000 cells", closed_pairs(2000), cells,
       false},
  };
  for (const auto& c : kCases) {
    ReadLists lists = parse_sorted(c.input);
    const LosslessProblem problem =
        make_lossless_problem(lists.decomposition, lists.dependencies);
    const LosslessFacts facts =
        decide_lossless(problem, LosslessDetail::kFacts, c.options);
    EXPECT_EQ(chase_check_affordable(problem, facts), c.affordable) << c.what;
    if (c.affordable) {
      EXPECT_EQ(check_chase(problem, facts), "") << c.what;
    }
  }
}

}  // namespace
}  // namespace tiskorumo
