// What the closure of a derivation step's start holds of the step's
// sub-schema, as an explanation shows it beside the step.
#ifndef TISKORUMO_ANALYSIS_EXPLANATION_STEP_CLOSURES_H_
#define TISKORUMO_ANALYSIS_EXPLANATION_STEP_CLOSURES_H_

#include <cstdint>

#include "analysis/closures/closure_cache.h"
#include "analysis/explanation/derivations.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

// Every step of a derivation lies within the closure of the derivation's
// left side, which bounds the closures its steps show; it is found once
// per derivation, at the first step that needs it.
class StepClosures {
 public:
  // problem and closures must outlive this.
  StepClosures(const Problem& problem, ClosureCache& closures)
      : problem_(problem), closures_(closures) {}

  // The steps that follow are those of dependency's derivation.
  void begin(std::uint32_t dependency) {
    dependency_ = dependency;
    bounded_ = false;
  }

  // closure(step.from) ∩ the step's sub-schema, ascending; step must be a
  // StepKind::kSubSchema step of the derivation begun.
  IdList of(const Derivations::Step& step);

 private:
  const Problem& problem_;        // fixed
  ClosureCache& closures_;        // growing
  std::uint32_t dependency_ = 0;  // growing: the derivation begun
  IdList bound_;                  // scratch: its left side's closure
  bool bounded_ = false;          // scratch: bound_ is found
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_EXPLANATION_STEP_CLOSURES_H_
