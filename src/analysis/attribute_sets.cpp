#include "analysis/attribute_sets.h"

#include <algorithm>
#include <iterator>

// std::string's ordering compares through char_traits<char>, which orders
// bytes as unsigned char with a proper prefix first: the order wanted here.

namespace tiskorumo {

namespace {

// std::list::sort is a stable merge sort. Most lists of a large input hold
// one or two names, which it would still set up its merge buffers for.
void sort_list(AttributeList& list) {
  if (list.size() < 2) return;
  if (list.size() == 2) {
    if (list.back() < list.front()) {
      list.splice(list.begin(), list, std::prev(list.end()));
    }
    return;
  }
  list.sort();
}

}  // namespace

void Sort(Decomposition& decomposition) {
  for (AttributeList& schema : decomposition) sort_list(schema);
}

void Sort(DependencyList& dependencies) {
  for (Dependency& dependency : dependencies) {
    sort_list(dependency.left);
    sort_list(dependency.right);
  }
}

void sort_lists(Decomposition& decomposition, DependencyList& dependencies) {
  Sort(dependencies);
  Sort(decomposition);
}

bool Subset(const AttributeList& a, const AttributeList& b) {
  if (a.empty()) return true;
  if (a.size() > b.size()) return false;
  // includes() matches equal names one for one, as the difference a - b
  // would, without building it.
  return std::includes(b.begin(), b.end(), a.begin(), a.end());
}

bool Equals(const AttributeList& a, const AttributeList& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

AttributeList Union(const AttributeList& a, const AttributeList& b) {
  AttributeList result;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(),
                 std::back_inserter(result));
  return result;
}

AttributeList Intersection(const AttributeList& a, const AttributeList& b) {
  AttributeList result;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                        std::back_inserter(result));
  return result;
}

}  // namespace tiskorumo
