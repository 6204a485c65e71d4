/*
 * Shared pieces for the chase engines: inverted indexes from columns to the schemas or
 * dependencies that hold them, a size test for tableaux, a lookup from row and column to a cell
 * number, classes of cells that merge, and the state of closure runs. A closure run works on
 * counters taken from the left sides, and undo puts these back so that the next run need not
 * rebuild them.
 */
#include "analysis/lossless/chase_parts.h"

namespace tiskorumo {
namespace chase {

Buckets rows_by_column(const LosslessProblem& problem) {
  return holders_by_id(problem.schemas, problem.name_count);
}

Buckets uses_by_column(const LosslessProblem& problem) {
  return Buckets(problem.name_count, [&problem](auto add) {
    for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
      for (AttributeId id : problem.dependencies.left(d)) add(id, d);
    }
  });
}

bool small_tableau(const LosslessProblem& problem) {
  const std::size_t cells = problem.schemas.size() * problem.name_count;
  const std::size_t ids =
      problem.schemas.id_count() + problem.dependencies.id_count();
  // The division detects a product that wrapped around, and the zero test before it keeps the
  // divisor from being zero.
  return problem.name_count == 0 ||
         (cells / problem.name_count == problem.schemas.size() &&
          cells <= ids + 16384);
}

CellIndex::CellIndex(std::size_t rows, std::size_t columns, bool dense,
                     const std::vector<std::uint32_t>& row_of,
                     const std::vector<AttributeId>& column_of)
    : columns_(columns), dense_(dense), row_of_(row_of), column_of_(column_of) {
  // An empty slot is kNone in the dense table but 0 in the hashed one, whose size must stay a
  // power of two for the mask in insert.
  cells_.assign(dense_ ? rows * columns : 16, dense_ ? kNone : 0);
}

void CellIndex::add(std::uint32_t row, AttributeId column, std::uint32_t cell) {
  if (dense_) {
    cells_[std::size_t{row} * columns_ + column] = cell;
    return;
  }
  // At most half the slots are filled, so a probe always meets an empty one: with 16 slots, the
  // ninth cell doubles them to 32.
  if (2 * ++count_ > cells_.size()) {
    std::vector<std::uint32_t> old = std::move(cells_);
    cells_.assign(2 * old.size(), 0);
    for (std::uint32_t entry : old) {
      if (entry != 0) insert(entry - 1);
    }
  }
  assert(row_of_[cell] == row && column_of_[cell] == column);
  insert(cell);
}

void CellIndex::insert(std::uint32_t cell) {
  const std::size_t mask = cells_.size() - 1;
  std::size_t slot = slot_of(row_of_[cell], column_of_[cell], mask);
  while (cells_[slot] != 0) slot = (slot + 1) & mask;
  // Stored as cell + 1, since cell 0 would otherwise look like an empty slot.
  cells_[slot] = cell + 1;
}

std::uint32_t hash_of(std::uint32_t d, const IdList& sig) {
  std::uint64_t hash = d * 0x9E3779B97F4A7C15ull + 1;
  for (std::uint32_t s : sig) {
    hash = (hash ^ s) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 29;
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::uint32_t CellClasses::add(std::uint32_t cell_row,
                               AttributeId cell_column) {
  const std::uint32_t cell = narrow_index(parent.size());
  parent.push_back(cell);
  size.push_back(1);
  has_a.push_back(0);
  next.push_back(cell);
  row.push_back(cell_row);
  column.push_back(cell_column);
  return cell;
}

void CellClasses::join(std::uint32_t small, std::uint32_t large) {
  parent[small] = large;
  size[large] += size[small];
  has_a[large] = static_cast<char>(has_a[large] || has_a[small]);
  // Swapping the links splices two rings into one: 2->2 and 5->5 become 2->5->2. Both arguments
  // must be roots of different classes, as a swap within one ring would split it.
  std::swap(next[small], next[large]);
}

RowClosures::RowClosures(const LosslessProblem& problem)
    : uses_(uses_by_column(problem)),
      missing_(problem.dependencies.size()),
      in_set_(words_for(problem.name_count), 0),
      names_(problem.name_count) {
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    missing_[d] = narrow_index(problem.dependencies.left(d).size());
    if (missing_[d] == 0) unconditional_.push_back(d);
  }
  // Room for the most a run can hold, so that no run doubles them: only
  // the pages a run reaches are ever taken.
  members_.reserve(problem.name_count);
  fired_.reserve(problem.dependencies.size());
}

void RowClosures::keep_reasons() {
  keep_reasons_ = true;
  reasons_.reserve(names_);
}

void RowClosures::release() {
  undo();
  members_ = IdList();
  reasons_ = std::vector<std::uint32_t>();
  fired_ = std::vector<std::uint32_t>();
}

void RowClosures::undo() {
  // Only the first processed_ members get their counts back, and this must precede the clearing of
  // members_.
  for (std::size_t k = 0; k < processed_; ++k) {
    for (std::uint32_t d : uses_[members_[k]]) ++missing_[d];
  }
  for (AttributeId column : members_) clear_bit(in_set_, column);
  members_.clear();
  reasons_.clear();
  fired_.clear();
  processed_ = 0;
}

}  // namespace chase
}  // namespace tiskorumo
