// The state of one closure run over a rule index, what it may spend, and
// the step by which ids join it.
#ifndef TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_RUN_H_
#define TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_RUN_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/closures/reason.h"
#include "analysis/model/bit_sets.h"
#include "analysis/model/ids.h"
#include "analysis/model/unwritten_array.h"

namespace tiskorumo {

inline constexpr std::uint32_t kNoSet = UINT32_MAX;
// No rule of an index's own: a set fired by the rule from one id.
inline constexpr std::uint32_t kNoRule = UINT32_MAX;

// What a run may spend, and where it may stop early; given to start.
struct RunLimits {
  // A stored set known to hold the closure being computed: when a rule
  // leading to it fires, reached_bound is set, and the closure is that set.
  std::uint32_t bound = kNoSet;
  // Past visit_limit visits, plus visits_per_member for each member,
  // propagate gives up and sets aborted; the set is then only a part of the
  // closure, and further calls give up at once.
  std::size_t visit_limit = SIZE_MAX;
  std::size_t visits_per_member = 0;
  // When set, stored sets are walked only while the ids walked stay within
  // set_walk_slack plus one per member and visit; past that, rules to sets
  // whose members are not known to meet the target are passed over. The set
  // is then not the closure, only a part of it.
  bool limit_set_walks = false;
  std::size_t set_walk_slack = 0;
  // When set, the run stops, saturated, once every id of *saturation, of
  // which there are saturation_size, is in: the set can then hold nothing
  // more.
  const std::vector<std::uint64_t>* saturation = nullptr;
  std::size_t saturation_size = 0;
  // When set, the run keeps each member's core (ClosureRun::core_of).
  bool keep_cores = false;
};

// The state of one run: its set, and what is left to do. The progress
// fields are written by start, add_to_run and propagate alone.
struct ClosureRun {
  // Set by start. A caller may clear limits.saturation between calls to
  // propagate, as the search does when the stored closure it took as the
  // bound is let go: the run then no longer stops saturated. Nothing else
  // changes them.
  RunLimits limits;
  std::vector<std::uint64_t> in_set;  // bitset over the universe
  IdList members;                     // in order of joining
  std::size_t processed = 0;          // members before this are done
  // propagate returns once members before this are done; the caller's own,
  // which start leaves: raising it and calling propagate again goes on
  // where it stopped.
  std::size_t pause_at = SIZE_MAX;
  std::vector<std::uint64_t> in_target;  // bitset over the universe
  // The target's ids; those before lacking_from are in the set, and a
  // stored set's test moves others there as it meets them.
  IdList target;
  std::size_t lacking_from = 0;
  std::size_t missing = 0;  // target ids not yet in the set
  bool reached_bound = false;
  // The first rule to the bound that fired (RuleIndex::set_rule, or kNoRule
  // for a rule from one id) and, when limits.keep_cores, its core_source:
  // the groups of its core's ids, or of its left side's when it has none.
  // The bound's members outside the rule's left side lie in the closure of
  // those groups' start ids; its ids of the left side outside the core
  // need their own cores.
  std::uint32_t bound_rule = kNoRule;
  AttributeId bound_unit = 0;  // the id, for a rule from one id
  std::uint64_t bound_core = 0;
  std::uint32_t generation = 0;  // of the index's scans, taken by start
  std::size_t visits = 0;        // rules looked at in this run
  bool aborted = false;          // past the visit limit
  std::size_t set_walks = 0;     // ids walked in stored sets
  // Ids of *limits.saturation not yet in the set; saturated once none is.
  std::size_t limit_missing = 0;
  bool saturated = false;
  // When set, reasons[i] says why members[i] joined: the source that was
  // current then. Ids added by add_to_run take source, which fire sets
  // while a rule adds its ids.
  bool keep_reasons = false;
  std::vector<std::uint32_t> reasons;
  // When keep_reasons, per id, valid for members: its place in members.
  UnwrittenArray<std::uint32_t> place_of;
  std::uint32_t source = encode({ReasonKind::kStart, 0});
  // When keep_reasons and limits.keep_cores: each member's core when it
  // joined, and each time after that a rule of fewer groups added a member
  // again, the member, that rule's reason and core, and the members then:
  // a derivation from a part of the start follows the first reason whose
  // core lies within it.
  std::vector<std::uint64_t> first_cores;
  struct Narrowing {
    AttributeId id;
    std::uint32_t reason;
    std::uint64_t core;
    std::size_t time;
  };
  std::vector<Narrowing> narrowings;
  // When limits.keep_cores, per id, valid for members: a mask of groups of
  // the ids the caller started from, such that the member lies in the
  // closure of those groups' ids. Ids that add_to_run adds take
  // core_source: the caller's group for a start id, and while a rule fires,
  // the union of its left ids' masks. An id that a rule of a part of its
  // groups adds again takes that rule's mask, so that a first reason
  // through ids that took no part gives way to one that needs fewer. Only
  // the pages of ids that runs take up are written, and so resident.
  UnwrittenArray<std::uint64_t> core_of;
  std::uint64_t core_source = 0;
  // The largest stored set that a rule fired in this run, kNoSet when none
  // did, the rule that fired it and its core_source, as for the bound.
  std::uint32_t widest_set = kNoSet;
  std::size_t widest_size = 0;
  std::uint32_t widest_rule = kNoRule;
  AttributeId widest_unit = 0;
  std::uint64_t widest_core = 0;
};

inline bool in_run(const ClosureRun& run, AttributeId id) {
  return has_bit(run.in_set, id);
}

// Sets out to the run's members in increasing order. Where they are an
// eighth of the universe or more they are read off the run's bitset, which
// costs a pass over it rather than a sort: the closures stored down the
// subset ladder each hold nearly every name.
inline void sorted_members(const ClosureRun& run, IdList& out) {
  if (run.members.size() * 8 >= run.in_set.size() * 64) {
    out.clear();
    out.reserve(run.members.size());
    for (std::size_t word = 0; word < run.in_set.size(); ++word) {
      for (std::uint64_t bits = run.in_set[word]; bits != 0; bits &= bits - 1) {
        out.push_back(static_cast<AttributeId>(
            word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
      }
    }
  } else {
    out = run.members;
    std::sort(out.begin(), out.end());
  }
}

// Adds id to the set of the run, for propagate to take from. Inline, as the
// innermost step of every closure.
inline void add_to_run(ClosureRun& run, AttributeId id) {
  if (in_run(run, id)) {
    if (run.limits.keep_cores && run.core_of[id] != run.core_source &&
        (run.core_of[id] | run.core_source) == run.core_of[id]) {
      run.core_of[id] = run.core_source;
      if (run.keep_reasons) {
        run.narrowings.push_back(
            {id, run.source, run.core_source, run.members.size()});
      }
    }
    return;
  }
  set_bit(run.in_set, id);
  if (run.limits.keep_cores) run.core_of[id] = run.core_source;
  run.members.push_back(id);
  if (run.keep_reasons) {
    run.place_of[id] = static_cast<std::uint32_t>(run.reasons.size());
    run.reasons.push_back(run.source);
    if (run.limits.keep_cores) run.first_cores.push_back(run.core_source);
  }
  if (has_bit(run.in_target, id)) --run.missing;
  if (run.limits.saturation != nullptr && has_bit(*run.limits.saturation, id) &&
      --run.limit_missing == 0) {
    run.saturated = true;
  }
}

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_RUN_H_
