#include "frontend/verdict_stage.h"

#include <utility>

#include "analysis/attribute_sets.h"
#include "analysis/lossless/lossless_join.h"
#include "analysis/model/problem.h"
#include "analysis/preservation/preservation.h"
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
                           bool lossless, bool check) {
  // The chase comes first, and its problem and state go before the
  // preservation problem is made, so that the two never take memory at
  // once.
  bool is_lossless = true;
  bool lossless_failed = false;
  bool lossless_unchecked = false;
  if (lossless) {
    const LosslessProblem chased =
        make_lossless_problem(input, ProblemDetail::kIdsOnly);
    if (check) {
      const CheckedLossless checked = decide_lossless_checked(chased);
      if (!checked.checked) {
        Verdicts unchecked;
        unchecked.lossless_failed = true;
        unchecked.checked = false;
        return unchecked;
      }
      is_lossless = checked.facts.lossless;
      lossless_failed = checked.failed;
      lossless_unchecked = checked.unaffordable;
    } else {
      is_lossless = decide_lossless(chased).lossless;
    }
  }
  const Problem problem = make_problem(input, ProblemDetail::kIdsOnly);
  const std::size_t first_line = input.first_dependency_line_number();
  {
    // The ids are all the search needs: the input's memory is given back
    // before it starts.
    const Input done = std::move(input);
  }
  Verdicts verdicts;
  verdicts.lossless = !lossless || is_lossless;
  verdicts.lossless_failed = lossless_failed;
  verdicts.lossless_unchecked = lossless_unchecked;
  if (check) {
    const CheckedVerdict checked = preserves_checked(problem);
    verdicts.preserving = checked.preserved;
    verdicts.checked = checked.checked;
    if (checked.failed) {
      verdicts.failed_line =
          first_line + problem.dependency_origin[*checked.failed];
    }
    if (!checked.checked) return verdicts;
  } else {
    verdicts.preserving = preserves(problem);
  }
  write_verdict(target, verdicts.preserving, to_output_file, encoding);
  if (lossless) write_lossless_verdict(target, is_lossless, encoding);
  return verdicts;
}

}  // namespace tiskorumo
