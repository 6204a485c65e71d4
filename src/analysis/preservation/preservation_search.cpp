#include "analysis/preservation/preservation_search.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <utility>
#include <vector>

#include "analysis/closures/unit_closures.h"
#include "analysis/preservation/search_helpers.h"

// Construction and the decision loop. The techniques have files of their
// own: search_looks.cpp (looks at sub-schemas, kept and continued looks),
// search_bound.cpp (the bound and its saturation), search_facts.cpp (what
// is stored for later searches, and its budget), search_certificate.cpp
// (certify mode) and left_side_groups.cpp (deciding a left side's
// dependencies together).

namespace tiskorumo {

using search_helpers::allowance;

namespace {

#ifndef NDEBUG
// The sub-schemas' ids up to which check_invariants recounts every
// sub-schema's counts after each search: past that the randomized tests
// would spend their time there.
constexpr std::size_t kMostRecountedIds = std::size_t{1} << 14;
#endif

}  // namespace

SearchOptions shortcuts_off() {
  SearchOptions options;
  options.settle_within_schema = false;
  options.apply_proven = false;
  options.lemmas = false;
  options.store_closures = false;
  options.bound_looks = false;
  options.memoize = false;
  options.unit_closures = false;
  options.widest_set_rules = false;
  options.reached_rules = false;
  options.tighten_bound = false;
  options.grown_set_rules = false;
  options.decide_together = false;
  return options;
}

PreservationSearch::PreservationSearch(const Problem& problem,
                                       const SearchOptions& options)
    : problem_(problem),
      options_(options),
      audit_(problem),
      dependencies_and_closures_(problem.universe(), &problem.dependencies),
      proven_(problem.universe(), &problem.dependencies),
      budget_(options,
              problem.dependencies.id_count() + problem.schemas.id_count(),
              dependencies_and_closures_, proven_),
      schema_marks_(problem.schemas.size()),
      state_(problem.schemas.size()),
      found_marks_(problem.schemas.size()) {
  known_slack_ = options.known_slack;
  grown_core_credit_ = options.grown_core_trials;
  pair_core_credit_ = options.pair_core_trials;
  const std::size_t universe = problem.universe();

  schemas_of_ = holders_by_id(problem.schemas, universe);
  for (std::size_t id = 0; id < universe; ++id) {
    most_schemas_of_ = std::max(most_schemas_of_, schemas_of_.size_of(id));
  }

  const auto count = static_cast<std::uint32_t>(problem.dependencies.size());
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    dependencies_and_closures_.add_shared(dep);
  }
  determined_.assign(words_for(universe), 0);
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    for (AttributeId id : problem.dependencies.right(dep)) {
      set_bit(determined_, id);
    }
  }

  // A sub-schema whose intersection with z is empty adds closure(∅) ∩ r;
  // that part is the same for every search and is added up front.
  dependencies_and_closures_.start(look_, {});
  dependencies_and_closures_.propagate(look_);
  empty_closure_ = look_.members;
  std::sort(empty_closure_.begin(), empty_closure_.end());
  for (AttributeId id : empty_closure_) {
    if (in_some_schema(id)) base_.push_back(id);
  }

  if (options.modes.explain && problem.name_of_id.size() == universe) {
    later_copy_.assign(words_for(universe), 0);
    for (AttributeId id = 1; id < universe; ++id) {
      if (problem.name_of_id[id] == problem.name_of_id[id - 1]) {
        set_bit(later_copy_, id);
      }
    }
  }
  memoized_.assign(universe, false);
  if (options.modes.certify) unit_fact_.assign(universe, kNoFact);
  settled_.assign(count, false);
  in_proven_.assign(count, false);
  const bool holders = options.modes.explain || options.modes.holding_schemas ||
                       options.modes.certify;
  if (holders) holding_schema_.assign(count, kNoSchema);
  std::vector<std::uint32_t> settled;
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    if (!options.settle_within_schema && !holders) break;
    const std::uint32_t holder = within_one_schema(dep);
    if (holder == kNoSchema) continue;
    if (holders) holding_schema_[dep] = holder;
    if (options.settle_within_schema) {
      settled_[dep] = true;
      settled.push_back(dep);
      assert(audit_.grows_to(problem.dependencies.left(dep),
                             problem.dependencies.right(dep)));
      proven_.add_shared(dep);
      in_proven_[dep] = true;
    }
  }
  // Searches start from the dependencies not settled here, and bounds are
  // kept for the first ids of their left sides.
  {
    std::vector<std::uint64_t> first(words_for(universe), 0);
    for (std::uint32_t dep = 0; dep < count; ++dep) {
      IdSpan left = problem.dependencies.left(dep);
      if (!settled_[dep] && !left.empty()) set_bit(first, left.front());
    }
    for (AttributeId id = 0; id < universe; ++id) {
      if (has_bit(first, id)) bound_keys_.push_back(id);
    }
  }
  // Over a small universe, what every id grows to under the dependencies
  // settled so far is found in one go, for far less than a closure an id.
  if (options.memoize && options.unit_closures &&
      universe <= options.unit_closure_limit) {
    unit_ = unit_closures(problem.dependencies, settled, universe,
                          options.modes.explain || options.modes.certify);
    for (AttributeId id = 0; id < universe; ++id) {
      memoized_[id] = true;
      const IdList& closure = unit_.closures[id];
      if (closure.size() > 1 && budget_.memos_afford(closure.size() + 1)) {
        assert(audit_.grows_to(IdSpan(&id, 1), closure));
        if (options.modes.certify) certify_unit_closure(id, closure);
        proven_.add_set_rule(IdSpan(&id, 1), proven_.add_set(closure));
      }
    }
    unit_.closures = {};
    if (options.modes.certify && !options.modes.explain) {
      unit_.rule = {};
      unit_.order = {};
    }
  } else if (options.modes.explain) {
    // Single ids' closures found one by one carry no account of how.
    memoized_.assign(universe, true);
  }
}

