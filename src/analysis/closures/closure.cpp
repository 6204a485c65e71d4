#include "analysis/closures/closure.h"

#include <algorithm>

#include "analysis/attribute_sets.h"
#include "analysis/closures/rule_index.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

AttributeList closure(const AttributeList& x,
                      const DependencyList& dependencies) {
  // Names of x that no dependency can use or add pass through unchanged,
  // so the closure on ids is joined back with x.
  const Problem problem = make_problem(Decomposition{}, dependencies);
  RuleIndex index(problem.universe(), &problem.dependencies);
  const auto count = static_cast<std::uint32_t>(problem.dependencies.size());
  for (std::uint32_t dep = 0; dep < count; ++dep) index.add_shared(dep);
  ClosureRun run;
  index.start(run, {});
  for (AttributeId id : to_ids(problem, x)) add_to_run(run, id);
  index.propagate(run);

  IdList members = run.members;
  std::sort(members.begin(), members.end());
  AttributeList names;
  for (AttributeId id : members) {
    names.emplace_back(problem.name_of_id[id]);
  }
  return Union(x, names);
}

}  // namespace tiskorumo
