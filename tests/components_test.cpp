#include "analysis/components.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tiskorumo {
namespace {

using Edges = std::vector<std::pair<IdList, IdList>>;

ClosureIndex index_of(std::size_t universe, const Edges& dependencies) {
  ClosureIndex index = make_closure_index(universe);
  for (const auto& [left, right] : dependencies) {
    add_dependency(index, left, right);
  }
  return index;
}

// Ids with the same letter must share a component; different letters must
// not.
std::string partition(const std::vector<std::uint32_t>& component) {
  std::string letters;
  std::vector<char> letter_of(component.size(), 0);
  char next = 'a';
  for (std::uint32_t c : component) {
    if (letter_of[c] == 0) letter_of[c] = next++;
    letters += letter_of[c];
  }
  return letters;
}

TEST(ComponentsTest, UnitDependencyCycles) {
  const struct {
    const char* name;
    std::size_t universe;
    Edges dependencies;
    std::string partition;
  } kCases[] = {
      {"no dependencies", 3, {}, "abc"},
      {"a chain", 3, {{{0}, {1}}, {{1}, {2}}}, "abc"},
      {"a cycle", 3, {{{0}, {1}}, {{1}, {2}}, {{2}, {0}}}, "aaa"},
      {"a two-name right side closes the cycle",
       3,
       {{{0}, {1, 2}}, {{2}, {0}}},
       "aba"},
      {"two-name left sides make no edges",
       3,
       {{{0, 1}, {2}}, {{2}, {0}}, {{2}, {1}}},
       "abc"},
      {"two cycles joined one way",
       4,
       {{{0}, {1}}, {{1}, {0}}, {{1}, {2}}, {{2}, {3}}, {{3}, {2}}},
       "aabb"},
      {"a self loop", 2, {{{0}, {0}}}, "ab"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(partition(unit_components(index_of(c.universe, c.dependencies))),
              c.partition)
        << c.name;
  }
}

TEST(ComponentsTest, LongCycleNeedsNoCallStack) {
  const std::size_t n = 1'000'000;
  ClosureIndex index = make_closure_index(n);
  for (AttributeId id = 0; id < n; ++id) {
    add_dependency(index, IdList{id},
                   IdList{static_cast<AttributeId>((id + 1) % n)});
  }
  std::vector<std::uint32_t> component = unit_components(index);
  for (std::uint32_t c : component) ASSERT_EQ(c, component[0]);
}

TEST(ComponentsTest, CondensedDependencies) {
  // 0 <-> 1 form one component; 0,2 -> 1,3 keeps only what it adds.
  ClosureIndex index = index_of(4, {{{0}, {1}}, {{1}, {0}}, {{0, 2}, {1, 3}}});
  std::vector<std::uint32_t> component = unit_components(index);
  ClosureIndex condensed = condense(index, component);
  ASSERT_EQ(condensed.left_begin.size(), 2u) << "the cycle itself adds nothing";
  EXPECT_EQ(
      IdList(left_ids(condensed, 0).begin(), left_ids(condensed, 0).end()),
      components_of(IdList{0, 2}, component));
  EXPECT_EQ(
      IdList(right_ids(condensed, 0).begin(), right_ids(condensed, 0).end()),
      components_of(IdList{3}, component));
}

}  // namespace
}  // namespace tiskorumo