std::uint32_t PreservationSearch::within_one_schema(std::uint32_t dep) const {
  const IdSpan sides[] = {problem_.dependencies.left(dep),
                          problem_.dependencies.right(dep)};
  auto schemas_of = [this](AttributeId id) { return schemas_of_[id]; };
  // Only the sub-schemas of its rarest id can hold the whole dependency.
  AttributeId rarest = sides[1].front();
  for (IdSpan side : sides) {
    for (AttributeId id : side) {
      if (schemas_of(id).size() < schemas_of(rarest).size()) rarest = id;
    }
  }
  for (std::uint32_t r : schemas_of(rarest)) {
    IdSpan schema = problem_.schemas[r];
    auto holds = [&schema](IdSpan side) {
      return std::all_of(side.begin(), side.end(), [&](AttributeId id) {
        return std::binary_search(schema.begin(), schema.end(), id);
      });
    };
    if (holds(sides[0]) && holds(sides[1])) return r;
  }
  return kNoSchema;
}

bool PreservationSearch::decide(std::uint32_t dep) {
  derivable_ = UINT32_MAX;
  if (settled_[dep]) return true;
  const bool preserved =
      decide_target(problem_.dependencies.left(dep),
                    problem_.dependencies.right(dep), {&dep, 1});
  assert(audit_.decided(problem_.dependencies.left(dep),
                        problem_.dependencies.right(dep), preserved));
  if (preserved) derivable_ = dep;
  return preserved;
}

