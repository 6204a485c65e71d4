/*
 * Each call turns one row's stored cells into small numbers, using per-column counters and a map
 * that last across calls, so a symbol met again in a later row gets its earlier number back.
 */
#include "frontend/tableau_values.h"

#include <cassert>

namespace tiskorumo {

TableauValues::TableauValues(const LosslessProblem& problem,
                             const LosslessFacts& facts)
    : facts_(facts), next_(problem.name_count, 0) {
  assert(!facts.lossless);
}

void TableauValues::of_row(std::uint32_t r,
                           std::vector<std::uint32_t>& values) {
  assert(r + 1 < facts_.row_begin.size());
  constexpr std::uint32_t kUnset = UINT32_MAX;
  values.assign(next_.size(), kUnset);
  for (std::size_t k = facts_.row_begin[r]; k < facts_.row_begin[r + 1]; ++k) {
    const AttributeId column = facts_.cell_column[k];
    const std::uint32_t cls = facts_.cell_class[k];
    if (cls == 0) {
      values[column] = kValueA;
      continue;
    }
    // The column fills the high 32 bits, so equal class ids in two columns stay apart. With
    // next_[column] at 3, a new class gets 4, while a known one keeps its number.
    auto [it, added] = numbers_.try_emplace((std::uint64_t{column} << 32) | cls,
                                            next_[column] + 1);
    if (added) ++next_[column];
    values[column] = it->second;
  }
  // A column without a stored cell holds a symbol of the row's own.
  for (AttributeId column = 0; column < next_.size(); ++column) {
    if (values[column] == kUnset) values[column] = ++next_[column];
  }
}

}  // namespace tiskorumo
