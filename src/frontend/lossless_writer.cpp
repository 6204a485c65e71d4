#include "frontend/lossless_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/lossless/chase_replay.h"
#include "analysis/lossless/chase_tableau.h"
#include "frontend/name_display.h"
#include "frontend/text_layout.h"

namespace tiskorumo {

namespace {

// What is shown unless everything is asked for.
constexpr std::size_t kShownSteps = 50;
constexpr std::size_t kShownRows = 50;
constexpr std::size_t kShownNames = 40;
constexpr std::size_t kRowText = 1536;  // bytes of a row told in words
// Room a bounded section keeps for its closing lines.
constexpr std::size_t kClosingRoom = std::size_t{2} << 10;

// A step for every row applied once, as a textbook writes it: the rows
// that agree on the left side, all a there, and those of them that take
// a in the column.
struct Application {
  std::uint32_t step;  // in facts.row_steps
  std::vector<std::uint32_t> rows;
  std::vector<std::uint32_t> taking;
};

class ChaseWriter {
 public:
  ChaseWriter(std::ostream& out, const Input& input,
              const LosslessProblem& problem, const LosslessFacts& facts,
              bool all, std::size_t limit)
      : section_(&out),
        input_(input),
        problem_(problem),
        facts_(facts),
        all_(all),
        limit_(all ? SIZE_MAX : limit) {}

  void write();

 private:
  // Whether bytes more fit a bounded section, beside its closing room.
  bool fits(std::size_t bytes) const {
    return all_ || section_.bytes() + bytes + kClosingRoom <= limit_;
  }
  std::string name(AttributeId column) const {
    return shown_name(problem_.name_of_id[column]);
  }
  // Names joined by commas; past kShownNames, unless all, how many more.
  std::string names(IdSpan ids) const;
  std::string dependency(std::uint32_t d) const {
    return dependency_reference(input_, problem_.dependency_origin[d]);
  }
  std::string rows_text(const std::vector<std::uint32_t>& rows) const;
  // A symbol as the text writes it: in a table aJ or bIJ (bI.J past nine
  // rows or columns), numbered by column and row; in words a or bI.
  std::string symbol(std::uint32_t row, AttributeId column) const;

  void decide_layout();
  // The rows shown unless all: the first kShownRows.
  std::size_t shown_rows() const {
    return all_ ? problem_.schemas.size()
                : std::min(problem_.schemas.size(), kShownRows);
  }
  // Writes the rows shown as a table under title; symbols(r, out) puts
  // into out, per column, the row whose symbol row r holds there, or
  // kDistinguished.
  template <typename Symbols>
  void write_table(const std::string& title, Symbols symbols);
  void write_start();
  void write_row_of_every_name();
  // The line that says in how many steps the row becomes all a.
  void write_becomes_all_a(std::size_t steps);
  void write_pair_steps();
  std::vector<Application> simulate(std::vector<char>& a) const;
  void write_rule_steps();
  void write_closures();
  void write_final_tableau();
  void write_binary();

