/*
 * Reads a lossy chase's result back one row at a time. A row comes from stored cells, or from its
 * closure run again with the recorded gains in place of the right sides; the closures of
 * sub-schemas use the full right sides. Each class keeps one RowClosures across calls, so a run
 * overwrites the last one's result.
 */
#include "analysis/lossless/chase_tableau.h"

#include <algorithm>
#include <cassert>

#include "analysis/lossless/chase_parts.h"

namespace tiskorumo {

TableauRows::TableauRows(const LosslessProblem& problem,
                         const LosslessFacts& facts)
    : problem_(problem), facts_(facts) {
  assert(!facts.lossless && (facts.proof == LossyProof::kCells ||
                             facts.proof == LossyProof::kClosureRows));
}

TableauRows::~TableauRows() = default;

void TableauRows::of_row(std::uint32_t r, TableauCells& cells) {
  cells.clear();
  if (facts_.proof == LossyProof::kCells) {
    for (std::size_t k = facts_.row_begin[r]; k < facts_.row_begin[r + 1];
         ++k) {
      cells.emplace_back(facts_.cell_column[k], facts_.cell_class[k]);
    }
    return;
  }
  if (!closures_) closures_ = std::make_unique<chase::RowClosures>(problem_);
  closures_->run(problem_.schemas[r], [this](std::uint32_t d, auto add) {
    for (AttributeId column : facts_.gains[d]) add(column, d);
  });
  for (AttributeId column : closures_->members()) cells.emplace_back(column, 0);
  if (facts_.shared.size() > 0) {
    // The shared symbols of the groups the row is in, a class from 1.
    for (std::uint32_t d : closures_->fired()) {
      IdSpan right = problem_.dependencies.right(d);
      IdSpan classes = facts_.shared[d];
      for (std::size_t k = 0; k < right.size(); ++k) {
        // A column in the closure already holds a, so its shared class is passed over; class 0 is
        // written as 1, since 0 means a.
        if (classes[k] != chase::kNone && !closures_->holds(right[k])) {
          cells.emplace_back(right[k], classes[k] + 1);
        }
      }
    }
  }
  // Two fired dependencies can give the same column and class; sorting puts such repeats side by
  // side for unique.
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

SchemaClosures::SchemaClosures(const LosslessProblem& problem)
    : problem_(problem),
      closures_(std::make_unique<chase::RowClosures>(problem)) {}

SchemaClosures::~SchemaClosures() = default;

IdList SchemaClosures::of(std::uint32_t i) {
  closures_->run(problem_.schemas[i], [this](std::uint32_t d, auto add) {
    for (AttributeId column : problem_.dependencies.right(d)) add(column, d);
  });
  // Copied, as the next run reuses the members, and then sorted, as they stand in the order they
  // joined.
  IdList closure = closures_->members();
  std::sort(closure.begin(), closure.end());
  return closure;
}

}  // namespace tiskorumo
