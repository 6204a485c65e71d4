// The closure and the preservation test written literally on lists of
// strings, pass by pass, as the plain statement of what the indexed
// versions must compute. Too slow for real inputs; used by tests, the fuzz
// targets and the benchmark as the reference.
#ifndef TISKORUMO_TESTS_REFERENCE_MODEL_H_
#define TISKORUMO_TESTS_REFERENCE_MODEL_H_

#include "analysis/dependency_types.h"

namespace tiskorumo {

AttributeList reference_closure(const AttributeList& x,
                                const DependencyList& dependencies);

bool reference_procedure(const Decomposition& decomposition,
                         const DependencyList& dependencies);

// The grown set of one dependency: its left side, grown pass by pass.
AttributeList reference_grown_set(const Decomposition& decomposition,
                                  const DependencyList& dependencies,
                                  const Dependency& dependency);

}  // namespace tiskorumo

#endif  // TISKORUMO_TESTS_REFERENCE_MODEL_H_
