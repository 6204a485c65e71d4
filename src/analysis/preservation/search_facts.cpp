// What a search stores for the later ones, and what it may spend on that.
//
// Every look and bound that runs a closure may leave a fact about the
// closure operator behind: a computed closure kept as a rule S ->
// closure(S) of dependencies_and_closures_ (each set once, by a hash of its
// members), a lemma S -> what a look at r gained, which holds within r and
// so in every grown set, kept in proven_, and a single id's closure under
// proven_ (memoize). A look that ran to its end leaves its closure as a
// rule; one that reached the bound's rule, a rule from its start to the
// bound; one that stopped at its target, a rule to what it reached
// (add_reached_rule) or to the widest set it fired (add_widest_set_rule). Cores
// narrow each rule to the start ids it needs: a closure rule from its core C to
// the closure without S's ids outside C (store_core_closure), a lemma from the
// ids whose groups its gain needed, and, after a search that found its target,
// a grown-set rule from the ids of X the right side needed (add_grown_rule).
// Cores cost every firing a pass over its left side, so runs from few ids keep
// them only while they pay (the credits). FactBudget keeps all of this within a
// constant times the input.
#include <algorithm>
#include <bit>
#include <cassert>

#include "analysis/preservation/preservation_search.h"
#include "analysis/preservation/search_helpers.h"

namespace tiskorumo {

using search_helpers::allowance;
using search_helpers::start_group;

namespace {

// ids times share, or SIZE_MAX where that does not fit.
std::size_t scaled(double share, std::size_t ids) {
  const double product = share * static_cast<double>(ids);
  return product >= 0x1p63 ? SIZE_MAX : static_cast<std::size_t>(product);
}

std::uint64_t hash_ids(IdSpan ids) {
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ ids.size();
  for (AttributeId id : ids) {
    hash ^= id + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  }
  return hash;
}

}  // namespace

FactBudget::FactBudget(const SearchOptions& options, std::size_t input_ids,
                       const RuleIndex& closures, const RuleIndex& proven)
    : closures_(&closures), proven_(&proven) {
  const std::size_t budget =
      allowance(options.budget_per_id > 0 ? options.budget_floor : 0, 1,
                scaled(options.budget_per_id, input_ids));
  closure_cap_ = scaled(options.closure_share, budget);
  memo_cap_ = scaled(options.memo_share, budget);
  lemma_cap_ = scaled(options.lemma_share, budget);
}

bool FactBudget::lemmas_afford(std::size_t ids) const {
  const std::size_t spent = allowance(lemma_ids_, kRuleCost, lemma_count_);
  if (spent + ids <= lemma_cap_) return true;
  if (2 * ids <= lemma_cap_ && 2 * spent >= lemma_cap_) proven_full_ = true;
  return false;
}

#ifndef NDEBUG
void FactBudget::check_within_caps() const {
  // Each lemma and its stored set pass lemmas_afford for all they spend.
  assert(allowance(lemma_ids_, kRuleCost, lemma_count_) <= lemma_cap_);
  // A closure, or a rule to one, is let in only while the closures are
  // within their share, but only its left side, or its set, is counted
  // against it: a rule's right side, its core and the core's rule may
  // pass the share by twice the universe and a few ids.
  const std::size_t closure_ids = closures_->own_ids();
  assert(closure_ids <= closure_cap_ ||
         closure_ids - closure_cap_ <= 2 * closures_->universe() + kRuleCost);
}
#endif

std::uint32_t PreservationSearch::find_set(const RuleIndex& index,
                                           SetsByHash& sets, IdSpan ids,
                                           std::uint64_t hash) {
  if (sets.count == 0) return kNoSet;
  const std::size_t slot = sets.slots.find(hash, [&](std::uint32_t set) {
    const IdSpan members = index.set_members(set);
    return std::equal(members.begin(), members.end(), ids.begin(), ids.end());
  });
  const std::uint32_t set = sets.slots[slot];
  return set == NumberSlots::kFree ? kNoSet : set;
}

void PreservationSearch::keep_set(const RuleIndex& index, SetsByHash& sets,
                                  std::uint32_t set, std::uint64_t hash) {
  assert(set != NumberSlots::kFree);
  sets.slots.make_room(sets.count, [&index](std::uint32_t kept) {
    return hash_ids(index.set_members(kept));
  });
  sets.slots.set(sets.slots.find(hash, [](std::uint32_t) { return false; }),
                 set);
  ++sets.count;
}

std::uint32_t PreservationSearch::store_closure(const ClosureRun& run) {
  IdList members;
  sorted_members(run, members);
  std::uint64_t hash = hash_ids(members);
  std::uint32_t set =
      find_set(dependencies_and_closures_, closures_, members, hash);
  if (set != kNoSet || !budget_.closures_afford(members.size())) return set;
  assert(audit_.closed(members));
  set = dependencies_and_closures_.add_set(members);
  keep_set(dependencies_and_closures_, closures_, set, hash);
  return set;
}

// A share that refuses facts once full keeps the first ones for good, be
// they of any later use or not: a filler of Q one-name starts, each
// bounded by a closure of its own, filled the closures' share, and the
// star after it computed its bound in every search and stored none. So the
// share is emptied then, and fills again with what the searches since
// needed. Emptying costs an index of the given dependencies, at most once
// for half the share's ids stored, which cost as much to find.
void PreservationSearch::empty_closures() {
  dependencies_and_closures_ =
      RuleIndex(problem_.universe(), &problem_.dependencies);
  const auto count = static_cast<std::uint32_t>(problem_.dependencies.size());
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    dependencies_and_closures_.add_shared(dep);
  }
  closures_ = {};
  core_sets_ = {};
  bounds_of_.clear();
  loaded_bound_ = kNoSet;
  saturation_.clear();
  saturation_size_ = 0;
  bound_unstored_ = false;
  closure_rule_fact_.clear();
  closure_unit_fact_.clear();
  budget_.closures_emptied();
}

