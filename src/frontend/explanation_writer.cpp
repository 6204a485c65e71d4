#include "frontend/explanation_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "analysis/name_table.h"

namespace tiskorumo {

namespace {

// Lines are laid out for a terminal or an editor of this width.
constexpr std::size_t kWidth = 78;
// A line's text is shown beside its number up to this length.
constexpr std::size_t kShortText = 40;
// How many names or lines a note lists before it says how many more.
constexpr std::size_t kListed = 5;

// Collects the explanation's lines and hands them to the stream a block at
// a time, each line ending with CR LF.
class Lines {
 public:
  explicit Lines(std::ostream& out) : out_(out) {}
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;
  ~Lines() { flush(); }

  void add(std::string_view text) {
    text_ += text;
    end_line();
  }
  // A line built in place: text goes to the end of open(), and end_line
  // finishes it.
  std::string& open() { return text_; }
  void end_line() {
    text_ += "\r\n";
    if (text_.size() >= kBlock) flush();
  }
  void flush() {
    if (text_.empty() || !out_) return;
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    out_.flush();
    text_.clear();
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
  std::ostream& out_;
  std::string text_;
};

std::string number(std::size_t n) { return std::to_string(n); }

// Where the word that starts at start ends: at the next blank outside
// double quotes, so that a shown name such as " B" is never cut.
std::size_t word_end(std::string_view text, std::size_t start) {
  bool quoted = false;
  for (std::size_t k = start; k < text.size(); ++k) {
    if (text[k] == '\\' && quoted) {
      ++k;
    } else if (text[k] == '"') {
      quoted = !quoted;
    } else if (text[k] == ' ' && !quoted) {
      return k;
    }
  }
  return text.size();
}

// Adds text wrapped at blanks to the width, the first line after first and
// the others after rest.
void add_wrapped(Lines& lines, std::string_view text, std::string_view first,
                 std::string_view rest) {
  std::string line(first);
  std::size_t fresh = line.size();  // the line holds no word up to here
  for (std::size_t start = 0; start < text.size();) {
    std::size_t space = word_end(text, start);
    std::string_view word = text.substr(start, space - start);
    if (line.size() > fresh && line.size() + 1 + word.size() > kWidth) {
      lines.add(line);
      line = rest;
      fresh = line.size();
    }
    if (line.size() > fresh) line += ' ';
    line += word;
    start = space + 1;
  }
  lines.add(line);
}

// Whether a non-empty name begins or ends with a blank.
bool blank_edged(std::string_view name) {
  if (name.empty()) return false;
  const char first = name.front();
  const char last = name.back();
  return first == ' ' || first == '\t' || last == ' ' || last == '\t';
}

// Whether a name is shown as written.
bool plain_name(std::string_view name) {
  if (name.empty() || blank_edged(name)) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') return false;
  }
  return true;
}

void append_name(std::string& text, std::string_view name) {
  if (plain_name(name)) {
    text += name;
  } else {
    text += shown_name(name);
  }
}

// Names joined by commas, as the input writes them.
void append_names(std::string& text, const Problem& problem, IdSpan ids) {
  if (ids.empty()) {
    text += "(none)";
    return;
  }
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (k > 0) text += ',';
    append_name(text, problem.name_of_id[ids[k]]);
  }
}

std::string names_text(const Problem& problem, IdSpan ids) {
  std::string text;
  append_names(text, problem, ids);
  return text;
}

// A line of the input with its names shown.
void append_line_text(std::string& text, std::string_view line) {
  bool first = true;
  for (std::string_view name : CommaSeparated(line)) {
    if (!first) text += ',';
    first = false;
    append_name(text, name);
  }
}

void append_number(std::string& text, std::size_t n) {
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, n);
  text.append(digits, end);
}

