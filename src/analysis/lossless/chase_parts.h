// The parts that the engines of the lossless-join test share: lists by
// column, the start of a chase on cells, the cells' index, classes and
// groups, and closures of rows one at a time. Private to the engines
// (chase_*.cpp); nothing outside them includes it.
#ifndef TISKORUMO_ANALYSIS_LOSSLESS_CHASE_PARTS_H_
#define TISKORUMO_ANALYSIS_LOSSLESS_CHASE_PARTS_H_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "analysis/lossless/lossless_join.h"
#include "analysis/model/bit_sets.h"
#include "analysis/model/buckets.h"
#include "analysis/model/ids.h"
#include "analysis/model/input_lines.h"

namespace tiskorumo {
namespace chase {

inline constexpr std::uint32_t kNone = UINT32_MAX;

// Per column, the rows whose sub-schema holds it.
Buckets rows_by_column(const LosslessProblem& problem);
// Per column, the dependencies whose left side holds it.
Buckets uses_by_column(const LosslessProblem& problem);

// Whether a table of every cell of the tableau takes no more than the
// problem's ids and a little: lookups are then one load.
bool small_tableau(const LosslessProblem& problem);

// The start of a chase on cells: a dependency with no left side makes
// every two rows agree, so each column it adds is merged across the rows
// once, by the first such dependency; then each dependency is looked at
// once for each row whose sub-schema holds its left side, found through
// the left name that fewest sub-schemas hold. merge(d, first, second,
// column) and examine(row, d) return whether a row is all a; so does
// start_chase.
template <typename Merge, typename Examine>
bool start_chase(const LosslessProblem& problem, const Buckets& rows_of_column,
                 Merge merge, Examine examine) {
  const std::size_t rows = problem.schemas.size();
  std::vector<char> merged(problem.name_count, 0);
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    if (!problem.dependencies.left(d).empty()) continue;
    for (AttributeId column : problem.dependencies.right(d)) {
      if (merged[column]) continue;
      merged[column] = 1;
      for (std::uint32_t i = 1; i < rows; ++i) {
        if (merge(d, 0, i, column)) return true;
      }
    }
  }
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    IdSpan left = problem.dependencies.left(d);
    if (left.empty()) continue;
    const AttributeId rarest = *std::min_element(
        left.begin(), left.end(), [&rows_of_column](auto x, auto y) {
          return rows_of_column[x].size() < rows_of_column[y].size();
        });
    for (std::uint32_t row : rows_of_column[rarest]) {
      if (examine(row, d)) return true;
    }
  }
  return false;
}

// Where the stored cells of the tableau are, by row and column: a table of
// every cell when the tableau is small against the input, else a hash
// table of the cells stored, which finds their rows and columns in the
// chase's own arrays.
class CellIndex {
 public:
  // row_of and column_of give each cell's row and column; they must
  // outlive the index and hold a cell before it is added.
  CellIndex(std::size_t rows, std::size_t columns, bool dense,
            const std::vector<std::uint32_t>& row_of,
            const std::vector<AttributeId>& column_of);
  bool dense() const { return dense_; }

  std::uint32_t find(std::uint32_t row, AttributeId column) const {
    if (dense_) return cells_[std::size_t{row} * columns_ + column];
    const std::size_t mask = cells_.size() - 1;
    for (std::size_t slot = slot_of(row, column, mask);;
         slot = (slot + 1) & mask) {
      const std::uint32_t entry = cells_[slot];
      if (entry == 0) return kNone;
      if (row_of_[entry - 1] == row && column_of_[entry - 1] == column) {
        return entry - 1;
      }
    }
  }

  // Records cell at row and column, where there is none yet.
  void add(std::uint32_t row, AttributeId column, std::uint32_t cell);

 private:
  std::size_t slot_of(std::uint32_t row, AttributeId column,
                      std::size_t mask) const {
    const std::uint64_t key = std::uint64_t{row} * columns_ + column;
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
  }
  void insert(std::uint32_t cell);

