// The closure under a problem's dependencies written plainly: a count of
// the left ids each dependency still lacks, and a list per id of the
// dependencies whose left side holds it (Beeri and Bernstein's linear
// closure). It shares no code and no state with the search, so that what
// it confirms does not rest on the search's shortcuts; the certificate
// checker and the test builds' audit of learnt facts are built on it.
#ifndef TISKORUMO_ANALYSIS_CLOSURES_PLAIN_CLOSURE_H_
#define TISKORUMO_ANALYSIS_CLOSURES_PLAIN_CLOSURE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/model/ids.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

class PlainClosure {
 public:
  // problem must outlive the closure.
  explicit PlainClosure(const Problem& problem);

  // Empties the set, at a cost of its size; the dependencies with no left
  // side fire at the first propagate after.
  void clear();
  // Adds id to the set, for propagate to take from.
  void add(AttributeId id);
  // Grows the set until no dependency adds more, or until every id of
  // target (when not empty) is in; returns whether target is in. Ids added
  // between calls join, so a set can be grown in steps.
  bool propagate(IdSpan target = {});
  bool holds(AttributeId id) const { return in_set_[id]; }
  // The set's ids, in the order they joined.
  const IdList& members() const { return members_; }

 private:
  const Problem& problem_;  // fixed
  // Per id, the dependencies whose left side holds it, as one array.
  std::vector<std::uint32_t> uses_begin_;     // fixed
  std::vector<std::uint32_t> uses_;           // fixed
  std::vector<std::uint32_t> unconditional_;  // fixed: no left side
  // Per dependency, the left ids it still lacks, valid where counted_in_
  // is the current generation.
  std::vector<std::uint32_t> lacking_;     // scratch
  std::vector<std::uint32_t> counted_in_;  // scratch
  std::uint32_t generation_ = 1;           // scratch
  std::vector<bool> in_set_;               // scratch: per id
  std::vector<bool> in_target_;            // scratch: per id, in propagate
  IdList members_;                         // scratch: the set
  std::size_t processed_ = 0;              // scratch: members taken up
  bool started_ = false;                   // scratch: empty sides fired
};

// The closure of start under problem's dependencies, ascending.
IdList plain_closure(const Problem& problem, IdSpan start);

// The grown set of start: the least set holding it and closed under "add
// closure(z ∩ r) ∩ r" for every sub-schema r, found pass by pass; ascending.
// Costs a closure per sub-schema per pass: for small problems only.
IdList plain_grown_set(const Problem& problem, IdSpan start);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_CLOSURES_PLAIN_CLOSURE_H_
