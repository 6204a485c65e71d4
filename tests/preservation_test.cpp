#include "analysis/preservation/preservation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/attribute_sets.h"
#include "analysis/closures/closure_cache.h"
#include "analysis/explanation/explanation.h"
#include "analysis/preservation/preservation_search.h"
#include "escaped.h"
#include "frontend/input_reader.h"
#include "list_builders.h"
#include "option_table.h"
#include "random_inputs.h"
#include "random_runs.h"
#include "reference_model.h"

namespace tiskorumo {
namespace {

std::string ring(int n, bool reversed) {
  std::string schemas;
  std::string dependencies;
  for (int i = 0; i < n; ++i) {
    std::string a = "A" + std::to_string(i);
    std::string b = "A" + std::to_string(i + 1);
    std::string line = a;
    line += ',';
    line += b;
    line += '\n';
    if (reversed) {
      schemas.insert(0, line);
    } else {
      schemas += line;
    }
    dependencies += a;
    dependencies += "->";
    dependencies += b;
    dependencies += '\n';
  }
  return schemas + "\n" + dependencies + "A" + std::to_string(n) + "->A0\n";
}

TEST(PreservationTest, Cases) {
  const struct {
    std::string input;
    bool preserved;
  } kCases[] = {
      {"A,B\nB,C\n\nA->B\nB->C\nC->A\n", true},
      {"A,B\nC\n", true},
      {"", true},
      {"\nA->A\n", true},
      {"\nA->B\n", false},
      {"\nA->A,A\n", false},
      {"C\n\nA,B->A\nA->A\n", true},
      {"A,C\nB,C\n\nA->B\nB->C\n", false},
      {"A,B\n\nA,A->B\n", false},
      {"A,B\n\nA->B,B\n", false},
      {"A,B\n\nA->A,A\n", false},
      {"A,B\n\nA->B\n", true},
      {"A,A,B\n\nA,A->B\n", true},
      {"A,B\n\nA->\n", false},
      {"A,B,\n\nA->\n", true},
      {"A\nB\n\n->A\n", false},
      {"A,\nB\n\n->A\n", true},
      {"A,B\n\nA -> B\n", false},
      {"A,B\nB,C\nC,D\n\nA->B\nB->C\nC->D\nD->A\n", true},
      {"A,B\nA,C\n\nA->B\nB->C\n", false},
      {"A,B,D\nC,D\n\nA->B\nB->C\nC->D\n", false},
      {"A,B,C\nA,D,E\n\nA->B,C\nC,D->E\nB->D\nE->A\n", false},
      // Reached only through a dependency shown preserved before it.
      {"A,B\nB,C\n\nA->B\nB->C\nA->C\n", true},
      // C->A is preserved as well: back through both sub-schemas.
      {"A,B\nB,C\n\nA->B\nB->C\nA->C\nC->A\n", true},
      {"A,B\nB,C\nD\n\nA->B\nB->C\nA->C\nC->D\nA->D\n", false},
      // Dependencies in a row with one left side: all preserved, one of
      // them lost after one preserved, and one within a sub-schema.
      {"A,B\nB,C\n\nA->B\nB->C\nA->C\nA->B,C\nA->C\n", true},
      {"A,B\nB,C\nD\n\nA->B\nB->C\nA->C,B\nA->D\nA->C\n", false},
      {"A,B\nB,C\nA,D\n\nA->B\nB->C\nA->D\nA->C\nA->D\n", true},
      // The same, their left side shared with dependencies between them.
      {"A,B\nB,C\n\nA->C\nB->C\nA->B\nC->C\nA->B,C\n", true},
      {"A,B\nB,C\nD\n\nA->C\nB->C\nA->D\nC->B\nA->B\n", false},
      // Left sides that differ only in names no sub-schema holds.
      {"A,B\nB,C\n\nA->B\nB->C\nA,Q->C\nA,P->C\nA,P->B,P\n", true},
      {"A,B\nB,C\nD\n\nA->B\nB->C\nA,Q->C\nA,P->D\n", false},
      {"A,B\n\nA->B\nA,Q->Q,B\nA,P->Q\n", false},
      // The order of sub-schemas changes only the work, not the verdict.
      {ring(12, false), true},
      {ring(12, true), true},
  };
  for (const auto& c : kCases) {
    ReadLists lists = parse_sorted(c.input);
    EXPECT_EQ(procedure(lists.decomposition, lists.dependencies), c.preserved)
        << escaped(c.input);
    EXPECT_EQ(reference_procedure(lists.decomposition, lists.dependencies),
              c.preserved)
        << "reference: " << escaped(c.input);
  }
}

// Each dependency decided in order by one search, against its grown set
// written literally: a fact learnt from an earlier decision that claims too
// much shows as a later dependency found preserved that is lost.
void expect_each_decision_matches_reference(const ReadLists& lists,
                                            const std::string& name) {
  Problem problem = make_problem(lists.decomposition, lists.dependencies);
  std::vector<bool> expected;
  for (std::uint32_t origin : problem.dependency_origin) {
    const Dependency& d = *std::next(lists.dependencies.begin(), origin);
    expected.push_back(Subset(
        d.right,
        reference_grown_set(lists.decomposition, lists.dependencies, d)));
  }
  for (const NamedOptions& entry : option_table()) {
    PreservationSearch search(problem, entry.options);
    for (std::uint32_t dep = 0; dep < expected.size(); ++dep) {
      ASSERT_EQ(search.decide(dep), expected[dep])
          << name << ", " << entry.name << ", dependency on input line "
          << lists.decomposition.size() + 2 + problem.dependency_origin[dep];
    }
  }
}

// Inputs on which learnt facts once claimed more than the dependencies
// give, each kept as found and shrunk.
TEST(PreservationTest, LearnedFactFixturesMatchReference) {
  const std::filesystem::path folder =
      std::filesystem::path(TISKORUMO_FIXTURES) / "learned_facts";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(in)),
                            std::istreambuf_iterator<char>());
    expect_each_decision_matches_reference(parse_sorted(input),
                                           entry.path().filename().string());
    ++files;
  }
  EXPECT_GT(files, 0) << folder;
}

