#include "analysis/preservation.h"

namespace tiskorumo {

bool procedure(const Decomposition& decomposition,
               const DependencyList& dependencies) {
  return preserves(make_problem(decomposition, dependencies));
}

bool preserves(const Problem& problem, const SearchOptions& options) {
  PreservationSearch search(problem, options);
  const auto count = static_cast<std::uint32_t>(problem.dependencies.size());
  for (std::uint32_t first = 0; first < count;) {
    const std::uint32_t end = options.decide_together
                                  ? same_left_end(problem.dependencies, first)
                                  : first + 1;
    if (end - first < 2 || !search.decide_together(first, end)) {
      for (std::uint32_t dep = first; dep < end; ++dep) {
        if (!search.decide(dep)) return false;
      }
    }
    first = end;
  }
  return true;
}

}  // namespace tiskorumo
