// The claims of an explanation, checked against the literal algorithms:
// for the randomized comparison and the differential fuzz target.
#ifndef TISKORUMO_TESTS_EXPLANATION_CHECKS_H_
#define TISKORUMO_TESTS_EXPLANATION_CHECKS_H_

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/attribute_sets.h"
#include "analysis/closures/closure_cache.h"
#include "analysis/explanation/explanation.h"
#include "analysis/explanation/lost_trace.h"
#include "random_inputs.h"
#include "reference_model.h"

namespace tiskorumo {

namespace explanation_checks {

inline AttributeList names_of(const Problem& problem, const IdList& ids) {
  AttributeList names;
  for (AttributeId id : ids) names.emplace_back(problem.name_of_id[id]);
  return names;
}

inline AttributeList names_of(const Problem& problem, IdSpan ids) {
  return names_of(problem, IdList(ids.begin(), ids.end()));
}

inline const Dependency& input_dependency(const DependencyList& dependencies,
                                          std::size_t index) {
  auto it = dependencies.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(index));
  return *it;
}

inline const AttributeList& input_schema(const Decomposition& decomposition,
                                         std::size_t index) {
  auto it = decomposition.begin();
  std::advance(it, static_cast<std::ptrdiff_t>(index));
  return *it;
}

}  // namespace explanation_checks

