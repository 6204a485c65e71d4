// Ids that determine each other through dependencies with a one-id left
// side. Such ids join every closed set together, so closures can be taken on
// whole components: the closure of a set holds an id exactly when it holds
// the id's component.
#ifndef TISKORUMO_ANALYSIS_COMPONENTS_H_
#define TISKORUMO_ANALYSIS_COMPONENTS_H_

#include <cstdint>
#include <vector>

#include "analysis/closure_engine.h"

namespace tiskorumo {

// The strongly connected component of every id of index's universe, in the
// graph with an edge a -> b for each dependency whose left side is {a} and
// whose right side holds b. Components are numbered from 0 up.
std::vector<std::uint32_t> unit_components(const ClosureIndex& index);

// index's dependencies with every id replaced by its component, each side
// without repeats and the right side without what the left side holds.
ClosureIndex condense(const ClosureIndex& index,
                      const std::vector<std::uint32_t>& component);

// The distinct components of ids, ascending.
IdList components_of(IdSpan ids, const std::vector<std::uint32_t>& component);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_COMPONENTS_H_