// Lemmas, grown-set rules and single ids' closures go the same way once
// their shares are full: what the known rules give is then found by looks
// again until the searches since have stored it anew.
void PreservationSearch::empty_proven() {
  proven_ = RuleIndex(problem_.universe(), &problem_.dependencies);
  const auto count = static_cast<std::uint32_t>(problem_.dependencies.size());
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    if (in_proven_[dep]) proven_.add_shared(dep);
  }
  lemma_schema_.clear();
  lemma_sets_ = {};
  grown_rules_.clear();
  memo_round_.clear();
  // Explain mode finds single ids' closures only all at once, at the start.
  if (!options_.modes.explain) memoized_.assign(memoized_.size(), false);
  rule_fact_.clear();
  lemma_via_.clear();
  if (options_.modes.certify) unit_fact_.assign(problem_.universe(), kNoFact);
  budget_.proven_emptied();
}

// A lemma that gains many ids has them as a stored set of proven_, kept once
// however many lemmas lead to it: on the scan look every probe's look gains
// the same 2,000 ids from a start of its own, and a copy each took 3 bytes
// per input byte. A lemma from one id is that id's rule to the set, unless
// it has one: on a sub-schema of Q one-name starts whose every look gained
// the same Q ids, a copy each filled the lemmas' share, and every later
// search went without. Explain mode keeps every lemma a rule of its own, as
// derive reads it.
void PreservationSearch::add_lemma(std::uint32_t schema, IdSpan left,
                                   std::uint32_t via) {
  const std::size_t cost = left.size() + kRuleCost;
  const bool unit = left.size() == 1 && !proven_.has_unit_set(left[0]);
  if (left.size() == 1 && !unit && !options_.modes.explain) {
    // The id's own rule may give the gain already, where a run that limits
    // its set walks did not take its set up.
    const IdSpan members = proven_.set_members(proven_.unit_set(left[0]));
    if (std::includes(members.begin(), members.end(), gained_.begin(),
                      gained_.end())) {
      return;
    }
  }
  if (options_.modes.explain || (left.size() < 2 && !unit) ||
      gained_.size() < options_.set_lemma_size) {
    if (!budget_.lemmas_afford(cost + gained_.size())) return;
    assert(audit_.follows(left, gained_));
    proven_.add_rule(left, gained_);
    budget_.spend_lemma(left.size() + gained_.size());
    note_own_rule(schema, via, kNoFact);
    return;
  }
  const std::uint32_t set = lemma_set(gained_, cost + 1);
  if (set == kNoSet) return;
  assert(audit_.follows(left, proven_.set_members(set)));
  proven_.add_set_rule(left, set);
  budget_.spend_lemma(left.size() + 1);
  if (!unit) {
    note_own_rule(schema, via, kNoFact);
  } else if (options_.modes.certify) {
    // A rule from one id has no number of its own to make its fact later.
    // The look's fact is committed first: committing makes a fact too.
    const std::uint32_t look_fact = commit_look(via);
    const IdSpan right = proven_.set_members(set);
    unit_fact_[left[0]] =
        certificate_.begin_fact(FactLevel::kGrown, left, right);
    certificate_.add_step(ProofStepKind::kLook, schema, look_fact, left, right);
  }
}

