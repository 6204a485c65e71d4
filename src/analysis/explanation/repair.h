// Sub-schemas that make a decomposition dependency-preserving: for each
// lost X -> Y, the sub-schema X ∪ (Y ∖ Z), Z its grown set, unless another
// one added holds it.
#ifndef TISKORUMO_ANALYSIS_EXPLANATION_REPAIR_H_
#define TISKORUMO_ANALYSIS_EXPLANATION_REPAIR_H_

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/closures/closure_cache.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

// A lost dependency: its number in the problem and the ids of its right
// side that its grown set lacks, ascending.
struct LostSides {
  std::uint32_t dependency;
  IdSpan missing;
};

struct Repair {
  IdLists schemas;  // to add, each ascending
  // Per sub-schema added, the lost dependencies it repairs, as indices of
  // the list given, ascending; every one is repaired by exactly one.
  std::vector<std::vector<std::uint32_t>> repairs;
  // Whether each lost X -> Y was found preserved again with its sub-schema
  // S added: X lies in S, and closure(X) ∩ S holds the ids Z lacked.
  bool checked = false;
};

// The repair of the lost dependencies of problem, in input order. Each
// sub-schema is listed where the first dependency it repairs stands; one
// contained in another is left out, and the larger repairs both.
Repair plan_repair(const Problem& problem, std::span<const LostSides> lost,
                   ClosureCache& closures);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_EXPLANATION_REPAIR_H_