  std::size_t columns_;                        // fixed
  bool dense_;                                 // fixed
  const std::vector<std::uint32_t>& row_of_;   // growing, the chase's
  const std::vector<AttributeId>& column_of_;  // growing, the chase's
  // Dense: per row and column, the cell or kNone. Hashed: per slot, a cell
  // plus one, or 0 for an empty slot; at most half are used.
  std::vector<std::uint32_t> cells_;  // growing
  std::size_t count_ = 0;             // growing: cells hashed
};

// The hash of a dependency and the classes of a row's cells on its left.
std::uint32_t hash_of(std::uint32_t d, const IdList& sig);

// Rows grouped per dependency by their signature, the classes of their
// cells on its left side, one row kept per group. An entry whose row has
// since changed its signature is stale: that row has been queued to be
// looked at again, and the entry goes when the table grows.
class Groups {
 public:
  // The row kept for the group of d whose signature is sig, which is row's
  // now; row is kept when the group has none. kNone when row is kept or
  // was already. signature(r, d, out) gives r's signature now, false when
  // r has a cell on d's left side not stored.
  template <typename Signature>
  std::uint32_t meet(std::uint32_t row, std::uint32_t d, const IdList& sig,
                     Signature signature) {
    const std::uint32_t hash = hash_of(d, sig);
    const std::size_t mask = table_.size() - 1;
    std::size_t free = kNone;
    std::size_t slot = hash & mask;
    for (;; slot = (slot + 1) & mask) {
      Entry& e = table_[slot];
      if (e.dependency == kNone) break;
      if (e.hash != hash || e.dependency != d) continue;
      if (e.row == row) return kNone;
      const bool live = signature(e.row, d, other_);
      if (live && other_ == sig) return e.row;
      if (free == kNone && (!live || hash_of(d, other_) != hash)) {
        free = slot;
      }
    }
    if (free != kNone) {
      table_[free].row = row;
      return kNone;
    }
    table_[slot] = Entry{hash, d, row};
    if (2 * ++used_ > table_.size()) grow(signature);
    return kNone;
  }

 private:
  struct Entry {
    std::uint32_t hash;
    std::uint32_t dependency;  // kNone: empty
    std::uint32_t row;
  };

  template <typename Signature>
  void grow(Signature signature) {
    std::vector<Entry> old = std::move(table_);
    table_.assign(2 * old.size(), Entry{0, kNone, 0});
    used_ = 0;
    const std::size_t mask = table_.size() - 1;
    for (const Entry& e : old) {
      if (e.dependency == kNone) continue;
      if (!signature(e.row, e.dependency, other_) ||
          hash_of(e.dependency, other_) != e.hash) {
        continue;
      }
      std::size_t slot = e.hash & mask;
      while (table_[slot].dependency != kNone) slot = (slot + 1) & mask;
      table_[slot] = e;
      ++used_;
    }
  }

  std::vector<Entry> table_ = std::vector<Entry>(16, Entry{0, kNone, 0});
  std::size_t used_ = 0;  // growing: entries, at most half the table
  IdList other_;          // scratch
};

// Stored cells of the tableau in classes, as a union-find: at each root
// the size of its class and whether the class holds a; the cells of each
// class also form a ring through next, so that they can be walked.
struct CellClasses {
  // Adds a cell of row and column in a class of its own; returns it.
  std::uint32_t add(std::uint32_t cell_row, AttributeId cell_column);
  std::uint32_t find(std::uint32_t cell) {
    while (parent[cell] != cell) {
      parent[cell] = parent[parent[cell]];
      cell = parent[cell];
    }
    return cell;
  }
  // Makes the classes of roots small and large one, rooted at large.
  void join(std::uint32_t small, std::uint32_t large);