// "sub-schema A,B (line 2)", or "the sub-schema on line 2" when its text
// is long.
void append_schema_reference(std::string& text, const Input& input,
                             const Problem& problem, std::uint32_t schema) {
  const std::size_t origin = problem.schema_origin[schema];
  const std::size_t start = text.size();
  text += "sub-schema ";
  append_line_text(text, input.schema_line(origin));
  if (text.size() - start > kShortText + 11) {
    text.resize(start);
    text += "the sub-schema on line ";
  } else {
    text += " (line ";
  }
  append_number(text, Input::schema_line_number(origin));
  if (text[start] == 's') text += ')';
}

void append_dependency_text(std::string& text, const Input& input,
                            std::size_t origin) {
  DependencyText sides = split_dependency(input.dependency_line(origin));
  append_line_text(text, sides.left);
  text += "->";
  append_line_text(text, sides.right);
}

std::string dependency_text(const Input& input, std::size_t origin) {
  std::string text;
  append_dependency_text(text, input, origin);
  return text;
}

// "A->B (line 5)", or "the dependency on line 5" when its text is long.
void append_dependency_reference(std::string& text, const Input& input,
                                 const Problem& problem,
                                 std::uint32_t dependency) {
  const std::size_t origin = problem.dependency_origin[dependency];
  const std::size_t start = text.size();
  append_dependency_text(text, input, origin);
  if (text.size() - start > kShortText) {
    text.resize(start);
    text += "the dependency on line ";
    append_number(text, input.dependency_line_number(origin));
    return;
  }
  text += " (line ";
  append_number(text, input.dependency_line_number(origin));
  text += ')';
}

std::string dependency_reference(const Input& input, const Problem& problem,
                                 std::uint32_t dependency) {
  std::string text;
  append_dependency_reference(text, input, problem, dependency);
  return text;
}

// Whether some name has more than one id: the test then counts copies,
// which rows of values cannot show.
bool has_copies(const Problem& problem) {
  for (std::size_t id = 1; id < problem.universe(); ++id) {
    if (problem.name_of_id[id] == problem.name_of_id[id - 1]) return true;
  }
  return false;
}

// A step as the derivations show it after its number: what it starts from,
// what it adds, and the sub-schema or the dependency that it uses.
void append_step(std::string& text, const Input& input, const Problem& problem,
                 const Explanation& explanation,
                 const Derivations::Step& step) {
  append_names(text, problem, step.from);
  text += " -> ";
  append_names(text, problem, step.adds);
  if (step.kind == StepKind::kSubSchema) {
    text += "  in ";
    append_schema_reference(text, input, problem, step.index);
    return;
  }
  text += "  by ";
  append_dependency_reference(text, input, problem, step.index);
  const std::uint32_t holder = explanation.holding_schema[step.index];
  if (holder != kNoSchema) {
    text += ", within line ";
    append_number(text,
                  Input::schema_line_number(problem.schema_origin[holder]));
  } else {
    text += ", preserved above";
  }
}

void write_derivations(Lines& lines, const Input& input, const Problem& problem,
                       const Explanation& explanation) {
  if (explanation.derivations.size() == 0) return;
  add_wrapped(lines,
              "How each dependency that lies in no single sub-schema is "
              "preserved. Its left side grows step by step. A step \"X -> Y "
              "in sub-schema R\" adds names Y of R that the closure of X, "
              "under all the dependencies, holds; a step \"X -> Y by D\" "
              "uses the dependency D, which is preserved: shown so above, or "
              "\"within line\" the sub-schema that holds it whole. Each X is "
              "in the set already.",
              "", "");
  const Derivations& derivations = explanation.derivations;
  struct Span {
    std::size_t begin = 0;
    std::size_t size = 0;
  };
  std::vector<Span> rendered(derivations.distinct_steps());
  std::string texts;
  for (std::size_t k = 0; k < derivations.size(); ++k) {
    lines.add("");
    std::string& text = lines.open();
    text += "  ";
    append_dependency_reference(text, input, problem,
                                derivations.dependency(k));
    text += " is preserved:";
    lines.end_line();
    std::size_t number = 0;
    for (const Derivations::Step& step : derivations.steps(k)) {
      text += "    ";
      append_number(text, ++number);
      text += ". ";
      // Derivations repeat a few distinct steps many times over; each is
      // written out once and copied after that, which cut the writing of
      // the derivations of a mined input to a quarter.
      Span& done = rendered[step.distinct];
      if (done.size == 0) {
        const std::size_t start = text.size();
        append_step(text, input, problem, explanation, step);
        done = {texts.size(), text.size() - start};
        texts.append(text, start, done.size);
      } else {
        text.append(texts, done.begin, done.size);
      }
      lines.end_line();
    }
  }
  lines.add("");
}

