#include "frontend/explanation_writer.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/attribute_sets.h"
#include "frontend/input_reader.h"
#include "frontend/lost_rows.h"
#include "frontend/text_layout.h"
#include "random_inputs.h"
#include "reference_model.h"

namespace tiskorumo {
namespace {

// The explanation of text as the run writes it, gathered within limits or
// else as the run gathers it, and what it gathered.
std::string written_explanation(const std::string& text, ExplainLevel level,
                                const ExplainLimits* limits = nullptr,
                                Explanation* gathered = nullptr) {
  std::istringstream in(text);
  const ReadInput read = read_input(in);
  const Problem problem = make_problem(read.input);
  ClosureCache closures(problem);
  Explanation explanation =
      explain(problem, closures,
              limits != nullptr ? *limits
                                : limits_for(level, read.input.bytes().size()));
  const InputNotes notes = gather_notes(read.input, problem, {});
  std::ostringstream out;
  write_explanation(out,
                    {read.input, problem, explanation, closures, notes, level});
  if (gathered != nullptr) *gathered = std::move(explanation);
  return out.str();
}

// The explanation of text as the run writes it, its lines without CR LF.
std::vector<std::string> explanation_of(const std::string& text,
                                        ExplainLevel level) {
  std::vector<std::string> lines;
  std::istringstream written(written_explanation(text, level));
  for (std::string line; std::getline(written, line);) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
    if (!line.empty()) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line == text) return true;
  }
  return false;
}

bool mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Every line stays within 78 columns, headers included, and the rows of a
// lost dependency are shown exactly where two rows over names can show it:
// where a dependency side repeats a name, only where the dependency is
// lost with each name counted once too.
TEST(ExplanationWriterTest, LayoutAndRows) {
  // A left side of n letters, lost, for a header near the width.
  auto lost_of_width = [](std::size_t n) {
    return "A\n\n" + std::string(n, 'N') + "->B\n";
  };
  // A dependency of n letters on the left, preserved across sub-schemas.
  auto preserved_of_width = [](std::size_t n) {
    const std::string left(n, 'N');
    return left + ",M\nM,B\n\n" + left + "->M\nM->B\n" + left + "->B\n";
  };
  const struct {
    const char* name;
    std::string input;
    ExplainLevel level;
    std::vector<std::string> lines;     // each one line of the explanation
    std::vector<std::string> mentions;  // each within some line
    std::vector<std::string> absent;    // within no line
  } kCases[] = {
      {"a header of 78 columns",
       lost_of_width(55),
       ExplainLevel::kBounded,
       {"  " + std::string(55, 'N') + "->B (line 3) is lost."},
       {},
       {"The dependency on line 3"}},
      {"a header that would be 79 columns",
       lost_of_width(56),
       ExplainLevel::kBounded,
       {"  The dependency on line 3 is lost:",
        "    " + std::string(56, 'N') + "->B"},
       {},
       {"(line 3) is lost."}},
      {"a dependency text of 60 columns, the widest shown beside its line",
       lost_of_width(57),
       ExplainLevel::kAll,
       {"  The dependency on line 3 is lost:"},
       {},
       {}},
      {"a preserved header of 78 columns",
       preserved_of_width(50),
       ExplainLevel::kBounded,
       {"  " + std::string(50, 'N') + "->B (line 6) is preserved:"},
       {},
       {"The dependency on line 6"}},
      {"a preserved header that would be 79 columns",
       preserved_of_width(51),
       ExplainLevel::kBounded,
       {"  The dependency on line 6 is preserved:",
        "    " + std::string(51, 'N') + "->B"},
       {},
       {}},
      {"copies that the rows need not count",
       "A,B\nB,C\n\nA->C\nD,D->E\n",
       ExplainLevel::kBounded,
       {"    Two rows that agree exactly on Z:"},
       {},
       {"cannot show"}},
      {"copies that no two rows can show",
       "A,B\n\nA,A->B\n",
       ExplainLevel::kBounded,
       {},
       {"Two rows of values cannot show this"},
       {"Two rows that agree"}},
      {"copies, and rows over more names than the grown set's",
       "A,B\nB,C\n\nA->B,B\nB,B->C\nA->D\n",
       ExplainLevel::kBounded,
       {std::string("    Counted once each, the names of Z grow to A,B,C, ") +
            "which still lacks D.",
        "    Two rows that agree exactly on these names:",
        "             A  B  C  D", "      row 1  0  0  0  0",
        "      row 2  0  0  0  1"},
       {"Two rows of values cannot show this"},
       {}},
      {"--explain=all lists every name of a note",
       "A\n\nA->B,C,D,E,F,G,H\n",
       ExplainLevel::kAll,
       {},
       {"G (line 3) and H (line 3)"},
       {"more"}},
  };
  for (const auto& c : kCases) {
    const std::vector<std::string> lines = explanation_of(c.input, c.level);
    for (const std::string& line : lines) {
      EXPECT_LE(display_width(line), kWidth) << c.name << ": " << line;
    }
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(has_line(lines, line)) << c.name << ": no line " << line;
    }
    for (const std::string& text : c.mentions) {
      EXPECT_TRUE(mentions(lines, text)) << c.name << ": no " << text;
    }
    for (const std::string& text : c.absent) {
      EXPECT_FALSE(mentions(lines, text)) << c.name << ": " << text;
    }
  }
}

