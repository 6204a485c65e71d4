// The closure of an attribute set under a list of functional dependencies.
#ifndef TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_H_
#define TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_H_

#include "analysis/dependency_types.h"

namespace tiskorumo {

// The sorted list of every name that x determines through dependencies,
// x included. Takes x sorted; the dependencies' sides may be in any order.
AttributeList closure(const AttributeList& x,
                      const DependencyList& dependencies);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_CLOSURES_CLOSURE_H_
