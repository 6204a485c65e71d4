#include "frontend/name_display.h"

#include <gtest/gtest.h>

#include <string>

#include "analysis/model/problem.h"
#include "escaped.h"
#include "list_builders.h"

namespace tiskorumo {
namespace {

using namespace std::string_literals;

TEST(NameDisplayTest, QuotesWhatCouldBeMisread) {
  const struct {
    std::string name;
    std::string shown;
  } kCases[] = {
      {"A", "A"},
      {"Név", "Név"},
      {"\xe9", "\xe9"},
      {"", "\"\""},
      {" B", "\" B\""},
      {"B ", "\"B \""},
      {"first name", "\"first name\""},
      {"B->C", "\"B->C\""},
      {"B-C", "B-C"},
      {"a,b", "\"a,b\""},
      {"say \"x\"", "\"say \\\"x\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"tab\there", "\"tab\\there\""},
      {"cr\r", "\"cr\\r\""},
      {"nul\0"s, "\"nul\\x00\""},
      {"\x7f", "\"\\x7f\""},
      {"(none)", "\"(none)\""},
      {"(none", "(none"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(shown_name(c.name), c.shown) << escaped(c.name);
    EXPECT_EQ(needs_quotes(c.name), c.shown != c.name) << escaped(c.name);
  }
}

TEST(NameDisplayTest, LinesShowEachName) {
  EXPECT_EQ(shown_line("A, B,,(none)"), "A,\" B\",\"\",\"(none)\"");
  EXPECT_EQ(shown_dependency("A ,B->C->D"), "\"A \",B->\"C->D\"");
  EXPECT_EQ(shown_dependency("->"), "\"\"->\"\"");
}

TEST(NameDisplayTest, CopiesAreNumbered) {
  // The dependency A->A,A,A,B gives A three ids, one per copy. The
  // problem's names point into the lists, which must outlive it.
  const Decomposition schemas = to_decomposition({{"A", "B"}});
  const DependencyList copies =
      to_dependencies({{{"A"}, {"A", "A", "A", "B"}}});
  const Problem problem = make_problem(schemas, copies);
  const IdNames names(problem);
  EXPECT_TRUE(names.has_copies());
  IdList all;
  for (AttributeId id = 0; id < problem.universe(); ++id) all.push_back(id);
  EXPECT_EQ(names.text(all), "A,A (copy 2),A (copy 3),B");
  EXPECT_EQ(names.text({}), "(none)");

  const DependencyList single = to_dependencies({{{"A"}, {"B"}}});
  const Problem plain = make_problem(schemas, single);
  EXPECT_FALSE(IdNames(plain).has_copies());
}

}  // namespace
}  // namespace tiskorumo
