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

void run_verdict_stage(Input input, std::ostream& target, bool to_output_file,
                       VerdictEncoding encoding, bool lossless) {
  const Problem problem = make_problem(input, ProblemDetail::kIdsOnly);
  bool is_lossless = false;
  if (lossless) {
    const LosslessProblem chased =
        make_lossless_problem(input, ProblemDetail::kIdsOnly);
    { const Input done = std::move(input); }
    // The chase's state goes before the search starts.
    is_lossless = decide_lossless(chased).lossless;
  }
  {
    // The ids are all the search needs: the input's memory is given back
    // before it starts.
    const Input done = std::move(input);
  }
  write_verdict(target, preserves(problem), to_output_file, encoding);
  if (lossless) write_lossless_verdict(target, is_lossless, encoding);
}

}  // namespace tiskorumo
