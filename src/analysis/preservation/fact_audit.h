// Every fact the search learns, checked as it is made by computing its
// claim again plainly: for the test and fuzz builds, which call it through
// assert, on problems small enough for that to cost little.
#ifndef TISKORUMO_ANALYSIS_PRESERVATION_FACT_AUDIT_H_
#define TISKORUMO_ANALYSIS_PRESERVATION_FACT_AUDIT_H_

#include <optional>

#include "analysis/closures/plain_closure.h"
#include "analysis/model/ids.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

class FactAudit {
 public:
  // problem must outlive the audit.
  explicit FactAudit(const Problem& problem);

  // Each holds when the claim is true, or when the problem is too large to
  // audit. Every id of set outside except lies in closure(left).
  bool follows(IdSpan left, IdSpan set, IdSpan except = {}) const;
  // No dependency adds anything to set, ascending.
  bool closed(IdSpan set) const;
  // Every id of set lies in the grown set of left.
  bool grows_to(IdSpan left, IdSpan set) const;
  // Whether the grown set of left holds right is preserved.
  bool decided(IdSpan left, IdSpan right, bool preserved) const {
    return !grown_active_ || grows_to(left, right) == preserved;
  }

 private:
  const Problem& problem_;                       // fixed
  bool active_;                                  // fixed: closures
  bool grown_active_;                            // fixed: grown sets
  mutable std::optional<PlainClosure> closure_;  // scratch, made when used
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_PRESERVATION_FACT_AUDIT_H_
