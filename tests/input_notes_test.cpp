#include "frontend/input_notes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/input_reader.h"

namespace tiskorumo {
namespace {

// The notes on text, with lines_after lines after its dependency block.
std::vector<std::string> notes_on(const std::string& text,
                                  LinesAfter lines_after = {}) {
  std::istringstream in(text);
  ReadInput read = read_input(in);
  const Problem problem = make_problem(read.input);
  std::vector<std::string> texts;
  for (NoteText& note :
       note_texts(gather_notes(read.input, problem, lines_after), read.input)) {
    texts.push_back(std::move(note.text));
  }
  return texts;
}

TEST(InputNotesTest, OneAndSeveral) {
  const struct {
    const char* name;
    std::string input;
    LinesAfter lines_after;
    std::vector<std::string> notes;
  } kCases[] = {
      {"nothing to say", "A,B\n\nA->B\n", {}, {}},
      {"an empty file",
       "",
       {},
       {"The input is empty: there are no sub-schemas and no dependencies, so "
        "nothing can be lost."}},
      {"one line, no empty line",
       "A,B\n",
       {},
       {"The input has no empty line, so its one line was read as a "
        "sub-schema: there are no dependencies, and nothing can be lost."}},
      {"lines, no empty line",
       "A,B\nB,C\n",
       {},
       {"The input has no empty line, so every line was read as a "
        "sub-schema: there are no dependencies, and nothing can be lost."}},
      {"no dependencies",
       "A,B\n\n",
       {},
       {"The input holds no dependencies, so nothing can be lost."}},
      {"one blank-edged name",
       "A, B\n\nA-> B\n",
       {},
       {"Names are taken byte for byte, blanks included, so \"A, B\" holds A "
        "and \" B\". This name begins or ends with a blank: \" B\" (line 1)."}},
      {"blank-edged names",
       "A, B\n\nA ->C\n",
       {},
       {"Names are taken byte for byte, blanks included, so \"A, B\" holds A "
        "and \" B\". These names begin or end with a blank: \" B\" (line 1) "
        "and \"A \" (line 3).",
        "No sub-schema holds \"A \" (line 3) and C (line 3), so no step can "
        "reach these names."}},
      {"one unheld name",
       "A,B\n\nA->C\n",
       {},
       {"No sub-schema holds C (line 3), so no step can reach this name."}},
      {"many unheld names",
       "A\n\nA->B,C,D,E,F,G,H\n",
       {},
       {"No sub-schema holds B (line 3), C (line 3), D (line 3), E (line 3), "
        "F (line 3) and 2 more, so no step can reach these names."}},
      {"one arrow line",
       "A,B\nA->B\n",
       {},
       {"Line 2 is read as a sub-schema but holds ->: is the empty line "
        "between the sub-schemas and the dependencies missing?",
        "The input has no empty line, so every line was read as a "
        "sub-schema: there are no dependencies, and nothing can be lost."}},
      {"arrow lines",
       "A->B\nB->C\n\nA->A\n",
       {},
       {"No sub-schema holds A (line 4), so no step can reach this name.",
        "Lines 1 and 2 are read as sub-schemas but hold ->: is the empty line "
        "between the sub-schemas and the dependencies missing?"}},
      {"one line after",
       "A,B\n\nA->B\n\nx\n",
       {1, false},
       {"Line 5 comes after the empty line 4 that ends the dependencies, and "
        "was not read."}},
      {"lines after",
       "A,B\n\nA->B\n\nx\ny\n",
       {2, false},
       {"Lines 5 to 6 come after the empty line 4 that ends the "
        "dependencies, and were not read."}},
      {"at least so many lines after",
       "A,B\n\nA->B\n\nx\ny\n",
       {2, true},
       {"At least 2 lines, from line 5 on, come after the empty line 4 that "
        "ends the dependencies, and were not read."}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(notes_on(c.input, c.lines_after), c.notes) << c.name;
  }
}

TEST(InputNotesTest, EveryNameOnce) {
  std::istringstream in("b,A\n\nA->C,b\n");
  ReadInput read = read_input(in);
  const InputNotes notes =
      gather_notes(read.input, make_problem(read.input), {});
  EXPECT_EQ(notes.names, (std::vector<std::string_view>{"b", "A", "C"}));
  EXPECT_FALSE(notes.any_quoted);
  std::istringstream quoted("A,\n\nA->A\n");
  ReadInput read_quoted = read_input(quoted);
  EXPECT_TRUE(
      gather_notes(read_quoted.input, make_problem(read_quoted.input), {})
          .any_quoted);
}

}  // namespace
}  // namespace tiskorumo