// The two rows of a lost dependency, over every name of the input, in
// blocks of columns that fit the width.
void write_rows(Lines& lines, const std::vector<std::string_view>& names,
                const Problem& problem, const IdList& grown) {
  std::vector<std::string_view> in_grown;
  for (AttributeId id : grown) in_grown.push_back(problem.name_of_id[id]);
  const std::string label = "      ";
  for (std::size_t first = 0; first < names.size();) {
    std::string head = label + "       ";
    std::string row1 = label + "row 1  ";
    std::string row2 = label + "row 2  ";
    std::size_t k = first;
    for (; k < names.size(); ++k) {
      const std::string name = shown_name(names[k]);
      if (k > first && head.size() + name.size() + 2 > kWidth) break;
      const bool agrees =
          std::binary_search(in_grown.begin(), in_grown.end(), names[k]);
      // Appended piece by piece: GCC 12 warns, wrongly, of overlapping
      // copies in "0" + std::string(...).
      head += name;
      head += "  ";
      row1 += '0';
      row1.append(name.size() + 1, ' ');
      row2 += agrees ? '0' : '1';
      row2.append(name.size() + 1, ' ');
    }
    for (std::string* row : {&head, &row1, &row2}) {
      while (!row->empty() && row->back() == ' ') row->pop_back();
      lines.add(*row);
    }
    first = k;
  }
}

// The missing ids of a lost dependency, each copy beyond a name's first
// counted.
std::string copies_text(const Problem& problem, const IdList& ids) {
  std::string text;
  for (AttributeId id : ids) {
    std::size_t copy = 1;
    while (copy <= id &&
           problem.name_of_id[id - copy] == problem.name_of_id[id]) {
      ++copy;
    }
    if (!text.empty()) text += ", ";
    text += shown_name(problem.name_of_id[id]);
    if (copy > 1) text += " (copy " + number(copy) + ")";
  }
  return text;
}

void write_lost(Lines& lines, const Input& input, const Problem& problem,
                const Explanation& explanation,
                const std::vector<std::string_view>& names) {
  if (explanation.lost.empty()) return;
  const bool copies = has_copies(problem);
  for (const LostDependency& lost : explanation.lost) {
    const std::string grown = names_text(problem, lost.grown);
    lines.add("  " + dependency_reference(input, problem, lost.dependency) +
              " is lost:");
    add_wrapped(lines,
                "Its left side grows through the sub-schemas to " + grown +
                    " and no further, which lacks " +
                    names_text(problem, lost.missing) + ".",
                "    ", "    ");
    if (copies) {
      add_wrapped(lines,
                  "Two rows of values cannot show this: names repeat in the "
                  "input, and the test counts every copy of a name as a "
                  "name of its own. The grown set lacks " +
                      copies_text(problem, lost.missing) + ".",
                  "    ", "    ");
    } else {
      lines.add("    Two rows that agree exactly on " + grown + ":");
      write_rows(lines, names, problem, lost.grown);
      add_wrapped(lines,
                  "Projected onto each sub-schema, the two rows satisfy every "
                  "dependency that holds within it, yet they break " +
                      dependency_text(
                          input, problem.dependency_origin[lost.dependency]) +
                      ".",
                  "    ", "    ");
    }
    lines.add("");
  }
  add_wrapped(lines,
              explanation.repair_checked
                  ? "Repair: with these sub-schemas added, the decomposition "
                    "is dependency-preserving (checked by deciding the lost "
                    "dependencies again; the others stay preserved when "
                    "sub-schemas are added):"
                  : "Repair: these sub-schemas were meant to make the "
                    "decomposition dependency-preserving, but deciding the "
                    "lost dependencies again did not confirm it:",
              "", "");
  std::vector<std::string> schemas;
  std::size_t widest = 0;
  for (const IdList& schema : explanation.repair) {
    schemas.push_back(names_text(problem, schema));
    widest = std::max(widest, schemas.back().size());
  }
  for (std::size_t k = 0; k < schemas.size(); ++k) {
    lines.add("  " + schemas[k] + std::string(widest - schemas[k].size(), ' ') +
              "   for " +
              dependency_reference(input, problem, explanation.repair_for[k]));
  }
  lines.add("");
}

