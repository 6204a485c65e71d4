#include "reference_model.h"

#include "analysis/attribute_sets.h"

namespace tiskorumo {

AttributeList reference_closure(const AttributeList& x,
                                const DependencyList& dependencies) {
  AttributeList result = x;
  for (;;) {
    AttributeList snapshot = result;
    for (const Dependency& d : dependencies) {
      if (Subset(d.left, snapshot)) result = Union(result, d.right);
    }
    if (Equals(snapshot, result)) return result;
  }
}

AttributeList reference_grown_set(const Decomposition& decomposition,
                                  const DependencyList& dependencies,
                                  const Dependency& dependency) {
  AttributeList z = dependency.left;
  for (;;) {
    AttributeList snapshot = z;
    for (const AttributeList& r : decomposition) {
      AttributeList t = Intersection(z, r);
      AttributeList c = reference_closure(t, dependencies);
      AttributeList u = Intersection(c, r);
      z = Union(z, u);
    }
    if (Equals(z, snapshot)) return z;
  }
}

ReferenceTrace reference_trace(const Decomposition& decomposition,
                               const DependencyList& dependencies,
                               const Dependency& dependency) {
  ReferenceTrace trace;
  AttributeList z = dependency.left;
  for (;;) {
    ++trace.passes;
    AttributeList snapshot = z;
    std::size_t index = 0;
    for (const AttributeList& r : decomposition) {
      AttributeList t = Intersection(z, r);
      AttributeList u = Intersection(reference_closure(t, dependencies), r);
      AttributeList grown = Union(z, u);
      if (!Equals(grown, z)) {
        // What u holds beyond z, copies counted.
        AttributeList adds;
        AttributeList rest = u;
        for (const std::string& name : z) {
          for (auto it = rest.begin(); it != rest.end(); ++it) {
            if (*it == name) {
              rest.erase(it);
              break;
            }
          }
        }
        adds = rest;
        trace.looks.push_back({trace.passes, index, t, u, adds});
      }
      z = std::move(grown);
      ++index;
    }
    if (Equals(z, snapshot)) break;
  }
  trace.grown = z;
  return trace;
}

bool reference_procedure(const Decomposition& decomposition,
                         const DependencyList& dependencies) {
  bool preserved = true;
  for (auto d = dependencies.begin(); preserved && d != dependencies.end();
       ++d) {
    preserved =
        Subset(d->right, reference_grown_set(decomposition, dependencies, *d));
  }
  return preserved;
}

}  // namespace tiskorumo
