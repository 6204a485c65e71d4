#include "analysis/closures/rule_index.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace tiskorumo {

RuleIndex::RuleIndex(std::size_t universe, const RuleSides* shared)
    : shared_(shared),
      universe_(universe),
      shared_count_(shared == nullptr ? 0 : shared->size()),
      head_(universe, kNone) {}

void RuleIndex::add_entry(Kind kind, std::uint32_t ref, IdSpan left) {
  assert(std::is_sorted(left.begin(), left.end()));
  // An entry packs its kind beside a number below kIdLimit, and so does a
  // reason;
  // more rules than that cannot be held in memory anyway. The shared rules'
  // entries come first, so count covers them all.
  const std::size_t count = shared_count_ + entry_.size();
  if (count >= kIdLimit || ref >= kIdLimit) {
    throw std::bad_alloc();
  }
  // A shared rule is the entry of its own number, and takes no word to say
  // so; the others follow them all.
  std::uint32_t entry = ref;
  if (kind != kShared) {
    entry = static_cast<std::uint32_t>(count);
    entry_.push_back((static_cast<std::uint32_t>(kind) << kIdBits) | ref);
  }
  if (entry >= next_.size()) {
    next_.resize(std::size_t{entry} + 1, kNotAdded);
    scans_.resize(std::size_t{entry} + 1);
  }
  // A shared rule added again would be linked twice.
  if (kind == kShared && next_[entry] != kNotAdded) return;
  if (left.empty()) {
    next_[entry] = kNone;
    unconditional_.push_back(entry);
  } else {
    assert(left.front() < universe_);
    next_[entry] = head_[left.front()];
    head_[left.front()] = entry;
  }
}

void RuleIndex::add_shared(std::uint32_t rule) {
  add_entry(kShared, rule, shared_->left(rule));
}

void RuleIndex::add_rule(IdSpan left, IdSpan right) {
  std::uint32_t rule = own_.add(left, right);
  add_entry(kOwn, rule, left);
}

std::uint32_t RuleIndex::add_set(IdSpan members) {
  assert(std::is_sorted(members.begin(), members.end()));
  auto set = static_cast<std::uint32_t>(sets_.size());
  sets_.add(members);
  sets_added_.resize(sets_.size());
  return set;
}

void RuleIndex::add_set_rule(IdSpan left, std::uint32_t set, IdSpan core,
                             std::uint32_t core_set) {
  if (left.size() == 1) {
    if (unit_set_.empty()) unit_set_.assign(universe_, kNoSet);
    unit_set_[left.front()] = set;
    return;
  }
  // The right side is the set, then with a core its core set and the
  // core's ids.
  set_rule_right_.assign(1, set);
  if (!core.empty()) set_rule_right_.push_back(core_set);
  set_rule_right_.insert(set_rule_right_.end(), core.begin(), core.end());
  std::uint32_t rule = own_.add(left, set_rule_right_);
  add_entry(kToSet, rule, left);
}

RuleIndex::Ref RuleIndex::ref_of(std::uint32_t entry) const {
  if (entry < shared_count_) return {kShared, entry};
  const std::uint32_t packed = entry_[entry - shared_count_];
  return {static_cast<Kind>(packed >> kIdBits), packed & (kIdLimit - 1)};
}

IdSpan RuleIndex::left_of(Ref ref) const {
  return ref.kind == kShared ? shared_->left(ref.rule) : own_.left(ref.rule);
}

IdSpan RuleIndex::entry_right(std::uint32_t entry) const {
  const Ref ref = ref_of(entry);
  if (ref.kind == kShared) return shared_->right(ref.rule);
  if (ref.kind == kOwn) return own_.right(ref.rule);
  return sets_[own_.right(ref.rule).front()];
}

RuleIndex::SetRule RuleIndex::set_rule(std::uint32_t rule) const {
  const IdSpan right = own_.right(rule);
  if (right.size() == 1) return {own_.left(rule), right[0], {}, kNoSet};
  return {own_.left(rule), right[0], right.subspan(2), right[1]};
}

RuleIndex::EntryRule RuleIndex::entry_rule(std::uint32_t entry) const {
  const Ref ref = ref_of(entry);
  return {ref.kind == kShared, ref.rule};
}