  Lines section_;                   // growing: what is written
  const Input& input_;              // fixed
  const LosslessProblem& problem_;  // fixed
  const LosslessFacts& facts_;      // fixed
  const bool all_;                  // fixed: --explain=all
  const std::size_t limit_;         // fixed: bytes of a bounded section
  // Whether the tableau is drawn as a table, within the width, and its
  // columns' widths and the width of the rows' labels.
  bool table_ = false;               // fixed by decide_layout
  bool compact_ = false;             // fixed: bIJ rather than bI.J
  std::vector<std::size_t> widths_;  // fixed
  std::size_t label_ = 0;            // fixed
};

std::string ChaseWriter::names(IdSpan ids) const {
  if (ids.empty()) return std::string(kNoneMarker);
  std::string text;
  const std::size_t shown =
      all_ ? ids.size() : std::min(ids.size(), kShownNames);
  for (std::size_t k = 0; k < shown; ++k) {
    if (k > 0) text += ',';
    append_name(text, problem_.name_of_id[ids[k]]);
  }
  if (shown < ids.size()) {
    text += " and " + number(ids.size() - shown) + " more";
  }
  return text;
}

std::string ChaseWriter::rows_text(
    const std::vector<std::uint32_t>& rows) const {
  std::vector<std::string> items;
  const std::size_t shown =
      all_ ? rows.size() : std::min(rows.size(), kShownNames);
  for (std::size_t k = 0; k < shown; ++k) items.push_back(number(rows[k] + 1));
  return (rows.size() == 1 ? "row " : "rows ") + listed(items, rows.size());
}

std::string ChaseWriter::symbol(std::uint32_t row, AttributeId column) const {
  // Appended, not "b" + number(...): GCC 12 warns, wrongly, of
  // overlapping copies there.
  std::string text(row == kDistinguished ? "a" : "b");
  if (row != kDistinguished) text += number(row + 1);
  if (!table_) return text;
  if (row != kDistinguished && !compact_) text += '.';
  text += number(column + 1);
  return text;
}

void ChaseWriter::decide_layout() {
  const std::size_t rows = problem_.schemas.size();
  const std::size_t columns = problem_.name_count;
  label_ = 8 + number(rows).size() + 2;  // "    row N" and the gap
  compact_ = rows <= 9 && columns <= 9;
  std::size_t width = label_;
  widths_.clear();
  for (AttributeId c = 0; c < columns && width <= kWidth; ++c) {
    const std::size_t symbols =
        1 + number(rows).size() + (compact_ ? 0 : 1) + number(c + 1).size();
    widths_.push_back(std::max(display_width(name(c)), symbols));
    width += widths_.back() + (c > 0 ? 2 : 0);
  }
  table_ = width <= kWidth;
}

template <typename Symbols>
void ChaseWriter::write_table(const std::string& title, Symbols symbols) {
  section_.add("  " + title);
  section_.add("");
  std::string head(label_, ' ');
  for (AttributeId c = 0; c < widths_.size(); ++c) {
    const std::string shown = name(c);
    head += shown;
    head.append(widths_[c] - display_width(shown) + 2, ' ');
  }
  while (head.back() == ' ') head.pop_back();
  section_.add(head);
  std::vector<std::uint32_t> row(problem_.name_count);
  const std::size_t shown = shown_rows();
  for (std::uint32_t r = 0; r < shown; ++r) {
    symbols(r, row);
    std::string line = "    row " + number(r + 1);
    line.resize(label_, ' ');
    for (AttributeId c = 0; c < row.size(); ++c) {
      const std::string cell = symbol(row[c], c);
      line += cell;
      line.append(widths_[c] - cell.size() + 2, ' ');
    }
    while (line.back() == ' ') line.pop_back();
    section_.add(line);
  }
  if (shown < problem_.schemas.size()) {
    section_.add("    (" + number(problem_.schemas.size() - shown) +
                 " more rows not shown)");
  }
  section_.add("");
}

void ChaseWriter::write_start() {
  add_wrapped(
      section_,
      std::string("The chase: a tableau with a row per sub-schema (row N is "
                  "the sub-schema on line N) and a column per name, each "
                  "name once, in byte order. ") +
          (table_ ? "Row i holds aj in column j where its sub-schema holds "
                    "the name and bij elsewhere. "
                  : "Row i holds a in the columns of its sub-schema and bi, "
                    "a symbol of its own, in each of the others. ") +
          "A step applies a dependency to rows that agree on its left side: "
          "in a column of its right side their symbols become one, a if "
          "one of them is a, else the one of the lowest row number (" +
          (table_ ? "b13 rather than b53" : "b1 rather than b5") +
          "), wherever the column holds them.",
      "", "");
  section_.add("");
  if (!table_) return;
  write_table("The tableau at the start:",
              [this](std::uint32_t r, std::vector<std::uint32_t>& row) {
                IdSpan schema = problem_.schemas[r];
                for (AttributeId c = 0; c < row.size(); ++c) {
                  row[c] = std::binary_search(schema.begin(), schema.end(), c)
                               ? kDistinguished
                               : r;
                }
              });
}

void ChaseWriter::write_row_of_every_name() {
  add_wrapped(section_,
              "Row " + number(facts_.row + 1) +
                  " is all a from the start: its sub-schema holds every "
                  "name, so the decomposition is lossless.",
              "  ", "  ");
  section_.add("");
}

void ChaseWriter::write_becomes_all_a(std::size_t steps) {
  add_wrapped(section_,
              "Row " + number(facts_.row + 1) + " becomes all a in " +
                  counted(steps, "step", "steps") +
                  ", so the decomposition is lossless:",
              "  ", "  ");
}

void ChaseWriter::write_pair_steps() {
  const std::size_t count = facts_.steps.size();
  write_becomes_all_a(count);
  PairReplay replay(problem_);
  std::size_t k = 0;
  for (; k < count; ++k) {
    const ChaseStep& step = facts_.steps[k];
    IdSpan left = problem_.dependencies.left(step.dependency);
    std::vector<std::string> values;
    for (std::size_t x = 0;
         x < left.size() && (all_ || values.size() < kShownNames); ++x) {
      values.push_back(symbol(replay.value(step.rows[0], left[x]), left[x]));
    }
    std::string agreed = listed(values, left.size());
    Lines block;
    add_wrapped(block,
                "by " + dependency(step.dependency) + ": rows " +
                    number(step.rows[0] + 1) + " and " +
                    number(step.rows[1] + 1) + " agree on " + names(left) +
                    " (" + agreed + "), so in column " + name(step.column) +
                    " " + symbol(step.replaced, step.column) + " becomes " +
                    symbol(step.kept, step.column),
                "    " + number(k + 1) + ". ", "       ");
    if ((!all_ && k >= kShownSteps) || !fits(block.bytes())) break;
    section_.add_all(block);
    replay.apply(step);
  }
  if (k < count) {
    section_.add("    (" + number(count - k) + " more steps not shown)");
    for (; k < count; ++k) replay.apply(facts_.steps[k]);
  }
  section_.add("");
  if (!table_) return;
  write_table(
      "The tableau after the steps, row " + number(facts_.row + 1) + " all a:",
      [&replay](std::uint32_t r, std::vector<std::uint32_t>& row) {
        for (AttributeId c = 0; c < row.size(); ++c) {
          row[c] = replay.value(r, c);
        }
      });
}

std::vector<Application> ChaseWriter::simulate(std::vector<char>& a) const {
  // On a tableau narrow enough for a table: each step applied to every row
  // that holds a on its left side, in turn, until none changes a row.
  const std::size_t rows = problem_.schemas.size();
  const std::size_t columns = problem_.name_count;
  a.assign(rows * columns, 0);
  for (std::size_t r = 0; r < rows; ++r) {
    for (AttributeId c : problem_.schemas[r]) a[r * columns + c] = 1;
  }
  std::vector<Application> applications;
  for (bool changed = true; changed;) {
    changed = false;
    for (std::uint32_t s = 0; s < facts_.row_steps.size(); ++s) {
      const RowStep& step = facts_.row_steps[s];
      IdSpan left = problem_.dependencies.left(step.dependency);
      Application application{s, {}, {}};
      bool given = false;
      for (std::uint32_t r = 0; r < rows; ++r) {
        if (!std::all_of(left.begin(), left.end(), [&](AttributeId x) {
              return a[r * columns + x] != 0;
            })) {
          continue;
        }
        application.rows.push_back(r);
        if (a[r * columns + step.column] != 0) {
          given = true;
        } else {
          application.taking.push_back(r);
        }
      }
      if (!given || application.taking.empty()) continue;
      for (std::uint32_t r : application.taking) {
        a[r * columns + step.column] = 1;
      }
      applications.push_back(std::move(application));
      changed = true;
    }
  }
  return applications;
}

void ChaseWriter::write_rule_steps() {
  if (!table_) {
    add_wrapped(
        section_,
        "Rows that hold a in every column of a dependency's left side agree "
        "there, so where one of them holds a in a column of its right side, "
        "all of them take a; each step below names such a row, and gives a "
        "to every row that holds a on the left side, then or after later "
        "steps.",
        "", "");
    section_.add("");
    const std::size_t count = facts_.row_steps.size();
    write_becomes_all_a(count);
    std::size_t k = 0;
    for (; k < count; ++k) {
      const RowStep& step = facts_.row_steps[k];
      IdSpan left = problem_.dependencies.left(step.dependency);
      Lines block;
      add_wrapped(block,
                  "by " + dependency(step.dependency) + ": row " +
                      number(step.row + 1) + " holds a in " + names(left) +
                      " and in " + name(step.column) +
                      ", so every row that holds a in " + names(left) +
                      " takes a in " + name(step.column),
                  "    " + number(k + 1) + ". ", "       ");
      if ((!all_ && k >= kShownSteps) || !fits(block.bytes())) break;
      section_.add_all(block);
    }
    if (k < count) {
      section_.add("    (" + number(count - k) + " more steps not shown)");
    }
    section_.add("");
    add_wrapped(
        section_,
        "Row " + number(facts_.row + 1) + " then holds a in every column.",
        "  ", "  ");
    section_.add("");
    return;
  }
  std::vector<char> a;
  const std::vector<Application> applications = simulate(a);
  write_becomes_all_a(applications.size());
  std::size_t k = 0;
  for (; k < applications.size(); ++k) {
    const Application& application = applications[k];
    const RowStep& step = facts_.row_steps[application.step];
    IdSpan left = problem_.dependencies.left(step.dependency);
    std::vector<std::string> agreed;
    for (AttributeId x : left) agreed.push_back(symbol(kDistinguished, x));
    std::vector<std::string> taken;
    const std::size_t shown =
        all_ ? application.taking.size()
             : std::min(application.taking.size(), kShownNames);
    for (std::size_t t = 0; t < shown; ++t) {
      taken.push_back(symbol(application.taking[t], step.column));
    }
    Lines block;
    add_wrapped(
        block,
        "by " + dependency(step.dependency) + ": " +
            rows_text(application.rows) + " agree on " + names(left) + " (" +
            listed(agreed) + "), so in column " + name(step.column) + " " +
            listed(taken, application.taking.size()) +
            (application.taking.size() == 1 ? " becomes " : " become ") +
            symbol(kDistinguished, step.column),
        "    " + number(k + 1) + ". ", "       ");
    if ((!all_ && k >= kShownSteps) || !fits(block.bytes())) break;
    section_.add_all(block);
  }
  if (k < applications.size()) {
    section_.add("    (" + number(applications.size() - k) +
                 " more steps not shown)");
  }
  section_.add("");
  write_table(
      "The tableau after the steps, row " + number(facts_.row + 1) + " all a:",
      [this, &a](std::uint32_t r, std::vector<std::uint32_t>& row) {
        for (AttributeId c = 0; c < row.size(); ++c) {
          row[c] = a[r * problem_.name_count + c] != 0 ? kDistinguished : r;
        }
      });
}

void ChaseWriter::write_closures() {
  add_wrapped(
      section_,
      "No row can become all a. A row holds a, through the chase, only in "
      "the closure of its sub-schema under the dependencies: the relation "
      "of two tuples, one all a and one that is a exactly on that closure, "
      "satisfies every dependency, and the tableau maps onto it with this "
      "row on the second tuple and every other row on the first, a map that "
      "each step of the chase keeps. No sub-schema's closure holds every "
      "name:",
      "", "");
  SchemaClosures closures(problem_);
  // A name that no dependency's right side holds is in a closure only where
  // the sub-schema holds it: for it the closure need not be shown.
  std::vector<bool> given(problem_.name_count, false);
  for (std::uint32_t d = 0; d < problem_.dependencies.size(); ++d) {
    for (AttributeId c : problem_.dependencies.right(d)) given[c] = true;
  }
  const std::size_t count = problem_.schemas.size();
  std::size_t k = 0;
  for (; k < count; ++k) {
    if (!all_ && k >= kShownRows) break;
    // What a closure writes at least: two bytes a name.
    if (!fits(2 * problem_.schemas[k].size())) break;
    const AttributeId lacks = facts_.lacking[k];
    std::string text = "line " + number(Input::schema_line_number(k)) + ": ";
    if (given[lacks]) {
      const IdList closure = closures.of(static_cast<std::uint32_t>(k));
      if (!fits(2 * closure.size())) break;
      text += "the closure of " + names(problem_.schemas[k]) + " is " +
              names(closure) + ", which lacks " + name(lacks) + ".";
    } else {
      text += names(problem_.schemas[k]) + " lacks " + name(lacks) +
              ", which no dependency's right side holds, so its closure "
              "lacks it too.";
    }
    Lines block;
    add_wrapped(block, text, "  ", "    ");
    if (!fits(block.bytes())) break;
    section_.add_all(block);
  }
  if (k < count) {
    section_.add("  (" + number(count - k) +
                 " more sub-schemas not shown, each lacking a name too)");
  }
  section_.add("");
  add_wrapped(section_, "So the decomposition is not lossless.", "", "");
  section_.add("");
}

void ChaseWriter::write_final_tableau() {
  add_wrapped(
      section_,
      "The chase ends with the tableau below, in which no row is all a. "
      "Read as a relation, it satisfies every dependency. Each row "
      "projected onto its own sub-schema is all a, so the join of the "
      "projections holds the tuple that is a in every column, which the "
      "relation does not: the join adds a tuple, and the decomposition is "
      "not lossless.",
      "", "");
  section_.add("");
  const std::size_t count = problem_.schemas.size();
  const std::size_t shown = shown_rows();
  TableauRows tableau(problem_, facts_);
  TableauCells cells;
  // Each shared symbol is named by the lowest row that holds it, the first
  // met in row order.
  std::unordered_map<std::uint64_t, std::uint32_t> named;
  auto kept = [&](std::uint32_t r, AttributeId column, std::uint32_t cls) {
    if (cls == 0) return kDistinguished;
    return named.try_emplace((std::uint64_t{column} << 32) | cls, r)
        .first->second;
  };
  if (table_) {
    write_table("The tableau the chase ends with:",
                [&](std::uint32_t r, std::vector<std::uint32_t>& row) {
                  tableau.of_row(r, cells);
                  std::fill(row.begin(), row.end(), r);
                  for (const auto& [column, cls] : cells) {
                    row[column] = kept(r, column, cls);
                  }
                });
    return;
  }
  std::size_t r = 0;
  for (; r < shown; ++r) {
    tableau.of_row(static_cast<std::uint32_t>(r), cells);
    // The row's a's, then its symbols shared with a row above, each group
    // of columns once.
    std::vector<AttributeId> a_columns;
    std::vector<std::pair<std::uint32_t, AttributeId>> shared;
    for (const auto& [column, cls] : cells) {
      const std::uint32_t value =
          kept(static_cast<std::uint32_t>(r), column, cls);
      if (value == kDistinguished) {
        a_columns.push_back(column);
      } else if (value != r) {
        shared.emplace_back(value, column);
      }
    }
    std::string text = "a in " + names(a_columns);
    std::size_t listed_shared = 0;
    for (; listed_shared < shared.size() && (all_ || text.size() < kRowText);
         ++listed_shared) {
      const auto& [value, column] = shared[listed_shared];
      text += ", " + symbol(value, column) + " in " + name(column);
    }
    if (listed_shared < shared.size()) {
      text += " and " + number(shared.size() - listed_shared) +
              " more shared symbols";
    }
    text += "; its own b" + number(r + 1) + " in the others";
    Lines block;
    add_wrapped(block, text, "    row " + number(r + 1) + ": ", "      ");
    if (!fits(block.bytes())) break;
    section_.add_all(block);
  }
  if (r < count) {
    section_.add("    (" + number(count - r) + " more rows not shown)");
  }
  section_.add("");
}

void ChaseWriter::write_binary() {
  const BinaryTest& test = facts_.binary;
  auto beyond = [&](std::uint32_t r) {
    IdSpan schema = problem_.schemas[r];
    IdList rest;
    std::set_difference(schema.begin(), schema.end(), test.common.begin(),
                        test.common.end(), std::back_inserter(rest));
    return names(rest) + ", what line " + number(Input::schema_line_number(r)) +
           " holds beyond the shared names";
  };
  std::string text =
      "Two sub-schemas: the textbook test. The join of two is lossless "
      "exactly when the names they share determine all that one of them "
      "holds beyond those. They share " +
      names(test.common) + ", whose closure under the dependencies is " +
      names(test.closure) + ". ";
  if (test.covers != 0) {
    text += "It holds " + beyond(static_cast<std::uint32_t>(test.covers - 1)) +
            ", so the join is lossless.";
  } else {
    text += "It holds neither " + beyond(0) + ", nor " + beyond(1) +
            ", so the join is not lossless.";
  }
  add_wrapped(section_, text, "", "");
  section_.add("");
}

void ChaseWriter::write() {
  section_.add("Lossless join");
  section_.add("");
  if (!facts_.unheld.empty()) {
    add_wrapped(
        section_,
        "No sub-schema holds " + names(facts_.unheld) +
            ": no projection keeps " +
            (facts_.unheld.size() == 1 ? "its column" : "their columns") +
            ", so no join gives " +
            (facts_.unheld.size() == 1 ? "it" : "them") +
            " back, and the decomposition is not lossless.",
        "", "");
    section_.add("");
  } else if (problem_.schemas.size() == 0) {
    add_wrapped(
        section_,
        "There are no sub-schemas, so the tableau has no row that could "
        "become all a, and the decomposition is not lossless.",
        "", "");
    section_.add("");
  } else {
    decide_layout();
    const bool closures =
        !facts_.lossless && facts_.proof == LossyProof::kClosures;
    if (!closures) write_start();
    if (facts_.lossless && facts_.steps.empty() && facts_.row_steps.empty()) {
      write_row_of_every_name();
    } else if (facts_.lossless && !facts_.row_steps.empty()) {
      write_rule_steps();
    } else if (facts_.lossless) {
      write_pair_steps();
    } else if (closures) {
      write_closures();
    } else {
      write_final_tableau();
    }
  }
  if (facts_.has_binary_test) write_binary();
}

}  // namespace

void write_lossless_explanation(std::ostream& out, const Input& input,
                                const LosslessProblem& problem,
                                const LosslessFacts& facts, bool all,
                                std::size_t limit) {
  ChaseWriter(out, input, problem, facts, all, limit).write();
}

}  // namespace tiskorumo
