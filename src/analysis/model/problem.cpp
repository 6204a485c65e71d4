#include "analysis/model/problem.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <string>

#include "analysis/model/generations.h"
#include "analysis/model/input_lines.h"
#include "analysis/model/line_names.h"
#include "analysis/model/name_table.h"

namespace tiskorumo {

namespace {

// Interns the names of one kind of lists. Every name of an open dependency
// gets a number; copies are counted per list.
class Interner {
 public:
  // Returns the number of names.
  template <typename Names>
  std::size_t count(const Names& names) {
    marks_.clear_all();
    std::size_t counted = 0;
    for (const auto& name : names) {
      ++counted;
      auto [number, added] = table_.add(view(name));
      if (added) {
        copies_.push_back(0);
        if (!seen_.empty()) seen_.push_back(0);
        marks_.resize(copies_.size());
      }
      std::uint32_t copy = next_copy(number);
      copies_[number] = std::max(copies_[number], copy + 1);
    }
    return counted;
  }

  // Gives the names ids in name order.
  void assign(Problem& problem, ProblemDetail detail) {
    std::vector<std::uint32_t> order(table_.size());
    for (std::uint32_t n = 0; n < order.size(); ++n) order[n] = n;
    std::sort(order.begin(), order.end(), [this](auto a, auto b) {
      return table_.name(a) < table_.name(b);
    });
    first_id_.resize(copies_.size());
    std::size_t ids = 0;
    for (std::uint32_t n : order) ids += copies_[n];
    if (ids >= kIdLimit) throw std::bad_alloc();
    problem.id_count = ids;
    if (detail == ProblemDetail::kFull) problem.name_of_id.reserve(ids);
    AttributeId next = 0;
    for (std::uint32_t n : order) {
      first_id_[n] = next;
      next += copies_[n];
      if (detail == ProblemDetail::kFull) {
        problem.name_of_id.insert(problem.name_of_id.end(), copies_[n],
                                  table_.name(n));
      }
    }
  }

  // The ids of names, ascending, into ids.
  template <typename Names>
  void to_ids(const Names& names, IdList& ids) {
    ids.clear();
    marks_.clear_all();
    for (const auto& name : names) {
      std::uint32_t number = table_.find(view(name));
      if (number == NameTable::kNotFound) continue;
      std::uint32_t copy = next_copy(number);
      if (copy < copies_[number]) ids.push_back(first_id_[number] + copy);
    }
    std::sort(ids.begin(), ids.end());
  }

 private:
  // Interning is the peak of a run whose names are many and each on few
  // lines, so the per-name state is kept small: most lists hold a name
  // once, and seen_ is made only when one holds a name again.
  std::uint32_t next_copy(std::uint32_t number) {
    if (marks_.mark(number)) {
      if (!seen_.empty()) seen_[number] = 1;
      return 0;
    }
    // Every name marked so far in this list was met once.
    if (seen_.empty()) seen_.assign(copies_.size(), 1);
    return seen_[number]++;
  }

  NameTable table_;
  std::vector<std::uint32_t> copies_;  // per name: most copies in a list
  std::vector<AttributeId> first_id_;  // per name, once assigned
  // Per name, copies met in this list where marked; empty until a list
  // holds a name twice.
  std::vector<std::uint32_t> seen_;
  Generations<std::uint16_t> marks_;  // per name: met in this list
};

// Whether every name of right has its own partner in left.
template <typename Names>
bool right_within_left(const Names& left, const Names& right,
                       std::vector<std::string_view>& left_names,
                       std::vector<std::string_view>& right_names) {
  auto first = left.begin();
  auto second = right.begin();
  // The common case of one name a side needs no sorting.
  if (first != left.end() && second != right.end()) {
    auto first_next = first;
    auto second_next = second;
    if (++first_next == left.end() && ++second_next == right.end()) {
      return view(*first) == view(*second);
    }
  }
  left_names.clear();
  right_names.clear();
  for (const auto& name : left) left_names.push_back(view(name));
  for (const auto& name : right) right_names.push_back(view(name));
  if (right_names.size() > left_names.size()) return false;
  std::sort(left_names.begin(), left_names.end());
  std::sort(right_names.begin(), right_names.end());
  return std::includes(left_names.begin(), left_names.end(),
                       right_names.begin(), right_names.end());
}

template <typename Schemas, typename Dependencies>
Problem build(const Schemas& schemas, const Dependencies& dependencies,
              ProblemDetail detail) {
  Problem problem;
  Interner interner;
  std::vector<std::string_view> left_names;
  std::vector<std::string_view> right_names;
  // The open dependencies, a bit each, and how many ids they take: every
  // name of theirs gets one.
  std::vector<bool> open;
  std::size_t open_count = 0;
  std::size_t open_ids = 0;
  std::size_t index = 0;
  for (const auto& d : dependencies) {
    const auto& left = left_of(d);
    const auto& right = right_of(d);
    const bool is_open =
        !right_within_left(left, right, left_names, right_names);
    open.push_back(is_open);
    if (is_open) {
      open_ids += interner.count(left) + interner.count(right);
      ++open_count;
      problem.dependency_origin.push_back(narrow_index(index));
    }
    ++index;
  }
  if (open_count == 0) return problem;
  interner.assign(problem, detail);

  IdList left_ids;
  IdList right_ids;
  problem.dependencies.reserve(open_count, open_ids);
  index = 0;
  for (const auto& d : dependencies) {
    if (open[index]) {
      interner.to_ids(left_of(d), left_ids);
      interner.to_ids(right_of(d), right_ids);
      problem.dependencies.add(left_ids, right_ids);
    }
    ++index;
  }
  index = 0;
  for (const auto& schema : schemas) {
    interner.to_ids(schema, left_ids);
    if (left_ids.size() == 1 && detail == ProblemDetail::kIdsOnly) {
      // A line of one name costs a bit of its id, not a list.
      if (problem.alone.empty()) problem.alone.resize(problem.universe());
      problem.alone[left_ids.front()] = true;
    } else if (!left_ids.empty()) {
      problem.schemas.add(left_ids);
      if (detail == ProblemDetail::kFull) {
        problem.schema_origin.push_back(narrow_index(index));
      }
    }
    ++index;
  }
  return problem;
}

}  // namespace

Problem make_problem(const Decomposition& decomposition,
                     const DependencyList& dependencies, ProblemDetail detail) {
  return build(decomposition, dependencies, detail);
}

Problem make_problem(const Input& input, ProblemDetail detail) {
  return build(SchemaLines(input), DependencyLines(input), detail);
}

IdList to_ids(const Problem& problem, const AttributeList& names) {
  assert(problem.name_of_id.size() == problem.universe());
  // The first id of each name, and then the next copy's as they are met.
  NameTable table;
  std::vector<AttributeId> next;
  for (AttributeId id = 0; id < problem.universe(); ++id) {
    if (table.add(problem.name_of_id[id]).second) next.push_back(id);
  }
  IdList ids;
  for (const std::string& name : names) {
    std::uint32_t number = table.find(name);
    if (number == NameTable::kNotFound) continue;
    AttributeId id = next[number]++;
    if (id < problem.universe() && problem.name_of_id[id] == name) {
      ids.push_back(id);
    }
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace tiskorumo
