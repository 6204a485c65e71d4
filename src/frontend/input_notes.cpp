#include "frontend/input_notes.h"

#include <algorithm>

#include "analysis/model/line_names.h"
#include "analysis/model/name_table.h"
#include "frontend/json_names.h"
#include "frontend/look_alike_names.h"
#include "frontend/name_display.h"
#include "frontend/text_layout.h"

namespace tiskorumo {

namespace {

bool blank_edged(std::string_view name) {
  if (name.empty()) return false;
  const char first = name.front();
  const char last = name.back();
  return first == ' ' || first == '\t' || last == ' ' || last == '\t';
}

// A bounded explanation lists this many of a note's names or lines, and
// how many more.
constexpr std::size_t kListed = 5;

// The first names, each with its line, and how many more; every one when
// all.
std::string listed_on_lines(const std::vector<NamedLine>& names, bool all) {
  const std::size_t shown = all ? names.size() : kListed;
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < names.size() && k < shown; ++k) {
    texts.push_back(shown_name(names[k].name) + " (line " +
                    std::to_string(names[k].line) + ")");
  }
  return listed(texts, names.size());
}

}  // namespace

namespace {

// The notes on input; problem, when given, is the problem of input, whose
// ids spare most dependencies a reading of their text.
InputNotes gather(const Input& input, const Problem* problem,
                  LinesAfter lines_after, bool byte_order_mark) {
  InputNotes notes;
  NameTable in_schemas;
  std::vector<std::size_t> schema_name_lines;  // per name of in_schemas
  NameTable blank_names;
  auto note_blank = [&](std::string_view name, std::size_t line) {
    if (blank_edged(name) && blank_names.add(name).second) {
      notes.blank_edged.push_back({name, line});
    }
  };
  for (std::size_t i = 0; i < input.schema_count(); ++i) {
    const std::string_view line = input.schema_line(i);
    for (std::string_view name : CommaSeparated(line)) {
      if (in_schemas.add(name).second) {
        schema_name_lines.push_back(Input::schema_line_number(i));
      }
      note_blank(name, Input::schema_line_number(i));
    }
    if (line.find("->") != std::string_view::npos) {
      notes.arrow_lines.push_back(Input::schema_line_number(i));
    }
  }
  // A dependency the problem holds is read from its ids, each id once:
  // a name's first copy is in the sub-schemas holding the name, and a
  // further copy never comes without the first. Only the dependencies
  // whose right side lies within their left, which have no ids, are read
  // as text. Names read from ids come in byte order within their line. On
  // a mined input that cut --explain's instructions by a seventh.
  NameTable unheld_names;
  const std::size_t universe = problem != nullptr ? problem->universe() : 0;
  std::vector<bool> held(universe, false);
  if (problem != nullptr) {
    for (std::size_t r = 0; r < problem->schemas.size(); ++r) {
      for (AttributeId id : problem->schemas[r]) held[id] = true;
    }
  }
  std::vector<bool> seen(universe, false);
  auto note_unheld = [&](std::string_view name, std::size_t line) {
    if (unheld_names.add(name).second) {
      notes.unheld.push_back({name, line});
      note_blank(name, line);
    }
  };
  std::uint32_t open = 0;  // the next dependency of the problem
  for (std::size_t j = 0; j < input.dependency_count(); ++j) {
    const std::size_t line = input.dependency_line_number(j);
    if (problem != nullptr && open < problem->dependencies.size() &&
        problem->dependency_origin[open] == j) {
      for (IdSpan side : {problem->dependencies.left(open),
                          problem->dependencies.right(open)}) {
        for (AttributeId id : side) {
          if (seen[id]) continue;
          seen[id] = true;
          const bool copy =
              id > 0 && problem->name_of_id[id] == problem->name_of_id[id - 1];
          if (!copy && !held[id]) note_unheld(problem->name_of_id[id], line);
        }
      }
      ++open;
      continue;
    }
    DependencyText text = split_dependency(input.dependency_line(j));
    for (std::string_view side : {text.left, text.right}) {
      for (std::string_view name : CommaSeparated(side)) {
        if (in_schemas.find(name) == NameTable::kNotFound) {
          note_unheld(name, line);
        }
      }
    }
  }
  // Every name is in a sub-schema or else among the unheld.
  notes.names.reserve(in_schemas.size() + unheld_names.size());
  for (const NameTable* table : {&in_schemas, &unheld_names}) {
    for (std::uint32_t n = 0; n < table->size(); ++n) {
      notes.names.push_back(table->name(n));
      notes.any_quoted = notes.any_quoted || needs_quotes(table->name(n));
    }
  }
  // The encoding matters only to names beyond ASCII, which most inputs
  // lack; it takes a look at every byte.
  const bool ascii = std::all_of(
      notes.names.begin(), notes.names.end(), [](std::string_view name) {
        return std::none_of(name.begin(), name.end(),
                            [](char c) { return (c & 0x80) != 0; });
      });
  const NameEncoding encoding =
      ascii ? NameEncoding::kUtf8 : name_encoding(input);
  for (const std::vector<std::uint32_t>& group :
       look_alike_groups(notes.names, encoding)) {
    std::vector<NamedLine>& named = notes.look_alike.emplace_back();
    for (std::uint32_t n : group) {
      named.push_back({notes.names[n],
                       n < schema_name_lines.size()
                           ? schema_name_lines[n]
                           : notes.unheld[n - schema_name_lines.size()].line});
    }
  }
  std::sort(notes.names.begin(), notes.names.end());
  notes.byte_order_mark = byte_order_mark;
  notes.lines_after = lines_after;
  if (lines_after.count > 0 || lines_after.uncounted) {
    notes.first_after =
        input.dependency_line_number(input.dependency_count()) + 1;
  }
  notes.empty_input = input.line_count() == 0;
  notes.no_dependency_block =
      !notes.empty_input && !input.has_dependency_block();
  notes.no_dependencies =
      input.has_dependency_block() && input.dependency_count() == 0;
  return notes;
}

}  // namespace

