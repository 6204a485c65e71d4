// Closures under all of a problem's dependencies on the engine's index,
// their rule visits counted against a work budget that each question of
// an exercise (a sub-schema's normal form, the keys, a decomposition) is
// given afresh.
#ifndef TISKORUMO_ANALYSIS_CLOSURES_BOUNDED_CLOSURE_H_
#define TISKORUMO_ANALYSIS_CLOSURES_BOUNDED_CLOSURE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/closures/closure_run.h"
#include "analysis/closures/rule_index.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

// The budget a question gets unless --budget says otherwise, in rule
// visits: about 0.15 s on the mined benchmark inputs, where a visit costs
// about 150 instructions, and far more than any course exercise needs.
inline constexpr std::size_t kDefaultBudget = std::size_t{1} << 22;

class BoundedClosures {
 public:
  // problem must outlive this. The index is built at once.
  explicit BoundedClosures(const Problem& problem);

  // Starts a question that may spend budget units of work.
  void start_question(std::size_t budget);
  // Work spent on the question so far: rule visits, and a unit for each
  // closure and each thing charged.
  std::size_t spent() const { return spent_; }
  // Whether the question's budget ran out: every call then fails at once.
  bool exhausted() const { return exhausted_; }
  // Charges units of work other than rule visits; false once the budget
  // has run out.
  bool charge(std::size_t units);

  // Closes start (ascending ids), stopping as soon as the set holds target
  // when target is not empty. False when the budget ran out first: the
  // set is then only part of the closure.
  //
  // Over a universe of at most kUnitUniverse ids, the closures of single
  // ids are found first, all at once (unit_closures.h), and a start whose
  // single ids' closures together hold the target needs no run: on the
  // mined inputs every name of a sub-schema is a superkey of it, which a
  // run over 180,000 dependencies took up to 146,000 visits to find.
  bool close(IdSpan start, IdSpan target = {});
  // After a close that did not fail: whether the set holds the target (an
  // empty target always), and whether it holds id. Unless the target was
  // reached, the set is the whole closure; when it was, the set is not to
  // be read.
  bool reached() const { return run_.missing == 0; }
  bool holds(AttributeId id) const { return in_run(run_, id); }
  const IdList& members() const { return run_.members; }

  const Problem& problem() const { return problem_; }

 private:
  static constexpr std::size_t kUnitUniverse = 256;

  const Problem& problem_;  // fixed
  RuleIndex index_;         // fixed once built
  ClosureRun run_;          // scratch
  // Per id, its closure as a bitset of words_ words, made at the first
  // close with a target; empty over a larger universe.
  std::vector<std::uint64_t> units_;  // fixed once made
  std::size_t words_ = 0;             // fixed once made
  bool units_made_ = false;           // fixed once made
  std::vector<std::uint64_t> union_;  // scratch
  std::size_t budget_ = SIZE_MAX;     // fixed per question
  std::size_t spent_ = 0;             // growing per question
  bool exhausted_ = false;            // growing per question
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_CLOSURES_BOUNDED_CLOSURE_H_
