#include "analysis/explanation.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "analysis/derivation_builder.h"
#include "analysis/rule_index.h"

namespace tiskorumo {

namespace {

std::uint64_t hash_ids(IdSpan ids) {
  std::uint64_t h = 0xcbf29ce484222325 ^ ids.size();
  for (AttributeId id : ids) h = (h ^ id) * 0x100000001b3;
  return h ^ (h >> 31);
}

}  // namespace

Explanation explain(const Problem& problem, ClosureCache& closures,
                    const ExplainLimits& limits, SearchOptions options) {
  const RuleSides& deps = problem.dependencies;
  const auto count = static_cast<std::uint32_t>(deps.size());
  Explanation explanation;
  // The decisions come from the search as the verdict runs it; explain
  // mode, which keeps reasons and so finds no single ids' closures one by
  // one, only derives the dependencies shown in full. On the A/B chain of
  // 5,000 levels that made --explain 0.02 s instead of 2.3 s.
  std::vector<bool> preserved(count, false);
  {
    options.explain = false;
    PreservationSearch search(problem, options);
    std::unordered_multimap<std::uint64_t, std::uint32_t> grown_by_hash;
    bool keeping = true;
    for (std::uint32_t dep = 0; dep < count; ++dep) {
      if (search.decide(dep)) {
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
        const std::uint64_t hash = hash_ids(grown);
        auto [first, last] = grown_by_hash.equal_range(hash);
        for (auto it = first; it != last; ++it) {
          IdSpan kept = explanation.grown_sets[it->second];
          if (std::equal(kept.begin(), kept.end(), grown.begin(),
                         grown.end())) {
            lost.grown = it->second;
            break;
          }
        }
        if (lost.grown == kNotKept) {
          lost.grown =
              static_cast<std::uint32_t>(explanation.grown_sets.size());
          explanation.grown_sets.add(grown);
          grown_by_hash.emplace(hash, lost.grown);
        }
      }
      explanation.lost.push_back(std::move(lost));
    }
  }
  {
    options.explain = true;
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
