#include "analysis/explanation.h"

#include <algorithm>
#include <iterator>

namespace tiskorumo {

Explanation explain(const Problem& problem, SearchOptions options) {
  options.explain = true;
  PreservationSearch search(problem, options);
  const RuleSides& deps = problem.dependencies;
  const auto count = static_cast<std::uint32_t>(deps.size());
  Explanation explanation;
  explanation.derivations = Derivations(&deps);
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    if (search.decide(dep)) {
      if (search.holding_schema(dep) == kNoSchema) {
        search.derive(dep, explanation.derivations);
      }
      continue;
    }
    LostDependency lost{dep, search.grown_set(), {}};
    IdSpan right = deps.right(dep);
    std::set_difference(right.begin(), right.end(), lost.grown.begin(),
                        lost.grown.end(), std::back_inserter(lost.missing));
    explanation.lost.push_back(std::move(lost));
  }

  for (const LostDependency& lost : explanation.lost) {
    if (search.decide_again(lost.dependency)) continue;
    IdSpan left = deps.left(lost.dependency);
    IdSpan right = deps.right(lost.dependency);
    IdList schema;
    std::set_union(left.begin(), left.end(), right.begin(), right.end(),
                   std::back_inserter(schema));
    search.add_schema(schema);
    explanation.repair.push_back(std::move(schema));
    explanation.repair_for.push_back(lost.dependency);
  }
  explanation.repair_checked =
      std::all_of(explanation.lost.begin(), explanation.lost.end(),
                  [&search](const LostDependency& lost) {
                    return search.decide_again(lost.dependency);
                  });
  explanation.holding_schema = search.release_holding_schemas();
  return explanation;
}

}  // namespace tiskorumo
