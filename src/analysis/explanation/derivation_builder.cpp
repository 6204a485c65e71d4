#include "analysis/explanation/derivation_builder.h"

#include <algorithm>
#include <cassert>

#include "analysis/closures/rule_index.h"
#include "analysis/closures/unit_closures.h"

namespace tiskorumo {

DerivationBuilder::DerivationBuilder(const Problem& problem)
    : problem_(problem),
      needed_(problem.universe()),
      reached_(problem.universe()),
      derived_(problem.universe()) {}

// How target is reached from the single id a under the dependencies that
// lie within single sub-schemas: the rule that added it, after its left
// side.
void DerivationBuilder::expand(const PreservationSearch& search, AttributeId a,
                               AttributeId target, std::size_t member) {
  const RuleSides& deps = problem_.dependencies;
  const UnitClosures& unit = search.single_id_closures();
  const std::size_t universe = problem_.universe();
  reached_.clear_all();
  reached_.mark(a);
  expanding_.assign(1, target);
  while (!expanding_.empty()) {
    AttributeId b = expanding_.back();
    expanding_.pop_back();
    if (!reached_.mark(b)) continue;
    const std::size_t at = std::size_t{a} * universe + b;
    const std::uint32_t rule = unit.rule[at];
    assert(rule != UnitClosures::kNoRule);
    pending_adds_.push_back(
        {(std::uint64_t{2} << 62) | (std::uint64_t{a} << 32) | rule, member,
         unit.order[at], StepKind::kDependency, rule, deps.left(rule), b});
    for (AttributeId l : deps.left(rule)) expanding_.push_back(l);
  }
}

void DerivationBuilder::build(const PreservationSearch& search,
                              std::uint32_t dep, Derivations& out) {
  const RuleSides& deps = problem_.dependencies;
  const ClosureRun& grown = search.grown_run();
  assert(search.derivable(dep) && grown.keep_reasons &&
         grown.reasons.size() == grown.members.size());
  needed_.clear_all();
  pending_.clear();
  pending_adds_.clear();
  for (AttributeId id : deps.right(dep)) needed_.mark(id);
  auto need = [this](IdSpan ids) {
    for (AttributeId id : ids) needed_.mark(id);
  };

  const IdList& members = grown.members;
  for (std::size_t i = members.size(); i-- > 0;) {
    const AttributeId m = members[i];
    if (!needed_.marked(m)) continue;
    const Reason reason = decode(grown.reasons[i]);
    switch (reason.kind) {
      case ReasonKind::kStart:
        if (reason.value == PreservationSearch::kBaseReason) {
          pending_adds_.push_back({(std::uint64_t{3} << 62) | m,
                                   i,
                                   0,
                                   StepKind::kSubSchema,
                                   search.first_schema_of(m),
                                   {},
                                   m});
        }
        break;
      case ReasonKind::kCaller: {
        const PreservationSearch::Look look = search.look_record(reason.value);
        pending_adds_.push_back({grown.reasons[i], i, 0, StepKind::kSubSchema,
                                 look.schema, look.start, m});
        need(look.start);
        break;
      }
      case ReasonKind::kEntry: {
        const PreservationSearch::Source source =
            search.source_of(reason.value);
        pending_adds_.push_back(
            {grown.reasons[i], i, 0,
             source.dependency ? StepKind::kDependency : StepKind::kSubSchema,
             source.index, source.left, m});
        need(source.left);
        break;
      }
      case ReasonKind::kUnitSet:
        needed_.mark(reason.value);
        expand(search, reason.value, m, i);
        break;
    }
  }

  std::sort(pending_adds_.begin(), pending_adds_.end(),
            [](const PendingAdd& a, const PendingAdd& b) {
              return a.key != b.key ? a.key < b.key : a.id < b.id;
            });
  for (std::size_t begin = 0; begin < pending_adds_.size();) {
    std::size_t end = begin;
    std::size_t member = pending_adds_[begin].member;
    while (end < pending_adds_.size() &&
           pending_adds_[end].key == pending_adds_[begin].key) {
      member = std::min(member, pending_adds_[end].member);
      ++end;
    }
    pending_.push_back({member, pending_adds_[begin].order, begin, end});
    begin = end;
  }
  // The steps in the order their ids joined; each id is added once, by the
  // first step that adds it.
  std::sort(pending_.begin(), pending_.end(),
            [](const PendingStep& x, const PendingStep& y) {
              return x.member != y.member ? x.member < y.member
                                          : x.order < y.order;
            });
  derived_.clear_all();
  for (AttributeId id : deps.left(dep)) derived_.mark(id);
  out.begin(dep);
  for (const PendingStep& step : pending_) {
    step_adds_.clear();
    for (std::size_t k = step.adds_begin; k < step.adds_end; ++k) {
      if (derived_.mark(pending_adds_[k].id)) {
        step_adds_.push_back(pending_adds_[k].id);
      }
    }
    if (step_adds_.empty()) continue;
    const PendingAdd& source = pending_adds_[step.adds_begin];
    out.add(source.kind, source.index, source.from, step_adds_);
  }
}

}  // namespace tiskorumo
