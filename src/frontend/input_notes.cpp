#include "frontend/input_notes.h"

#include <algorithm>

#include "analysis/line_names.h"
#include "analysis/name_table.h"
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

// The first five names, each with its line, and how many more.
std::string listed_on_lines(const std::vector<NamedLine>& names) {
  constexpr std::size_t kShown = 5;
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < names.size() && k < kShown; ++k) {
    texts.push_back(shown_name(names[k].name) + " (line " +
                    std::to_string(names[k].line) + ")");
  }
  return listed(texts, names.size());
}

}  // namespace

InputNotes gather_notes(const Input& input, const Problem& problem,
                        LinesAfter lines_after) {
  InputNotes notes;
  NameTable in_schemas;
  NameTable blank_names;
  auto note_blank = [&](std::string_view name, std::size_t line) {
    if (blank_edged(name) && blank_names.add(name).second) {
      notes.blank_edged.push_back({name, line});
    }
  };
  for (std::size_t i = 0; i < input.schema_count(); ++i) {
    const std::string_view line = input.schema_line(i);
    for (std::string_view name : CommaSeparated(line)) {
      in_schemas.add(name);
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
  std::vector<bool> held(problem.universe(), false);
  for (std::size_t r = 0; r < problem.schemas.size(); ++r) {
    for (AttributeId id : problem.schemas[r]) held[id] = true;
  }
  std::vector<bool> seen(problem.universe(), false);
  auto note_unheld = [&](std::string_view name, std::size_t line) {
    if (unheld_names.add(name).second) {
      notes.unheld.push_back({name, line});
      note_blank(name, line);
    }
  };
  std::uint32_t open = 0;  // the next dependency of the problem
  for (std::size_t j = 0; j < input.dependency_count(); ++j) {
    const std::size_t line = input.dependency_line_number(j);
    if (open < problem.dependencies.size() &&
        problem.dependency_origin[open] == j) {
      for (IdSpan side : {problem.dependencies.left(open),
                          problem.dependencies.right(open)}) {
        for (AttributeId id : side) {
          if (seen[id]) continue;
          seen[id] = true;
          const bool copy =
              id > 0 && problem.name_of_id[id] == problem.name_of_id[id - 1];
          if (!copy && !held[id]) note_unheld(problem.name_of_id[id], line);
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
  notes.lines_after = lines_after;
  if (lines_after.count > 0) {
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

std::vector<NoteText> note_texts(const InputNotes& notes, const Input& input) {
  std::vector<NoteText> texts;
  if (!notes.blank_edged.empty()) {
    const bool one = notes.blank_edged.size() == 1;
    texts.push_back(
        {NoteKind::kBlankEdged,
         "Names are taken byte for byte, blanks included, so \"A, B\" holds A "
         "and \" B\". " +
             std::string(one ? "This name begins or ends"
                             : "These names begin or end") +
             " with a blank: " + listed_on_lines(notes.blank_edged) + "."});
  }
  if (!notes.unheld.empty()) {
    const bool one = notes.unheld.size() == 1;
    texts.push_back({NoteKind::kUnheld,
                     "No sub-schema holds " + listed_on_lines(notes.unheld) +
                         ", so no step can reach " +
                         (one ? "this name." : "these names.")});
  }
  if (!notes.arrow_lines.empty()) {
    std::vector<std::string> numbers;
    for (std::size_t k = 0; k < notes.arrow_lines.size() && k < 5; ++k) {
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

}  // namespace tiskorumo