  std::vector<std::uint32_t> parent;  // growing
  std::vector<std::uint32_t> size;    // growing
  std::vector<char> has_a;            // growing
  std::vector<std::uint32_t> next;    // growing
  std::vector<std::uint32_t> row;     // growing
  std::vector<AttributeId> column;    // growing
};

// Closures of sets of columns under the dependencies, one after another,
// each dependency fired once the set holds its whole left side; what a
// fired dependency adds is the caller's to say, so that the same runs
// serve the closures under the dependencies themselves and under rules of
// the chase's own. A run costs the dependencies that hold its members on
// their left, and as much again to be undone.
class RowClosures {
 public:
  // problem must outlive this.
  explicit RowClosures(const LosslessProblem& problem);

  // The closure of start, ascending distinct ids. fire(d, add) is called
  // for each dependency d whose left side the set comes to hold, once, and
  // calls add(column, reason) for each column it adds; reason is the
  // caller's, kept per member. The run ends early once stop() is true
  // after a member joins.
  template <typename Fire, typename Stop>
  void run(IdSpan start, Fire fire, Stop stop);
  template <typename Fire>
  void run(IdSpan start, Fire fire) {
    run(start, fire, [] { return false; });
  }

  // Makes later runs keep each member's reason, which reasons() gives;
  // until then runs keep none, as only the walk back of the facts reads
  // them.
  void keep_reasons();

  // Of the last run:
  bool holds(AttributeId column) const { return has_bit(in_set_, column); }
  // The members in the order they joined, the reason each joined with
  // (kNone for start) when kept, and the dependencies fired, in order.
  const IdList& members() const { return members_; }
  const std::vector<std::uint32_t>& reasons() const { return reasons_; }
  const std::vector<std::uint32_t>& fired() const { return fired_; }
  // Dependency visits in all runs, a measure of their work.
  std::size_t visits() const { return visits_; }
  // Gives back the scratch of the last run; a later run makes it again.
  void release();
  // The dependencies whose left side holds column.
  std::span<const std::uint32_t> uses(AttributeId column) const {
    return uses_[column];
  }

 private:
  void undo();
  void add(AttributeId column, std::uint32_t reason) {
    if (has_bit(in_set_, column)) return;
    set_bit(in_set_, column);
    members_.push_back(column);
    if (keep_reasons_) reasons_.push_back(reason);
  }

  Buckets uses_;          // fixed: per column, left-side uses
  IdList unconditional_;  // fixed: dependencies with no left side
  // Per dependency, the ids of its left side not yet in the set: restored
  // by undo, so that every run starts from the sides' sizes.
  std::vector<std::uint32_t> missing_;  // scratch
  std::vector<std::uint64_t> in_set_;   // scratch: a bit per column
  IdList members_;                      // scratch
  std::vector<std::uint32_t> reasons_;  // scratch
  bool keep_reasons_ = false;           // fixed once set
  std::size_t names_;                   // fixed
  std::vector<std::uint32_t> fired_;    // scratch
  std::size_t processed_ = 0;  // scratch: members whose uses were counted
  std::size_t visits_ = 0;     // growing
};

template <typename Fire, typename Stop>
void RowClosures::run(IdSpan start, Fire fire, Stop stop) {
  undo();
  auto add_member = [this](AttributeId column, std::uint32_t reason) {
    add(column, reason);
  };
  for (AttributeId column : start) add(column, kNone);
  for (std::uint32_t d : unconditional_) {
    fired_.push_back(d);
    fire(d, add_member);
  }
  if (stop()) return;
  for (; processed_ < members_.size();) {
    const auto uses = uses_[members_[processed_++]];
    visits_ += uses.size();
    for (std::uint32_t d : uses) {
      assert(missing_[d] > 0);
      if (--missing_[d] != 0) continue;
      fired_.push_back(d);
      fire(d, add_member);
    }
    if (stop()) return;
  }
}

}  // namespace chase
}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_LOSSLESS_CHASE_PARTS_H_
