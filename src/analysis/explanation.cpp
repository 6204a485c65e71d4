#include "analysis/explanation.h"

#include <algorithm>
#include <cassert>

#include "analysis/derivation_builder.h"
#include "analysis/hash_mix.h"
#include "analysis/left_side_groups.h"
#include "analysis/number_slots.h"
#include "analysis/rule_index.h"

namespace tiskorumo {

Explanation explain(const Problem& problem, ClosureCache& closures,
                    const ExplainLimits& limits, SearchOptions options) {
  const RuleSides& deps = problem.dependencies;
  const auto count = static_cast<std::uint32_t>(deps.size());
  Explanation explanation;
  // The decisions come from the search as the verdict runs it. Explain
  // mode keeps reasons and so finds no single ids' closures one by one;
  // a second search in it decides again only the dependencies derived.
  std::vector<bool> preserved(count, false);
  // Without derivations the first search's holding sub-schemas are all the
  // second would be made for.
  const bool derive = limits.full_derivations > 0;
  {
    options.explain = false;
    options.holding_schemas = !derive;
    PreservationSearch search(problem, options);
    // The distinct grown sets by their hash, as numbers in grown_sets.
    NumberSlots grown_by_hash;
    bool keeping = true;
    LeftSideGroups groups(search, deps, options.decide_together);
    for (std::uint32_t dep = 0; dep < count; ++dep) {
      if (groups.decide(dep)) {
        preserved[dep] = true;
        continue;
      }
      LostDependency lost{dep, kNotKept, {}};
      for (AttributeId id : deps.right(dep)) {
        if (!in_run(search.grown_run(), id)) lost.missing.push_back(id);
      }
      // The grown sets kept are those of the first lost dependencies.
      keeping = keeping && explanation.lost.size() < limits.full_lost &&
                explanation.grown_sets.id_count() +
                        search.grown_run().members.size() <=
                    limits.kept_ids;
      if (keeping) {
        const IdList grown = search.grown_set();
        const IdLists& sets = explanation.grown_sets;
        grown_by_hash.make_room(sets.size(), [&sets](std::uint32_t set) {
          return hash_id_list(sets[set]);
        });
        const std::size_t slot =
            grown_by_hash.find(hash_id_list(grown), [&](std::uint32_t set) {
              return std::ranges::equal(sets[set], grown);
            });
        lost.grown = grown_by_hash[slot];
        if (lost.grown == NumberSlots::kFree) {
          lost.grown = static_cast<std::uint32_t>(sets.size());
          grown_by_hash.set(slot, lost.grown);
          explanation.grown_sets.add(grown);
        }
      }
      explanation.lost.push_back(std::move(lost));
    }
    if (!derive) {
      explanation.holding_schema = search.release_holding_schemas();
      for (std::uint32_t dep = 0; dep < count; ++dep) {
        explanation.derived +=
            preserved[dep] && explanation.holding_schema[dep] == kNoSchema;
      }
    }
  }
  if (derive) {
    options.explain = true;
    options.holding_schemas = false;
    PreservationSearch search(problem, options);
    DerivationBuilder builder(problem);
    explanation.derivations = Derivations(&deps);
    for (std::uint32_t dep = 0; dep < count; ++dep) {
      if (!preserved[dep] || search.holding_schema(dep) != kNoSchema) continue;
      if (explanation.derived++ >= limits.full_derivations) continue;
      // The same search in explain mode: the decision is the same.
      [[maybe_unused]] const bool again = search.decide(dep);
      assert(again);
      builder.build(search, dep, explanation.derivations);
    }
    explanation.holding_schema = search.release_holding_schemas();
  }
  std::vector<LostSides> sides;
  sides.reserve(explanation.lost.size());
  for (const LostDependency& lost : explanation.lost) {
    sides.push_back({lost.dependency, lost.missing});
  }
  explanation.repair = plan_repair(problem, sides, closures);
  return explanation;
}

}  // namespace tiskorumo
