// The search behind the preservation test, on a problem's ids.
//
// The grown set z of a dependency X -> Y is the least set that holds X and
// is closed under "add closure(z ∩ r) ∩ r" for every sub-schema r: the
// closure of X under the dependencies that hold within the sub-schemas.
// Any order of steps that reaches that fixpoint gives the same set, so the
// work is ordered for speed, and everything learnt is a fact about that
// closure operator that later searches may apply:
// - a dependency within one sub-schema is preserved outright;
// - z is kept closed under the known rules: the dependencies shown
//   preserved, and every look's result (a look at r from S = z ∩ r proves
//   S -> closure(S) ∩ r, a lemma);
// - a sub-schema is looked at only when z ∩ r has grown since its last
//   look, and only for what closure(X) holds of it beyond z: closure(X) is
//   computed once per search, every closure(z ∩ r) lies within it, and a
//   look stops as soon as it has all of it;
// - computed closures are stored (identical ones once) and become rules
//   S -> closure(S) that later closures fire whole; a look that reaches
//   closure(X) itself has its own closure stored that way too;
// - what a single id of a left side grows to under the known rules is
//   stored the same way among them, and fired whole when it meets the
//   target; so that such sets cannot cost more than the run they serve,
//   a run walks their members only within a few times its own work.
#ifndef TISKORUMO_ANALYSIS_PRESERVATION_SEARCH_H_
#define TISKORUMO_ANALYSIS_PRESERVATION_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "analysis/generations.h"
#include "analysis/problem.h"
#include "analysis/rule_index.h"

namespace tiskorumo {

// Each shortcut can be turned off; the verdict never depends on them.
struct SearchOptions {
  bool settle_within_schema = true;
  bool apply_proven = true;
  bool lemmas = true;
  bool store_closures = true;
  bool bound_looks = true;
  bool memoize = true;
  bool unit_closures = true;  // all at once over a small universe
  // Visits an unbounded look may take, beyond four per id of z, before the
  // bound is computed.
  std::size_t look_slack = 64;
  // Ids that lemmas and stored closures may take: budget_per_id for every
  // id of the problem's lists, plus budget_floor, so that they never cost
  // more than a constant times the input.
  double budget_per_id = 0.5;
  std::size_t budget_floor = std::size_t{1} << 16;
};

class PreservationSearch {
 public:
  // problem must outlive the search.
  PreservationSearch(const Problem& problem, const SearchOptions& options);

  // Whether the grown set of dependency dep of the problem holds its right
  // side. Decide the dependencies in order: every one shown preserved
  // speeds up the later ones.
  bool decide(std::uint32_t dep);

 private:
  bool within_one_schema(std::uint32_t dep) const;
  bool affordable(std::size_t ids) const;
  std::uint32_t store_closure(IdList& members);
  bool reuse_bound();
  void compute_bound();
  void count_bound(std::uint32_t schema);
  void touch(std::uint32_t schema);
  void note_joined();
  void look(std::uint32_t schema);
  void memoize(IdSpan ids);

  const Problem& problem_;       // fixed
  const SearchOptions options_;  // fixed
  std::size_t budget_ = 0;       // fixed: ids for lemmas and closures
  // The sub-schemas holding each id: schemas_of_[schemas_of_begin_[id] ..].
  std::vector<std::uint32_t> schemas_of_begin_;  // fixed
  std::vector<std::uint32_t> schemas_of_;        // fixed
  IdList base_;  // fixed: closure(∅) within the sub-schemas, in every z
  std::vector<char> settled_;  // fixed: per dependency, within one schema
  // Per id, whether what it grows to under known_ has been stored there.
  std::vector<char> memoized_;  // growing
  RuleIndex all_;    // growing: every dependency, then stored closures
  RuleIndex known_;  // growing: dependencies shown preserved, lemmas
  // Stored closures by a hash of their members, so that each is kept once.
  std::unordered_multimap<std::uint64_t, std::uint32_t> closures_;  // growing
  // The stored closures last used as bounds, most recent first: in dense
  // dependency sets most left sides grow to one of a few closures.
  std::vector<std::uint32_t> recent_bounds_;  // growing to a few

  // The most ids for which every id's closure is found in one go.
  static constexpr std::size_t kUnitClosureLimit = 256;
  // Ids a run of z may walk in stored sets beyond one per id and visit.
  static constexpr std::size_t kSetWalkSlack = 64;

  // The current search.
  IdSpan left_;       // X
  ClosureRun grown_;  // z, closed under known_
  // A closed set holding X, the bound of every look: closure(X) itself, or
  // a stored closure holding z. Computed only once a look proves costly.
  ClosureRun bound_;
  bool bounded_ = false;                 // whether bound_ is the bound
  std::uint32_t bound_set_ = kNoSet;     // the bound as a stored set, if stored
  std::uint32_t loaded_bound_ = kNoSet;  // the stored set bound_ holds
  // Scratch: closure(z ∩ r) on all_, or a single id's closure on known_.
  ClosureRun look_;
  std::size_t cursor_ = 0;  // members of grown_ before it are counted
  // Per sub-schema, valid while schema_marks_ marks it: ids of z it holds;
  // that count when it was last looked at (UINT32_MAX: never); ids of the
  // bound it holds; whether it waits in the queue.
  Generations schema_marks_;
  std::vector<std::uint32_t> in_z_;
  std::vector<std::uint32_t> looked_at_;
  std::vector<std::uint32_t> in_bound_;
  std::vector<char> queued_;
  std::vector<std::uint32_t> queue_;
  IdList start_;   // scratch: z ∩ r of a look
  IdList target_;  // scratch: what a look may add
  IdList gained_;  // scratch: what a look added
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_PRESERVATION_SEARCH_H_
