/*
 * Runs a closure with reasons kept, then reads the record twice: backward from the target to mark
 * the ids and rules it rests on, and forward to group needed ids under the rule that added them.
 * The index and step_ are set up once and reused by later calls.
 */
#include "analysis/closures/closure_trace.h"

#include <algorithm>

namespace tiskorumo {

std::vector<ClosureStep> ClosureTracer::steps(IdSpan start, IdSpan target) {
  const auto count = static_cast<std::uint32_t>(problem_.dependencies.size());
  if (!index_) {
    index_.emplace(problem_.universe(), &problem_.dependencies);
    for (std::uint32_t dep = 0; dep < count; ++dep) index_->add_shared(dep);
    step_.assign(count, kNoSet);
  }
  RuleIndex& rules = *index_;
  // Set before start, which sizes place_of and already fires the rules with empty left sides.
  run_.keep_reasons = true;
  rules.start(run_, target);
  for (AttributeId id : start) add_to_run(run_, id);
  rules.propagate(run_);
  // Walked back from the target: a member that is needed needs the left
  // side of the rule that added it.
  needed_.assign(problem_.universe(), false);
  for (AttributeId id : target) needed_[id] = true;
  std::vector<std::uint32_t> rule_of(run_.members.size(), kNoSet);
  // A rule fires once its left ids are in, so they stand at smaller k and are marked before the
  // walk comes to them.
  for (std::size_t k = run_.members.size(); k-- > 0;) {
    const AttributeId id = run_.members[k];
    const Reason reason = decode(run_.reasons[k]);
    if (!needed_[id] || reason.kind != ReasonKind::kEntry) continue;
    const RuleIndex::EntryRule entry = rules.entry_rule(reason.value);
    rule_of[k] = entry.rule;
    for (AttributeId left : problem_.dependencies.left(entry.rule)) {
      needed_[left] = true;
    }
  }
  // A rule adds all it adds at once, as one step.
  std::vector<ClosureStep> steps;
  for (std::size_t k = 0; k < run_.members.size(); ++k) {
    const std::uint32_t rule = rule_of[k];
    if (rule == kNoSet) continue;
    if (step_[rule] == kNoSet) {
      step_[rule] = static_cast<std::uint32_t>(steps.size());
      steps.push_back({rule, {}});
    }
    steps[step_[rule]].adds.push_back(run_.members[k]);
  }
  for (ClosureStep& step : steps) {
    // Resetting just the entries used leaves step_ all kNoSet for the next call.
    step_[step.dependency] = kNoSet;
    std::sort(step.adds.begin(), step.adds.end());
  }
  run_.keep_reasons = false;
  return steps;
}

}  // namespace tiskorumo