// "a, b, c and 4 more": the first few of a list.
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t k = 0; k < items.size() && k < kListed; ++k) {
    if (k > 0) text += k + 1 == items.size() ? " and " : ", ";
    text += items[k];
  }
  if (items.size() > kListed) {
    text += " and " + number(items.size() - kListed) + " more";
  }
  return text;
}

// What one pass over the input's names gives the explanation.
struct NameScan {
  std::vector<std::string_view> names;  // every distinct name, in byte order
  // Names with blanks at their edges, and the names of dependencies that
  // no sub-schema holds, each with the first line it is on; the sub-schema
  // lines that hold ->.
  std::vector<std::string> blanks;
  std::vector<std::string> unheld;
  std::vector<std::string> arrows;
};

NameScan scan_names(const Input& input) {
  NameScan scan;
  NameTable in_schemas;
  NameTable blank_edged_names;
  auto on_line = [](std::string_view name, std::size_t line) {
    return shown_name(name) + " (line " + number(line) + ")";
  };
  auto note_blank = [&](std::string_view name, std::size_t line) {
    if (blank_edged(name) && blank_edged_names.add(name).second) {
      scan.blanks.push_back(on_line(name, line));
    }
  };
  for (std::size_t i = 0; i < input.schema_count(); ++i) {
    const std::string_view line = input.schema_line(i);
    for (std::string_view name : CommaSeparated(line)) {
      in_schemas.add(name);
      note_blank(name, Input::schema_line_number(i));
    }
    if (line.find("->") != std::string_view::npos) {
      scan.arrows.push_back(number(Input::schema_line_number(i)));
    }
  }
  NameTable unheld_names;
  for (std::size_t j = 0; j < input.dependency_count(); ++j) {
    const std::size_t line = input.dependency_line_number(j);
    DependencyText text = split_dependency(input.dependency_line(j));
    for (std::string_view side : {text.left, text.right}) {
      for (std::string_view name : CommaSeparated(side)) {
        note_blank(name, line);
        if (in_schemas.find(name) == NameTable::kNotFound &&
            unheld_names.add(name).second) {
          scan.unheld.push_back(on_line(name, line));
        }
      }
    }
  }
  // Every name is in a sub-schema or else among the unheld.
  scan.names.reserve(in_schemas.size() + unheld_names.size());
  for (const NameTable* table : {&in_schemas, &unheld_names}) {
    for (std::uint32_t n = 0; n < table->size(); ++n) {
      scan.names.push_back(table->name(n));
    }
  }
  std::sort(scan.names.begin(), scan.names.end());
  return scan;
}

