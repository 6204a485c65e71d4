// Why a decomposition preserves its dependencies or loses some: the facts
// an explanation states, on the problem's ids, for the report to put into
// words.
#ifndef TISKORUMO_ANALYSIS_EXPLANATION_H_
#define TISKORUMO_ANALYSIS_EXPLANATION_H_

#include <cstdint>
#include <vector>

#include "analysis/derivations.h"
#include "analysis/preservation_search.h"
#include "analysis/problem.h"

namespace tiskorumo {

// A dependency that is not preserved, with its whole grown set: two rows
// that agree exactly on that set satisfy, projected onto every sub-schema,
// every dependency that holds within it, yet break this one.
struct LostDependency {
  std::uint32_t dependency;  // in the problem
  IdList grown;              // ascending
  IdList missing;            // its right side's ids outside grown
};

struct Explanation {
  // Per dependency of the problem, the sub-schema that holds it whole, or
  // kNoSchema.
  std::vector<std::uint32_t> holding_schema;
  // How each preserved dependency that lies in no single sub-schema is
  // preserved: steps that grow its left side until it holds its right side;
  // in input order.
  Derivations derivations;
  std::vector<LostDependency> lost;  // in input order
  // Sub-schemas to add, each the union of one lost dependency's sides,
  // unless those added before it preserve that dependency already.
  std::vector<IdList> repair;
  std::vector<std::uint32_t> repair_for;  // the lost dependency of each
  // Whether deciding the lost dependencies again with the repair added
  // found every one preserved; the others stay preserved, since adding
  // sub-schemas only lets more follow.
  bool repair_checked = false;

  bool preserved() const { return lost.empty(); }
};

// Decides every dependency of problem with the same search as the verdict,
// and gathers the explanation.
Explanation explain(const Problem& problem, SearchOptions options = {});

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_EXPLANATION_H_
