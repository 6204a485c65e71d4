// Confirms the search's answers from the problem alone: each fact of a
// certificate (certificate.h) replayed step by step, each look's claim
// recomputed with a plain closure (plain_closure.h), and a dependency found
// lost confirmed by its grown set being closed. It shares nothing with the
// search but the problem, so a fault in the search's shortcuts shows as a
// certificate that fails rather than as a wrong answer.
#ifndef TISKORUMO_ANALYSIS_PRESERVATION_CERTIFICATE_CHECKER_H_
#define TISKORUMO_ANALYSIS_PRESERVATION_CERTIFICATE_CHECKER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/closures/plain_closure.h"
#include "analysis/model/ids.h"
#include "analysis/model/problem.h"
#include "analysis/model/rule_sides.h"
#include "analysis/preservation/certificate.h"

namespace tiskorumo {

class CertificateChecker {
 public:
  // problem must outlive the checker.
  explicit CertificateChecker(const Problem& problem);

  // Checks certificate's facts in order, then its claims; false at the
  // first that does not hold, after which every call is false. Its facts
  // must follow on from those taken before.
  bool take(const Certificate& certificate);
  // Whether dependency dep is proven preserved: by a claim taken, or, with
  // schema, by lying within that sub-schema.
  bool preserved(std::uint32_t dep, std::uint32_t schema = kNoSchema);
  // Whether z, ascending, proves dependency dep lost: z holds dep's left
  // side and lacks part of its right side, and no sub-schema r adds to it,
  // closure(z ∩ r) ∩ r lying within z for each.
  bool lost(std::uint32_t dep, IdSpan z);
  // Whether dependency dep is lost for an id of its right side that
  // neither its left side nor any sub-schema holds: every grown set lies
  // within X and the sub-schemas' ids. Or for a left side that no
  // sub-schema touches, where no dependency has an empty left side: its
  // grown set is X.
  bool lost_outright(std::uint32_t dep);

  // Why the first check that failed failed; empty while none has.
  const char* failure() const { return failure_; }
  std::size_t facts() const { return facts_.size(); }

 private:
  bool fail(const char* why);
  bool within(std::uint32_t dep, std::uint32_t schema) const;
  bool check_fact(const Certificate& certificate, std::size_t k);
  bool check_step(FactLevel level, const ProofStep& step);
  bool check_look(const ProofStep& step);
  bool in_set_holds(IdSpan ids) const;
  void add_to_set(IdSpan ids);
  // Whether fact's right side, with its base's, holds every id of ids.
  bool right_holds(std::uint32_t fact, IdSpan ids) const;

  const Problem& problem_;  // fixed
  PlainClosure closure_;    // scratch
  // The facts checked, by number: their sides, levels and bases. A base
  // never has one of its own: a fact on a based fact rests on that fact's
  // base, and takes in its right side.
  RuleSides facts_;                   // growing
  std::vector<FactLevel> levels_;     // growing
  std::vector<std::uint32_t> bases_;  // growing
  // Per dependency, whether it is proven preserved.
  std::vector<bool> proven_;  // growing
  // Per id, whether it is in the set a fact's steps replay.
  std::vector<bool> in_set_;  // scratch
  IdList set_;                // scratch
  // closure(∅), found when first needed.
  std::optional<IdList> empty_closure_;  // growing
  // Per id, whether some sub-schema holds it; made when first needed.
  std::vector<bool> held_;    // growing
  bool empty_lefts_ = false;  // growing: with held_
  const char* failure_ = "";  // growing
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_PRESERVATION_CERTIFICATE_CHECKER_H_
