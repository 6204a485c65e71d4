#include "frontend/lost_rows.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace tiskorumo {

std::vector<std::string_view> row_columns(const InputNotes& notes,
                                          const Problem& problem) {
  // Ids are ordered like their names, and every name of the problem is
  // among the input's: where they are as many, the problem's names are the
  // columns, in order already.
  std::vector<std::string_view> columns;
  for (std::size_t id = 0; id < problem.name_of_id.size(); ++id) {
    if (id == 0 || problem.name_of_id[id] != problem.name_of_id[id - 1]) {
      columns.push_back(problem.name_of_id[id]);
    }
  }
  if (columns.size() != notes.names.size()) {
    columns = notes.names;
    std::sort(columns.begin(), columns.end());
  }
#ifndef NDEBUG
  std::vector<std::string_view> sorted = notes.names;
  std::sort(sorted.begin(), sorted.end());
  assert(columns == sorted);
#endif
  return columns;
}

void second_row(const Problem& problem, IdSpan grown,
                std::span<const std::string_view> columns,
                std::vector<bool>& ones) {
  // Ids are ordered like their names, so the grown set's names are sorted,
  // as the columns are: one walk over both finds each column's name.
  ones.assign(columns.size(), false);
  std::size_t g = 0;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    while (g < grown.size() && problem.name_of_id[grown[g]] < columns[c]) ++g;
    ones[c] = g == grown.size() || problem.name_of_id[grown[g]] != columns[c];
  }
}

NameRows::NameRows(const Problem& problem) : first_copy_(problem.universe()) {
  // The copies of a name have ids side by side, its first copy lowest.
  for (AttributeId id = 0; id < problem.universe(); ++id) {
    first_copy_[id] =
        id > 0 && problem.name_of_id[id] == problem.name_of_id[id - 1]
            ? first_copy_[id - 1]
            : id;
  }
  as_sets_.id_count = problem.id_count;
  for (std::uint32_t dep = 0; dep < problem.dependencies.size(); ++dep) {
    const IdList left = first_copies(problem.dependencies.left(dep));
    IdList right;
    const IdList all_right = first_copies(problem.dependencies.right(dep));
    std::set_difference(all_right.begin(), all_right.end(), left.begin(),
                        left.end(), std::back_inserter(right));
    if (!right.empty()) as_sets_.dependencies.add(left, right);
  }
  for (std::size_t r = 0; r < problem.schemas.size(); ++r) {
    as_sets_.schemas.add(first_copies(problem.schemas[r]));
  }
}

IdList NameRows::first_copies(IdSpan ids) const {
  IdList firsts;
  firsts.reserve(ids.size());
  for (AttributeId id : ids) firsts.push_back(first_copy_[id]);
  // Ascending ids keep their first copies ascending.
  firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
  return firsts;
}

NameRows::Rows NameRows::rows(std::uint32_t g, IdSpan grown, IdSpan right,
                              std::size_t visit_limit) {
  const IdList names = first_copies(grown);
  if (g >= grown_by_g_.size()) grown_by_g_.resize(g + 1);
  std::optional<IdList>& memo = grown_by_g_[g];
  if (!memo) {
    if (!closures_) closures_.emplace(as_sets_);
    // The test on sets, from the grown set's names, which it reaches from
    // the left side anyway: each pass looks at every sub-schema, until one
    // adds nothing.
    IdList z = names;
    std::vector<bool> in_z(as_sets_.universe(), false);
    for (AttributeId id : z) in_z[id] = true;
    for (bool grew = true; grew;) {
      grew = false;
      for (std::size_t r = 0; r < as_sets_.schemas.size(); ++r) {
        if (closures_->visits() > visit_limit) return {Answer::kUndecided, {}};
        const IdSpan schema = as_sets_.schemas[r];
        IdList start;
        for (AttributeId id : schema) {
          if (in_z[id]) start.push_back(id);
        }
        // A whole sub-schema adds nothing; an empty start may, through
        // rules with no left side.
        if (start.size() == schema.size()) continue;
        for (AttributeId id : closures_->closure_within(start, schema)) {
          if (in_z[id]) continue;
          in_z[id] = true;
          z.push_back(id);
          grew = true;
        }
      }
    }
    std::sort(z.begin(), z.end());
    memo = std::move(z);
  }
  const IdList wanted = first_copies(right);
  if (std::includes(memo->begin(), memo->end(), wanted.begin(), wanted.end())) {
    return {Answer::kNone, {}};
  }
  return {*memo == names ? Answer::kGrown : Answer::kFurther, *memo};
}

}  // namespace tiskorumo
