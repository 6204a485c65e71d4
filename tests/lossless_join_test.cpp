#include "analysis/lossless_join.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "escaped.h"
#include "frontend/input_reader.h"
#include "list_builders.h"
#include "lossless_checks.h"
#include "random_inputs.h"
#include "reference_model.h"

namespace tiskorumo {
namespace {

TEST(LosslessJoinTest, TextbookCases) {
  const struct {
    const char* input;
    bool lossless;
  } kCases[] = {
      // The classic lossy split: the common B determines neither side.
      {"A,B\nB,C\n\nA->B\n", false},
      // A binary split on a key of one side.
      {"A,B\nB,C\n\nB->C\n", true},
      {"A,B\nB,C\n\nB->A\n", true},
      // Nothing in common: a cross product.
      {"A\nB\n\nA->B\n", false},
      // Three ways, lossless only through a chain of applications.
      {"A,B\nB,C\nC,D\n\nB->C\nC->D\n", true},
      {"A,B\nB,C\nC,D\n\nA->B\nB->C\n", false},
      // The textbook's five-attribute example: row 1 becomes all a only
      // after rows 2 and 3 are made to agree on a symbol that is not a.
      {"A,D\nA,B\nB,E\nC,D,E\nA,E\n\nA->C\nB->C\nC->D\nD,E->C\nC,E->A\n", true},
      {"A,B,C\nA,D,E\n\nA->B,C\nC,D->E\nB->D\nE->A\n", true},
      // A name that no sub-schema holds cannot come back.
      {"A,B\n\nA->B\nA->C\n", false},
      // One sub-schema of every name; one of some.
      {"A,B\n\nA->B\n", true},
      {"A\n\nA->B\n", false},
      // No sub-schema at all, and nothing at all.
      {"\nA->B\n", false},
      {"", false},
      // Repeated names count once; an empty name is a name.
      {"A,A\nA,B,B\n\nA,A->B\n", true},
      // "->B" has the empty name on its left, which row 2 lacks.
      {"A,\nB\n\n->B\n", false},
      {"A,\nB,\n\n->A\n", true},
  };
  for (const auto& c : kCases) {
    ReadLists lists = parse_sorted(c.input);
    const LosslessProblem problem =
        make_lossless_problem(lists.decomposition, lists.dependencies);
    EXPECT_EQ(decide_lossless(problem).lossless, c.lossless)
        << escaped(c.input);
    EXPECT_EQ(reference_chase(lists.decomposition, lists.dependencies).lossless,
              c.lossless)
        << "reference: " << escaped(c.input);
    const LosslessFacts facts =
        decide_lossless(problem, LosslessDetail::kFacts);
    EXPECT_EQ(
        check_lossless(lists.decomposition, lists.dependencies, problem, facts),
        "")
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

TEST(LosslessJoinTest, LongChainsPastTheRowMasks) {
  const struct {
    int rows;
    int skip;
    bool lossless;
  } kCases[] = {{300, 0, true}, {300, 150, false}, {300, 300, false},
                {65, 0, true},  {65, 1, true},     {65, 2, false}};
  const struct {
    const char* name;
    ChaseOptions options;
  } kOptions[] = {{"default", {}}, {"general chase", {true, true, false}}};
  for (const auto& c : kCases) {
    ReadLists lists = parse_sorted(chain_of_rows(c.rows, c.skip));
    const LosslessProblem problem =
        make_lossless_problem(lists.decomposition, lists.dependencies);
    for (const auto& entry : kOptions) {
      EXPECT_EQ(
          decide_lossless(problem, LosslessDetail::kVerdict, entry.options)
              .lossless,
          c.lossless)
          << entry.name << ", " << c.rows << " rows, skip " << c.skip;
    }
    // Too large for the literal chase that checks the facts' claims.
    EXPECT_EQ(decide_lossless(problem, LosslessDetail::kFacts).lossless,
              c.lossless)
        << "facts, " << c.rows << " rows, skip " << c.skip;
  }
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
}

TEST(LosslessJoinTest, MatchesTheLiteralChaseOnRandomInputs) {
  const struct {
    const char* name;
    CaseShape shape;
    int runs;
  } kShapes[] = {{"small", kSmallCases, 12000},
                 {"larger", kLargerCases, 4000},
                 {"wide", {6, 7, 5, 10, 2}, 4000},
                 // More rows than the row masks take.
                 {"many rows", {8, 90, 3, 9, 2}, 60}};
  const struct {
    const char* name;
    ChaseOptions options;
  } kOptions[] = {{"default", {}},
                  {"no row masks", {false, true}},
                  {"general chase", {false, true, false}},
                  {"general chase, hashed cells", {false, false, false}}};
  for (const auto& shape : kShapes) {
    std::mt19937 random(1616);
    int lossless = 0;
    for (int i = 0; i < shape.runs; ++i) {
      RandomCase c = random_case(random, shape.shape);
      const LosslessProblem problem =
          make_lossless_problem(c.decomposition, c.dependencies);
      const bool expected =
          reference_chase(c.decomposition, c.dependencies).lossless;
      lossless += expected;
      for (const auto& entry : kOptions) {
        ASSERT_EQ(
            decide_lossless(problem, LosslessDetail::kVerdict, entry.options)
                .lossless,
            expected)
            << entry.name << ", " << shape.name << " case " << i << "\n"
            << describe(c);
        const LosslessFacts facts =
            decide_lossless(problem, LosslessDetail::kFacts, entry.options);
        ASSERT_EQ(
            check_lossless(c.decomposition, c.dependencies, problem, facts), "")
            << entry.name << ", " << shape.name << " case " << i << "\n"
            << describe(c);
      }
    }
    // Both verdicts must be well represented for the comparison to mean much.
    EXPECT_GT(lossless, shape.runs / 10) << shape.name;
    EXPECT_LT(lossless, shape.runs - shape.runs / 10) << shape.name;
  }
}

}  // namespace
}  // namespace tiskorumo