void PreservationSearch::note_own_rule(std::uint32_t schema, std::uint32_t via,
                                       std::uint32_t fact) {
  if (options_.modes.explain || options_.modes.certify) {
    lemma_schema_.push_back(schema);
  }
  if (options_.modes.certify) {
    rule_fact_.push_back(fact);
    // A lemma kept needs its look's fact whenever it is used.
    lemma_via_.push_back(commit_look(via));
  }
}

void PreservationSearch::add_cored_closure_rule(const ClosureRun& run,
                                                IdSpan start, std::uint32_t set,
                                                IdSpan core,
                                                std::uint64_t groups,
                                                std::size_t min_core) {
  const bool cored = !core.empty() && core.size() < start.size();
  const std::uint32_t fact =
      options_.modes.certify
          ? certify_closure_rule(run, cored ? core : start, set,
                                 cored ? start : IdSpan(),
                                 cored ? groups : ~std::uint64_t{0})
          : kNoFact;
  std::uint32_t core_set = kNoSet;
  if (cored && core.size() >= min_core) {
    core_set = store_core_closure(set, start, core, fact);
  }
  add_closure_rule(start, set, cored ? core : IdSpan(), core_set, fact);
}

void PreservationSearch::add_closure_rule(IdSpan left, std::uint32_t set,
                                          IdSpan core, std::uint32_t core_set,
                                          std::uint32_t fact) {
  dependencies_and_closures_.add_set_rule(left, set, core, core_set);
  if (!options_.modes.certify) return;
  if (left.size() == 1) {
    if (closure_unit_fact_.empty()) {
      closure_unit_fact_.assign(problem_.universe(), kNoFact);
    }
    closure_unit_fact_[left[0]] = fact;
  } else {
    closure_rule_fact_.push_back(fact);
  }
}

std::uint32_t PreservationSearch::lemma_set(IdSpan members,
                                            std::size_t rule_cost) {
  const std::uint64_t hash = hash_ids(members);
  std::uint32_t set = find_set(proven_, lemma_sets_, members, hash);
  if (set == kNoSet) {
    if (!budget_.lemmas_afford(rule_cost + members.size())) return kNoSet;
    set = proven_.add_set(members);
    keep_set(proven_, lemma_sets_, set, hash);
    budget_.spend_lemma_set(members.size());
  } else if (!budget_.lemmas_afford(rule_cost)) {
    return kNoSet;
  }
  return set;
}

// What closure(S) adds to S lies in the closure of S's core C, so the rule
// C -> closure(S) without the ids of S outside C holds; it fires in every
// later search whose z holds C, however the rest of S differs, where the
// rule from S fires only for S. The set is not closed, so it is kept apart
// from the stored closures, which bounds use, and each is kept once.
std::uint32_t PreservationSearch::store_core_closure(std::uint32_t closure,
                                                     IdSpan start, IdSpan core,
                                                     std::uint32_t fact) {
  IdSpan members = dependencies_and_closures_.set_members(closure);
  core_set_ids_.clear();
  for (AttributeId id : members) {
    if (std::binary_search(core.begin(), core.end(), id) ||
        !std::binary_search(start.begin(), start.end(), id)) {
      core_set_ids_.push_back(id);
    }
  }
  const std::uint64_t hash = hash_ids(core_set_ids_);
  std::uint32_t set =
      find_set(dependencies_and_closures_, core_sets_, core_set_ids_, hash);
  if (set == kNoSet) {
    if (!budget_.closures_afford(core_set_ids_.size() + core.size())) {
      return kNoSet;
    }
    set = dependencies_and_closures_.add_set(core_set_ids_);
    keep_set(dependencies_and_closures_, core_sets_, set, hash);
  } else if (!budget_.closures_afford(core.size())) {
    return set;
  }
  assert(audit_.follows(core, dependencies_and_closures_.set_members(set)));
  // A rule from one id would take the place of one it has already.
  if (core.size() > 1 || !dependencies_and_closures_.has_unit_set(core[0])) {
    add_closure_rule(core, set, {}, kNoSet, fact);
  }
  return set;
}

