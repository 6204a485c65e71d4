// Compact literals for the lists in test tables.
#ifndef TISKORUMO_TESTS_LIST_BUILDERS_H_
#define TISKORUMO_TESTS_LIST_BUILDERS_H_

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/attribute_sets.h"
#include "analysis/dependency_types.h"
#include "escaped.h"
#include "frontend/input_reader.h"

namespace tiskorumo {

using Names = std::vector<std::string>;
using NamesPair = std::pair<Names, Names>;

inline AttributeList to_list(const Names& names) {
  return AttributeList(names.begin(), names.end());
}

inline Decomposition to_decomposition(const std::vector<Names>& schemas) {
  Decomposition result;
  for (const Names& schema : schemas) result.push_back(to_list(schema));
  return result;
}

inline DependencyList to_dependencies(const std::vector<NamesPair>& pairs) {
  DependencyList result;
  for (const auto& [left, right] : pairs) {
    result.push_back(Dependency{to_list(left), to_list(right)});
  }
  return result;
}

inline Names to_names(const AttributeList& list) {
  return Names(list.begin(), list.end());
}

inline std::vector<Names> to_names(const Decomposition& decomposition) {
  std::vector<Names> result;
  for (const AttributeList& schema : decomposition) {
    result.push_back(to_names(schema));
  }
  return result;
}

inline std::vector<NamesPair> to_names(const DependencyList& dependencies) {
  std::vector<NamesPair> result;
  for (const Dependency& d : dependencies) {
    result.emplace_back(to_names(d.left), to_names(d.right));
  }
  return result;
}

// The lists an input file gives, sorted as the verdict stage sorts them.
inline ReadLists parse_sorted(const std::string& input) {
  std::istringstream in(input);
  ReadLists lists = read_lists(in);
  sort_lists(lists.decomposition, lists.dependencies);
  return lists;
}

}  // namespace tiskorumo

#endif  // TISKORUMO_TESTS_LIST_BUILDERS_H_
