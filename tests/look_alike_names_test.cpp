#include "frontend/look_alike_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tiskorumo {
namespace {

using Groups = std::vector<std::vector<std::uint32_t>>;

Groups groups_of(const std::vector<std::string>& names,
                 NameEncoding encoding = NameEncoding::kUtf8) {
  const std::vector<std::string_view> views(names.begin(), names.end());
  return look_alike_groups(views, encoding);
}

TEST(LookAlikeNamesTest, GroupsNamesThatAreOneOnceFoldedAndComposed) {
  const struct {
    const char* name;
    std::vector<std::string> names;
    Groups groups;
  } kCases[] = {
      {"lower-case ASCII alone", {"a", "b", "ab"}, {}},
      {"case only", {"B", "a", "b"}, {{0, 2}}},
      {"an upper-case name with no partner", {"Ab", "a", "b"}, {}},
      {"three of one key, none of them lower-case",
       {"aB", "Ab", "AB"},
       {{0, 1, 2}}},
      {"groups in the order of their first names",
       {"x", "Y", "y", "X", "z"},
       {{0, 3}, {1, 2}}},
      {"composed and decomposed", {"\xc3\xa9", "e\xcc\x81", "e"}, {{0, 1}}},
      {"accented capital and small", {"\xc3\x89", "\xc3\xa9"}, {{0, 1}}},
      {"an ASCII name and a non-ASCII one that folds to it",
       {"k", "\xe2\x84\xaa"},
       {{0, 1}}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(groups_of(c.names), c.groups) << c.name;
  }
}

// Names of a, A, b and B: every group is the names of one lower-case
// spelling, found here by a map.
TEST(LookAlikeNamesTest, MatchesFoldedGroupingOnRandomAsciiNames) {
  std::mt19937 random(7);
  for (int run = 0; run < 300; ++run) {
    std::vector<std::string> names;
    const int count = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < count; ++i) {
      std::string name;
      const int size = std::uniform_int_distribution<int>(1, 3)(random);
      for (int j = 0; j < size; ++j) {
        name += "aAbB"[std::uniform_int_distribution<int>(0, 3)(random)];
      }
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
      }
    }
    std::map<std::string, std::vector<std::uint32_t>> by_key;
    for (std::uint32_t k = 0; k < names.size(); ++k) {
      std::string key = names[k];
      for (char& ch : key) ch = static_cast<char>(std::tolower(ch));
      by_key[key].push_back(k);
    }
    Groups expected;
    for (const auto& entry : by_key) {
      if (entry.second.size() > 1) expected.push_back(entry.second);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(groups_of(names), expected) << "run " << run;
  }
}

}  // namespace
}  // namespace tiskorumo
