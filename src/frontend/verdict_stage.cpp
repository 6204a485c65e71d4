#include "frontend/verdict_stage.h"

#include <utility>

#include "analysis/attribute_sets.h"
#include "analysis/lossless_join.h"
#include "analysis/preservation.h"
#include "analysis/problem.h"
#include "frontend/report_writer.h"

namespace tiskorumo {

void run_verdict_stage(Decomposition& decomposition,
                       DependencyList& dependencies, std::ostream& target,
                       bool to_output_file) {
  sort_lists(decomposition, dependencies);
  write_verdict(target, procedure(decomposition, dependencies), to_output_file);
}

Verdicts run_verdict_stage(Input input, std::ostream& target,
                           bool to_output_file, VerdictEncoding encoding,
                           bool lossless) {
  // The chase comes first, and its problem and state go before the
  // preservation problem is made, so that the two never take memory at
  // once.
  const bool is_lossless =
      lossless &&
      decide_lossless(make_lossless_problem(input, ProblemDetail::kIdsOnly))
          .lossless;
  const Problem problem = make_problem(input, ProblemDetail::kIdsOnly);
  {
    // The ids are all the search needs: the input's memory is given back
    // before it starts.
    const Input done = std::move(input);
  }
  const Verdicts verdicts{preserves(problem), !lossless || is_lossless};
  write_verdict(target, verdicts.preserving, to_output_file, encoding);
  if (lossless) write_lossless_verdict(target, is_lossless, encoding);
  return verdicts;
}

}  // namespace tiskorumo
