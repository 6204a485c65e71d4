#include "analysis/design/design_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/design/set_problem.h"

namespace tiskorumo {
namespace {

// The address schema: City,Street -> Zip and Zip -> City; ids in byte
// order are City 0, Street 1, Zip 2.
Problem address() {
  return make_set_problem(
      Decomposition{{"City", "Street", "Zip"}},
      DependencyList{{{"City", "Street"}, {"Zip"}}, {{"Zip"}, {"City"}}});
}

// Each check takes the true claim and names the false ones.
TEST(DesignChecksTest, KeysAndViolations) {
  const Problem problem = address();
  const IdList all = {0, 1, 2};
  const struct {
    const char* name;
    std::string got;
    std::string want;
  } kCases[] = {
      {"a key", check_key(problem, all, IdList{0, 1}), ""},
      {"another key", check_key(problem, all, IdList{1, 2}), ""},
      {"a superkey", check_key(problem, all, IdList{0, 1, 2}),
       "key is not least"},
      {"no superkey", check_key(problem, all, IdList{2}),
       "key does not determine its set"},
      {"outside", check_key(problem, IdList{0, 2}, IdList{1}),
       "key outside its set"},
      {"a violation", check_violation(problem, all, IdList{2}, 0), ""},
      {"a superkey's", check_violation(problem, all, IdList{0, 1}, 2),
       "violation's left side is a superkey"},
      {"not implied", check_violation(problem, all, IdList{0}, 2),
       "violation does not follow"},
      {"trivial", check_violation(problem, all, IdList{2}, 2),
       "violation's right name not a further name of the schema"},
      {"prime", check_non_prime({{0, 1}, {1, 2}}, 0, IdList{2}, {}),
       "right name is prime"},
      {"part of a key", check_non_prime({{0, 1}}, 2, IdList{0}, IdList{0, 1}),
       ""},
      {"not a proper part",
       check_non_prime({{0, 1}}, 2, IdList{0, 1}, IdList{0, 1}),
       "left side not a proper part"},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(DesignChecksTest, Covers) {
  const Problem problem = address();
  const MinimalCover right{{{0, {0, 1}, 2}, {1, {2}, 0}}, {}};
  const MinimalCover missing{{{0, {0, 1}, 2}}, {}};
  const MinimalCover wrong_drop{{{0, {0, 1}, 2}, {1, {2}, 0}}, {{1, 1}}};
  EXPECT_EQ(check_cover(problem, right), "");
  EXPECT_EQ(check_cover(problem, missing),
            "a dependency does not follow from the cover");
  // A->B and A,B->C: B is extraneous in A,B->C.
  const Problem chain = make_set_problem(
      Decomposition{}, DependencyList{{{"A"}, {"B"}}, {{"A", "B"}, {"C"}}});
  EXPECT_EQ(check_cover(chain, MinimalCover{{{0, {0}, 1}, {1, {0, 1}, 2}}, {}}),
            "extraneous left name");
  EXPECT_EQ(check_cover(chain, MinimalCover{{{0, {0}, 1}, {1, {0}, 2}}, {}}),
            "");
  EXPECT_EQ(check_cover(problem, wrong_drop),
            "a dropped part does not follow from the cover");
}

TEST(DesignChecksTest, Decompositions) {
  const Problem problem = address();
  const std::vector<IdList> bcnf = {{0, 2}, {1, 2}};
  EXPECT_EQ(check_decomposition(problem, bcnf, {0}, true), "");
  EXPECT_EQ(check_decomposition(problem, bcnf, {}, true), "lost dependencies");
  EXPECT_EQ(check_decomposition(problem, bcnf, {0}, false), "lossless join");
  const std::vector<IdList> lossy = {{0, 1}, {1, 2}};
  EXPECT_EQ(check_decomposition(problem, lossy, {0, 1}, false), "");
}

}  // namespace
}  // namespace tiskorumo
