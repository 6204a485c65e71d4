// Closures under all of a problem's dependencies, for the explanation's
// traces and steps: one index built once, and every result kept by its
// start set, since traces and derivations of one input ask for the same
// few closures many times over.
#ifndef TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_CACHE_H_
#define TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/closures/rule_index.h"
#include "analysis/model/number_slots.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

class ClosureCache {
 public:
  // problem must outlive the cache. The index is built at the first call,
  // so that a cache made early costs nothing until it is used.
  explicit ClosureCache(const Problem& problem) : problem_(problem) {}

  // The closure of start (ascending ids) under all the dependencies,
  // ascending. The span stays valid until the next call.
  IdSpan closure(IdSpan start);
  // closure(start) ∩ within, both ascending.
  IdList closure_within(IdSpan start, IdSpan within);
  // The same, given a closed set bound that holds start (so holds its
  // closure): the run stops as soon as it has all of bound ∩ within.
  IdList closure_within(IdSpan start, IdSpan within, IdSpan bound);
  // Whether closure(start) holds target, found without the whole closure
  // where it can stop early; nothing is kept.
  bool reaches(IdSpan start, IdSpan target);

  // Rules looked at by all the runs so far: the work the cache has done.
  std::size_t visits() const { return visits_; }

 private:
  void build();
  // Keeps the closure run_ holds as that of start, if there is room;
  // returns it.
  IdSpan keep(IdSpan start, std::uint64_t hash);
  // The slot of start's kept closure in by_start_, or the free one where
  // it would go.
  std::size_t slot_of(IdSpan start, std::uint64_t hash);
  // The kept closure of start, or nullptr.
  const IdSpan* find(IdSpan start, std::uint64_t hash);

  const Problem& problem_;  // fixed
  // Every dependency of the problem; made at the first call, fixed after.
  std::optional<RuleIndex> index_;
  ClosureRun run_;  // scratch
  // Results by a hash of their start, as numbers in kept_; kept while they
  // take fewer ids than kKeptIds plus the problem's own.
  NumberSlots by_start_;  // growing
  IdLists starts_;        // growing
  IdLists kept_;          // growing
  // The ids some right side holds, when they are few; else empty.
  IdList determined_;           // fixed once built
  IdList target_;               // scratch
  std::size_t kept_limit_ = 0;  // fixed once built
  std::size_t visits_ = 0;      // growing
  IdList last_;                 // scratch: a result not kept
  IdSpan found_;                // scratch: what find found
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_CACHE_H_
