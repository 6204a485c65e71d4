// The claims of an explanation, checked against the literal algorithms:
// for the randomized comparison and the differential fuzz target.
#ifndef TISKORUMO_TESTS_EXPLANATION_CHECKS_H_
#define TISKORUMO_TESTS_EXPLANATION_CHECKS_H_

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/attribute_sets.h"
#include "analysis/explanation.h"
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

// Checks every claim of the explanation against the literal algorithms;
// returns the first one that fails, or "".
inline std::string check_explanation(const RandomCase& c,
                                     const Problem& problem,
                                     const Explanation& explanation) {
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
  if (held + explanation.derivations.size() + explanation.lost.size() !=
      problem.dependencies.size()) {
    return "accounting";
  }
  std::vector<char> lost(problem.dependencies.size(), 0);
  for (const LostDependency& l : explanation.lost) {
    lost[l.dependency] = 1;
    const Dependency& d =
        input_dependency(deps, problem.dependency_origin[l.dependency]);
    AttributeList grown = names_of(problem, l.grown);
    if (grown != reference_grown_set(c.decomposition, deps, d)) {
      return "grown set";
    }
    if (l.missing.empty() || Subset(d.right, grown)) return "missing";
    // The two rows: the grown set meets each sub-schema in a closed part.
    for (const AttributeList& r : c.decomposition) {
      AttributeList part = Intersection(grown, r);
      if (!Subset(Intersection(reference_closure(part, deps), r), grown)) {
        return "counterexample";
      }
    }
  }
  if (explanation.repair_checked != true) return "repair not checked";
  Decomposition repaired = c.decomposition;
  for (const IdList& schema : explanation.repair) {
    repaired.push_back(names_of(problem, schema));
  }
  if (!reference_procedure(repaired, deps)) return "repair";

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
        if (!Subset(from, r) ||
            !Subset(adds, Intersection(reference_closure(from, deps), r))) {
          return "sub-schema step";
        }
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
