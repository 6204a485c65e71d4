// How a closure comes to hold some names: the dependencies that fire, in
// an order in which each can be checked, each with what it adds. The
// proof behind a closure that an answer shows, a key's or a violating
// dependency's, small enough to check by hand.
#ifndef TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_TRACE_H_
#define TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_TRACE_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/closures/closure_run.h"
#include "analysis/closures/rule_index.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

// One step: dependency (of the problem), whose left side lies within the
// start and what the steps before added, adds adds (part of its right
// side, ascending).
struct ClosureStep {
  std::uint32_t dependency;
  IdList adds;
};

class ClosureTracer {
 public:
  // problem must outlive the tracer; its index is built at the first call.
  explicit ClosureTracer(const Problem& problem) : problem_(problem) {}

  // The steps that closure(start) needs to reach each id of target that it
  // holds, and only those, in the order they fired; start and target
  // ascending.
  std::vector<ClosureStep> steps(IdSpan start, IdSpan target);

 private:
  const Problem& problem_;           // fixed
  std::optional<RuleIndex> index_;   // fixed once built
  ClosureRun run_;                   // scratch
  std::vector<bool> needed_;         // scratch: per id
  std::vector<std::uint32_t> step_;  // scratch: per dependency
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_TRACE_H_
