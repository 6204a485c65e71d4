// The design questions written literally on sets of names: every subset of
// a sub-schema enumerated, the projection as every X -> closure(X) within
// it, keys as the least superkeys among all subsets, and the normal forms
// as their textbook definitions over that projection. Exponential; the
// randomized comparisons and the fuzz target hold the searches to it.
#ifndef TISKORUMO_TESTS_DESIGN_MODEL_H_
#define TISKORUMO_TESTS_DESIGN_MODEL_H_

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/dependency_types.h"
#include "analysis/design/normal_forms.h"
#include "analysis/model/problem.h"
#include "random_inputs.h"

namespace tiskorumo {

using NameSet = std::vector<std::string>;  // ascending, distinct

// The lists as a relation: every name once, each list a set.
struct ModelRelation {
  NameSet names;
  std::vector<NameSet> schemas;
  std::vector<std::pair<NameSet, NameSet>> dependencies;
};
ModelRelation model_relation(const Decomposition& decomposition,
                             const DependencyList& dependencies);

NameSet as_set(const AttributeList& names);
// The names of ids of a set problem, ascending as the ids are.
NameSet set_names(const Problem& problem, IdSpan ids);
bool contains(const NameSet& big, const NameSet& small);
NameSet unite(const NameSet& a, const NameSet& b);
NameSet intersect(const NameSet& a, const NameSet& b);
NameSet subtract(const NameSet& a, const NameSet& b);

// The closure of x, pass by pass.
NameSet model_closure(const ModelRelation& relation, const NameSet& x);
// Every subset of set.
std::vector<NameSet> model_subsets(const NameSet& set);
// The least subsets of schema whose closure holds it.
std::vector<NameSet> model_keys(const ModelRelation& relation,
                                const NameSet& schema);
NameSet model_prime(const std::vector<NameSet>& keys);
// The projection onto schema: X -> closure(X) ∩ schema for every X.
std::vector<std::pair<NameSet, NameSet>> model_projection(
    const ModelRelation& relation, const NameSet& schema);
// The highest of BCNF, 3NF, 2NF, 1NF that schema is in, from the
// projection and the keys by their definitions.
NormalForm model_normal_form(const ModelRelation& relation,
                             const NameSet& schema);
// The textbook test: whether every dependency's right side lies in its
// grown set through schemas; and the chase.
bool model_preserves(const ModelRelation& relation,
                     const std::vector<NameSet>& schemas, std::size_t dep);
bool model_lossless(const ModelRelation& relation,
                    const std::vector<NameSet>& schemas);

// A course exercise at random: up to names distinct names, up to schemas
// sub-schemas of two names or more, up to dependencies with left sides of
// one to left names and one or two names on the right; each drawn anew, so
// that every normal form comes up often.
struct ExerciseShape {
  int names = 6;
  int schemas = 3;
  int dependencies = 6;
  int left = 2;
};
RandomCase random_exercise(std::mt19937& random, const ExerciseShape& shape);

}  // namespace tiskorumo

#endif  // TISKORUMO_TESTS_DESIGN_MODEL_H_