InputNotes gather_notes(const Input& input, const Problem& problem,
                        LinesAfter lines_after, bool byte_order_mark) {
  return gather(input, &problem, lines_after, byte_order_mark);
}

InputNotes gather_notes(const Input& input, LinesAfter lines_after) {
  return gather(input, nullptr, lines_after, false);
}

std::vector<NoteText> note_texts(const InputNotes& notes, const Input& input,
                                 bool all) {
  std::vector<NoteText> texts;
  if (notes.byte_order_mark) {
    texts.push_back({NoteKind::kByteOrderMark,
                     "The input begins with a UTF-8 byte-order mark (the "
                     "bytes EF BB BF), which is no part of the first name."});
  }
  if (!notes.blank_edged.empty()) {
    const bool one = notes.blank_edged.size() == 1;
    texts.push_back(
        {NoteKind::kBlankEdged,
         "Names are taken byte for byte, blanks included, so \"A, B\" holds A "
         "and \" B\". " +
             std::string(one ? "This name begins or ends"
                             : "These names begin or end") +
             " with a blank: " + listed_on_lines(notes.blank_edged, all) +
             "."});
  }
  if (!notes.look_alike.empty()) {
    const NameEncoding encoding = name_encoding(input);
    const std::size_t shown = all ? notes.look_alike.size()
                                  : std::min(notes.look_alike.size(), kListed);
    std::string groups;
    for (std::size_t k = 0; k < shown; ++k) {
      const std::vector<NamedLine>& group = notes.look_alike[k];
      if (k > 0) groups += "; ";
      groups += listed_on_lines(group, true);
      bool in_case = false;
      for (const NamedLine& other : group) {
        in_case =
            in_case || differ_in_case(group.front().name, other.name, encoding);
      }
      if (!in_case) groups += ", one text in different Unicode normal forms";
    }
    if (shown < notes.look_alike.size()) {
      groups += "; and " + counted(notes.look_alike.size() - shown,
                                   "more such group", "more such groups");
    }
    texts.push_back(
        {NoteKind::kLookAlike,
         "Names are taken byte for byte, so names that differ only in case or "
         "in Unicode normalisation (an accented letter as one character, or as "
         "a letter and a combining accent) are different names: " +
             groups + "."});
  }
  if (!notes.unheld.empty()) {
    const bool one = notes.unheld.size() == 1;
    texts.push_back(
        {NoteKind::kUnheld, "No sub-schema holds " +
                                listed_on_lines(notes.unheld, all) +
                                ", so no step can reach " +
                                (one ? "this name." : "these names.")});
  }
  if (!notes.arrow_lines.empty()) {
    std::vector<std::string> numbers;
    const std::size_t shown = all ? notes.arrow_lines.size() : kListed;
    for (std::size_t k = 0; k < notes.arrow_lines.size() && k < shown; ++k) {
      numbers.push_back(std::to_string(notes.arrow_lines[k]));
    }
    const bool one = notes.arrow_lines.size() == 1;
    texts.push_back(
        {NoteKind::kArrowInSchema,
         std::string(one ? "Line " : "Lines ") +
             listed(numbers, notes.arrow_lines.size()) +
             (one ? " is read as a sub-schema but holds"
                  : " are read as sub-schemas but hold") +
             " ->: is the empty line between the sub-schemas and the "
             "dependencies missing?"});
  }
  if (notes.lines_after.count > 0) {
    const std::size_t count = notes.lines_after.count;
    const std::size_t first = notes.first_after;
    const bool one = count == 1;
    const std::string which =
        notes.lines_after.at_least
            ? "At least " + counted(count, "line", "lines") + ", from line " +
                  std::to_string(first) + " on,"
        : one ? "Line " + std::to_string(first)
              : "Lines " + std::to_string(first) + " to " +
                    std::to_string(first + count - 1);
    texts.push_back({NoteKind::kLinesAfter,
                     which + (one ? " comes" : " come") +
                         " after the empty line " + std::to_string(first - 1) +
                         " that ends the dependencies, and " +
                         (one ? "was" : "were") + " not read."});
  }
  if (notes.lines_after.uncounted) {
    texts.push_back({NoteKind::kRestNotRead,
                     "The dependencies end at the empty line " +
                         std::to_string(notes.first_after - 1) +
                         ". The input is not a regular file, so what follows "
                         "that line, if anything, was not read."});
  }
  if (notes.empty_input) {
    texts.push_back(
        {NoteKind::kEmptyInput,
         "The input is empty: there are no sub-schemas and no dependencies, "
         "so nothing can be lost."});
  } else if (notes.no_dependency_block) {
    texts.push_back(
        {NoteKind::kNoDependencyBlock,
         std::string(input.line_count() == 1
                         ? "The input has no empty line, so its one line was "
                           "read as a sub-schema"
                         : "The input has no empty line, so every line was "
                           "read as a sub-schema") +
             ": there are no dependencies, and nothing can be lost."});
  } else if (notes.no_dependencies) {
    texts.push_back({NoteKind::kNoDependencies,
                     "The input holds no dependencies, so nothing can be "
                     "lost."});
  }
  return texts;
}

