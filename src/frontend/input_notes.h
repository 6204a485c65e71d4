// The facts about an input that explain surprising verdicts, found in one
// pass over its names: the explanation's notes and its list of names.
#ifndef TISKORUMO_FRONTEND_INPUT_NOTES_H_
#define TISKORUMO_FRONTEND_INPUT_NOTES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/input.h"
#include "analysis/problem.h"
#include "frontend/input_reader.h"

namespace tiskorumo {

struct NamedLine {
  std::string_view name;
  std::size_t line;  // the first it is on, from 1
};

struct InputNotes {
  // Every distinct name, in the order first met; sorted where needed.
  std::vector<std::string_view> names;
  std::vector<NamedLine> blank_edged;    // names beginning or ending so
  std::vector<NamedLine> unheld;         // dependency names no sub-schema has
  std::vector<std::size_t> arrow_lines;  // sub-schema lines holding ->
  bool any_quoted = false;               // some name is shown in quotes
  LinesAfter lines_after;                // lines after the dependency block
  std::size_t first_after = 0;           // the first of them, from 1
  bool empty_input = false;
  bool no_dependency_block = false;
  bool no_dependencies = false;
};

// The notes on input, whose problem with names is problem; lines_after
// counts the lines after its dependency block that were not read.
InputNotes gather_notes(const Input& input, const Problem& problem,
                        LinesAfter lines_after);

enum class NoteKind {
  kBlankEdged,
  kUnheld,
  kArrowInSchema,
  kLinesAfter,
  kEmptyInput,
  kNoDependencyBlock,
  kNoDependencies,
};

struct NoteText {
  NoteKind kind;
  std::string text;
};

// The notes as sentences, each with its kind, in the order the
// explanation gives them.
std::vector<NoteText> note_texts(const InputNotes& notes, const Input& input);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_INPUT_NOTES_H_