// A certificate that fails its check is a fault, never an answer: the
// verdict is decided again with every shortcut off, and says which
// dependency's failed.
TEST(PreservationTest, FailedChecksDecideAgainWithoutShortcuts) {
  const struct {
    const char* input;
    bool preserved;
    std::uint32_t failed;  // the first dependency decided by a search
  } kCases[] = {
      {"A,B\nB,C\n\nA->B\nB->C\nC->A\n", true, 2},
      {"A,B\nB,C\n\nA->B\nB->C\nA->C\nC->D\n", false, 2},
      {"A,B\nB,C\n\nA->B\nB->C\nA->C\n", true, 2},
  };
  SearchOptions forged;
  forged.modes.forge_certificates = true;
  for (const auto& c : kCases) {
    ReadLists lists = parse_sorted(c.input);
    const Problem problem =
        make_problem(lists.decomposition, lists.dependencies);
    const CheckedVerdict verdict = preserves_checked(problem, forged);
    EXPECT_EQ(verdict.preserved, c.preserved) << escaped(c.input);
    ASSERT_TRUE(verdict.failed) << escaped(c.input);
    EXPECT_EQ(*verdict.failed, c.failed) << escaped(c.input);
    EXPECT_TRUE(verdict.checked) << escaped(c.input);
    ClosureCache closures(problem);
    const Explanation explanation =
        explain(problem, closures, ExplainLimits::all(), forged, true);
    EXPECT_EQ(explanation.preserved(), c.preserved) << escaped(c.input);
    ASSERT_TRUE(explanation.check_failed) << escaped(c.input);
    EXPECT_EQ(*explanation.check_failed, c.failed) << escaped(c.input);
    EXPECT_TRUE(explanation.checked) << escaped(c.input);
  }
}

TEST(PreservationTest, LargeRingsInBothOrders) {
  for (bool reversed : {false, true}) {
    ReadLists lists = parse_sorted(ring(3000, reversed));
    EXPECT_TRUE(procedure(lists.decomposition, lists.dependencies))
        << "reversed=" << reversed;
    // Cutting one sub-schema out of the ring loses the closing dependency.
    auto cut = lists.decomposition.begin();
    std::advance(cut, 1500);
    lists.decomposition.erase(cut);
    EXPECT_FALSE(procedure(lists.decomposition, lists.dependencies))
        << "reversed=" << reversed;
  }
}

