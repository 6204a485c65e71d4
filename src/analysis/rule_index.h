// Closure on integer ids: rules left -> right indexed once, and runs that
// grow a set from start ids until no rule adds more, or until a target set
// is reached.
//
// Each rule watches one id of its left side; it is looked at only when that
// id joins the set, and then either fires or moves its watch to a left id
// still outside the set. A run costs no more than the watch lists of the
// ids it adds, so many runs over one large index stay cheap.
//
// Besides plain rules, a rule may have a stored set as its right side: a
// closure computed earlier, shared by every rule that leads to it. Such a
// rule is tested against the run's target before its members are walked,
// so reaching a large known closure costs little.

#ifndef TISKORUMO_ANALYSIS_RULE_INDEX_H_
#define TISKORUMO_ANALYSIS_RULE_INDEX_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/generations.h"
#include "analysis/problem.h"

namespace tiskorumo {

inline constexpr std::uint32_t kNoSet = UINT32_MAX;

// Why an id joined a run, when the run keeps reasons: the rule that fired
// (an entry of the index), the rule from one id to its stored set, or a
// source the caller names.
enum class ReasonKind : std::uint32_t {
  kEntry = 0,
  kUnitSet = 1,  // value is the id whose rule fired
  kCaller = 2,   // value is the caller's own
  kStart = 3,
};

struct Reason {
  ReasonKind kind;
  std::uint32_t value;  // below kIdLimit
};

inline std::uint32_t encode(Reason reason) {
  assert(reason.value < kIdLimit);
  return (static_cast<std::uint32_t>(reason.kind) << kIdBits) | reason.value;
}
inline Reason decode(std::uint32_t code) {
  return {static_cast<ReasonKind>(code >> kIdBits), code & (kIdLimit - 1)};
}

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
  RunLimits limits;                   // fixed by start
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
  std::uint32_t source = encode({ReasonKind::kStart, 0});
  // When limits.keep_cores, per id, valid for members: a mask of groups of
  // the ids the caller started from, such that the member lies in the
  // closure of those groups' ids. Ids that add_to_run adds take
  // core_source: the caller's group for a start id, and while a rule fires,
  // the union of its left ids' masks. An id that a rule of a part of its
  // groups adds again takes that rule's mask, so that a first reason
  // through ids that took no part gives way to one that needs fewer.
  std::vector<std::uint64_t> core_of;
  std::uint64_t core_source = 0;
  // The largest stored set that a rule fired in this run, kNoSet when none
  // did, and the core_source it was fired with: the run's start ids of
  // those groups have it in their closure.
  std::uint32_t widest_set = kNoSet;
  std::size_t widest_size = 0;
  std::uint64_t widest_core = 0;
};

// Bitsets over ids, a word per 64 ids.
inline std::size_t words_for(std::size_t universe) {
  return (universe + 63) / 64;
}
inline bool has_bit(const std::vector<std::uint64_t>& bits, AttributeId id) {
  return (bits[id >> 6] >> (id & 63)) & 1;
}
inline void set_bit(std::vector<std::uint64_t>& bits, AttributeId id) {
  bits[id >> 6] |= std::uint64_t{1} << (id & 63);
}
inline void clear_bit(std::vector<std::uint64_t>& bits, AttributeId id) {
  bits[id >> 6] &= ~(std::uint64_t{1} << (id & 63));
}

inline bool in_run(const ClosureRun& run, AttributeId id) {
  return has_bit(run.in_set, id);
}

// Adds id to the set of the run, for propagate to take from. Inline, as the
// innermost step of every closure.
inline void add_to_run(ClosureRun& run, AttributeId id) {
  if (in_run(run, id)) {
    if (run.limits.keep_cores &&
        (run.core_of[id] | run.core_source) == run.core_of[id]) {
      run.core_of[id] = run.core_source;
    }
    return;
  }
  set_bit(run.in_set, id);
  if (run.limits.keep_cores) run.core_of[id] = run.core_source;
  run.members.push_back(id);
  if (run.keep_reasons) run.reasons.push_back(run.source);
  if (has_bit(run.in_target, id)) --run.missing;
  if (run.limits.saturation != nullptr && has_bit(*run.limits.saturation, id) &&
      --run.limit_missing == 0) {
    run.saturated = true;
  }
}

class RuleIndex {
 public:
  // An empty index over ids below universe. Rules added by add_shared have
  // their sides in shared, which must outlive the index.
  RuleIndex(std::size_t universe, const RuleSides* shared);

