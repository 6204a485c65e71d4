/*
 * Takes its ids, names, dependencies and sub-schemas from the lossless chase's own problem builder
 * and moves them field by field into a Problem, so both analyses number the names alike.
 */
#include "analysis/design/set_problem.h"

#include <numeric>
#include <utility>

#include "analysis/lossless/lossless_join.h"

namespace tiskorumo {

namespace {

// The chase's problem already holds each name once; it is taken apart.
Problem from_relation(LosslessProblem relation) {
  Problem problem;
  problem.id_count = relation.name_count;
  problem.name_of_id = std::move(relation.name_of_id);
  problem.dependencies = std::move(relation.dependencies);
  problem.dependency_origin = std::move(relation.dependency_origin);
  problem.schemas = std::move(relation.schemas);
  // Sub-schema i of the result is sub-schema i of the chase's problem, so three of them get the
  // origins 0, 1, 2.
  problem.schema_origin.resize(problem.schemas.size());
  std::iota(problem.schema_origin.begin(), problem.schema_origin.end(), 0u);
  return problem;
}

}  // namespace

Problem make_set_problem(const Input& input) {
  return from_relation(make_lossless_problem(input));
}

Problem make_set_problem(const Decomposition& decomposition,
                         const DependencyList& dependencies) {
  return from_relation(make_lossless_problem(decomposition, dependencies));
}

}  // namespace tiskorumo
