#include "analysis/model/problem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/input_reader.h"
#include "list_builders.h"

namespace tiskorumo {
namespace {

using IdPair = std::pair<IdList, IdList>;

// Here d counts only the dependencies that got ids, so it can differ from the position in the
// input; dependency_origin leads back to that.
std::vector<IdPair> dependency_ids(const Problem& problem) {
  std::vector<IdPair> result;
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    IdSpan left = problem.dependencies.left(d);
    IdSpan right = problem.dependencies.right(d);
    result.emplace_back(IdList(left.begin(), left.end()),
                        IdList(right.begin(), right.end()));
  }
  return result;
}

// A sub-schema left without ids has no entry at all, not an empty one: {"Z"} in the fourth case
// below is simply absent.
std::vector<IdList> schema_ids(const Problem& problem) {
  std::vector<IdList> result;
  for (std::size_t r = 0; r < problem.schemas.size(); ++r) {
    result.emplace_back(problem.schemas[r].begin(), problem.schemas[r].end());
  }
  return result;
}

TEST(ProblemTest, IdsOfTheLists) {
  const struct {
    const char* name;
    std::vector<Names> schemas;
    std::vector<NamesPair> dependencies;
    // Indexed by id. A name counted twice fills two neighbouring entries: in the third case A has
    // ids 0 and 1, so B is 2 and C is 3.
    Names name_of_id;
    std::vector<IdPair> dependency_ids;
    // For each dependency with ids, its index in the input list: {1} in the second case, where the
    // dependencies on both sides of B->C are dropped.
    std::vector<std::uint32_t> dependency_origin;
    std::vector<IdList> schema_ids;
    // The same for sub-schemas: {0, 2} in the fourth case, as the one between them holds no
    // numbered name.
    std::vector<std::uint32_t> schema_origin;
  } kCases[] = {
      {"ids follow the names' order, not the input's",
       {{"C", "B"}, {"A"}},
       {{{"C"}, {"A"}}, {{"B"}, {"C"}}},
       {"A", "B", "C"},
       {{{2}, {0}}, {{1}, {2}}},
       {0, 1},
       {{1, 2}, {0}},
       {0, 1}},
      {"a right side within its left side gets no ids",
       {{"A", "B"}},
       {{{"A", "B"}, {"A"}}, {{"B"}, {"C"}}, {{"X"}, {"X"}}},
       {"B", "C"},
       {{{0}, {1}}},
       {1},
       {{0}},
       {0}},
      {"a name a side repeats gets one id per copy",
       {{"A", "A", "B"}, {"A"}},
       {{{"A", "A"}, {"B"}}, {{"B"}, {"A", "C"}}},
       {"A", "A", "B", "C"},
       {{{0, 1}, {2}}, {{2}, {0, 3}}},
       {0, 1},
       {{0, 1, 2}, {0}},
       {0, 1}},
      {"copies beyond the counted ones and unknown names are left out",
       {{"A", "A", "A", "Z"}, {"Z"}, {"B", "B"}},
       {{{"A"}, {"B"}}},
       {"A", "B"},
       {{{0}, {1}}},
       {0},
       {{0}, {1}},
       {0, 2}},
      {"empty and odd bytes are names like any other",
       {{"", " A", "\xe9"}},
       {{{""}, {" A"}}, {{"\xe9"}, {""}}},
       {"", " A", "\xe9"},
       {{{0}, {1}}, {{2}, {0}}},
       {0, 1},
       {{0, 1, 2}},
       {0}},
      {"nothing to decide", {{"A"}}, {{{"A"}, {"A"}}}, {}, {}, {}, {}, {}},
  };
  for (const auto& c : kCases) {
    Decomposition decomposition = to_decomposition(c.schemas);
    // Held in a variable for as long as problem is used, because name_of_id refers to the names in
    // this list.
    DependencyList dependencies = to_dependencies(c.dependencies);
    Problem problem = make_problem(decomposition, dependencies);
    Names names(problem.name_of_id.begin(), problem.name_of_id.end());
    EXPECT_EQ(names, c.name_of_id) << c.name;
    EXPECT_EQ(dependency_ids(problem), c.dependency_ids) << c.name;
    EXPECT_EQ(problem.dependency_origin, c.dependency_origin) << c.name;
    EXPECT_EQ(schema_ids(problem), c.schema_ids) << c.name;
    EXPECT_EQ(problem.schema_origin, c.schema_origin) << c.name;
  }
}

// A, A, B are numbered 0, 1, 2 here. Ids are expected in ascending order whatever the order of the
// names, and a third A, a second B or the unknown Z gives none.
TEST(ProblemTest, ToIds) {
  DependencyList dependencies = to_dependencies({{{"A", "A"}, {"B"}}});
  Problem problem = make_problem({}, dependencies);
  const struct {
    Names names;
    IdList ids;
  } kCases[] = {
      {{}, {}},
      {{"B", "A"}, {0, 2}},
      {{"A", "A", "A"}, {0, 1}},
      {{"Z", "B", "B"}, {2}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(to_ids(problem, to_list(c.names)), c.ids)
        << testing::PrintToString(c.names);
  }
}

// The file's lines give the same problem as the lists read from them.
TEST(ProblemTest, FromInputLines) {
  auto make_input = [] {
    Input input;
    input.bytes() = "B,A\nC\n\nA,A->B\nA->A\nC,B->A,C\n";
    std::size_t begin = 0;
    auto add = [&](std::size_t end) {
      input.add_line(begin, end);
      begin = end + 1;
    };
    for (std::size_t end : {3, 5, 6}) add(end);
    input.end_schema_block();
    for (std::size_t end : {13, 18, 27}) add(end);
    return input;
  };
  const Input input = make_input();
  Problem from_input = make_problem(input);
  // The problem's names point into these lists.
  const Decomposition schemas = to_decomposition({{"B", "A"}, {"C"}});
  const DependencyList dependencies = to_dependencies(
      {{{"A", "A"}, {"B"}}, {{"A"}, {"A"}}, {{"C", "B"}, {"A", "C"}}});
  Problem from_lists = make_problem(schemas, dependencies);
  EXPECT_EQ(Names(from_input.name_of_id.begin(), from_input.name_of_id.end()),
            Names(from_lists.name_of_id.begin(), from_lists.name_of_id.end()));
  EXPECT_EQ(dependency_ids(from_input), dependency_ids(from_lists));
  EXPECT_EQ(from_input.dependency_origin, from_lists.dependency_origin);
  EXPECT_EQ(schema_ids(from_input), schema_ids(from_lists));

  // Made for deciding only, it has the same ids and the dependencies'
  // origins, by which a failed check names its line, and nothing more, and
  // outlives its input. The sub-schema of the one id C is only a mark.
  const Problem ids_only = make_problem(make_input(), ProblemDetail::kIdsOnly);
  EXPECT_EQ(ids_only.universe(), from_input.universe());
  EXPECT_EQ(dependency_ids(ids_only), dependency_ids(from_input));
  EXPECT_EQ(schema_ids(ids_only),
            std::vector<IdList>{schema_ids(from_input).front()});
  const AttributeId c = to_ids(from_input, {"C"}).front();
  for (AttributeId id = 0; id < ids_only.universe(); ++id) {
    EXPECT_EQ(ids_only.alone[id], id == c) << "id " << id;
  }
  EXPECT_TRUE(from_input.alone.empty());
  EXPECT_TRUE(ids_only.name_of_id.empty());
  EXPECT_EQ(ids_only.dependency_origin, from_input.dependency_origin);
  EXPECT_TRUE(ids_only.schema_origin.empty());
}

// A file's bytes give the same problem as the lists read from them, also
// where a name's end is hard to tell from its bytes: a right name holding
// "->", a left name that is the start of one, carriage returns, empty
// names, and names repeated in a side or a long line.
TEST(ProblemTest, FromInputBytesAsFromLists) {
  auto expect_same = [](const std::string& text) {
    std::istringstream in(text);
    const ReadInput read = read_input(in);
    if (read.problem != ReadProblem::kNone) return;
    std::istringstream again(text);
    const ReadLists lists = read_lists(again);
    const Problem from_input = make_problem(read.input);
    const Problem from_lists =
        make_problem(lists.decomposition, lists.dependencies);
    const std::string what = testing::PrintToString(text);
    EXPECT_EQ(Names(from_input.name_of_id.begin(), from_input.name_of_id.end()),
              Names(from_lists.name_of_id.begin(), from_lists.name_of_id.end()))
        << what;
    EXPECT_EQ(dependency_ids(from_input), dependency_ids(from_lists)) << what;
    EXPECT_EQ(from_input.dependency_origin, from_lists.dependency_origin)
        << what;
    EXPECT_EQ(schema_ids(from_input), schema_ids(from_lists)) << what;
    EXPECT_EQ(from_input.schema_origin, from_lists.schema_origin) << what;
    const Problem ids_only = make_problem(read.input, ProblemDetail::kIdsOnly);
    EXPECT_EQ(dependency_ids(ids_only), dependency_ids(from_input)) << what;
    // The dependencies kept are those whose right side is no sub-multiset
    // of their left.
    std::vector<std::uint32_t> open;
    std::uint32_t index = 0;
    for (const Dependency& d : lists.dependencies) {
      std::vector<std::string> left(d.left.begin(), d.left.end());
      std::vector<std::string> right(d.right.begin(), d.right.end());
      std::sort(left.begin(), left.end());
      std::sort(right.begin(), right.end());
      if (!std::includes(left.begin(), left.end(), right.begin(),
                         right.end())) {
        open.push_back(index);
      }
      ++index;
    }
    EXPECT_EQ(from_input.dependency_origin, open) << what;
  };
  const char* const kTexts[] = {
      "b->c\n\nb->c->d\nb->x\nc->d->b,b\n",
      "b,b->c\n\nb->x\nx->b->\nx->b->,b\n",
      "a,b\r\n\r\na\r->b\r\nb->a\r\r\nc->a\r",
      ",\n\n->a\na->\n,->,\n->\n",
      "a,a,b\n\na,a->b,a\na,a,a->c\nb->b,b,c\n",
      "a-,->\n\na-->b\na-->a-\na->->\n->->->\n",
      // A byte-order mark, no part of the first name; the hex escape ends
      // before the name does.
      ("\xef\xbb\xbf"
       "a,b\n\na->b\n"),
  };
  for (const char* text : kTexts) expect_same(text);
  // A long line of copies, marked rather than searched.
  std::string copies = "x";
  for (int k = 0; k < 40; ++k) copies += ",a,b,x";
  expect_same(copies + "\n\n" + copies + "->y\na,a->b,b\n");
  // Long lines of one name again and again, found once for its run.
  std::string same = "a";
  for (int k = 0; k < 100; ++k) same += ",a";
  expect_same(same + ",b\n\n" + same + "->b\nb->" + same + ",c\n" + same +
              ",,->b,b\n");
  // Random lines over the bytes that end names or nearly do.
  std::mt19937 random(28);
  const std::string kBytes = "ab,->\r";
  auto line = [&](bool arrow) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 9)(random);
    for (int k = 0; k < length; ++k) {
      text += kBytes[std::uniform_int_distribution<std::size_t>(
          0, kBytes.size() - 1)(random)];
    }
    if (arrow) {
      text.insert(
          std::uniform_int_distribution<std::size_t>(0, text.size())(random),
          "->");
    }
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int schemas = std::uniform_int_distribution<int>(0, 3)(random);
    for (int k = 0; k < schemas; ++k) text += line(false) + "\n";
    text += "\n";
    const int dependencies = std::uniform_int_distribution<int>(1, 5)(random);
    for (int k = 0; k < dependencies; ++k) text += line(true) + "\n";
    if (round % 2 == 1) text.pop_back();
    expect_same(text);
  }
}

}  // namespace
}  // namespace tiskorumo