namespace {

// A name for one line of a terminal: as the explanation shows it, or by its
// line alone where it is long.
std::string named_briefly(const NamedLine& named) {
  constexpr std::size_t kLongest = 32;
  const std::string shown = shown_name(named.name);
  if (display_width(shown) > kLongest) {
    return "a name on line " + std::to_string(named.line);
  }
  return shown + " (line " + std::to_string(named.line) + ")";
}

std::string console_finding(const InputNotes& notes, const Input& input,
                            bool dependencies_ended) {
  if (!notes.blank_edged.empty()) {
    const NamedLine& first = notes.blank_edged.front();
    const char edge = first.name.front();
    return named_briefly(first) +
           (edge == ' ' || edge == '\t' ? " begins" : " ends") +
           " with a blank, which is part of the name";
  }
  if (!notes.look_alike.empty()) {
    const std::vector<NamedLine>& group = notes.look_alike.front();
    const bool in_case =
        differ_in_case(group[0].name, group[1].name, name_encoding(input));
    return named_briefly(group[0]) + " and " + named_briefly(group[1]) +
           (in_case ? " differ only in case"
                    : " differ only in Unicode "
                      "normalisation") +
           ", and are two names";
  }
  if (!notes.arrow_lines.empty()) {
    return "line " + std::to_string(notes.arrow_lines.front()) +
           " holds -> but is read as a sub-schema: is the empty line before "
           "the dependencies missing?";
  }
  if (notes.lines_after.count > 0) {
    const std::size_t first = notes.first_after;
    return (notes.lines_after.count == 1 && !notes.lines_after.at_least
                ? "line " + std::to_string(first) + " was"
                : "the lines from " + std::to_string(first) + " on were") +
           " not read: the empty line " + std::to_string(first - 1) +
           " ends the dependencies";
  }
  if (notes.empty_input) return "the input is empty";
  if (notes.no_dependency_block) {
    return "the input has no empty line, so it holds no dependencies";
  }
  if (notes.no_dependencies && dependencies_ended) {
    return "the empty line " +
           std::to_string(input.first_dependency_line_number()) +
           " ends the dependencies at once, so there are none";
  }
  return "";
}

}  // namespace

std::string console_note(const InputNotes& notes, const Input& input,
                         bool dependencies_ended) {
  std::string finding = console_finding(notes, input, dependencies_ended);
  if (finding.empty()) return finding;
  return "tiskorumo: note: " + finding +
         "; --explain lists every note on the input";
}

}  // namespace tiskorumo
