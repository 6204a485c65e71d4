// Certify mode: every answer, and every fact that the search learns, handed
// over as a fact of a certificate (certificate.h), its steps traced back
// through the reasons that a run kept, so that a checker that shares
// nothing with the search can replay it at the cost of the search's own
// work.
//
// Facts of F are the rules of dependencies_and_closures_: each rule to a
// stored set is traced from the run that made it, as it is made, since the
// run is gone after. A rule with a core claims for the core only the set's
// ids outside its left side, which is all that the members it adds need.
// Facts of G are the decisions, the grown-set rules and single ids'
// closures, traced as they are made, and the lemmas, made when first needed
// from the fact of F that their look made. A look's fact of F is made
// aside as it looks and committed only where a kept lemma or a decision's
// fact uses it. A rule that reaches a stored set through a rule that fired
// it rests on that rule's fact, its base, and names only the ids it adds
// beyond it.
//
// A decision's fact starts from X and follows each id's first reason. A
// fact from a part C of a run's start, as a grown-set rule or a core's, claims
// only the members whose cores lie within C's groups: each follows the
// first reason, at its joining or at a later firing that narrowed its core,
// whose core lies within those groups. A firing's left ids had cores within
// its own then, and took their reasons before it, so the steps replay in
// the order of those times.
#include <algorithm>
#include <array>
#include <cassert>

#include "analysis/closures/reason.h"
#include "analysis/preservation/preservation_search.h"

