#include "frontend/verdict_stage.h"

#include "analysis/attribute_sets.h"
#include "analysis/preservation.h"
#include "frontend/report_writer.h"

namespace tiskorumo {

void run_verdict_stage(Decomposition& decomposition,
                       DependencyList& dependencies, std::ostream& target,
                       bool to_output_file) {
  Sort(dependencies);
  Sort(decomposition);
  write_verdict(target, procedure(decomposition, dependencies), to_output_file);
}

}  // namespace tiskorumo