bool PreservationSearch::decide_together(std::span<const std::uint32_t> deps,
                                         std::vector<bool>* preserved_each) {
  assert(!deps.empty());
  derivable_ = UINT32_MAX;
  // Ids of X that no sub-schema holds are never in any z ∩ r, so the grown
  // set of X is they and the grown set of the rest.
  group_left_.clear();
  for (AttributeId id : problem_.dependencies.left(deps.front())) {
    if (in_some_schema(id)) group_left_.push_back(id);
  }
  group_target_.clear();
  for (std::uint32_t dep : deps) {
    if (settled_[dep]) continue;
    const IdSpan left = problem_.dependencies.left(dep);
    for (AttributeId id : problem_.dependencies.right(dep)) {
      if (std::find(left.begin(), left.end(), id) == left.end()) {
        group_target_.push_back(id);
      }
    }
  }
  if (group_target_.empty()) return true;
  std::sort(group_target_.begin(), group_target_.end());
  group_target_.erase(std::unique(group_target_.begin(), group_target_.end()),
                      group_target_.end());
  const bool preserved = decide_target(group_left_, group_target_, deps);
  assert(!preserved || audit_.grows_to(group_left_, group_target_));
  if (!preserved && preserved_each != nullptr && !options_.modes.explain) {
    members_in_fixpoint(deps, *preserved_each);
  }
  return preserved;
}

// A failed search ends at the fixpoint, the grown set of the group's left
// side, so each member is decided by it: on groups that each fail on one
// lost member, each other member searched alone walked the same grown set
// again.
void PreservationSearch::members_in_fixpoint(
    std::span<const std::uint32_t> deps, std::vector<bool>& each) {
  each.assign(deps.size(), false);
  for (std::size_t k = 0; k < deps.size(); ++k) {
    const std::uint32_t dep = deps[k];
    if (settled_[dep]) continue;
    const IdSpan left = problem_.dependencies.left(dep);
    group_target_.clear();
    bool held = true;
    for (AttributeId id : problem_.dependencies.right(dep)) {
      if (std::find(left.begin(), left.end(), id) != left.end()) continue;
      if (!in_run(grown_, id)) {
        held = false;
        break;
      }
      group_target_.push_back(id);
    }
    if (!held) continue;
    each[k] = true;
    assert(audit_.grows_to(left, problem_.dependencies.right(dep)));
    // Not added to the known rules: the member searched alone next would
    // use it before the check has taken its claim.
    if (options_.modes.certify) certify_search(group_target_, {&dep, 1});
  }
}

void PreservationSearch::begin_search(IdSpan left) {
  if (budget_.closures_full()) empty_closures();
  if (budget_.proven_full()) empty_proven();
  decision_.left = left;
  decision_.known_step = options_.known_pause;
  decision_.bounded = false;
  decision_.bound_exact = false;
  decision_.tighten = false;
  decision_.short_looks = 0;
  decision_.bound_set = kNoSet;
  decision_.counted = 0;
  decision_.queue.clear();
  decision_.deferred.clear();
  decision_.crowded_joined.clear();
  decision_.found_from_missing = false;
  decision_.looks.clear();
  decision_.look_ids.clear();
  decision_.look_facts.clear();
  decision_.look_committed.clear();
  schema_marks_.clear_all();
  drop_kept_looks();
}

bool PreservationSearch::decide_target(IdSpan left, IdSpan target,
                                       std::span<const std::uint32_t> deps) {
  begin_search(left);
  if (options_.memoize) memoize(left);
  if (options_.bound_looks && options_.store_closures) reuse_bound(left);
  // Set before start, which fires the rules with no left side.
  grown_.keep_reasons = options_.modes.explain || options_.modes.certify;
  RunLimits limits;
  limits.limit_set_walks = true;
  limits.set_walk_slack = options_.set_walk_slack;
  // The known rules only speed the search up, so a run of them that meets
  // far more rules than it gains ids gives up, and the looks go on alone:
  // over many dependencies and few attributes a whole closure under them
  // costs as much as all of them.
  limits.visit_limit = known_slack_;
  limits.visits_per_member =
      known_slack_ == SIZE_MAX ? 0 : options_.known_visits_per_id;
  limit_by_bound(limits);
  // Cores cost every firing a pass over its left side, so searches stop
  // keeping them once grown_core_trials in a row needed all of X.
  limits.keep_cores = options_.grown_set_rules && !options_.modes.explain &&
                      grown_core_credit_ > 0 &&
                      keep_cores(decision_.left.size(), false);
  proven_.start(grown_, target, limits);
  grown_.pause_at = options_.known_pause;
  add_start(grown_, decision_.left);
  grown_.source = encode({ReasonKind::kStart, kBaseReason});
  for (AttributeId id : base_) add_to_run(grown_, id);
  const bool preserved = search(deps);
  if (preserved && options_.modes.certify) certify_search(target, deps);
  if (preserved && grown_.limits.keep_cores) add_grown_rule(target);
  remove_left_from_saturation();
#ifndef NDEBUG
  check_invariants();
#endif
  return preserved;
}

