// The facts about an input that explain surprising verdicts, found in one
// pass over its names: the explanation's notes and its list of names.
#ifndef TISKORUMO_FRONTEND_INPUT_NOTES_H_
#define TISKORUMO_FRONTEND_INPUT_NOTES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/model/input.h"
#include "analysis/model/problem.h"
#include "frontend/input_reader.h"

namespace tiskorumo {

struct NamedLine {
  std::string_view name;
  std::size_t line;  // the first it is on, from 1
};

struct InputNotes {
  // Every distinct name, in byte order: the columns of the rows that show
  // a dependency lost, kept once.
  std::vector<std::string_view> names;
  std::vector<NamedLine> blank_edged;    // names beginning or ending so
  std::vector<NamedLine> unheld;         // dependency names no sub-schema has
  std::vector<std::size_t> arrow_lines;  // sub-schema lines holding ->
  // Groups of names that differ only in case or in Unicode normalisation.
  std::vector<std::vector<NamedLine>> look_alike;
  bool byte_order_mark = false;  // one began the input, and was dropped
  bool any_quoted = false;       // some name is shown in quotes
  LinesAfter lines_after;        // lines after the dependency block
  std::size_t first_after = 0;   // the first of them, from 1
  bool empty_input = false;
  bool no_dependency_block = false;
  bool no_dependencies = false;
};

// The notes on input, whose problem with names is problem; lines_after
// counts the lines after its dependency block that were not read, and
// byte_order_mark says that the input began with one.
InputNotes gather_notes(const Input& input, const Problem& problem,
                        LinesAfter lines_after, bool byte_order_mark = false);
// The same without a problem, from the text alone, as a plain run has
// none when it notes what it finds.
InputNotes gather_notes(const Input& input, LinesAfter lines_after);

enum class NoteKind {
  kByteOrderMark,
  kBlankEdged,
  kLookAlike,
  kUnheld,
  kArrowInSchema,
  kLinesAfter,
  kRestNotRead,  // the lines after the dependency block were not counted
  kEmptyInput,
  kNoDependencyBlock,
  kNoDependencies,
};

struct NoteText {
  NoteKind kind;
  std::string text;
};

// The notes as sentences, each with its kind, in the order the
// explanation gives them. Names and lines are listed five and a count, or
// every one when all.
std::vector<NoteText> note_texts(const InputNotes& notes, const Input& input,
                                 bool all);

// The one line a plain run writes to a terminal about what a person most
// likely typed by mistake: a name that begins or ends with a blank, names
// that differ only in case or in Unicode normalisation, a sub-schema line
// holding ->, no empty line at all, two empty lines that leave no
// dependencies, lines after the dependencies, or an empty input; the first
// of them, and that --explain lists every note. Empty when there is none.
// dependencies_ended says that an empty line ended the dependency block.
std::string console_note(const InputNotes& notes, const Input& input,
                         bool dependencies_ended);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_INPUT_NOTES_H_
