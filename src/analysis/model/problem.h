// The preservation problem on dense integer ids, built once from the lists
// as read. A name that some dependency side holds up to c times gets c ids,
// one per copy, and a list holding it m times stands for the first m copies:
// multiset union, intersection and inclusion then become set operations.
#ifndef TISKORUMO_ANALYSIS_MODEL_PROBLEM_H_
#define TISKORUMO_ANALYSIS_MODEL_PROBLEM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/dependency_types.h"
#include "analysis/model/id_lists.h"
#include "analysis/model/ids.h"
#include "analysis/model/input.h"
#include "analysis/model/rule_sides.h"

namespace tiskorumo {

struct Problem {
  // Ids are ordered like the names, and the ids of one name's copies are
  // side by side.
  std::size_t id_count = 0;
  // The name of every id, unless made with ProblemDetail::kIdsOnly. The
  // views point into the lists the problem was made from, which must
  // outlive it.
  std::vector<std::string_view> name_of_id;
  // The dependencies whose right side does not lie within their left side,
  // in input order, each side as ascending ids. The others hold in every
  // grown set and never add to a closure; only names of these get ids.
  RuleSides dependencies;
  // Each dependency's index in the input's list, and unless made with
  // ProblemDetail::kIdsOnly each sub-schema's.
  std::vector<std::uint32_t> dependency_origin;
  // The sub-schemas cut down to the ids, ascending; those left empty are
  // dropped, since they never add anything. Made with ProblemDetail::kIdsOnly,
  // those of one id are dropped too and marked in alone instead: a look at
  // one id can add nothing, so the id's being held is all they tell.
  IdLists schemas;
  std::vector<std::uint32_t> schema_origin;
  std::vector<bool> alone;  // per id, or empty when none is marked

  std::size_t universe() const { return id_count; }
};

// What a problem holds: everything, as explanations need, or only what
// deciding needs, without names and the sub-schemas' origins, so that it no
// longer needs the lists it was made from.
enum class ProblemDetail { kFull, kIdsOnly };

// The problem of lists whose names need not be sorted.
Problem make_problem(const Decomposition& decomposition,
                     const DependencyList& dependencies,
                     ProblemDetail detail = ProblemDetail::kFull);

// The problem of the lists of input.
Problem make_problem(const Input& input,
                     ProblemDetail detail = ProblemDetail::kFull);

// The ids of names under problem: the names it knows, each copy up to the
// ones it counted; ascending.
IdList to_ids(const Problem& problem, const AttributeList& names);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_PROBLEM_H_
