#include "frontend/lossless_writer.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/name_display.h"
#include "frontend/tableau_values.h"
#include "frontend/text_layout.h"

namespace tiskorumo {

namespace {

// A dependency or a left side is named by its text up to this length.
constexpr std::size_t kShortText = 40;
// What is shown unless everything is asked for.
constexpr std::size_t kShownSteps = 50;
constexpr std::size_t kShownRows = 50;
constexpr std::size_t kShownNames = 40;
constexpr std::size_t kRowText = 1536;  // bytes of a row told in words

std::string number(std::size_t n) { return std::to_string(n); }

// Names joined by commas, as the input writes them; past kShownNames,
// unless all, the count of the rest.
std::string names_text(const LosslessProblem& problem, IdSpan ids, bool all) {
  if (ids.empty()) return "(none)";
  std::string text;
  const std::size_t shown =
      all ? ids.size() : std::min(ids.size(), kShownNames);
  for (std::size_t k = 0; k < shown; ++k) {
    if (k > 0) text += ',';
    text += shown_name(problem.name_of_id[ids[k]]);
  }
  if (shown < ids.size()) {
    text += " and " + number(ids.size() - shown) + " more";
  }
  return text;
}

// "A->B (line 5)", or "the dependency on line 5" when its text is long.
std::string dependency_reference(const Input& input,
                                 const LosslessProblem& problem,
                                 std::uint32_t dependency) {
  const std::size_t origin = problem.dependency_origin[dependency];
  const std::string line = number(input.dependency_line_number(origin));
  std::string text = shown_dependency(input.dependency_line(origin));
  if (text.size() > kShortText) return "the dependency on line " + line;
  return text + " (line " + line + ")";
}

std::string symbol(std::uint32_t code) {
  // Appended, not "b" + number(...): GCC 12 warns, wrongly, of
  // overlapping copies there.
  std::string text(code == kDistinguished ? "a" : "b");
  if (code != kDistinguished) text += number(code + 1);
  return text;
}

void write_steps(Lines& section, const Input& input,
                 const LosslessProblem& problem, const LosslessFacts& facts,
                 bool all) {
  add_wrapped(
      section,
      "The chase: a tableau with a row per sub-schema (row N is the "
      "sub-schema on line N) and a column per name, each name once. Row N "
      "holds a in the columns of its sub-schema and a value bN of its own in "
      "the others. A step applies a dependency to two rows that agree on its "
      "left side: in a column of its right side their two values become one, "
      "a if either is a, else the lower row's, wherever the column holds the "
      "value given up.",
      "", "");
  section.add("");
  const std::size_t count = facts.steps.size();
  // A sub-schema that holds every name is all a before any step.
  add_wrapped(section,
              count == 0
                  ? "Row " + number(facts.row + 1) +
                        " is all a from the start, so the "
                        "decomposition is lossless."
                  : "Row " + number(facts.row + 1) + " becomes all a in " +
                        counted(count, "step", "steps") +
                        ", so the decomposition is lossless:",
              "  ", "  ");
  const std::size_t shown = all ? count : std::min(count, kShownSteps);
  for (std::size_t k = 0; k < shown; ++k) {
    const ChaseStep& step = facts.steps[k];
    std::string left =
        names_text(problem, problem.dependencies.left(step.dependency), true);
    if (left.size() > kShortText) left = "its left side";
    add_wrapped(section,
                "by " + dependency_reference(input, problem, step.dependency) +
                    ": rows " + number(step.rows[0] + 1) + " and " +
                    number(step.rows[1] + 1) + " agree on " + left +
                    ", so in column " +
                    shown_name(problem.name_of_id[step.column]) + " " +
                    symbol(step.replaced) + " becomes " + symbol(step.kept),
                "    " + number(k + 1) + ". ", "       ");
  }
  if (shown < count) {
    section.add("    (" + number(count - shown) + " more steps not shown)");
  }
  section.add("");
}

// Row r's values as the table shows them: a, or a number per column.
void row_texts(TableauValues& values, std::uint32_t r,
               std::vector<std::string>& texts) {
  std::vector<std::uint32_t> numbers;
  values.of_row(r, numbers);
  texts.resize(numbers.size());
  for (std::size_t c = 0; c < numbers.size(); ++c) {
    texts[c] = numbers[c] == kValueA ? "a" : number(numbers[c]);
  }
}

void write_tableau(Lines& section, const LosslessProblem& problem,
                   const LosslessFacts& facts, bool all) {
  add_wrapped(
      section,
      "The chase ends with this tableau, in which no row is all a. Read as a "
      "relation, with a kept and the other values numbered per column, it "
      "satisfies every dependency. Each row projected onto its own "
      "sub-schema is all a, so the join of the projections holds the tuple "
      "that is a in every column, which the relation does not: the join adds "
      "a tuple, and the decomposition is not lossless.",
      "", "");
  const std::size_t rows = facts.row_begin.size() - 1;
  const std::size_t shown = all ? rows : std::min(rows, kShownRows);
  TableauValues values(problem, facts);
  std::vector<std::vector<std::string>> table(shown);
  std::vector<std::string> names;
  std::vector<std::size_t> widths;
  // Rows of values fit the width only when there are few columns.
  bool fits = 13 + 3 * problem.name_count <= kWidth;
  if (fits) {
    std::size_t width = 13;
    for (AttributeId c = 0; c < problem.name_count; ++c) {
      names.push_back(shown_name(problem.name_of_id[c]));
      widths.push_back(names.back().size());
    }
    for (std::uint32_t r = 0; r < shown; ++r) {
      row_texts(values, r, table[r]);
      for (std::size_t c = 0; c < widths.size(); ++c) {
        widths[c] = std::max(widths[c], table[r][c].size());
      }
    }
    for (std::size_t w : widths) width += w + 2;
    fits = width <= kWidth + 2;
  }
  section.add("");
  if (fits) {
    std::string head(13, ' ');
    for (std::size_t c = 0; c < names.size(); ++c) {
      head += names[c] + std::string(widths[c] - names[c].size() + 2, ' ');
    }
    while (!head.empty() && head.back() == ' ') head.pop_back();
    section.add(head);
    for (std::uint32_t r = 0; r < shown; ++r) {
      std::string line = "    row " + number(r + 1);
      line.resize(13, ' ');
      for (std::size_t c = 0; c < names.size(); ++c) {
        line +=
            table[r][c] + std::string(widths[c] - table[r][c].size() + 2, ' ');
      }
      while (line.back() == ' ') line.pop_back();
      section.add(line);
    }
  } else {
    TableauValues in_words(problem, facts);
    std::vector<std::string> row;
    for (std::uint32_t r = 0; r < shown; ++r) {
      row_texts(in_words, r, row);
      std::string text;
      std::size_t c = 0;
      for (; c < row.size() && (all || text.size() < kRowText); ++c) {
        if (c > 0) text += ", ";
        text += shown_name(problem.name_of_id[c]) + "=" + row[c];
      }
      if (c < row.size()) {
        text += " and " + number(row.size() - c) + " more columns";
      }
      add_wrapped(section, text, "    row " + number(r + 1) + ": ", "      ");
    }
  }
  if (shown < rows) {
    section.add("    (" + number(rows - shown) + " more rows not shown)");
  }
  section.add("");
}

void write_binary(Lines& section, const LosslessProblem& problem,
                  const BinaryTest& test, bool all) {
  auto beyond = [&](std::uint32_t r) {
    IdSpan schema = problem.schemas[r];
    IdList rest;
    std::set_difference(schema.begin(), schema.end(), test.common.begin(),
                        test.common.end(), std::back_inserter(rest));
    return names_text(problem, rest, all) + ", what line " +
           number(Input::schema_line_number(r)) +
           " holds beyond the shared names";
  };
  std::string text =
      "Two sub-schemas: the textbook test. The join of two is lossless "
      "exactly when the names they share determine all that one of them "
      "holds beyond those. They share " +
      names_text(problem, test.common, all) +
      ", whose closure under the dependencies is " +
      names_text(problem, test.closure, all) + ". ";
  if (test.covers != 0) {
    text += "It holds " + beyond(static_cast<std::uint32_t>(test.covers - 1)) +
            ", so the join is lossless.";
  } else {
    text += "It holds neither " + beyond(0) + ", nor " + beyond(1) +
            ", so the join is not lossless.";
  }
  add_wrapped(section, text, "", "");
  section.add("");
}

}  // namespace

void write_lossless_explanation(std::ostream& out, const Input& input,
                                const LosslessProblem& problem,
                                const LosslessFacts& facts, bool all) {
  Lines section(&out);
  section.add("Lossless join");
  section.add("");
  if (facts.lossless) {
    write_steps(section, input, problem, facts, all);
  } else if (!facts.unheld.empty()) {
    add_wrapped(
        section,
        "No sub-schema holds " + names_text(problem, facts.unheld, all) +
            ": no projection keeps " +
            (facts.unheld.size() == 1 ? "its column" : "their columns") +
            ", so no join gives " + (facts.unheld.size() == 1 ? "it" : "them") +
            " back, and the decomposition is not lossless.",
        "", "");
    section.add("");
  } else if (problem.schemas.size() == 0) {
    add_wrapped(
        section,
        "There are no sub-schemas, so the tableau has no row that could "
        "become all a, and the decomposition is not lossless.",
        "", "");
    section.add("");
  } else {
    write_tableau(section, problem, facts, all);
  }
  if (facts.has_binary_test) {
    write_binary(section, problem, facts.binary, all);
  }
}

}  // namespace tiskorumo
