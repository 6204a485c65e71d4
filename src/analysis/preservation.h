// The dependency-preservation test.
#ifndef TISKORUMO_ANALYSIS_PRESERVATION_H_
#define TISKORUMO_ANALYSIS_PRESERVATION_H_

#include "analysis/dependency_types.h"

namespace tiskorumo {

// Whether every dependency follows from what holds within the single
// sub-schemas: its left side, grown through each sub-schema r by the part of
// closure(z ∩ r) that lies in r until nothing more is added, holds its right
// side. Closures are taken under the whole list. Takes every list sorted.
bool procedure(const Decomposition& decomposition,
               const DependencyList& dependencies);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_PRESERVATION_H_
