// The search's options as the randomized comparisons and the fuzzer vary
// them: every switch off, and every tuning constant at zero and large,
// beside the defaults. None may change a verdict.
#ifndef TISKORUMO_TESTS_OPTION_TABLE_H_
#define TISKORUMO_TESTS_OPTION_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/preservation/preservation_search.h"

namespace tiskorumo {

struct SwitchField {
  const char* name;
  bool SearchOptions::*field;
};
struct SizeField {
  const char* name;
  std::size_t SearchOptions::*field;
  std::size_t large;
};
struct ShareField {
  const char* name;
  double SearchOptions::*field;
  double large;
};

// The modes (SearchOptions::modes) are left out: the explanation and
// certificate tests take them.
inline constexpr SwitchField kSwitches[] = {
    {"settle_within_schema", &SearchOptions::settle_within_schema},
    {"apply_proven", &SearchOptions::apply_proven},
    {"lemmas", &SearchOptions::lemmas},
    {"store_closures", &SearchOptions::store_closures},
    {"bound_looks", &SearchOptions::bound_looks},
    {"memoize", &SearchOptions::memoize},
    {"unit_closures", &SearchOptions::unit_closures},
    {"widest_set_rules", &SearchOptions::widest_set_rules},
    {"reached_rules", &SearchOptions::reached_rules},
    {"tighten_bound", &SearchOptions::tighten_bound},
    {"grown_set_rules", &SearchOptions::grown_set_rules},
    {"decide_together", &SearchOptions::decide_together},
};
inline constexpr SizeField kSizes[] = {
    {"look_slack", &SearchOptions::look_slack, SIZE_MAX},
    {"look_visits_per_id", &SearchOptions::look_visits_per_id, SIZE_MAX},
    {"known_slack", &SearchOptions::known_slack, SIZE_MAX},
    {"known_visits_per_id", &SearchOptions::known_visits_per_id, SIZE_MAX},
    {"known_pause", &SearchOptions::known_pause, SIZE_MAX},
    {"known_pause_growth", &SearchOptions::known_pause_growth, SIZE_MAX},
    {"set_walk_slack", &SearchOptions::set_walk_slack, SIZE_MAX},
    {"unit_closure_limit", &SearchOptions::unit_closure_limit, SIZE_MAX},
    // Slots are made for every key; more than this would only take memory.
    {"bounds_per_id", &SearchOptions::bounds_per_id, 64},
    {"set_lemma_size", &SearchOptions::set_lemma_size, SIZE_MAX},
    {"core_min_start", &SearchOptions::core_min_start, SIZE_MAX},
    {"pair_core_trials", &SearchOptions::pair_core_trials, SIZE_MAX},
    {"crowded_schemas", &SearchOptions::crowded_schemas, SIZE_MAX},
    {"continued_min_start", &SearchOptions::continued_min_start, SIZE_MAX},
    // Slots are made for every kept look, at most 64.
    {"kept_looks", &SearchOptions::kept_looks, 64},
    {"widest_set_size", &SearchOptions::widest_set_size, SIZE_MAX},
    {"tighten_after", &SearchOptions::tighten_after, SIZE_MAX},
    {"grown_core_trials", &SearchOptions::grown_core_trials, SIZE_MAX},
    {"budget_floor", &SearchOptions::budget_floor, SIZE_MAX},
};
inline constexpr ShareField kShares[] = {
    {"budget_per_id", &SearchOptions::budget_per_id, 1e6},
    {"closure_share", &SearchOptions::closure_share, 1e6},
    {"memo_share", &SearchOptions::memo_share, 1e6},
    {"lemma_share", &SearchOptions::lemma_share, 1e6},
};

// The fields of an aggregate, counted by the longest brace list that
// initializes it: a field added to SearchOptions without a row above, or
// among the modes below, stops the build.
struct AnyField {
  template <typename T>
  constexpr operator T() const {  // NOLINT(google-explicit-constructor)
    return T{};
  }
};
template <typename T, typename... Fields>
constexpr std::size_t field_count() {
  if constexpr (requires { T{Fields{}..., AnyField{}}; }) {
    return field_count<T, Fields..., AnyField>();
  } else {
    return sizeof...(Fields);
  }
}
// modes: what the explanation and the checks ask the search to keep.
inline constexpr std::size_t kModes = 1;
static_assert(field_count<SearchOptions>() == std::size(kSwitches) +
                                                  std::size(kSizes) +
                                                  std::size(kShares) + kModes,
              "every field of SearchOptions needs a row in option_table.h");

struct NamedOptions {
  std::string name;
  SearchOptions options;
};

// The defaults; each switch off; each number at zero and large; some
// combinations that reach corners no single change does.
inline std::vector<NamedOptions> option_table() {
  std::vector<NamedOptions> table = {{"default", {}}};
  for (const SwitchField& s : kSwitches) {
    SearchOptions options;
    options.*s.field = false;
    table.push_back({std::string("no ") + s.name, options});
  }
  auto extremes = [&table](const auto& fields) {
    for (const auto& s : fields) {
      SearchOptions options;
      options.*s.field = 0;
      table.push_back({std::string(s.name) + " zero", options});
      options.*s.field = s.large;
      table.push_back({std::string(s.name) + " large", options});
    }
  };
  extremes(kSizes);
  extremes(kShares);
  SearchOptions options;
  options.known_pause = 1;
  table.push_back({"known rules paused after one id", options});
  options = {};
  options.budget_floor = 4;
  table.push_back({"tiny budget", options});
  options = {};
  options.budget_per_id = 1e-9;
  options.budget_floor = 32;
  table.push_back({"a store of 32 ids, emptied as it fills", options});
  options.budget_floor = 256;
  table.push_back({"a store of 256 ids, emptied as it fills", options});
  options = {};
  options.known_slack = 0;
  options.set_lemma_size = 0;
  options.look_slack = 0;
  table.push_back({"every budget of work at zero, every lemma a set", options});
  options = {};
  for (const SwitchField& s : kSwitches) options.*s.field = false;
  for (const SizeField& s : kSizes) options.*s.field = 0;
  for (const ShareField& s : kShares) options.*s.field = 0;
  table.push_back({"all off", options});
  return table;
}

}  // namespace tiskorumo

#endif  // TISKORUMO_TESTS_OPTION_TABLE_H_