std::uint64_t PreservationSearch::whole_core(const ClosureRun& run,
                                             std::uint32_t rule,
                                             std::uint64_t core_source,
                                             IdSpan start) const {
  if (rule == kNoRule) return core_source;
  const RuleIndex::SetRule sides = dependencies_and_closures_.set_rule(rule);
  if (sides.core.empty()) return core_source;
  for (AttributeId id : sides.left) {
    if (!std::binary_search(sides.core.begin(), sides.core.end(), id) &&
        !std::binary_search(start.begin(), start.end(), id)) {
      core_source |= run.core_of[id];
    }
  }
  return core_source;
}

bool PreservationSearch::keep_cores(std::size_t start_size, bool pairs) const {
  if (!options_.lemmas) return false;
  return start_size >= options_.core_min_start ||
         (pairs && start_size >= 2 && pair_core_credit_ > 0);
}

void PreservationSearch::count_pair_core(std::size_t start_size,
                                         std::size_t core_size) {
  if (start_size >= options_.core_min_start) return;
  if (core_size < start_size) {
    pair_core_credit_ = options_.pair_core_trials;
  } else if (pair_core_credit_ > 0) {
    --pair_core_credit_;
  }
}

void PreservationSearch::add_start(ClosureRun& run, IdSpan start) {
  for (std::size_t k = 0; k < start.size(); ++k) {
    run.core_source = start_group(k, start.size());
    add_to_run(run, start[k]);
  }
  run.core_source = 0;
}

std::uint64_t PreservationSearch::groups_outside(const ClosureRun& run,
                                                 IdSpan start) {
  if (!run.limits.keep_cores) return ~std::uint64_t{0};
  std::uint64_t groups = 0;
  for (AttributeId id : run.members) {
    if (!std::binary_search(start.begin(), start.end(), id)) {
      groups |= run.core_of[id];
    }
  }
  return groups;
}

IdSpan PreservationSearch::core_part(IdSpan start, std::uint64_t groups) {
  if (groups == ~std::uint64_t{0}) return start;
  core_.clear();
  if (later_copy_.empty()) {
    for (std::size_t k = 0; k < start.size(); ++k) {
      if ((start_group(k, start.size()) & groups) != 0) {
        core_.push_back(start[k]);
      }
    }
  } else {
    // start is a part of z, so holds the copies before each of its ids,
    // right before it.
    bool copy_needed = false;
    for (std::size_t k = start.size(); k-- > 0;) {
      if (copy_needed || (start_group(k, start.size()) & groups) != 0) {
        core_.push_back(start[k]);
        copy_needed = has_bit(later_copy_, start[k]);
      }
    }
    std::reverse(core_.begin(), core_.end());
  }
  return core_.size() == start.size() ? start : IdSpan(core_);
}

// Every member of the grown set lies in the grown set of the ids of X its
// core names, so the part of z that the ids the right side needs give is a
// rule of the known ones from those ids: on the subset ladder every probe
// walked its 1,500 names by one lemma a level, where the probes after the
// first now get them by one rule, which a probe's own names no longer keep
// from the others.
void PreservationSearch::add_grown_rule(IdSpan right) {
  std::uint64_t groups = 0;
  for (AttributeId id : right) {
    groups |= grown_.core_of[id];
  }
  IdSpan core = core_part(decision_.left, groups);
  if (core.size() == decision_.left.size()) {
    // The grown set's cores, 8 bytes an attribute, are let go with them.
    if (grown_core_credit_ > 0 && --grown_core_credit_ == 0) {
      grown_.core_of.release();
    }
    return;
  }
  grown_core_credit_ = options_.grown_core_trials;
  // A rule from one id would take the place of its single id's closure;
  // where it has none, as the last level of a ladder of 1-name levels,
  // whose closure under the known rules was found before any lemma, the
  // rule spares every later probe the walk down the ladder.
  if (core.empty() || (core.size() == 1 && proven_.has_unit_set(core[0]))) {
    return;
  }
  IdList members;
  for (AttributeId id : grown_.members) {
    if ((grown_.core_of[id] | groups) == groups) members.push_back(id);
  }
  if (members.size() < options_.set_lemma_size) return;
  std::sort(members.begin(), members.end());
  const std::uint32_t set = lemma_set(members, core.size() + kRuleCost + 1);
  if (set == kNoSet) return;
  // Searches that the rule serves find the same rule again; a second copy
  // would only lengthen a watch list. A hash that collides skips a rule,
  // which costs only speed.
  if (!grown_rules_.insert(hash_ids(core) * 31 + set).second) return;
  IdList left(core.begin(), core.end());
  assert(audit_.grows_to(left, proven_.set_members(set)));
  const std::uint32_t fact =
      options_.modes.certify ? trace_fact(grown_, TracedIndex::kProven, left,
                                          proven_.set_members(set), groups)
                             : kNoFact;
  proven_.add_set_rule(left, set, left);
  if (left.size() == 1) {
    if (options_.modes.certify) unit_fact_[left[0]] = fact;
  } else {
    note_own_rule(kNoSchema, kNoFact, fact);
  }
  budget_.spend_lemma(left.size() + 1);
}