bool PreservationSearch::search(std::span<const std::uint32_t> deps) {
  // What proven_ alone gives adds nothing to proven_.
  if (proven_.propagate(grown_)) return true;
  if (grown_.saturated) return false;
  const bool gave_up = grown_.aborted;
  // A run of the known rules that cost more than a few visits an id of z
  // meets many rules: the bound computed now lets such runs of later
  // searches stop once they are saturated. Once a bound found no room
  // among the stored closures, which only grow, later ones are not computed
  // for that: on the subset ladder each probe's run of 1,500 names cost a
  // few visits more than that per id, and a bound for each took a third of
  // the instructions.
  if (!decision_.bounded && options_.bound_looks && !bound_unstored_ &&
      (gave_up || grown_.visits > allowance(options_.look_slack,
                                            options_.look_visits_per_id,
                                            grown_.members.size()))) {
    compute_bound();
  }
  count_joined_ids();
  for (std::size_t head = 0;; ++head) {
    if (head == decision_.queue.size()) {
      if (decision_.deferred.empty() && decision_.crowded_joined.empty()) {
        return false;
      }
      // The looks put off are needed after all, and the bound with them;
      // the bound also finds the sub-schemas that the crowded ids were not
      // counted in.
      if (!decision_.bounded) compute_bound();
      if (!decision_.crowded_joined.empty()) find_from_missing();
      for (std::uint32_t r : decision_.deferred) {
        if (!state_[r].queued) {
          state_[r].queued = true;
          decision_.queue.push_back(r);
        }
      }
      decision_.deferred.clear();
      if (head == decision_.queue.size()) return false;
    }
    std::uint32_t r = decision_.queue[head];
    state_[r].queued = false;
    const SchemaState& state = state_[r];
    if (state.in_z == state.looked_at) continue;
    if (state.in_bound == kUncounted) count_bound(r);
    if (state.in_z == state.in_bound) {
      continue;
    }
    if (!look(r)) {
      decision_.deferred.push_back(r);
      continue;
    }
    if (decision_.tighten) {
      // The stored closure's saturation no longer holds for z's run.
      remove_left_from_saturation();
      grown_.limits.saturation = nullptr;
      decision_.tighten = false;
      compute_bound();
    }
    if (grown_.pause_at != SIZE_MAX) {
      decision_.known_step = std::max<std::size_t>(
          1, allowance(0, options_.known_pause_growth, decision_.known_step));
      grown_.pause_at = allowance(grown_.processed, 1, decision_.known_step);
    }
    if (grown_.missing == 0 || proven_.propagate(grown_)) {
      if (options_.apply_proven) {
        for (std::uint32_t dep : deps) {
          if (settled_[dep]) continue;
          assert(audit_.grows_to(problem_.dependencies.left(dep),
                                 problem_.dependencies.right(dep)));
          proven_.add_shared(dep);
          in_proven_[dep] = true;
        }
      }
      return true;
    }
    if (grown_.saturated) return false;
    count_joined_ids();
  }
}