// Inline in propagate, which has decoded the entry already: a call per
// firing was a fifth of the time on a ladder of 1,000 levels.
std::uint64_t RuleIndex::core_of_left(Ref ref, const ClosureRun& run) const {
  IdSpan ids = left_of(ref);
  if (ref.kind == kToSet && own_.right(ref.rule).size() > 1) {
    ids = own_.right(ref.rule).subspan(2);
  }
  std::uint64_t core = 0;
  for (AttributeId id : ids) core |= run.core_of[id];
  return core;
}

inline void RuleIndex::fire(std::uint32_t entry, Ref ref, ClosureRun& run) {
  const std::uint32_t caller_source = run.source;
  const std::uint64_t caller_core = run.core_source;
  if (run.limits.keep_cores) run.core_source = core_of_left(ref, run);
  run.source = encode({ReasonKind::kEntry, entry});
  if (ref.kind == kToSet) {
    fire_set(own_.right(ref.rule).front(), run, ref.rule);
  } else {
    IdSpan ids =
        ref.kind == kShared ? shared_->right(ref.rule) : own_.right(ref.rule);
    for (AttributeId id : ids) add_to_run(run, id);
  }
  run.source = caller_source;
  run.core_source = caller_core;
}

// Whether members hold every target id that the run lacks. Walking the
// whole target each time cost the square of its size on a look whose
// target the run had mostly reached: here ids found in the run move before
// lacking_from, once a run each, and the first lacking id that members do
// not hold moves to the front, where the next test meets it first. A test
// so walks only lacking ids that members hold, and one more.
bool RuleIndex::holds_lacking(IdSpan members, ClosureRun& run) {
  IdList& target = run.target;
  for (std::size_t k = run.lacking_from; k < target.size(); ++k) {
    const AttributeId id = target[k];
    if (in_run(run, id)) {
      std::swap(target[k], target[run.lacking_from++]);
    } else if (!std::binary_search(members.begin(), members.end(), id)) {
      std::swap(target[k], target[run.lacking_from]);
      return false;
    }
  }
  return true;
}

void RuleIndex::fire_set(std::uint32_t set, ClosureRun& run, std::uint32_t rule,
                         AttributeId unit) {
  if (set == run.limits.bound && !run.reached_bound) {
    run.reached_bound = true;
    run.bound_rule = rule;
    run.bound_unit = unit;
    run.bound_core = run.core_source;
  }
  // Many rules may lead to one set; it is walked once a run.
  if (sets_added_.marked(set)) return;
  IdSpan members = sets_[set];
  if (members.size() > run.widest_size) {
    run.widest_set = set;
    run.widest_size = members.size();
    run.widest_rule = rule;
    run.widest_unit = unit;
    run.widest_core = run.core_source;
  }
  if (run.missing > 0 && holds_lacking(members, run)) {
    // The run can stop with only those ids added, however large the set
    // is. They are added in the target's order, as the test moved them.
    IdList& target = run.target;
    std::sort(target.begin() + static_cast<std::ptrdiff_t>(run.lacking_from),
              target.end());
    for (std::size_t k = run.lacking_from; k < target.size(); ++k) {
      add_to_run(run, target[k]);
    }
    return;
  }
  if (run.limits.limit_set_walks &&
      run.set_walks + members.size() >
          run.limits.set_walk_slack + run.members.size() + run.visits) {
    return;
  }
  run.set_walks += members.size();
  sets_added_.mark(set);
  // Only the members outside the rule's left side lie in the closure of
  // the rule's core, and those are the ones not yet in: the others keep
  // their cores.
  for (AttributeId id : members) {
    if (!in_run(run, id)) add_to_run(run, id);
  }
}