// A list with each name once.
AttributeList as_set(AttributeList names) {
  names.sort();
  names.unique();
  return names;
}

AttributeList names_of(const Problem& problem, IdSpan ids) {
  AttributeList names;
  for (AttributeId id : ids) names.emplace_back(problem.name_of_id[id]);
  return as_set(std::move(names));
}

// Where names repeat on a dependency side, the rows over names are those
// of the literal test run with every list taken as a set: there are none
// exactly where it finds the dependency preserved, and otherwise they
// agree on its grown set.
TEST(ExplanationWriterTest, RowsWhereNamesRepeatAreThoseOfTheTestOnSets) {
  std::mt19937 random(2929);
  std::size_t counted[4] = {};
  for (int i = 0; i < 3000; ++i) {
    const RandomCase c = random_case(random);
    const Problem problem = make_problem(c.decomposition, c.dependencies);
    ClosureCache closures(problem);
    const Explanation explanation =
        explain(problem, closures, ExplainLimits::all());
    Decomposition schemas;
    for (const AttributeList& r : c.decomposition) schemas.push_back(as_set(r));
    DependencyList dependencies;
    for (const Dependency& d : c.dependencies) {
      dependencies.push_back({as_set(d.left), as_set(d.right)});
    }
    NameRows name_rows(problem);
    for (const LostDependency& lost : explanation.lost) {
      auto it = dependencies.begin();
      std::advance(it, problem.dependency_origin[lost.dependency]);
      const AttributeList expected =
          reference_grown_set(schemas, dependencies, *it);
      const IdSpan grown = explanation.grown_sets[lost.grown];
      const NameRows::Rows rows = name_rows.rows(
          lost.grown, grown, problem.dependencies.right(lost.dependency));
      ++counted[static_cast<int>(rows.answer)];
      const std::string at = "case " + std::to_string(i) + "\n" + describe(c);
      ASSERT_NE(rows.answer, NameRows::Answer::kUndecided) << at;
      if (Subset(it->right, expected)) {
        EXPECT_EQ(rows.answer, NameRows::Answer::kNone) << at;
        continue;
      }
      ASSERT_NE(rows.answer, NameRows::Answer::kNone) << at;
      EXPECT_EQ(names_of(problem, rows.agreed), expected) << at;
      EXPECT_EQ(rows.answer == NameRows::Answer::kGrown,
                names_of(problem, grown) == expected)
          << at;
    }
  }
  // Each answer but the undecided must be well represented.
  for (int answer = 0; answer < 3; ++answer) {
    EXPECT_GT(counted[answer], 20u) << "answer " << answer;
  }
}

// The grown sets and derivations that a bounded text could not show are
// not gathered, and the text is the one that gathering them all gives: on
// a chain of names, each probe's derivation walks all of it, as does each
// lost dependency's grown set, so that a few of them fill the text.
TEST(ExplanationWriterTest, BoundedTextGathersOnlyWhatItCouldShow) {
  auto chain = [](int names, bool lost) {
    std::string schemas;
    std::string dependencies;
    for (int i = 0; i < names; ++i) {
      const std::string a = "a" + std::to_string(i);
      const std::string b = "a" + std::to_string(i + 1);
      schemas.append(a).append(",").append(b).append("\n");
      dependencies.append(a).append("->").append(b).append("\n");
    }
    for (int j = 0; j < 200; ++j) {
      const std::string p = "p" + std::to_string(j);
      schemas += p + "\n";
      dependencies += lost ? "a" + std::to_string(j) + "->x" + p + "\n"
                           : "a0," + p + "->a" + std::to_string(names) + "\n";
    }
    return schemas + "\n" + dependencies;
  };
  const struct {
    const char* name;
    std::string input;
    const char* shown;  // what the text shows in full, beside the first
  } kCases[] = {
      {"derivations", chain(800, false), "a0,p3->a800 (line"},
      {"grown sets", chain(1100, true), "a1->xp1 (line"},
  };
  for (const auto& c : kCases) {
    ExplainLimits limits{SIZE_MAX, SIZE_MAX, SIZE_MAX};
    Explanation all;
    const std::string whole =
        written_explanation(c.input, ExplainLevel::kBounded, &limits, &all);
    EXPECT_NE(whole.find(c.shown), std::string::npos) << c.name;
    limits.text_bytes = bounded_size(c.input.size());
    Explanation bounded;
    EXPECT_EQ(
        written_explanation(c.input, ExplainLevel::kBounded, &limits, &bounded),
        whole)
        << c.name;
    EXPECT_LT(bounded.derivations.size() + bounded.grown_sets.size(),
              (all.derivations.size() + all.grown_sets.size()) / 2)
        << c.name;
  }
}

}  // namespace
}  // namespace tiskorumo
