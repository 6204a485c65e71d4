#include "frontend/verdict_stage.h"

#include "analysis/attribute_sets.h"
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

void run_verdict_stage(const Input& input, std::ostream& target,
                       bool to_output_file, VerdictEncoding encoding) {
  write_verdict(target, preserves(make_problem(input)), to_output_file,
                encoding);
}

}  // namespace tiskorumo
