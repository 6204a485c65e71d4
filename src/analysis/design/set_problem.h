// The relation behind a decomposition exercise on dense ids: every name of
// the input once, as the relation's attributes are a set. Held as a
// Problem, so that the closures, traces and name display made for the
// preservation test serve keys, covers and normal forms too.
#ifndef TISKORUMO_ANALYSIS_DESIGN_SET_PROBLEM_H_
#define TISKORUMO_ANALYSIS_DESIGN_SET_PROBLEM_H_

#include "analysis/dependency_types.h"
#include "analysis/model/input.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

// Every distinct name of the lists gets one id, in byte order; every
// sub-schema is kept, in input order, as its distinct ids (schema_origin
// is the identity); the dependencies are those whose right side does not
// lie within the left, each side distinct ids with the left's left out of
// the right. The names point into the lists, which must outlive it.
Problem make_set_problem(const Input& input);
Problem make_set_problem(const Decomposition& decomposition,
                         const DependencyList& dependencies);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_DESIGN_SET_PROBLEM_H_
