// The lists that the reader fills and the analysis works on.
#ifndef TISKORUMO_ANALYSIS_DEPENDENCY_TYPES_H_
#define TISKORUMO_ANALYSIS_DEPENDENCY_TYPES_H_

#include <list>
#include <string>

namespace tiskorumo {

// One sub-schema or one side of a dependency. As read it keeps the input
// order, repeats and empty names; the analysis works on it sorted.
using AttributeList = std::list<std::string>;

// A functional dependency left -> right.
struct Dependency {
  AttributeList left;
  AttributeList right;
};

// The dependencies, in input order.
using DependencyList = std::list<Dependency>;

// The sub-schemas, in input order.
using Decomposition = std::list<AttributeList>;

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_DEPENDENCY_TYPES_H_