#ifndef NDEBUG
void PreservationSearch::check_invariants() const {
  budget_.check_within_caps();
  const IdList& z = grown_.members;
  assert(decision_.counted <= z.size());
  // Set by a look, and acted on as soon as the look returns.
  assert(!decision_.tighten);
  assert(decision_.bounded ||
         (!decision_.bound_exact && decision_.bound_set == kNoSet));
  assert(!decision_.found_from_missing || decision_.crowded_joined.empty());
  for (const std::vector<std::uint32_t>* list :
       {&decision_.queue, &decision_.deferred}) {
    for (std::uint32_t r : *list) {
      assert(r < schema_count() && schema_marks_.marked(r));
    }
  }
  // Each kept look in use on its own sub-schema, its cursors within z and
  // its run.
  for (const KeptLook& kept : kept_) {
    if (kept.schema == kNoSchema) continue;
    assert(kept.marked == kept.schema && kept.given.has_value());
    assert(schema_marks_.marked(kept.schema));
    assert(kept.fed <= z.size());
    assert(kept.seen <= kept.run.members.size());
    assert(kept.start.size() <= schema(kept.schema).size());
    assert(std::count_if(kept_.begin(), kept_.end(), [&](const KeptLook& k) {
             return k.schema == kept.schema;
           }) == 1);
  }
  // The saturation holds the loaded bound's ids in some sub-schema alone.
  assert(loaded_bound_ != kNoSet || saturation_.empty());
  if (!saturation_.empty()) {
    std::size_t bits = 0;
    for (std::uint64_t word : saturation_) {
      bits += static_cast<std::size_t>(std::popcount(word));
    }
    assert(bits == saturation_size_);
  }
  // Each sub-schema's counts against z, recounted where that costs little
  // beside the search: the ids of z counted so far that it holds, which
  // in_z may lack only where crowded ids went uncounted.
  if (problem_.schemas.id_count() > kMostRecountedIds) return;
  std::vector<std::uint32_t> held(schema_count(), 0);
  for (std::size_t k = 0; k < decision_.counted; ++k) {
    for (std::uint32_t r : schemas_of_[z[k]]) ++held[r];
  }
  const bool none_crowded = most_schemas_of_ <= options_.crowded_schemas;
  std::vector<bool> in_queue(schema_count(), false);
  for (std::uint32_t r : decision_.queue) {
    if (state_[r].queued) in_queue[r] = true;
  }
  for (std::uint32_t r = 0; r < schema_count(); ++r) {
    if (!schema_marks_.marked(r)) {
      assert(held[r] == 0 || !none_crowded);
      continue;
    }
    const SchemaState& state = state_[r];
    const std::size_t size = schema(r).size();
    assert(none_crowded ? state.in_z == held[r] : state.in_z <= held[r]);
    assert(state.looked_at == UINT32_MAX || state.looked_at <= size);
    assert(state.in_bound == kUncounted || state.in_bound <= size);
    // A sub-schema marked as queued waits in the queue.
    assert(!state.queued || in_queue[r]);
  }
}
#endif

IdList PreservationSearch::grown_set() const {
  IdList members = grown_.members;
  std::sort(members.begin(), members.end());
  return members;
}

PreservationSearch::Source PreservationSearch::source_of(
    std::uint32_t entry) const {
  const RuleIndex::EntryRule rule = proven_.entry_rule(entry);
  if (rule.shared) {
    return {true, rule.rule, problem_.dependencies.left(rule.rule)};
  }
  return {false, lemma_schema_[rule.rule], proven_.own_left(rule.rule)};
}

PreservationSearch::Look PreservationSearch::look_record(
    std::uint32_t k) const {
  const LookRecord& look = decision_.looks[k];
  return {look.schema,
          IdSpan(decision_.look_ids)
              .subspan(look.start_begin, look.start_end - look.start_begin)};
}

std::uint32_t PreservationSearch::first_schema_of(AttributeId id) const {
  assert(schemas_of_.size_of(id) != 0);
  return schemas_of_[id].front();
}

}  // namespace tiskorumo
