// Turns what an explain-mode search kept of a decision into a derivation:
// the steps, each from ids the set holds already, that grow a dependency's
// left side until it holds its right side.
#ifndef TISKORUMO_ANALYSIS_EXPLANATION_DERIVATION_BUILDER_H_
#define TISKORUMO_ANALYSIS_EXPLANATION_DERIVATION_BUILDER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/explanation/derivations.h"
#include "analysis/model/generations.h"
#include "analysis/model/problem.h"
#include "analysis/preservation/preservation_search.h"

namespace tiskorumo {

class DerivationBuilder {
 public:
  // problem must outlive the builder.
  explicit DerivationBuilder(const Problem& problem);

  // Right after search.decide(dep) found dep preserved, in explain mode,
  // and dep lies in no single sub-schema: adds to out the derivation of
  // dep, traced back from its right side to the reasons it needs, in the
  // order their ids joined.
  void build(const PreservationSearch& search, std::uint32_t dep,
             Derivations& out);

 private:
  // An id a step adds, and the source that added it: the ids of one source
  // make one step, taken where the first of them is needed.
  struct PendingAdd {
    std::uint64_t key;    // the source
    std::size_t member;   // where in z the id joined
    std::uint32_t order;  // within a single id's closure, when
    StepKind kind;
    std::uint32_t index;
    IdSpan from;
    AttributeId id;
  };
  struct PendingStep {
    std::size_t member;
    std::uint32_t order;
    std::size_t adds_begin, adds_end;  // in pending_adds_
  };
  void expand(const PreservationSearch& search, AttributeId a,
              AttributeId target, std::size_t member);

  const Problem& problem_;  // fixed
  // The ids a derivation needs, those reached within a single id's
  // closure, and those the derivation holds so far.
  Generations<> needed_;                  // scratch
  Generations<> reached_;                 // scratch
  Generations<> derived_;                 // scratch
  std::vector<PendingAdd> pending_adds_;  // scratch
  std::vector<PendingStep> pending_;      // scratch
  std::vector<AttributeId> expanding_;    // scratch
  IdList step_adds_;                      // scratch
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_EXPLANATION_DERIVATION_BUILDER_H_