bool PreservationSearch::memo_stale(AttributeId id) {
  if (options_.modes.explain) return false;
  const auto key = std::lower_bound(bound_keys_.begin(), bound_keys_.end(), id);
  if (key == bound_keys_.end() || *key != id) return false;
  if (memo_round_.empty()) memo_round_.assign(bound_keys_.size(), 0);
  const auto round =
      static_cast<std::uint8_t>(std::bit_width(budget_.lemma_count()));
  std::uint8_t& last =
      memo_round_[static_cast<std::size_t>(key - bound_keys_.begin())];
  if (last >= round && memoized_[id]) return false;
  const bool again = memoized_[id];
  last = round;
  return again;
}

// An id's closure under proven_ found before the lemmas that serve it stays
// what it was: on the star every search from X walked X's lemmas one by
// one, as X was memoized before the first look. So a left side's first id
// is memoized again once the lemmas' count has doubled, and its new set
// kept where it is at least twice the old one.
void PreservationSearch::memoize(IdSpan ids) {
  for (AttributeId id : ids) {
    const bool again = memo_stale(id);
    if (memoized_[id] && !again) continue;
    memoized_[id] = true;
    look_.keep_reasons = options_.modes.certify;
    proven_.start(look_, {});
    add_to_run(look_, id);
    proven_.propagate(look_);
    const std::uint32_t old = proven_.unit_set(id);
    if (look_.members.size() < 2 ||
        (again && old != kNoSet &&
         look_.members.size() < 2 * proven_.set_members(old).size()) ||
        !budget_.memos_afford(look_.members.size() + 1)) {
      continue;
    }
    IdList members = look_.members;
    std::sort(members.begin(), members.end());
    assert(audit_.grows_to(IdSpan(&id, 1), members));
    if (options_.modes.certify) {
      unit_fact_[id] = trace_fact(look_, TracedIndex::kProven, IdSpan(&id, 1),
                                  members, ~std::uint64_t{0});
    }
    proven_.add_set_rule(IdSpan(&id, 1), proven_.add_set(members));
  }
  // A single id's closure keeps its reasons for its fact; looks keep none.
  look_.keep_reasons = false;
}

void PreservationSearch::add_look_closure_rule() {
  // The run went to its end: look_ holds closure(z ∩ r). What it adds
  // to z ∩ r lies in the closure of its core, which runs that fire the
  // set give those members.
  const std::uint64_t groups = groups_outside(look_, start_);
  std::uint32_t set = store_closure(look_);
  if (set != kNoSet && budget_.closures_afford(start_.size())) {
    IdSpan core = core_part(start_, groups);
    assert(audit_.follows(core, dependencies_and_closures_.set_members(set),
                          start_));
    add_cored_closure_rule(look_, start_, set, core, groups, 2);
  }
}

void PreservationSearch::add_bound_rule() {
  // closure(z ∩ r) holds the bound, and lies within it; the start ids
  // that led to the bound's rule have it as closure too. Without the
  // core, every later look that fired this rule took all of the start
  // as the reason of its gain, a probe's own names with it. Ids of the
  // rule's left side outside its core need their own cores, unless
  // the start holds them.
  const std::uint64_t groups =
      look_.limits.keep_cores
          ? whole_core(look_, look_.bound_rule, look_.bound_core, start_)
          : ~std::uint64_t{0};
  IdSpan core = core_part(start_, groups);
  assert(audit_.follows(
      core, dependencies_and_closures_.set_members(decision_.bound_set),
      start_));
  const bool cored = !core.empty() && core.size() < start_.size();
  const std::uint32_t fact =
      options_.modes.certify
          ? certify_closure_rule(look_, cored ? core : start_,
                                 decision_.bound_set, cored ? start_ : IdSpan(),
                                 cored ? groups : ~std::uint64_t{0},
                                 fired_set(look_.bound_rule, look_.bound_unit))
          : kNoFact;
  add_closure_rule(start_, decision_.bound_set, cored ? core : IdSpan(), kNoSet,
                   fact);
}

