// The closure and the preservation test written literally on lists of
// strings, pass by pass, as the plain statement of what the indexed
// versions must compute. Too slow for real inputs; used by tests, the fuzz
// targets and the benchmark as the reference.
#ifndef TISKORUMO_TESTS_REFERENCE_MODEL_H_
#define TISKORUMO_TESTS_REFERENCE_MODEL_H_

#include <cstddef>
#include <string>
#include <vector>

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

// One look of the grown-set test that added something: in which pass, at
// which sub-schema (its index in the decomposition), from z ∩ r, what the
// closure of that holds of r, and what of it z lacked.
struct ReferenceLook {
  std::size_t pass;
  std::size_t schema;
  AttributeList start;
  AttributeList closure_in_schema;
  AttributeList adds;
};

// The passes of the grown-set test of dependency, the looks that added
// something in order; passes counts the last, which adds nothing.
struct ReferenceTrace {
  std::vector<ReferenceLook> looks;
  std::size_t passes = 0;
  AttributeList grown;
};
ReferenceTrace reference_trace(const Decomposition& decomposition,
                               const DependencyList& dependencies,
                               const Dependency& dependency);
// The chase's tableau: a column per distinct name of the input, in byte
// order, and a row per sub-schema, each cell "a" or a row's own "bI".
struct ReferenceTableau {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
  bool lossless = false;  // some row is all "a"
};

// The chase written literally: every dependency applied to every pair of
// rows that agree on its left side, pass after pass, until a pass changes
// nothing. Repeated names count once.
ReferenceTableau reference_chase(const Decomposition& decomposition,
                                 const DependencyList& dependencies);

}  // namespace tiskorumo

#endif  // TISKORUMO_TESTS_REFERENCE_MODEL_H_
