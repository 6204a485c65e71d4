// The search against the grown set computed plainly, on families of inputs
// shaped so that learnt facts meet: wide left sides over windows of
// sub-schemas, one-name cycles through names that no sub-schema holds,
// mined-like sets over overlapping sub-schemas, and left sides that share
// most of their names. Every dependency is decided in order under every
// row of the option table, and the verdict checked against its
// certificate; a failing case is shrunk and kept as an input file before
// it is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "analysis/closures/plain_closure.h"
#include "analysis/model/problem.h"
#include "analysis/preservation/preservation.h"
#include "analysis/preservation/preservation_search.h"
#include "case_shrinker.h"
#include "option_table.h"

namespace tiskorumo {
namespace {

using Pick = std::function<int(int, int)>;

std::string name(int i) { return "N" + std::to_string(i); }

AttributeList names_of(const std::vector<int>& ids) {
  AttributeList list;
  for (int id : ids) list.push_back(name(id));
  return list;
}

// Windows of a shuffled order of n names, the last few names in no window.
std::vector<std::vector<int>> windows(const Pick& pick, int n, int count,
                                      int low, int high, int covered,
                                      std::vector<int>& order) {
  order.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  for (int i = n - 1; i > 0; --i) {
    std::swap(order[static_cast<std::size_t>(i)],
              order[static_cast<std::size_t>(pick(0, i))]);
  }
  std::vector<std::vector<int>> result;
  for (int k = 0; k < count; ++k) {
    const int width = std::min(pick(low, high), covered);
    const int start = pick(0, covered - width);
    result.emplace_back(order.begin() + start, order.begin() + start + width);
  }
  return result;
}

ReadLists from(const std::vector<std::vector<int>>& schemas,
               const std::vector<std::pair<std::vector<int>, std::vector<int>>>&
                   dependencies) {
  ReadLists lists;
  for (const auto& schema : schemas) {
    lists.decomposition.push_back(names_of(schema));
  }
  for (const auto& [left, right] : dependencies) {
    lists.dependencies.push_back({names_of(left), names_of(right)});
  }
  return lists;
}

// One-name dependencies from most names to any other, closing cycles, as
// mined functional graphs do.
void one_name_graph(
    const Pick& pick, int n,
    std::vector<std::pair<std::vector<int>, std::vector<int>>>& dependencies) {
  for (int i = 0; i < n; ++i) {
    if (pick(0, 3) > 0) dependencies.push_back({{i}, {pick(0, n - 1)}});
  }
}

int from_window(const Pick& pick, const std::vector<int>& window) {
  return window[static_cast<std::size_t>(
      pick(0, static_cast<int>(window.size()) - 1))];
}

ReadLists wide_left_sides(const Pick& pick) {
  const int n = pick(60, 120);
  const int covered = n - pick(0, n / 5);
  std::vector<int> order;
  const auto schemas = windows(pick, n, pick(6, 16), 8, 24, covered, order);
  std::vector<std::pair<std::vector<int>, std::vector<int>>> deps;
  one_name_graph(pick, n, deps);
  for (int k = pick(1, 4); k > 0; --k) {
    std::vector<int> left;
    for (int j = pick(6, std::min(n, 90)); j > 0; --j) {
      left.push_back(pick(0, n - 1));
    }
    deps.push_back({left, {pick(0, n - 1)}});
  }
  return from(schemas, deps);
}

ReadLists unheld_cycles(const Pick& pick) {
  const int n = pick(15, 40);
  const int covered = n - pick(1, n / 4);
  std::vector<int> order;
  const auto schemas = windows(pick, n, pick(2, 9), 2, 7, covered, order);
  std::vector<std::pair<std::vector<int>, std::vector<int>>> deps;
  one_name_graph(pick, n, deps);
  for (int k = pick(1, 4); k > 0; --k) {
    const auto& window = schemas[static_cast<std::size_t>(
        pick(0, static_cast<int>(schemas.size()) - 1))];
    std::vector<int> left;
    for (int j = pick(2, 5); j > 0; --j) {
      left.push_back(from_window(pick, window));
    }
    // A name that no sub-schema holds.
    if (pick(0, 1) == 0) {
      left.push_back(order[static_cast<std::size_t>(pick(covered, n - 1))]);
    }
    deps.push_back({left, {pick(0, n - 1)}});
  }
  return from(schemas, deps);
}

ReadLists few_wide_schemas(const Pick& pick) {
  const int n = pick(15, 40);
  const int covered = pick(6, 12);
  std::vector<int> order;
  const auto schemas =
      windows(pick, n, pick(1, 3), covered - 2, covered, covered, order);
  std::vector<std::pair<std::vector<int>, std::vector<int>>> deps;
  one_name_graph(pick, n, deps);
  for (int k = pick(2, 8); k > 0; --k) {
    const auto& window = schemas[static_cast<std::size_t>(
        pick(0, static_cast<int>(schemas.size()) - 1))];
    std::vector<int> left;
    for (int j = pick(2, 5); j > 0; --j) {
      left.push_back(from_window(pick, window));
    }
    if (pick(0, 1) == 0) left.push_back(pick(0, n - 1));
    deps.push_back({left, {pick(0, n - 1)}});
  }
  return from(schemas, deps);
}

// Sub-schemas of w names each overlapping the next by half, around all the
// names; dependencies within one, composed across two neighbours through
// the names they share, and a few that need not hold.
ReadLists mined_like(const Pick& pick) {
  // Of the sizes tried, these met the most faults of the kind that once
  // made a lost dependency look preserved: 1.8% of the cases.
  const int step = pick(3, 5);
  const int width = 2 * step;
  const int count = pick(6, 12);
  const int n = step * count;
  std::vector<std::vector<int>> schemas;
  for (int r = 0; r < count; ++r) {
    std::vector<int> schema(static_cast<std::size_t>(width));
    for (int j = 0; j < width; ++j) {
      schema[static_cast<std::size_t>(j)] = (step * r + j) % n;
    }
    schemas.push_back(schema);
  }
  auto some = [&](const std::vector<int>& pool, int most) {
    std::vector<int> chosen;
    for (int j = pick(1, most); j > 0; --j) {
      chosen.push_back(from_window(pick, pool));
    }
    return chosen;
  };
  std::vector<std::pair<std::vector<int>, std::vector<int>>> deps;
  for (int k = pick(60, 160); k > 0; --k) {
    const int r = pick(0, count - 1);
    const auto& first = schemas[static_cast<std::size_t>(r)];
    const auto& next = schemas[static_cast<std::size_t>((r + 1) % count)];
    std::vector<int> shared(first.begin() + step, first.end());
    switch (pick(0, 3)) {
      case 0:
      case 1:
        deps.push_back({some(first, 4), some(first, 2)});
        break;
      case 2: {
        // X -> shared within r, shared -> W within r + 1, and X -> W.
        const std::vector<int> x = some(first, 4);
        const std::vector<int> y = some(shared, 2);
        const std::vector<int> w = some(next, 2);
        deps.push_back({x, y});
        deps.push_back({y, w});
        deps.push_back({x, w});
        break;
      }
      default:
        deps.push_back({some(first, 3), {pick(0, n - 1)}});
        break;
    }
  }
  return from(schemas, deps);
}

// A base of names that most left sides hold, each with a name or two of
// its own, or one base name fewer.
ReadLists shared_left_sides(const Pick& pick) {
  const int n = pick(20, 60);
  std::vector<int> order;
  const auto schemas = windows(pick, n, pick(3, 10), 3, 10, n, order);
  std::vector<int> base;
  for (int j = pick(3, 8); j > 0; --j) base.push_back(pick(0, n - 1));
  std::vector<std::pair<std::vector<int>, std::vector<int>>> deps;
  one_name_graph(pick, n, deps);
  for (int k = pick(4, 16); k > 0; --k) {
    std::vector<int> left = base;
    if (pick(0, 2) == 0 && left.size() > 1) {
      left.erase(left.begin() + pick(0, static_cast<int>(left.size()) - 1));
    }
    for (int j = pick(0, 2); j > 0; --j) left.push_back(pick(0, n - 1));
    deps.push_back({left, {pick(0, n - 1)}});
  }
  return from(schemas, deps);
}

// The first failure of lists under the option rows, or empty: a decision
// that differs from the grown set, or a verdict whose certificate fails.
std::string failure(const ReadLists& lists,
                    const std::vector<NamedOptions>& table) {
  const Problem problem = make_problem(lists.decomposition, lists.dependencies);
  const RuleSides& deps = problem.dependencies;
  std::vector<bool> expected;
  bool all = true;
  for (std::uint32_t dep = 0; dep < deps.size(); ++dep) {
    const IdList grown = plain_grown_set(problem, deps.left(dep));
    expected.push_back(std::includes(grown.begin(), grown.end(),
                                     deps.right(dep).begin(),
                                     deps.right(dep).end()));
    all = all && expected.back();
  }
  for (const NamedOptions& entry : table) {
    PreservationSearch search(problem, entry.options);
    for (std::uint32_t dep = 0; dep < deps.size(); ++dep) {
      if (search.decide(dep) != expected[dep]) {
        return entry.name + ": dependency " + std::to_string(dep) +
               (expected[dep] ? " found lost" : " found preserved");
      }
    }
    const CheckedVerdict verdict = preserves_checked(problem, entry.options);
    if (verdict.failed) {
      return entry.name + ": the certificate of dependency " +
             std::to_string(*verdict.failed) + " failed";
    }
    if (verdict.preserved != all) return entry.name + ": the verdict";
  }
  return {};
}

// Each case of a family decided under every option row; a failure is
// shrunk, kept and reported.
void check_family(const char* family, ReadLists (*make)(const Pick&),
                  int cases) {
  const std::vector<NamedOptions> table = option_table();
  std::mt19937 random(2027);
  const Pick pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int i = 0; i < cases; ++i) {
    const ReadLists lists = make(pick);
    const std::string found = failure(lists, table);
    if (found.empty()) continue;
    const ReadLists shrunk = shrink_case(lists, [&](const ReadLists& smaller) {
      return !failure(smaller, table).empty();
    });
    const std::string path =
        keep_shrunk_case(std::string(family) + "-" + std::to_string(i), shrunk);
    FAIL() << family << " case " << i << ": " << found << "\nshrunk to " << path
           << " (" << failure(shrunk, table)
           << "); copy it to tests/fixtures/learned_facts/ to keep it:\n"
           << input_text(shrunk);
  }
}

TEST(SearchFamiliesTest, WideLeftSides) {
  check_family("wide-left-sides", wide_left_sides, 150);
}
TEST(SearchFamiliesTest, UnheldCycles) {
  check_family("unheld-cycles", unheld_cycles, 600);
}
TEST(SearchFamiliesTest, FewWideSchemas) {
  check_family("few-wide-schemas", few_wide_schemas, 600);
}
TEST(SearchFamiliesTest, MinedLike) {
  check_family("mined-like", mined_like, 300);
}
TEST(SearchFamiliesTest, SharedLeftSides) {
  check_family("shared-left-sides", shared_left_sides, 300);
}

}  // namespace
}  // namespace tiskorumo
