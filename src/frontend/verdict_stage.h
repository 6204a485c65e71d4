// The last stage of a run: decides, and writes the verdict.
#ifndef TISKORUMO_FRONTEND_VERDICT_STAGE_H_
#define TISKORUMO_FRONTEND_VERDICT_STAGE_H_

#include <cstddef>
#include <optional>
#include <ostream>

#include "analysis/dependency_types.h"
#include "analysis/model/input.h"
#include "frontend/report_writer.h"

namespace tiskorumo {

// Sorts both lists in place, runs procedure on them and writes the verdict
// line to target; to_output_file tells whether target is the output file.
void run_verdict_stage(Decomposition& decomposition,
                       DependencyList& dependencies, std::ostream& target,
                       bool to_output_file);

// The answers of a run; lossless is true when it was not asked.
struct Verdicts {
  bool preserving = true;
  bool lossless = true;
  // With the checks on: the file line of the dependency whose certificate
  // failed its check, when one did, after which the verdict was decided
  // again with every shortcut off; checked is false when that decision
  // failed its check too, and no verdict was written.
  std::optional<std::size_t> failed_line;
  // Whether the chase's facts failed their check, the chase then made
  // again with every shortcut off.
  bool lossless_failed = false;
  // Whether the chase's facts went unchecked, their check costing more
  // than the run's bounds allow.
  bool lossless_unchecked = false;
  bool checked = true;
};

// Decides the lists of input and writes the verdict line to target; with
// lossless, decides whether the decomposition is lossless too and writes
// that verdict's line after it, both once both are decided. With check,
// every decision is checked against its certificate first. The input is
// let go before the search, which can then use its memory.
Verdicts run_verdict_stage(Input input, std::ostream& target,
                           bool to_output_file, VerdictEncoding encoding,
                           bool lossless = false, bool check = false);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_VERDICT_STAGE_H_
