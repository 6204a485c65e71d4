// Attribute lists as sorted sequences of names, and the set operations on
// them. Names compare as unsigned bytes, a proper prefix first. Repeated
// names count as in a multiset: a name m times in a and n times in b is
// max(m, n) times in the union and min(m, n) times in the intersection.
#ifndef TISKORUMO_ANALYSIS_ATTRIBUTE_SETS_H_
#define TISKORUMO_ANALYSIS_ATTRIBUTE_SETS_H_

#include "analysis/dependency_types.h"

namespace tiskorumo {

// Sorts every sub-schema in place; the order of the sub-schemas stays.
void Sort(Decomposition& decomposition);

// Sorts both sides of every dependency in place.
void Sort(DependencyList& dependencies);

// Both of the above, as the analysis takes the lists.
void sort_lists(Decomposition& decomposition, DependencyList& dependencies);

// The four operations below take sorted lists.

// Whether every name of a has its own partner in b.
bool Subset(const AttributeList& a, const AttributeList& b);

// Whether a and b hold the same names the same number of times.
bool Equals(const AttributeList& a, const AttributeList& b);

// The sorted names in a or b.
AttributeList Union(const AttributeList& a, const AttributeList& b);

// The sorted names in both a and b.
AttributeList Intersection(const AttributeList& a, const AttributeList& b);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_ATTRIBUTE_SETS_H_
