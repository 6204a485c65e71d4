#include "analysis/preservation.h"

#include "analysis/left_side_groups.h"

namespace tiskorumo {

bool procedure(const Decomposition& decomposition,
               const DependencyList& dependencies) {
  return preserves(make_problem(decomposition, dependencies));
}

bool preserves(const Problem& problem, const SearchOptions& options) {
  PreservationSearch search(problem, options);
  const auto count = static_cast<std::uint32_t>(problem.dependencies.size());
  LeftSideGroups groups(search, problem.dependencies, options.decide_together);
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    if (!groups.decide(dep)) return false;
  }
  return true;
}

}  // namespace tiskorumo
