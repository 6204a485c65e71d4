#include "analysis/design/minimal_cover.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "analysis/model/bit_sets.h"

namespace tiskorumo {

namespace {

// The most words a set of the universe may take for the first step to
// keep the closures it computes.
constexpr std::size_t kMemoWords = 16;

// Whether closure(start) under index holds target, one run.
bool implies(RuleIndex& index, ClosureRun& run, IdSpan start,
             AttributeId target) {
  const AttributeId wanted[] = {target};
  index.start(run, wanted);
  for (AttributeId id : start) add_to_run(run, id);
  return index.propagate(run);
}

// A part left -> right of a dependency: its left side the dependency's own
// until names are left out of it, and then one of lefts.
struct Unit {
  std::uint32_t dependency;
  AttributeId right;
  std::uint32_t left = kOwnLeft;
  bool kept = true;
  static constexpr std::uint32_t kOwnLeft = UINT32_MAX;
};

}  // namespace

MinimalCover minimal_cover(const Problem& problem) {
  const RuleSides& deps = problem.dependencies;
  const std::size_t universe = problem.universe();
  std::vector<Unit> units;
  std::vector<IdList> lefts;  // the left sides with names left out
  auto left_of = [&](const Unit& unit) -> IdSpan {
    return unit.left == Unit::kOwnLeft ? deps.left(unit.dependency)
                                       : IdSpan(lefts[unit.left]);
  };
  ClosureRun run;
  // Implied by the units kept before. The index grows only when a unit is
  // kept, a few hundred times on the mined inputs against 10^6 tests, so
  // each left side's closure is kept until then (over a universe whose
  // sets take a few words): 1.87 M runs became about as many as there are
  // distinct left sides between growths.
  {
    RuleIndex kept(universe, nullptr);
    const std::size_t words = words_for(universe);
    const bool memo = words <= kMemoWords;
    std::unordered_map<std::string, std::vector<std::uint64_t>> closures;
    std::string key;
    for (std::uint32_t d = 0; d < deps.size(); ++d) {
      const IdSpan left = deps.left(d);
      for (AttributeId right : deps.right(d)) {
        bool implied = false;
        if (memo) {
          key.assign(reinterpret_cast<const char*>(left.data()),
                     left.size_bytes());
          auto [it, added] = closures.try_emplace(key);
          if (added) {
            kept.start(run, {});
            for (AttributeId id : left) add_to_run(run, id);
            kept.propagate(run);
            it->second.assign(run.in_set.begin(), run.in_set.end());
          }
          implied = has_bit(it->second, right);
        } else {
          implied = implies(kept, run, left, right);
        }
        units.push_back({d, right, Unit::kOwnLeft, !implied});
        if (!implied) {
          const AttributeId rights[] = {right};
          kept.add_rule(left, rights);
          closures.clear();
        }
      }
    }
  }
  // Extraneous left names, under all the dependencies.
  {
    RuleIndex all(universe, &deps);
    for (std::uint32_t d = 0; d < deps.size(); ++d) all.add_shared(d);
    IdList left;
    IdList rest;
    for (Unit& unit : units) {
      if (!unit.kept) continue;
      const IdSpan own = left_of(unit);
      left.assign(own.begin(), own.end());
      for (std::size_t k = 0; k < left.size();) {
        rest.clear();
        for (std::size_t i = 0; i < left.size(); ++i) {
          if (i != k) rest.push_back(left[i]);
        }
        if (implies(all, run, rest, unit.right)) {
          left.swap(rest);
        } else {
          ++k;
        }
      }
      if (left.size() < own.size()) {
        unit.left = static_cast<std::uint32_t>(lefts.size());
        lefts.push_back(left);
      }
    }
  }
  auto same_left = [&](const Unit& a, const Unit& b) {
    const IdSpan left_a = left_of(a);
    const IdSpan left_b = left_of(b);
    return std::equal(left_a.begin(), left_a.end(), left_b.begin(),
                      left_b.end());
  };
  // Two units that became the same: the later one goes.
  {
    std::vector<std::uint32_t> order;
    for (std::uint32_t u = 0; u < units.size(); ++u) {
      if (units[u].kept) order.push_back(u);
    }
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) {
      if (units[a].right != units[b].right) {
        return units[a].right < units[b].right;
      }
      const IdSpan left_a = left_of(units[a]);
      const IdSpan left_b = left_of(units[b]);
      return std::lexicographical_compare(left_a.begin(), left_a.end(),
                                          left_b.begin(), left_b.end());
    });
    for (std::size_t k = 1; k < order.size(); ++k) {
      const Unit& before = units[order[k - 1]];
      Unit& unit = units[order[k]];
      if (unit.right == before.right && same_left(unit, before)) {
        unit.kept = false;
      }
    }
  }
  // Redundant units, a right name at a time.
  {
    std::vector<std::uint32_t> by_right;
    for (std::uint32_t u = 0; u < units.size(); ++u) {
      if (units[u].kept) by_right.push_back(u);
    }
    std::stable_sort(by_right.begin(), by_right.end(), [&](auto a, auto b) {
      return units[a].right < units[b].right;
    });
    for (std::size_t begin = 0; begin < by_right.size();) {
      const AttributeId name = units[by_right[begin]].right;
      std::size_t end = begin;
      while (end < by_right.size() && units[by_right[end]].right == name) {
        ++end;
      }
      // Only another unit to the same name can stand in for one.
      if (end - begin >= 2) {
        RuleIndex others(universe, nullptr);
        for (const std::uint32_t u : by_right) {
          const Unit& unit = units[u];
          if (unit.kept && unit.right != name) {
            const AttributeId rights[] = {unit.right};
            others.add_rule(left_of(unit), rights);
          }
        }
        for (std::size_t k = begin; k < end; ++k) {
          Unit& unit = units[by_right[k]];
          others.start(run, {});
          for (AttributeId id : left_of(unit)) add_to_run(run, id);
          others.propagate(run);
          for (std::size_t other = begin; other < end; ++other) {
            const Unit& stand_in = units[by_right[other]];
            if (other == k || !stand_in.kept) continue;
            const IdSpan left = left_of(stand_in);
            if (std::all_of(left.begin(), left.end(), [&run](AttributeId id) {
                  return in_run(run, id);
                })) {
              unit.kept = false;
              break;
            }
          }
        }
      }
      begin = end;
    }
  }
  MinimalCover cover;
  for (const Unit& unit : units) {
    if (unit.kept) {
      const IdSpan left = left_of(unit);
      cover.entries.push_back(
          {unit.dependency, IdList(left.begin(), left.end()), unit.right});
    } else {
      cover.dropped.push_back({unit.dependency, unit.right});
    }
  }
  return cover;
}

CoverClosures::CoverClosures(std::size_t universe, const MinimalCover& cover)
    : index_(universe, nullptr) {
  for (const CoverEntry& entry : cover.entries) {
    const AttributeId rights[] = {entry.right};
    index_.add_rule(entry.left, rights);
  }
}

IdList CoverClosures::closure(IdSpan start) {
  index_.start(run_, {});
  for (AttributeId id : start) add_to_run(run_, id);
  index_.propagate(run_);
  IdList members = run_.members;
  std::sort(members.begin(), members.end());
  return members;
}

}  // namespace tiskorumo