void RuleIndex::start(ClosureRun& run, IdSpan target, const RunLimits& limits) {
  const std::size_t words = words_for(universe_);
  if (run.in_set.size() != words) {
    run.in_set.assign(words, 0);
    run.in_target.assign(words, 0);
    run.members.clear();
    run.target.clear();
  }
  // Clearing only what the last run set keeps small runs over a large
  // universe cheap.
  for (AttributeId id : run.members) clear_bit(run.in_set, id);
  for (AttributeId id : run.target) clear_bit(run.in_target, id);
  run.members.clear();
  run.reasons.clear();
  run.first_cores.clear();
  run.narrowings.clear();
  run.source = encode({ReasonKind::kStart, 0});
  run.limits = limits;
  // No count of visits can pass the limit then, and the sum in propagate
  // cannot wrap.
  if (limits.visits_per_member > 0) {
    run.limits.visits_per_member = std::min(
        limits.visits_per_member,
        (SIZE_MAX - limits.visit_limit) / std::max<std::size_t>(1, universe_));
  }
  run.core_source = 0;
  if (limits.keep_cores && run.core_of.size() != universe_) {
    run.core_of.reset(universe_);
  }
  if (run.keep_reasons && run.place_of.size() != universe_) {
    run.place_of.reset(universe_);
  }
  run.processed = 0;
  run.target.assign(target.begin(), target.end());
  run.lacking_from = 0;
  for (AttributeId id : target) set_bit(run.in_target, id);
  run.missing = target.size();
  run.reached_bound = false;
  run.bound_rule = kNoRule;
  run.bound_core = 0;
  run.widest_set = kNoSet;
  run.widest_size = 0;
  run.widest_rule = kNoRule;
  run.widest_core = 0;
  run.visits = 0;
  run.aborted = false;
  run.set_walks = 0;
  run.limit_missing = limits.saturation_size;
  run.saturated = false;
  scans_.clear_all();
  sets_added_.clear_all();
  run.generation = scans_.current();
  for (std::uint32_t entry : unconditional_) fire(entry, ref_of(entry), run);
}

bool RuleIndex::propagate(ClosureRun& run) {
  assert(run.generation == scans_.current());
  const bool has_target = !run.target.empty();
  while (run.processed < run.members.size() && run.processed < run.pause_at) {
    if ((has_target && run.missing == 0) || run.saturated) break;
    AttributeId joined = run.members[run.processed++];
    if (!unit_set_.empty() && unit_set_[joined] != kNoSet) {
      const std::uint32_t caller_source = run.source;
      const std::uint64_t caller_core = run.core_source;
      run.source = encode({ReasonKind::kUnitSet, joined});
      if (run.limits.keep_cores) run.core_source = run.core_of[joined];
      fire_set(unit_set_[joined], run, kNoRule, joined);
      run.source = caller_source;
      run.core_source = caller_core;
      if ((has_target && run.missing == 0) || run.saturated) {
        return run.missing == 0;
      }
    }
    // link is the slot that points at the entry being looked at. An entry
    // that moves its watch goes to the list of an id outside the set, never
    // to joined's, so the rest of joined's list stays where link leads.
    std::uint32_t* link = &head_[joined];
    while (*link != kNone) {
      std::uint32_t entry = *link;
      const Ref ref = ref_of(entry);
      IdSpan left = left_of(ref);
      // The entry watches the first of its left ids that was missing when
      // it was last looked at in this run; those before it are in the set
      // already, since the set only grows during a run, so each entry's
      // scan is linear per run. Left ids are ascending, so the watched one
      // is found by a binary search rather than stored. A rule from one id
      // has nothing to scan.
      std::size_t position = 1;
      if (left.size() > 1) {
        position =
            scans_.mark(entry)
                ? 0
                : static_cast<std::size_t>(
                      std::lower_bound(left.begin(), left.end(), joined) -
                      left.begin());
        while (position < left.size() && in_run(run, left[position])) {
          ++position;
        }
      }
      if (++run.visits > run.limits.visit_limit + run.limits.visits_per_member *
                                                      run.members.size()) {
        run.aborted = true;
        return false;
      }
      if (position == left.size()) {
        fire(entry, ref, run);
        link = &next_[entry];
        if ((has_target && run.missing == 0) || run.saturated) {
          return run.missing == 0;
        }
        continue;
      }
      AttributeId outside = left[position];
      *link = next_[entry];
      next_[entry] = head_[outside];
      head_[outside] = entry;
    }
  }
  return run.missing == 0;
}

}  // namespace tiskorumo