// Checks every claim of the explanation, gathered within limits, against
// the literal algorithms: the verdict, the accounting, each lost
// dependency's grown set, missing names, rows and the trace of its test,
// the repair, and every step of the derivations with the closure it shows;
// returns the first claim that fails, or "".
inline std::string check_explanation(const RandomCase& c,
                                     const Problem& problem,
                                     const Explanation& explanation,
                                     ClosureCache& closures,
                                     const ExplainLimits& limits) {
  using namespace explanation_checks;
  const DependencyList& deps = c.dependencies;
  if (explanation.preserved() != reference_procedure(c.decomposition, deps)) {
    return "verdict";
  }
  // Every open dependency is held by one sub-schema, derived, or lost.
  std::size_t held = 0;
  for (std::uint32_t holder : explanation.holding_schema) {
    held += holder != kNoSchema;
  }
  if (held + explanation.derived + explanation.lost.size() !=
      problem.dependencies.size()) {
    return "accounting";
  }
  for (std::uint32_t dep = 0; dep < problem.dependencies.size(); ++dep) {
    const std::uint32_t holder = explanation.holding_schema[dep];
    if (holder == kNoSchema) continue;
    const IdSpan schema = problem.schemas[holder];
    for (IdSpan side :
         {problem.dependencies.left(dep), problem.dependencies.right(dep)}) {
      if (!std::includes(schema.begin(), schema.end(), side.begin(),
                         side.end())) {
        return "holding sub-schema";
      }
    }
  }
  if (explanation.derivations.size() !=
      std::min(explanation.derived, limits.full_derivations)) {
    return "derivations within the limit";
  }
  std::vector<char> lost(problem.dependencies.size(), 0);
  Tracer tracer(problem, closures);
  std::size_t kept = 0;
  bool passed_over = false;
  for (const LostDependency& l : explanation.lost) {
    lost[l.dependency] = 1;
    const Dependency& d =
        input_dependency(deps, problem.dependency_origin[l.dependency]);
    const AttributeList expected =
        reference_grown_set(c.decomposition, deps, d);
    AttributeList missing = names_of(problem, l.missing);
    AttributeList missed = d.right;
    for (const std::string& name : expected) {
      auto it = std::find(missed.begin(), missed.end(), name);
      if (it != missed.end()) missed.erase(it);
    }
    if (missing.empty() || missing != missed) return "missing";
    // The grown sets kept are those of the first lost dependencies.
    if (l.grown == kNotKept) {
      passed_over = true;
      continue;
    }
    if (passed_over || ++kept > limits.full_lost) return "grown sets kept";
    AttributeList grown = names_of(problem, explanation.grown_sets[l.grown]);
    if (grown != expected) return "grown set";
    // The two rows: the grown set meets each sub-schema in a closed part.
    for (const AttributeList& r : c.decomposition) {
      AttributeList part = Intersection(grown, r);
      if (!Subset(Intersection(reference_closure(part, deps), r), grown)) {
        return "counterexample";
      }
    }
    // The trace, look by look, as the literal test makes it.
    const LostTrace trace = tracer.trace(l.dependency, SIZE_MAX);
    const ReferenceTrace literal = reference_trace(c.decomposition, deps, d);
    if (!trace.complete ||
        names_of(problem, trace.left_closure) !=
            reference_closure(d.left, deps) ||
        names_of(problem, trace.grown) != expected ||
        trace.passes != literal.passes ||
        trace.looks.size() != literal.looks.size()) {
      return "trace";
    }
    for (std::size_t k = 0; k < trace.looks.size(); ++k) {
      const TraceLook& look = trace.looks[k];
      const ReferenceLook& want = literal.looks[k];
      if (look.pass != want.pass ||
          problem.schema_origin[look.schema] != want.schema ||
          names_of(problem, look.start) != want.start ||
          names_of(problem, look.closure_in_schema) != want.closure_in_schema ||
          names_of(problem, look.adds) != want.adds) {
        return "trace look";
      }
    }
  }

  // The repair: each lost dependency repaired by one added sub-schema that
  // holds its left side and what its grown set lacks; none inside another;
  // and the decomposition with them preserving.
  const Repair& repair = explanation.repair;
  if (!repair.checked) return "repair not checked";
  std::vector<int> repaired(explanation.lost.size(), 0);
  for (std::size_t k = 0; k < repair.schemas.size(); ++k) {
    IdSpan schema = repair.schemas[k];
    for (std::uint32_t l : repair.repairs[k]) {
      ++repaired[l];
      IdSpan left = problem.dependencies.left(explanation.lost[l].dependency);
      const IdList& missing = explanation.lost[l].missing;
      if (!std::includes(schema.begin(), schema.end(), left.begin(),
                         left.end()) ||
          !std::includes(schema.begin(), schema.end(), missing.begin(),
                         missing.end())) {
        return "repair does not hold its dependency";
      }
    }
    for (std::size_t other = 0; other < repair.schemas.size(); ++other) {
      IdSpan larger = repair.schemas[other];
      if (other != k && std::includes(larger.begin(), larger.end(),
                                      schema.begin(), schema.end())) {
        return "repair inside another";
      }
    }
  }
  if (std::any_of(repaired.begin(), repaired.end(),
                  [](int n) { return n != 1; })) {
    return "repair coverage";
  }
  Decomposition fixed = c.decomposition;
  for (std::size_t k = 0; k < repair.schemas.size(); ++k) {
    fixed.push_back(names_of(problem, repair.schemas[k]));
  }
  if (!reference_procedure(fixed, deps)) return "repair";

  const Derivations& derivations = explanation.derivations;
  for (std::size_t k = 0; k < derivations.size(); ++k) {
    const std::uint32_t dependency = derivations.dependency(k);
    const Dependency& d =
        input_dependency(deps, problem.dependency_origin[dependency]);
    // The set grows as ids, so that a second copy of a name adds to the
    // first; as names it is compared with the reference.
    IdSpan start = problem.dependencies.left(dependency);
    IdList set_ids(start.begin(), start.end());
    for (const Derivations::Step& step : derivations.steps(k)) {
      AttributeList set = names_of(problem, set_ids);
      AttributeList from = names_of(problem, step.from);
      AttributeList adds = names_of(problem, step.adds);
      if (!Subset(from, set)) return "step starts outside the set";
      if (step.kind == StepKind::kSubSchema) {
        const AttributeList& r =
            input_schema(c.decomposition, problem.schema_origin[step.index]);
        const AttributeList shown = names_of(
            problem,
            closures.closure_within(step.from, problem.schemas[step.index]));
        const AttributeList within =
            Intersection(reference_closure(from, deps), r);
        if (!Subset(from, r) || !Subset(adds, within)) {
          return "sub-schema step";
        }
        if (shown != within) return "sub-schema step closure";
      } else {
        const bool shown =
            explanation.holding_schema[step.index] != kNoSchema ||
            (step.index < dependency && !lost[step.index]);
        if (!shown ||
            from != names_of(problem, problem.dependencies.left(step.index)) ||
            !Subset(adds, names_of(problem,
                                   problem.dependencies.right(step.index)))) {
          return "dependency step";
        }
      }
      IdList grown;
      std::set_union(set_ids.begin(), set_ids.end(), step.adds.begin(),
                     step.adds.end(), std::back_inserter(grown));
      set_ids = std::move(grown);
    }
    if (!Subset(d.right, names_of(problem, set_ids))) {
      return "derivation falls short";
    }
  }
  return "";
}

}  // namespace tiskorumo

#endif  // TISKORUMO_TESTS_EXPLANATION_CHECKS_H_
