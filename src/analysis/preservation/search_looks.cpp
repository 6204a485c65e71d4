// Looks: the step that grows z. A look at sub-schema r runs closure(z ∩ r)
// until it holds its target, what the bound (or, without one, the
// dependencies' right sides) holds of r beyond z, and z takes what it
// gained. Each sub-schema counts the ids of z it holds as they join, and
// waits in the queue for a look only when that count has grown since its
// last look and falls short of its part of the bound. Crowded ids skip the
// counting; the sub-schemas worth a look are then found from the bound's
// ids that z lacks (find_from_missing). A sub-schema looked at again from
// many ids keeps its look's closure run (a kept look) and goes on from it
// with only the ids that joined since (a continued look), on an index of
// the given dependencies of its own. What a look leaves for later searches,
// its lemma and rules, is made in search_facts.cpp.
#include <algorithm>
#include <cassert>
#include <optional>
#include <type_traits>

#include "analysis/preservation/preservation_search.h"
#include "analysis/preservation/search_helpers.h"

namespace tiskorumo {

using search_helpers::allowance;
using search_helpers::start_group;

namespace {

// Kept looks made at most, whatever SearchOptions::kept_looks says: each
// takes an index of the given dependencies, and more would only take
// memory.
constexpr std::size_t kMostKeptLooks = 64;

}  // namespace

void PreservationSearch::track_schema(std::uint32_t schema) {
  if (!schema_marks_.mark(schema)) return;
  state_[schema].in_z = 0;
  state_[schema].looked_at = UINT32_MAX;
  state_[schema].queued = false;
  // Counted when the sub-schema is taken from the queue: a name of X held
  // by thousands of sub-schemas tracks them all, and a search that the
  // known rules end takes few of them.
  state_[schema].in_bound = kUncounted;
}

void PreservationSearch::count_joined_ids() {
  const IdList& members = grown_.members;
  auto count = [this](std::uint32_t r) {
    track_schema(r);
    ++state_[r].in_z;
    if (!state_[r].queued) {
      state_[r].queued = true;
      decision_.queue.push_back(r);
    }
  };
  // Where no id is crowded, the loop goes without the test: 7% of the
  // instructions of count_joined_ids on a ladder.
  auto walk = [&](auto crowded_test) {
    for (; decision_.counted < members.size(); ++decision_.counted) {
      AttributeId id = members[decision_.counted];
      const std::span<const std::uint32_t> holders = schemas_of_[id];
      if constexpr (decltype(crowded_test)::value) {
        if (holders.size() > options_.crowded_schemas) {
          decision_.crowded_joined.push_back(id);
          continue;
        }
      }
      for (std::uint32_t r : holders) count(r);
    }
  };
  if (decision_.found_from_missing ||
      most_schemas_of_ <= options_.crowded_schemas) {
    walk(std::false_type{});
  } else {
    walk(std::true_type{});
  }
}

// A look at r adds nothing unless r holds an id of the bound that z lacks,
// as closure(z ∩ r) lies within the bound; so the sub-schemas that crowded
// ids were not counted in need a look only if such an id finds them. Those
// found are counted whole, as their counts may lack crowded ids. A
// sub-schema tracked before and not found holds no such id, and never will:
// its count may stay short.
void PreservationSearch::find_from_missing() {
  assert(decision_.bounded);
  decision_.crowded_joined.clear();
  decision_.found_from_missing = true;
  found_marks_.clear_all();
  for (AttributeId id : bound_.members) {
    if (in_run(grown_, id)) continue;
    for (const std::uint32_t r : schemas_of_[id]) {
      if (!found_marks_.mark(r)) continue;
      track_schema(r);
      IdSpan ids = schema(r);
      state_[r].in_z = static_cast<std::uint32_t>(std::count_if(
          ids.begin(), ids.end(),
          [this](AttributeId member) { return in_run(grown_, member); }));
      if (state_[r].in_z != state_[r].looked_at && !state_[r].queued) {
        state_[r].queued = true;
        decision_.queue.push_back(r);
      }
    }
  }
}

// A free slot, else one whose look has its whole target, else the one of
// the smallest start if it is smaller than this look's: two that took one
// slot from each other in turn would each start afresh every time, as
// though none kept it.
PreservationSearch::KeptLook* PreservationSearch::slot_for(
    std::uint32_t schema) {
  if (state_[schema].looked_at == UINT32_MAX ||
      start_.size() < options_.continued_min_start ||
      options_.kept_looks == 0) {
    return nullptr;
  }
  if (kept_.empty()) {
    kept_.resize(std::min(options_.kept_looks, kMostKeptLooks));
  }
  KeptLook* smallest = nullptr;
  for (KeptLook& kept : kept_) {
    if (kept.schema == kNoSchema || kept.run.missing == 0) return &kept;
    if (smallest == nullptr || kept.start.size() < smallest->start.size()) {
      smallest = &kept;
    }
  }
  return start_.size() > smallest->start.size() ? smallest : nullptr;
}

void PreservationSearch::drop_kept_looks() {
  for (KeptLook& kept : kept_) kept.schema = kNoSchema;
}

void PreservationSearch::continued_look(KeptLook& kept, std::uint32_t schema,
                                        bool fresh) {
  if (fresh) {
    if (!kept.given) {
      kept.given.emplace(problem_.universe(), &problem_.dependencies);
      const auto count =
          static_cast<std::uint32_t>(problem_.dependencies.size());
      for (std::uint32_t dep = 0; dep < count; ++dep) {
        kept.given->add_shared(dep);
      }
      kept.in_schema.assign(words_for(problem_.universe()), 0);
    }
    if (kept.marked != kNoSchema) {
      for (AttributeId id : this->schema(kept.marked)) {
        clear_bit(kept.in_schema, id);
      }
    }
    for (AttributeId id : this->schema(schema)) set_bit(kept.in_schema, id);
    kept.marked = schema;
    kept.schema = schema;
    kept.run.keep_reasons = options_.modes.certify;
    kept.given->start(kept.run, target_);
    kept.start.clear();
    kept_new_.assign(start_.begin(), start_.end());
    kept.fed = grown_.members.size();
    kept.core = 0;
    kept.seen = 0;
  } else {
    // Each member of z is read once for the kept look, whatever the size
    // of its sub-schema.
    kept_new_.clear();
    for (; kept.fed < grown_.members.size(); ++kept.fed) {
      const AttributeId id = grown_.members[kept.fed];
      if (has_bit(kept.in_schema, id)) kept_new_.push_back(id);
    }
  }
  for (AttributeId id : kept_new_) {
    add_to_run(kept.run, id);
    if (grown_.limits.keep_cores) kept.core |= grown_.core_of[id];
  }
  kept.start.insert(kept.start.end(), kept_new_.begin(), kept_new_.end());
  const bool reached = kept.given->propagate(kept.run);
  if (!reached && decision_.bounded && !decision_.bound_exact &&
      options_.tighten_bound) {
    ++decision_.short_looks;
    decision_.tighten = decision_.short_looks >= options_.tighten_after;
  }
  // Members of the run that the target holds lie in the sub-schema; those
  // before kept.seen joined z after the looks that took them.
  gained_.clear();
  for (; kept.seen < kept.run.members.size(); ++kept.seen) {
    const AttributeId id = kept.run.members[kept.seen];
    if (has_bit(kept.run.in_target, id) && !in_run(grown_, id)) {
      gained_.push_back(id);
    }
  }
  std::sort(gained_.begin(), gained_.end());
  // The lemma is from all of z ∩ r, sorted only when the budget can take
  // it, so that sorting costs no more than the budget.
  std::uint32_t via = kNoFact;
  if (options_.modes.certify && !gained_.empty()) {
    core_.assign(kept.start.begin(), kept.start.end());
    std::sort(core_.begin(), core_.end());
    via = trace_look(kept.run, TracedIndex::kKept, core_, ~std::uint64_t{0});
  }
  if (options_.lemmas && !gained_.empty() &&
      budget_.lemmas_afford(kept.start.size() + gained_.size() + kRuleCost)) {
    core_.assign(kept.start.begin(), kept.start.end());
    std::sort(core_.begin(), core_.end());
    add_lemma(schema, core_, via);
  }
  state_[schema].looked_at =
      static_cast<std::uint32_t>(kept.start.size() + gained_.size());
  take_gains(schema, kept.start, kept.core, via);
}

bool PreservationSearch::look(std::uint32_t schema) {
  for (KeptLook& kept : kept_) {
    if (kept.schema == schema) {
      continued_look(kept, schema, false);
      return true;
    }
  }
  bool reached = false;
  {
    start_.clear();
    target_.clear();
    for (AttributeId id : this->schema(schema)) {
      if (in_run(grown_, id)) {
        start_.push_back(id);
      } else if (decision_.bounded ? in_run(bound_, id)
                                   : has_bit(determined_, id)) {
        target_.push_back(id);
      }
    }
    state_[schema].in_z = static_cast<std::uint32_t>(start_.size());
    if (target_.empty()) {
      state_[schema].looked_at = state_[schema].in_z;
      return true;
    }
    if (KeptLook* kept = slot_for(schema)) {
      continued_look(*kept, schema, true);
      return true;
    }
    RunLimits limits;
    limits.bound = decision_.bound_set;
    // Unbounded, a look may run through all the dependencies only to find
    // that its target is out of reach. Once it has cost more than the
    // bound at least costs, it is put off: the other looks may preserve
    // the dependency without it, and if not, the bound is computed and it
    // is taken again.
    if (!decision_.bounded && options_.bound_looks) {
      limits.visit_limit =
          allowance(options_.look_slack, options_.look_visits_per_id,
                    grown_.members.size());
    }
    limits.keep_cores = keep_cores(start_.size(), true);
    look_.keep_reasons = options_.modes.certify;
    dependencies_and_closures_.start(look_, target_, limits);
    add_start(look_, start_);
    reached = dependencies_and_closures_.propagate(look_);
    if (look_.aborted) return false;
    // A stored closure that holds z may hold far more than closure(X): the
    // closing dependency of the subset ladder had one search's bound, with
    // names it could never reach, and every look went round the ladder in
    // vain. Once tighten_after looks of one search ran to their end short
    // of their targets, closure(X) is computed as the bound.
    if (!reached && decision_.bounded && !decision_.bound_exact &&
        options_.tighten_bound) {
      ++decision_.short_looks;
      decision_.tighten = decision_.short_looks >= options_.tighten_after;
    }
  }

  gained_.clear();
  for (AttributeId id : target_) {
    if (in_run(look_, id)) gained_.push_back(id);
  }
  if (options_.store_closures && budget_.closures_afford(start_.size())) {
    // A run that has its target after a long walk goes on a while, so
    // that the next looks from its start find theirs in what it keeps.
    const bool extended = reached && reached_worth_keeping();
    if (extended) extend_reached_look();
    // A closure that adds nothing to z ∩ r gives no rule worth a visit;
    // a look from the same start again would add such a rule once more.
    if (!reached && look_.members.size() > start_.size()) {
      add_look_closure_rule();
    } else if (look_.reached_bound) {
      add_bound_rule();
    } else if (extended) {
      add_reached_rule();
    } else if (reached && options_.widest_set_rules &&
               look_.widest_set != kNoSet &&
               look_.widest_size >= options_.widest_set_size) {
      add_widest_set_rule();
    }
  }
  // What the look gained needs only the start ids of these groups: a start
  // id that took no part, as a name of a probe's own, would keep its lemma
  // from every other search.
  std::uint64_t groups = ~std::uint64_t{0};
  if (look_.limits.keep_cores) {
    groups = 0;
    for (AttributeId id : gained_) groups |= look_.core_of[id];
  }
  std::uint32_t via = kNoFact;
  if (options_.modes.certify && !gained_.empty()) {
    const IdSpan from = core_part(start_, groups);
    const IdList from_ids(from.begin(), from.end());
    via = trace_look(look_, TracedIndex::kClosures, from_ids, groups);
  }
  if (options_.lemmas && !gained_.empty()) {
    IdSpan core = core_part(start_, groups);
    if (look_.limits.keep_cores) count_pair_core(start_.size(), core.size());
    add_lemma(schema, core, via);
  }
  state_[schema].looked_at =
      static_cast<std::uint32_t>(start_.size() + gained_.size());
  // What the look gained lies in the grown set of the start ids its lemma
  // needs, and so of the ids of X that those need.
  std::uint64_t core = 0;
  if (grown_.limits.keep_cores) {
    for (std::size_t k = 0; k < start_.size(); ++k) {
      if ((start_group(k, start_.size()) & groups) != 0) {
        core |= grown_.core_of[start_[k]];
      }
    }
  }
  take_gains(schema, core_part(start_, groups), core, via);
  return true;
}

void PreservationSearch::take_gains(std::uint32_t schema, IdSpan from,
                                    std::uint64_t core, std::uint32_t via) {
  if ((options_.modes.explain || options_.modes.certify) && !gained_.empty()) {
    LookRecord record{schema, decision_.look_ids.size(), 0, 0, via};
    decision_.look_ids.insert(decision_.look_ids.end(), from.begin(),
                              from.end());
    record.start_end = decision_.look_ids.size();
    decision_.look_ids.insert(decision_.look_ids.end(), gained_.begin(),
                              gained_.end());
    record.gained_end = decision_.look_ids.size();
    grown_.source =
        encode({ReasonKind::kCaller,
                static_cast<std::uint32_t>(decision_.looks.size())});
    decision_.looks.push_back(record);
  }
  grown_.core_source = core;
  for (AttributeId id : gained_) add_to_run(grown_, id);
  grown_.core_source = 0;
}

}  // namespace tiskorumo
