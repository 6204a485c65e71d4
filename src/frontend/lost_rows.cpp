/*
 * Sorts the input's names into columns and marks, by binary search, the ones a grown set leaves
 * out.
 */
#include "frontend/lost_rows.h"

#include <algorithm>

namespace tiskorumo {

std::vector<std::string_view> row_columns(const InputNotes& notes) {
  std::vector<std::string_view> columns = notes.names;
  std::sort(columns.begin(), columns.end());
  return columns;
}

void second_row(const Problem& problem, IdSpan grown,
                std::span<const std::string_view> columns,
                std::vector<bool>& ones) {
  // Ids are ordered like their names, so the grown set's names are sorted.
  std::vector<std::string_view> in_grown;
  in_grown.reserve(grown.size());
  for (AttributeId id : grown) in_grown.push_back(problem.name_of_id[id]);
  // Drops what an earlier call left in ones; columns A, B, C with grown names A and C end as
  // false, true, false.
  ones.assign(columns.size(), false);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    ones[c] = !std::binary_search(in_grown.begin(), in_grown.end(), columns[c]);
  }
}

}  // namespace tiskorumo