namespace tiskorumo {

std::uint32_t PreservationSearch::rule_fact(std::uint32_t rule,
                                            std::uint32_t entry) {
  std::uint32_t& fact = rule_fact_[rule];
  if (fact != kNoFact) return fact;
  // A lemma: what a look at its sub-schema gained from its left side, as
  // the fact of F that the look made shows.
  const std::uint32_t schema = lemma_schema_[rule];
  assert(schema != kNoSchema);
  const IdSpan left = proven_.own_left(rule);
  const IdSpan right = proven_.entry_right(entry);
  fact = certificate_.begin_fact(FactLevel::kGrown, left, right);
  certificate_.add_step(ProofStepKind::kLook, schema, lemma_via_[rule], left,
                        right);
  return fact;
}

void PreservationSearch::certify_unit_closure(AttributeId id,
                                              const IdList& closure) {
  // Each id of the closure with the settled dependency that first added
  // it, in the order they were reached.
  const std::size_t universe = problem_.universe();
  struct Reached {
    std::uint32_t order, dependency;
    AttributeId id;
  };
  std::vector<Reached> reached;
  for (AttributeId b : closure) {
    if (b == id) continue;
    const std::size_t at = std::size_t{id} * universe + b;
    reached.push_back({unit_.order[at], unit_.rule[at], b});
  }
  std::sort(reached.begin(), reached.end(),
            [](const Reached& x, const Reached& y) {
              return x.order != y.order ? x.order < y.order : x.id < y.id;
            });
  std::vector<std::pair<std::uint32_t, IdList>> steps;
  for (const Reached& add : reached) {
    if (steps.empty() || steps.back().first != add.dependency) {
      steps.push_back({add.dependency, {}});
    }
    steps.back().second.push_back(add.id);
  }
  unit_fact_[id] =
      certificate_.begin_fact(FactLevel::kGrown, IdSpan(&id, 1), closure);
  for (const auto& [dep, ids] : steps) {
    certificate_.add_step(ProofStepKind::kDependency, dep, holding_schema_[dep],
                          {}, ids);
  }
}

IdSpan PreservationSearch::closure_fact_left(std::uint32_t rule) const {
  const RuleIndex::SetRule sides = dependencies_and_closures_.set_rule(rule);
  return sides.core.empty() ? sides.left : sides.core;
}

std::uint32_t PreservationSearch::trace_fact(const ClosureRun& run,
                                             TracedIndex index, IdSpan left,
                                             IdSpan right, std::uint64_t groups,
                                             FiredSet fired,
                                             Certificate* into) {
  assert(run.keep_reasons && run.reasons.size() == run.members.size());
  Certificate& certificate = into != nullptr ? *into : certificate_;
  const std::size_t universe = problem_.universe();
  if (trace_needed_.size() != universe) trace_needed_.resize(universe);
  const IdList& members = run.members;
  const bool narrow = groups != ~std::uint64_t{0} && run.limits.keep_cores &&
                      run.first_cores.size() == members.size();
  // The narrowings by id, for the ids whose first reason needs more groups.
  trace_narrowed_.clear();
  if (narrow) {
    for (std::size_t k = 0; k < run.narrowings.size(); ++k) {
      trace_narrowed_.push_back(k);
    }
    std::stable_sort(trace_narrowed_.begin(), trace_narrowed_.end(),
                     [&run](std::size_t x, std::size_t y) {
                       return run.narrowings[x].id < run.narrowings[y].id;
                     });
  }
  auto within = [groups](std::uint64_t core) {
    return (core | groups) == groups;
  };

  trace_needed_.clear_all();
  trace_stack_.clear();
  for (AttributeId id : left) trace_needed_.mark(id);
  auto need = [this](IdSpan ids) {
    for (AttributeId id : ids) {
      if (trace_needed_.mark(id)) trace_stack_.push_back(id);
    }
  };
  // The ids claimed that a fired set covers come from its fact, the fact's
  // base, once its left side is reached; the others are traced through
  // the run, as is that left side.
  trace_right_.clear();
  for (AttributeId id : right) {
    if (fired.fact == kNoFact || !fired.covers(id)) {
      trace_right_.push_back(id);
      need(IdSpan(&id, 1));
    }
  }
  if (fired.fact != kNoFact) need(fired.left);

  // Back from what is needed, each id through the reason chosen for it:
  // the place it joined, or a narrowing; a reason's left side is needed
  // once, as far as a few slots of the last reasons seen tell.
  constexpr std::size_t kRecent = 64;
  std::array<std::uint32_t, kRecent> recent;
  recent.fill(UINT32_MAX);
  trace_places_.clear();
  trace_late_.clear();
  while (!trace_stack_.empty()) {
    const AttributeId id = trace_stack_.back();
    trace_stack_.pop_back();
    if (!in_run(run, id)) continue;  // the checker finds it missing
    const std::size_t position = run.place_of[id];
    std::uint32_t reason = run.reasons[position];
    bool late = false;
    if (narrow && !within(run.first_cores[position])) {
      auto it = std::lower_bound(trace_narrowed_.begin(), trace_narrowed_.end(),
                                 id, [&run](std::size_t k, AttributeId value) {
                                   return run.narrowings[k].id < value;
                                 });
      for (; it != trace_narrowed_.end() && run.narrowings[*it].id == id;
           ++it) {
        if (within(run.narrowings[*it].core)) {
          reason = run.narrowings[*it].reason;
          trace_late_.push_back(*it);
          late = true;
          break;
        }
      }
    }
    const Reason decoded = decode(reason);
    if (decoded.kind == ReasonKind::kStart && decoded.value != kBaseReason) {
      continue;  // a start id outside left: the checker finds it missing
    }
    if (!late) trace_places_.push_back(static_cast<std::uint32_t>(position));
    std::uint32_t& slot = recent[(reason * 0x9e3779b9u) >> 26];
    if (slot == reason) continue;
    slot = reason;
    if (decoded.kind == ReasonKind::kUnitSet) {
      const AttributeId unit = decoded.value;
      need(IdSpan(&unit, 1));
    } else {
      need(reason_left(index, decoded));
    }
  }

  // The adds in the order their reasons took effect: the k-th narrowing,
  // made while the run held time members, came after the member of place
  // time - 1 joined and before the one of place time, and after the
  // narrowings before it. Adds in a row of one reason are one step; a
  // firing adds its ids in a row.
  std::sort(trace_places_.begin(), trace_places_.end());
  std::sort(trace_late_.begin(), trace_late_.end());
  trace_adds_.clear();
  {
    std::size_t late = 0;
    for (std::uint32_t position : trace_places_) {
      for (; late < trace_late_.size() &&
             run.narrowings[trace_late_[late]].time <= position;
           ++late) {
        const ClosureRun::Narrowing& n = run.narrowings[trace_late_[late]];
        trace_adds_.push_back({n.reason, n.id});
      }
      trace_adds_.push_back({run.reasons[position], members[position]});
    }
    for (; late < trace_late_.size(); ++late) {
      const ClosureRun::Narrowing& n = run.narrowings[trace_late_[late]];
      trace_adds_.push_back({n.reason, n.id});
    }
  }
  // The steps' facts are made before the fact that uses them: lemmas' and
  // looks' facts as they are first met.
  trace_steps_.clear();
  for (std::size_t begin = 0; begin < trace_adds_.size();) {
    const std::uint32_t reason = trace_adds_[begin].reason;
    const Reason decoded = decode(reason);
    std::size_t end = begin + 1;
    // A base id is a step of its own.
    if (decoded.kind != ReasonKind::kStart) {
      while (end < trace_adds_.size() && trace_adds_[end].reason == reason) {
        ++end;
      }
    }
    trace_steps_.push_back(
        {step_of(index, decoded, trace_adds_[begin].id), begin, end});
    begin = end;
  }
  std::sort(trace_right_.begin(), trace_right_.end());
  const std::uint32_t fact = certificate.begin_fact(
      index == TracedIndex::kProven ? FactLevel::kGrown : FactLevel::kGiven,
      left, trace_right_, fired.fact);
  for (const TraceStep& step : trace_steps_) {
    trace_ids_.clear();
    for (std::size_t k = step.begin; k < step.end; ++k) {
      trace_ids_.push_back(trace_adds_[k].id);
    }
    std::sort(trace_ids_.begin(), trace_ids_.end());
    certificate.add_step(step.step.kind, step.step.index, step.step.detail,
                         step.step.from, trace_ids_);
  }
  return fact;
}

IdSpan PreservationSearch::reason_left(TracedIndex index, Reason reason) const {
  switch (reason.kind) {
    case ReasonKind::kStart:
      return {};
    case ReasonKind::kCaller: {
      const LookRecord& look = decision_.looks[reason.value];
      return IdSpan(decision_.look_ids)
          .subspan(look.start_begin, look.start_end - look.start_begin);
    }
    case ReasonKind::kEntry: {
      if (index == TracedIndex::kKept) {
        return problem_.dependencies.left(reason.value);
      }
      const RuleIndex& rules =
          index == TracedIndex::kProven ? proven_ : dependencies_and_closures_;
      const RuleIndex::EntryRule rule = rules.entry_rule(reason.value);
      if (rule.shared) return problem_.dependencies.left(rule.rule);
      if (index == TracedIndex::kProven) return proven_.own_left(rule.rule);
      return closure_fact_left(rule.rule);
    }
    case ReasonKind::kUnitSet:
      return {};  // its id, which the caller needs
  }
  return {};
}

PreservationSearch::TraceStep::Step PreservationSearch::step_of(
    TracedIndex index, Reason reason, AttributeId id) {
  switch (reason.kind) {
    case ReasonKind::kStart: {
      // An id of closure(∅) that a sub-schema holds.
      const bool listed = schemas_of_.size_of(id) != 0;
      return {ProofStepKind::kLook,
              listed ? first_schema_of(id) : kAloneSchema,
              kNoFact,
              {}};
    }
    case ReasonKind::kCaller: {
      const LookRecord& look = decision_.looks[reason.value];
      return {ProofStepKind::kLook, look.schema, commit_look(look.via),
              reason_left(index, reason)};
    }
    case ReasonKind::kEntry: {
      if (index == TracedIndex::kKept) {
        return {ProofStepKind::kDependency, reason.value, kNoSchema, {}};
      }
      const RuleIndex& rules =
          index == TracedIndex::kProven ? proven_ : dependencies_and_closures_;
      const RuleIndex::EntryRule rule = rules.entry_rule(reason.value);
      if (rule.shared) {
        const bool grown = index == TracedIndex::kProven;
        return {ProofStepKind::kDependency,
                rule.rule,
                grown && settled_[rule.rule] ? holding_schema_[rule.rule]
                                             : kNoSchema,
                {}};
      }
      if (index == TracedIndex::kProven) {
        return {ProofStepKind::kFact,
                rule_fact(rule.rule, reason.value),
                kNoSchema,
                {}};
      }
      return {
          ProofStepKind::kFact, closure_rule_fact_[rule.rule], kNoSchema, {}};
    }
    case ReasonKind::kUnitSet:
      return {ProofStepKind::kFact,
              index == TracedIndex::kProven ? unit_fact_[reason.value]
                                            : closure_unit_fact_[reason.value],
              kNoSchema,
              {}};
  }
  return {ProofStepKind::kFact, kNoFact, kNoSchema, {}};
}

std::uint32_t PreservationSearch::trace_look(const ClosureRun& run,
                                             TracedIndex index, IdSpan from,
                                             std::uint64_t groups) {
  // The looks' facts of one decision take at most the lemmas' share of the
  // budget: on the star of 2,000, whose first decision looks at every
  // sub-schema and walks the chain each time, they took 125 MB. A look
  // past it has no fact, and the checker finds what it adds by a closure
  // of its own, where a proof uses it.
  if (!budget_.looks_fit(decision_.look_facts.id_count())) return kNoFact;
  decision_.look_committed.push_back(kNoFact);
  return trace_fact(run, index, from, gained_, groups, {},
                    &decision_.look_facts) -
         decision_.look_facts.first_fact();
}

std::uint32_t PreservationSearch::commit_look(std::uint32_t look_fact) {
  if (look_fact == kNoFact) return kNoFact;
  std::uint32_t& committed = decision_.look_committed[look_fact];
  if (committed == kNoFact) {
    committed = certificate_.copy_fact(decision_.look_facts, look_fact);
  }
  return committed;
}

void PreservationSearch::certify_search(IdSpan target,
                                        std::span<const std::uint32_t> deps) {
  IdList claim(target.begin(), target.end());
  std::sort(claim.begin(), claim.end());
  const std::uint32_t fact =
      options_.modes.forge_certificates
          ? certificate_.begin_fact(FactLevel::kGrown, decision_.left, claim)
          : trace_fact(grown_, TracedIndex::kProven, decision_.left, target,
                       ~std::uint64_t{0});
  std::vector<std::uint32_t> claimed;
  for (std::uint32_t dep : deps) {
    if (!settled_[dep]) claimed.push_back(dep);
  }
  certificate_.claim(fact, claimed);
}

FiredSet PreservationSearch::fired_set(std::uint32_t rule, AttributeId id,
                                       bool core_set) const {
  if (rule == kNoRule) {
    return {closure_unit_fact_.empty() ? kNoFact : closure_unit_fact_[id],
            IdList{id},
            dependencies_and_closures_.set_members(
                dependencies_and_closures_.unit_set(id)),
            {}};
  }
  const RuleIndex::SetRule sides = dependencies_and_closures_.set_rule(rule);
  const IdSpan left = sides.core.empty() ? sides.left : sides.core;
  // The rule's core set is its core with what its fact gives.
  if (core_set) {
    return {closure_rule_fact_[rule],
            IdList(left.begin(), left.end()),
            dependencies_and_closures_.set_members(sides.core_set),
            {}};
  }
  const IdSpan set = dependencies_and_closures_.set_members(sides.set);
  return {closure_rule_fact_[rule], IdList(left.begin(), left.end()), set,
          sides.core.empty() ? IdSpan() : sides.left};
}

std::uint32_t PreservationSearch::certify_closure_rule(
    const ClosureRun& run, IdSpan left, std::uint32_t set, IdSpan outside_of,
    std::uint64_t groups, FiredSet fired) {
  const IdSpan members = dependencies_and_closures_.set_members(set);
  auto claimed = [&](AttributeId id) {
    return !std::binary_search(outside_of.begin(), outside_of.end(), id);
  };
  IdList right;
  if (fired.fact != kNoFact && fired.set.data() == members.data() &&
      fired.set.size() == members.size()) {
    // The fired set's fact gives all of it but its own left side and what
    // it leaves out: only those ids need tracing, and they are few.
    for (IdSpan part : {IdSpan(fired.left), fired.outside_of}) {
      for (AttributeId id : part) {
        if (claimed(id) &&
            std::binary_search(members.begin(), members.end(), id)) {
          right.push_back(id);
        }
      }
    }
    std::sort(right.begin(), right.end());
    right.erase(std::unique(right.begin(), right.end()), right.end());
  } else {
    for (AttributeId id : members) {
      if (claimed(id)) right.push_back(id);
    }
  }
  return trace_fact(run, TracedIndex::kClosures, left, right, groups,
                    std::move(fired));
}

}  // namespace tiskorumo
