#include "frontend/input_notes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/input_reader.h"

namespace tiskorumo {
namespace {

// The notes on text, with lines_after lines after its dependency block;
// every name listed when all.
std::vector<std::string> notes_on(const std::string& text,
                                  LinesAfter lines_after = {},
                                  bool all = false) {
  std::istringstream in(text);
  ReadInput read = read_input(in);
  const Problem problem = make_problem(read.input);
  std::vector<std::string> texts;
  const InputNotes notes =
      gather_notes(read.input, problem, lines_after, read.byte_order_mark);
  for (NoteText& note : note_texts(notes, read.input, all)) {
    texts.push_back(std::move(note.text));
  }
  return texts;
}

TEST(InputNotesTest, OneAndSeveral) {
  const std::string kLookAlike =
      "Names are taken byte for byte, so names that differ only in case or in "
      "Unicode normalisation (an accented letter as one character, or as a "
      "letter and a combining accent) are different names: ";
  const struct {
    const char* name;
    std::string input;
    LinesAfter lines_after;
    std::vector<std::string> notes;
    bool all = false;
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
      {"many unheld names, every one",
       "A\n\nA->B,C,D,E,F,G,H\n",
       {},
       {"No sub-schema holds B (line 3), C (line 3), D (line 3), E (line 3), "
        "F (line 3), G (line 3) and H (line 3), so no step can reach these "
        "names."},
       true},
      {"many arrow lines, every one",
       "A->B\nB->C\nC->D\nD->E\nE->F\nF->G\n",
       {},
       {"Lines 1, 2, 3, 4, 5 and 6 are read as sub-schemas but hold ->: is "
        "the empty line between the sub-schemas and the dependencies missing?",
        "The input has no empty line, so every line was read as a "
        "sub-schema: there are no dependencies, and nothing can be lost."},
       true},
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
      {"a byte-order mark",
       "\xef\xbb\xbf"
       "A\n\nA->A\n",
       {},
       {"The input begins with a UTF-8 byte-order mark (the bytes EF BB BF), "
        "which is no part of the first name."}},
      {"names that differ only in case",
       "A,a,B\n\nA->B\n",
       {},
       {kLookAlike + "A (line 1) and a (line 1)."}},
      {"a name in NFC and in NFD, and in case",
       "\xc3\xa9,B\n\nB->e\xcc\x81,\xc3\x89\n",
       {},
       {kLookAlike +
            "\xc3\xa9 (line 1), e\xcc\x81 (line 3) and \xc3\x89 (line 3).",
        "No sub-schema holds e\xcc\x81 (line 3) and \xc3\x89 (line 3), so no "
        "step can reach these names."}},
      {"a name in NFC and in NFD",
       "\xc3\xa9,e\xcc\x81\n\n\xc3\xa9->e\xcc\x81\n",
       {},
       {kLookAlike + "\xc3\xa9 (line 1) and e\xcc\x81 (line 1), one text in "
                     "different Unicode normal forms."}},
      {"names read as ISO 8859-2 that differ only in case",
       "\xc9,\xe9\n\n\xc9->\xe9\n",
       {},
       {kLookAlike + "\xc9 (line 1) and \xe9 (line 1)."}},
      {"six groups of look-alike names",
       "A,a,B,b,C,c,D,d,E,e,F,f\n\nA->a\n",
       {},
       {kLookAlike +
        "A (line 1) and a (line 1); B (line 1) and b (line 1); C "
        "(line 1) and c (line 1); D (line 1) and d (line 1); E (line 1) and e "
        "(line 1); and 1 more such group."}},
      {"six groups of look-alike names, every one",
       "A,a,B,b,C,c,D,d,E,e,F,f\n\nA->a\n",
       {},
       {kLookAlike +
        "A (line 1) and a (line 1); B (line 1) and b (line 1); C "
        "(line 1) and c (line 1); D (line 1) and d (line 1); E (line 1) and e "
        "(line 1); F (line 1) and f (line 1)."},
       true},
      {"lines after a pipe's dependency block, not counted",
       "A,B\n\nA->B\n\n",
       {0, false, true},
       {"The dependencies end at the empty line 4. The input is not a regular "
        "file, so what follows that line, if anything, was not read."}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(notes_on(c.input, c.lines_after, c.all), c.notes) << c.name;
  }
}

// Every name once, in byte order, whether a sub-schema holds it or not.
TEST(InputNotesTest, EveryNameOnce) {
  std::istringstream in("b,A\n\nA->C,b\n");
  ReadInput read = read_input(in);
  const InputNotes notes =
      gather_notes(read.input, make_problem(read.input), {});
  EXPECT_EQ(notes.names, (std::vector<std::string_view>{"A", "C", "b"}));
  EXPECT_FALSE(notes.any_quoted);
  std::istringstream quoted("A,\n\nA->A\n");
  ReadInput read_quoted = read_input(quoted);
  EXPECT_TRUE(
      gather_notes(read_quoted.input, make_problem(read_quoted.input), {})
          .any_quoted);
}

}  // namespace
}  // namespace tiskorumo
