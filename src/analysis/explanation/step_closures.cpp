#include "analysis/explanation/step_closures.h"

#include <cassert>

namespace tiskorumo {

IdList StepClosures::of(const Derivations::Step& step) {
  assert(step.kind == StepKind::kSubSchema);
  if (!bounded_) {
    const IdSpan left_closure =
        closures_.closure(problem_.dependencies.left(dependency_));
    bound_.assign(left_closure.begin(), left_closure.end());
    bounded_ = true;
  }
  return closures_.closure_within(step.from, problem_.schemas[step.index],
                                  bound_);
}

}  // namespace tiskorumo
