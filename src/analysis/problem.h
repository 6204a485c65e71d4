// The preservation problem on dense integer ids, built once from the lists
// as read. A name that some dependency side holds up to c times gets c ids,
// one per copy, and a list holding it m times stands for the first m copies:
// multiset union, intersection and inclusion then become set operations.
#ifndef TISKORUMO_ANALYSIS_PROBLEM_H_
#define TISKORUMO_ANALYSIS_PROBLEM_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/dependency_types.h"
#include "analysis/input.h"
#include "analysis/offsets.h"

namespace tiskorumo {

using AttributeId = std::uint32_t;

// Ids, the numbers of rules and the values of reasons take 30 bits wherever
// the search packs a kind of two bits beside them; as many ids could not be
// held in memory anyway.
inline constexpr std::uint32_t kIdBits = 30;
inline constexpr std::uint32_t kIdLimit = std::uint32_t{1} << kIdBits;
using IdList = std::vector<AttributeId>;
using IdSpan = std::span<const AttributeId>;

// Lists of ids, stored one after the other.
class IdLists {
 public:
  IdLists() { begin_.push_back(0); }
  void add(IdSpan ids);
  std::size_t size() const { return begin_.size() - 1; }
  IdSpan operator[](std::size_t i) const {
    const std::size_t begin = begin_[i];
    return IdSpan(ids_).subspan(begin, begin_[i + 1] - begin);
  }
  std::size_t id_count() const { return ids_.size(); }

 private:
  Offsets begin_;                 // growing
  std::vector<AttributeId> ids_;  // growing
};

// Rules left -> right, their sides stored one after the other.
class RuleSides {
 public:
  RuleSides() { begin_.push_back(0); }
  // Makes room for as many rules, holding as many ids in all.
  void reserve(std::size_t rules, std::size_t ids);
  // Adds a rule; returns its number.
  std::uint32_t add(IdSpan left, IdSpan right);
  std::size_t size() const { return left_size_.size(); }
  IdSpan left(std::uint32_t rule) const {
    return IdSpan(ids_).subspan(begin_[rule], left_size_[rule]);
  }
  IdSpan right(std::uint32_t rule) const {
    const std::size_t start = begin_[rule] + left_size_[rule];
    return IdSpan(ids_).subspan(start, begin_[rule + 1] - start);
  }
  std::size_t id_count() const { return ids_.size(); }

 private:
  Offsets begin_;                         // growing
  std::vector<std::uint32_t> left_size_;  // growing
  std::vector<AttributeId> ids_;          // growing
};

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
  // Unless made with ProblemDetail::kIdsOnly, each dependency's and each
  // sub-schema's index in the input's list.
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
// deciding needs, without names and origins, so that it no longer needs
// the lists it was made from.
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

#endif  // TISKORUMO_ANALYSIS_PROBLEM_H_
