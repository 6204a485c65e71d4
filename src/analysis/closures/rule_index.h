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

#ifndef TISKORUMO_ANALYSIS_CLOSURES_RULE_INDEX_H_
#define TISKORUMO_ANALYSIS_CLOSURES_RULE_INDEX_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/closures/closure_run.h"
#include "analysis/model/generations.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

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
  // runs that keep cores give those members its mask. core_set, when
  // given with a core, is a stored set of the members of set that lie in
  // the closure of core: all but the ids of left outside core.
  void add_set_rule(IdSpan left, std::uint32_t set, IdSpan core = {},
                    std::uint32_t core_set = kNoSet);

  IdSpan set_members(std::uint32_t set) const { return sets_[set]; }
  // The sides of a rule to a set that ClosureRun::widest_rule or
  // bound_rule names: its left side, its set, its core (empty when it has
  // none) and its core set (kNoSet when it has none).
  struct SetRule {
    IdSpan left;
    std::uint32_t set;
    IdSpan core;
    std::uint32_t core_set;
  };
  SetRule set_rule(std::uint32_t rule) const;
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
  // The ids an entry's rule adds: its right side, or its set's members.
  IdSpan entry_right(std::uint32_t entry) const;
  // The set of the rule from id alone, or kNoSet.
  std::uint32_t unit_set(AttributeId id) const {
    return unit_set_.empty() ? kNoSet : unit_set_[id];
  }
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
  // Fires set for own rule rule, or for the rule from unit alone (kNoRule).
  void fire_set(std::uint32_t set, ClosureRun& run, std::uint32_t rule,
                AttributeId unit = 0);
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

#endif  // TISKORUMO_ANALYSIS_CLOSURES_RULE_INDEX_H_