  // Adds rule number rule of the shared sides, unless it was added before.
  void add_shared(std::uint32_t rule);
  // Adds left -> right, copying the sides. Ids must be below the universe,
  // and left ascending without repeats.
  void add_rule(IdSpan left, IdSpan right);
  // Stores a set of ascending ids; returns its number.
  std::uint32_t add_set(IdSpan members);
  // Adds left -> the stored set. A rule from one id replaces any earlier
  // one from that id, and is fired as soon as the id is taken up in a run,
  // before the id's watch list. core, when not empty, is a part of left
  // whose closure holds every member of the set outside left, ascending:
  // runs that keep cores give those members its mask.
  void add_set_rule(IdSpan left, std::uint32_t set, IdSpan core = {});

  IdSpan set_members(std::uint32_t set) const { return sets_[set]; }
  // Whether a rule from id alone leads to a stored set.
  bool has_unit_set(AttributeId id) const {
    return !unit_set_.empty() && unit_set_[id] != kNoSet;
  }

  // What an entry is: a shared rule or a rule of the index's own (both with
  // their number among their kind), or a rule to a set.
  struct EntryRule {
    bool shared;
    std::uint32_t rule;
  };
  EntryRule entry_rule(std::uint32_t entry) const;
  IdSpan own_left(std::uint32_t rule) const { return own_.left(rule); }
  // Ids the index has copied or stored itself.
  std::size_t own_ids() const { return own_.id_count() + sets_.id_count(); }
  std::size_t universe() const { return universe_; }

  // Starts run with an empty set, the given target (empty: none) and
  // limits, then fires the rules with no left ids. Runs on one index may
  // follow each other but not interleave: a run moves the index's watches.
  void start(ClosureRun& run, IdSpan target, const RunLimits& limits = {});

  // Grows the run's set until no rule adds more or a non-empty target is
  // reached; returns whether the target lies in the set. Ids added between
  // calls join the run. The set is the closure unless the target stopped
  // it, and a run whose target is reached grows no further.
  bool propagate(ClosureRun& run);

 private:
  enum Kind : std::uint32_t { kShared = 0, kOwn = 1, kToSet = 2 };
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // The next_ of a shared rule's entry until the rule is added.
  static constexpr std::uint32_t kNotAdded = UINT32_MAX - 1;

  // An entry decoded: its kind and its rule's number among that kind.
  struct Ref {
    Kind kind;
    std::uint32_t rule;
  };

  void add_entry(Kind kind, std::uint32_t ref, IdSpan left);
  Ref ref_of(std::uint32_t entry) const;
  IdSpan left_of(Ref ref) const;
  void fire(std::uint32_t entry, Ref ref, ClosureRun& run);
  void fire_set(std::uint32_t set, ClosureRun& run);
  std::uint64_t core_of_left(Ref ref, const ClosureRun& run) const;
  static bool holds_lacking(IdSpan members, ClosureRun& run);

  const RuleSides* shared_;  // fixed
  std::size_t universe_;     // fixed
  // Copied rules, and set rules with their set's number as right side.
  RuleSides own_;                          // growing
  IdLists sets_;                           // growing
  IdList set_rule_right_;                  // scratch: a set and its core
  Generations<std::uint16_t> sets_added_;  // scratch: sets wholly in the run
  // Entries below shared_count_ are the shared rules of the same numbers,
  // added or not; for each later entry, its kind in the top bits and its
  // rule's number.
  std::size_t shared_count_;          // fixed
  std::vector<std::uint32_t> entry_;  // growing
  // The watch lists, as singly linked lists through next_: head_ per id,
  // next_ per entry, up to the last one added. An entry that moves goes to the
  // front of its new list, so the rules added or moved last are looked at
  // first.
  std::vector<std::uint32_t> head_;           // growing as entries are added
  std::vector<std::uint32_t> next_;           // growing
  std::vector<std::uint32_t> unconditional_;  // growing: entries, no left
  // Per id, the stored set of its rule from that id alone, or kNoSet.
  std::vector<std::uint32_t> unit_set_;  // growing
  // Per entry, whether it has been looked at in the current run.
  // Two bytes an entry: a clearing of all once in 65,535 runs costs far
  // less than the runs.
  Generations<std::uint16_t> scans_;  // scratch, a generation a run
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_RULE_INDEX_H_