void write_notes(Lines& lines, const Input& input, const NameScan& scan,
                 LinesAfter lines_after) {
  std::vector<std::string> notes;
  if (!scan.blanks.empty()) {
    notes.push_back(
        "Names are taken byte for byte, blanks included, so \"A, B\"");
    notes.back() += " holds A and \" B\". These begin or end with a blank: " +
                    listed(scan.blanks) + ".";
  }
  if (!scan.unheld.empty()) {
    notes.push_back("No sub-schema holds " + listed(scan.unheld) +
                    ", so no step can reach these names.");
  }
  if (!scan.arrows.empty()) {
    notes.push_back(std::string(scan.arrows.size() == 1 ? "Line " : "Lines ") +
                    listed(scan.arrows) +
                    (scan.arrows.size() == 1 ? " is" : " are") +
                    " read as a sub-schema but holds ->: is the empty line "
                    "between the sub-schemas and the dependencies missing?");
  }
  if (lines_after.count > 0) {
    const std::size_t empty_line =
        input.dependency_line_number(input.dependency_count());
    const std::size_t first = empty_line + 1;
    const std::size_t last = empty_line + lines_after.count;
    const bool one = lines_after.count == 1;
    const std::string which =
        lines_after.at_least ? "At least " + number(lines_after.count) +
                                   (one ? " line" : " lines") + ", from line " +
                                   number(first) + " on,"
        : one ? "Line " + number(first)
              : "Lines " + number(first) + " to " + number(last);
    notes.push_back(which + (one ? " comes" : " come") +
                    " after the empty line " + number(empty_line) +
                    " that ends the dependencies, and " +
                    (one ? "was" : "were") + " not read.");
  }
  if (!input.has_dependency_block()) {
    notes.push_back(
        "The input has no empty line, so every line was read as a "
        "sub-schema: there are no dependencies, and nothing can be lost.");
  } else if (input.dependency_count() == 0) {
    notes.push_back("The input holds no dependencies, so nothing can be lost.");
  }
  if (notes.empty()) return;
  lines.add("Notes on the input:");
  for (const std::string& note : notes) {
    add_wrapped(lines, note, "  - ", "    ");
  }
  lines.add("");
}

void write_summary(Lines& lines, const Input& input, const Problem& problem,
                   const Explanation& explanation) {
  std::size_t held = 0;
  for (std::uint32_t holder : explanation.holding_schema) {
    held += holder != kNoSchema;
  }
  const std::size_t trivial =
      input.dependency_count() - problem.dependencies.size();
  std::vector<std::string> parts;
  auto part = [&parts](std::size_t count, const char* one, const char* many) {
    if (count > 0) {
      parts.push_back(number(count) + " " + (count == 1 ? one : many));
    }
  };
  part(trivial, "has its right side within its left side",
       "have their right sides within their left sides");
  part(held, "lies within a single sub-schema",
       "lie within a single sub-schema");
  part(explanation.derivations.size(), "is preserved across sub-schemas",
       "are preserved across sub-schemas");
  part(explanation.lost.size(), "is lost", "are lost");
  std::string text =
      "In all: " + number(input.dependency_count()) +
      (input.dependency_count() == 1 ? " dependency" : " dependencies");
  for (std::size_t k = 0; k < parts.size(); ++k) {
    text += (k == 0 ? "; " : k + 1 == parts.size() ? " and " : ", ") + parts[k];
  }
  add_wrapped(lines, text + ".", "", "");
  lines.add("");
}

}  // namespace

std::string shown_name(std::string_view name) {
  if (plain_name(name)) return std::string(name);
  std::string text = "\"";
  for (unsigned char c : name) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      text += escape;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + "\"";
}

void write_explanation(std::ostream& out, const Input& input,
                       const Problem& problem, const Explanation& explanation,
                       LinesAfter lines_after) {
  Lines lines(out);
  lines.add("");
  lines.add("Explanation");
  lines.add("");
  // The overview first; the lost dependencies and the repair last, where a
  // terminal leaves them in view.
  write_summary(lines, input, problem, explanation);
  write_derivations(lines, input, problem, explanation);
  const NameScan scan = scan_names(input);
  write_lost(lines, input, problem, explanation, scan.names);
  write_notes(lines, input, scan, lines_after);
}

}  // namespace tiskorumo