void PreservationSearch::add_widest_set_rule() {
  // The run stopped at its target, so its closure is not known whole,
  // but the largest set it fired lies in the closure of the start ids
  // that led to it: a later look that comes to hold them gets the set
  // by one rule instead of the walk that led there. On the subset
  // ladder the looks of its first search each walked from their level
  // up to the last one, where the bound's rule fired. The set holds
  // the left side of the rule that fired it, whose ids outside the
  // rule's core the core's start ids need not give; the rule's core
  // set leaves them out, and so serves those start ids alone, as a
  // probe's own names do not.
  std::uint32_t set = look_.widest_set;
  std::uint64_t groups = ~std::uint64_t{0};
  if (look_.limits.keep_cores) {
    groups = whole_core(look_, look_.widest_rule, look_.widest_core, {});
    if (look_.widest_rule != kNoRule) {
      const std::uint32_t core_set =
          dependencies_and_closures_.set_rule(look_.widest_rule).core_set;
      if (core_set != kNoSet &&
          dependencies_and_closures_.set_members(core_set).size() >=
              options_.widest_set_size) {
        set = core_set;
        groups = look_.widest_core;
      }
    }
  }
  IdSpan core = core_part(start_, groups);
  if (!core.empty() &&
      (core.size() > 1 || !dependencies_and_closures_.has_unit_set(core[0]))) {
    assert(audit_.follows(core, dependencies_and_closures_.set_members(set)));
    const std::uint32_t fact =
        options_.modes.certify
            ? certify_closure_rule(
                  look_, core, set, {}, groups,
                  fired_set(look_.widest_rule, look_.widest_unit,
                            set != look_.widest_set))
            : kNoFact;
    add_closure_rule(core, set, {}, kNoSet, fact);
  }
}

bool PreservationSearch::reached_worth_keeping() const {
  // A run that reached little beyond what it gained leaves its lemma,
  // which serves as well: on a sub-schema of Q one-name starts, every look
  // gaining the same Q ids, a rule each filled the closures' share. One
  // that reached no further than a set it fired has that set's rule. The
  // sizes double from one rule of a start to the next, so a start keeps a
  // logarithmic number of them.
  const std::size_t taken = start_.size() + gained_.size();
  return options_.reached_rules &&
         look_.members.size() >= taken + options_.widest_set_size &&
         look_.members.size() > look_.widest_size;
}

void PreservationSearch::extend_reached_look() {
  for (AttributeId id : look_.target) clear_bit(look_.in_target, id);
  look_.target.clear();
  look_.missing = 0;
  look_.pause_at = 2 * look_.members.size();
  dependencies_and_closures_.propagate(look_);
  look_.pause_at = SIZE_MAX;
  // What it reached lies in closure(start) even where the run gave up.
  // Sets it fired for their part in its target alone are not walked again,
  // so it is no closure even when it ends.
  look_.aborted = false;
}

// What the run reached lies in closure(start), and what it adds to the
// start in the closure of the start ids its cores name: a later look from
// them that lacks no more than it reached gets its target by the rule.
// The set is not closed, so it is kept with the core sets, apart from the
// stored closures that bounds use.
void PreservationSearch::add_reached_rule() {
  IdList members = look_.members;
  std::sort(members.begin(), members.end());
  if (start_.size() == 1) {
    // The rule takes the place of the id's own, which it must hold.
    const std::uint32_t old = dependencies_and_closures_.unit_set(start_[0]);
    if (old != kNoSet) {
      for (AttributeId id : dependencies_and_closures_.set_members(old)) {
        if (!in_run(look_, id)) return;
      }
    }
  }
  if (!budget_.closures_afford(members.size() + start_.size())) return;
  const std::uint64_t hash = hash_ids(members);
  std::uint32_t set =
      find_set(dependencies_and_closures_, core_sets_, members, hash);
  if (set == kNoSet) {
    set = dependencies_and_closures_.add_set(members);
    keep_set(dependencies_and_closures_, core_sets_, set, hash);
  }
  const std::uint64_t groups = groups_outside(look_, start_);
  IdSpan core = core_part(start_, groups);
  assert(audit_.follows(core, dependencies_and_closures_.set_members(set),
                        start_));
  add_cored_closure_rule(look_, start_, set, core, groups, 2);
}

}  // namespace tiskorumo
