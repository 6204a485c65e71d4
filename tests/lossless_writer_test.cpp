#include "frontend/lossless_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "escaped.h"
#include "frontend/input_reader.h"

namespace tiskorumo {
namespace {

std::string section(const std::string& text, bool all = false) {
  std::istringstream in(text);
  const ReadInput read = read_input(in);
  const LosslessProblem problem = make_lossless_problem(read.input);
  const LosslessFacts facts = decide_lossless(problem, LosslessDetail::kFacts);
  std::ostringstream out;
  write_lossless_explanation(out, read.input, problem, facts, all);
  return out.str();
}

// n + 1 sub-schemas: each one name of its own, and then all of them.
std::string chain(int n) {
  std::string schemas = "A0,B\nA0";
  std::string dependencies;
  for (int i = 0; i < n; ++i) {
    schemas += ",A" + std::to_string(i + 1);
    dependencies +=
        "A" + std::to_string(i) + "->A" + std::to_string(i + 1) + "\n";
  }
  return schemas + "\n\n" + dependencies;
}

std::string singletons(int n) {
  std::string schemas;
  for (int i = 0; i < n; ++i) schemas += "N" + std::to_string(i) + "\n";
  return schemas;
}

TEST(LosslessWriterTest, LongListsAreCutShortUnlessAllAreAsked) {
  const struct {
    std::string input;
    bool all;
    std::string expected;  // a line that must be there
    std::string absent;    // one that must not
  } kCases[] = {
      {chain(60), false, "    (10 more steps not shown)\r\n", "    51. "},
      {chain(60), true,
       "    60. by A59->A60 (line 63): rows 1 and 2 agree on "
       "A59, so in column A60 b1\r\n",
       "more steps not shown"},
      {singletons(60), false, "    (10 more rows not shown)\r\n", "row 51"},
      {singletons(60), true, "    row 60: ", "more rows not shown"},
  };
  for (const auto& c : kCases) {
    const std::string text = section(c.input, c.all);
    EXPECT_NE(text.find(c.expected), std::string::npos)
        << escaped(c.input) << "\n"
        << text;
    EXPECT_EQ(text.find(c.absent), std::string::npos) << escaped(c.input);
  }
}

TEST(LosslessWriterTest, WideTableauIsToldInWordsWithinTheWidth) {
  std::string wide = "N0";
  for (int i = 1; i < 30; ++i) wide += ",N" + std::to_string(i);
  const std::string text = section(wide + "\nN0,X\n\nX->N1\n");
  EXPECT_NE(text.find("    row 2: N0=a, N1=1, N10=1,"), std::string::npos)
      << text;
  // The rows, up to the empty line after them, fit the width.
  std::istringstream lines(text.substr(text.find("    row 1: ")));
  for (std::string line; std::getline(lines, line) && line != "\r";) {
    EXPECT_LE(line.size(), 79u) << line;  // 78 and the CR
  }
}

}  // namespace
}  // namespace tiskorumo