TEST(PreservationTest, MatchesReferenceOnRandomInputs) {
  const std::vector<NamedOptions> table = option_table();
  const RandomShape kShapes[] = {{"small", kSmallCases, 20000},
                                 {"larger", kLargerCases, 6000}};
  for (const RandomShape& shape : kShapes) {
    int positive = 0;
    const bool every = check_random_cases(
        shape, 12345, [&](const RandomCase& c, const std::string& at) {
          bool expected = reference_procedure(c.decomposition, c.dependencies);
          positive += expected;
          ASSERT_EQ(procedure(c.decomposition, c.dependencies), expected) << at;
          ASSERT_EQ(preserves(make_problem(c.decomposition, c.dependencies,
                                           ProblemDetail::kIdsOnly)),
                    expected)
              << "ids only, " << at;
          Problem problem = make_problem(c.decomposition, c.dependencies);
          for (const NamedOptions& entry : table) {
            ASSERT_EQ(preserves(problem, entry.options), expected)
                << entry.name << ", " << at;
            const CheckedVerdict checked =
                preserves_checked(problem, entry.options);
            ASSERT_EQ(checked.preserved, expected)
                << "checked, " << entry.name << ", " << at;
            ASSERT_FALSE(checked.failed)
                << "certificate of dependency " << *checked.failed << ", "
                << entry.name << ", " << at;
          }
        });
    if (!every) continue;
    // Both verdicts must be well represented for the comparison to mean much.
    EXPECT_GT(positive, shape.runs / 10) << shape.name;
    EXPECT_LT(positive, shape.runs - shape.runs / 10) << shape.name;
  }
}

// Walks from c0 whose every step adds a name of a large sub-schema R and
// so looks at it again, which then keeps its look's closure and goes on
// from it; steps dropped and rules of R's names added at random, so that
// the probe c0 -> t comes out either way. Most walks are short, for the
// rows that keep closures from fewer ids than the default.
TEST(PreservationTest, WalksThatLookAgainMatchReference) {
  const std::vector<NamedOptions> table = option_table();
  std::mt19937 random(4242);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto name = [](char prefix, int k) { return prefix + std::to_string(k); };
  int positive = 0;
  const int kRuns = 300;
  for (int i = 0; i < kRuns; ++i) {
    const int m = i % 15 == 0 ? pick(64, 70) : pick(2, 16);
    Decomposition schemas;
    const Dependency probe = {{"c0"}, {"t"}};
    DependencyList dependencies = {probe};
    // R whole, or split into the steps' even and odd names, whose looks
    // then take turns.
    AttributeList big;
    AttributeList halves[2];
    for (int k = 0; k < m; ++k) {
      schemas.push_back({name('c', k), name('c', k + 1), name('r', k)});
      big.push_back(name('r', k));
      halves[k % 2].push_back(name('r', k));
    }
    big.push_back("t");
    if (pick(0, 2) == 0) {
      for (AttributeList& half : halves) {
        half.push_back("t");
        schemas.push_back(half);
      }
    } else {
      schemas.push_back(big);
    }
    for (int k = 0; k < m; ++k) {
      if (pick(0, 29) > 0) {
        dependencies.push_back({{name('c', k)}, {name('h', k)}});
      }
      dependencies.push_back(
          {{name('h', k)}, {name('c', k + 1), name('r', k)}});
    }
    if (pick(0, 1) == 0) {
      big.pop_back();
      if (pick(0, 1) == 0) big.erase(std::next(big.begin(), pick(0, m - 1)));
      dependencies.push_back({big, {"t"}});
    }
    for (int n = pick(0, 3); n > 0; --n) {
      AttributeList left = {name('r', pick(0, m - 1))};
      if (pick(0, 1) == 0) left.push_back(name('r', pick(0, m - 1)));
      dependencies.push_back(
          {left, {pick(0, 3) == 0 ? "t" : name('r', pick(0, m - 1))}});
    }
    sort_lists(schemas, dependencies);
    const bool expected =
        Subset(probe.right, reference_grown_set(schemas, dependencies, probe));
    positive += expected;
    Problem problem = make_problem(schemas, dependencies);
    for (const NamedOptions& entry : table) {
      PreservationSearch search(problem, entry.options);
      ASSERT_EQ(search.decide(0), expected)
          << entry.name << ", walk " << i << " of " << m << " steps";
    }
  }
  EXPECT_GT(positive, kRuns / 10);
  EXPECT_LT(positive, kRuns - kRuns / 10);
}

}  // namespace
}  // namespace tiskorumo
