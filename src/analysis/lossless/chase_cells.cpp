// The chase on stored cells, with the facts that show its answer: the
// steps that make a row all a, or the tableau it ends with.
//
// The symbols of each column are classes of a union-find over cells; only
// the cells that hold a or were ever merged are stored, so a cell
// untouched by the chase costs nothing. Per dependency, the rows whose
// cells on its left side are all stored are grouped by the classes of
// those cells, in one hash table keyed by the dependency and the classes;
// two rows meeting in a group are merged on the right side. At the start
// each dependency is looked at once, for the rows that hold the left name
// that fewest sub-schemas hold. After that, when classes merge, only the
// cells of the smaller one change their class, and each brings back only
// the dependencies whose left side holds its column, for its own row. The
// chase stops as soon as a row is all a.
//
// Every merge is kept with a forest of the merges per class, so that the
// steps a row needs are found by walking back from its columns: each
// merge needs the merges that made its two rows agree on the left side.
//
// Cost, for k sub-schemas, n names and L the most left-side ids over the
// dependencies that hold one column: at most k * n cells, each changing
// its class at most log2(k) times, each change costing at most L; so
// O(k * n * log k * L) time, and some tens of bytes a stored cell with its
// merges.
#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "analysis/lossless/chase_engines.h"

namespace tiskorumo {
namespace chase {

namespace {

// The chase on stored cells. Cells 0 to n - 1 are the columns' a cells:
// cell A stands for every row whose sub-schema holds A. Cells from n on are
// single cells of one row, stored once the chase first merges them.
class Chase {
 public:
  Chase(const LosslessProblem& problem, bool facts, bool dense);

  // Chases until a row is all a, or nothing changes; returns that row, or
  // kNone.
  std::uint32_t run();

  std::vector<ChaseStep> steps_for(std::uint32_t row);
  void final_tableau(LosslessFacts& facts);

 private:
  struct Event {
    std::uint32_t dependency;
    std::uint32_t rows[2];
    AttributeId column;
  };
  bool in_schema(std::uint32_t row, AttributeId column) const {
    IdSpan schema = problem_.schemas[row];
    return std::binary_search(schema.begin(), schema.end(), column);
  }
  std::uint32_t cell_of(std::uint32_t row, AttributeId column) const;
  std::uint32_t cell_or_new(std::uint32_t row, AttributeId column);
  void push(std::uint32_t cell) {
    if (queued_[cell]) return;
    queued_[cell] = true;
    work_.push_back(cell);
  }
  // The classes of row's cells on d's left side into sig; false when one
  // of them is not stored, so that the row agrees with no other there.
  bool signature(std::uint32_t row, std::uint32_t d, IdList& sig);
  void examine(std::uint32_t row, std::uint32_t d);
  void merge_rows(std::uint32_t d, std::uint32_t first, std::uint32_t second);
  void merge_cells(std::uint32_t d, std::uint32_t first, std::uint32_t second,
                   AttributeId column);
  void link_proof(std::uint32_t from, std::uint32_t to, std::uint32_t event);
  void add_path(std::uint32_t x, std::uint32_t y, std::vector<char>& needed,
                std::vector<std::uint32_t>& stack);

  const LosslessProblem& problem_;  // fixed
  const std::size_t rows_;          // fixed
  const std::size_t columns_;       // fixed
  const bool facts_;                // fixed
  Buckets rows_of_column_;          // fixed
  Buckets uses_;  // fixed: per column, the dependencies with it on the left

  // A class's size counts its rows; a column's a cell has the row kNone.
  CellClasses cells_;         // growing
  std::vector<char> queued_;  // growing: in work_
  CellIndex index_;           // growing: the cells from n on, or all when dense

  std::vector<std::uint32_t> a_count_;  // growing: per row, columns of a
  std::uint32_t done_row_ = kNone;      // the first row all a
  std::vector<std::uint32_t> work_;     // scratch: cells whose class changed

  Groups groups_;  // growing
  IdList sig_;     // scratch

  // With facts: every merge, and per cell the edge that merged it towards
  // another cell of its class (a forest whose paths say why two cells
  // agree).
  std::vector<Event> events_;                // growing
  std::vector<std::uint32_t> proof_parent_;  // growing
  std::vector<std::uint32_t> proof_event_;   // growing
};

Chase::Chase(const LosslessProblem& problem, bool facts, bool dense)
    : problem_(problem),
      rows_(problem.schemas.size()),
      columns_(problem.name_count),
      facts_(facts),
      rows_of_column_(rows_by_column(problem)),
      uses_(uses_by_column(problem)),
      index_(rows_, columns_, dense, cells_.row, cells_.column) {
  a_count_.assign(rows_, 0);
  for (std::size_t i = 0; i < rows_; ++i) {
    a_count_[i] = narrow_index(problem.schemas[i].size());
  }
  cells_.parent.resize(columns_);
  std::iota(cells_.parent.begin(), cells_.parent.end(), 0u);
  cells_.size.resize(columns_);
  cells_.has_a.resize(columns_);
  cells_.next.resize(columns_);
  std::iota(cells_.next.begin(), cells_.next.end(), 0u);
  cells_.row.assign(columns_, kNone);
  cells_.column.resize(columns_);
  std::iota(cells_.column.begin(), cells_.column.end(), 0u);
  queued_.assign(columns_, 0);
  for (AttributeId a = 0; a < columns_; ++a) {
    cells_.size[a] = narrow_index(rows_of_column_[a].size());
    cells_.has_a[a] = static_cast<char>(cells_.size[a] > 0);
  }
  if (facts_) {
    proof_parent_.assign(columns_, kNone);
    proof_event_.assign(columns_, kNone);
  }
  if (index_.dense()) {
    for (std::uint32_t i = 0; i < rows_; ++i) {
      for (AttributeId a : problem.schemas[i]) index_.add(i, a, a);
    }
  }
}

std::uint32_t Chase::cell_of(std::uint32_t row, AttributeId column) const {
  if (!index_.dense() && in_schema(row, column)) return column;
  return index_.find(row, column);
}

std::uint32_t Chase::cell_or_new(std::uint32_t row, AttributeId column) {
  const std::uint32_t found = cell_of(row, column);
  if (found != kNone) return found;
  const std::uint32_t cell = cells_.add(row, column);
  queued_.push_back(0);
  index_.add(row, column, cell);
  if (facts_) {
    proof_parent_.push_back(kNone);
    proof_event_.push_back(kNone);
  }
  // A new cell may complete a left side that the row had not stored.
  push(cell);
  return cell;
}

bool Chase::signature(std::uint32_t row, std::uint32_t d, IdList& sig) {
  sig.clear();
  for (AttributeId column : problem_.dependencies.left(d)) {
    const std::uint32_t cell = cell_of(row, column);
    if (cell == kNone) return false;
    sig.push_back(cells_.find(cell));
  }
  return true;
}

void Chase::examine(std::uint32_t row, std::uint32_t d) {
  if (!signature(row, d, sig_)) return;
  const std::uint32_t other = groups_.meet(
      row, d, sig_,
      [this](auto r, auto dep, IdList& out) { return signature(r, dep, out); });
  if (other != kNone) merge_rows(d, other, row);
}

void Chase::merge_rows(std::uint32_t d, std::uint32_t first,
                       std::uint32_t second) {
  for (AttributeId column : problem_.dependencies.right(d)) {
    merge_cells(d, first, second, column);
    if (done_row_ != kNone) return;
  }
}

void Chase::link_proof(std::uint32_t from, std::uint32_t to,
                       std::uint32_t event) {
  // Turns from's tree to hang from from, then hangs it from to.
  std::uint32_t parent = to;
  std::uint32_t label = event;
  for (std::uint32_t cell = from; cell != kNone;) {
    const std::uint32_t up = proof_parent_[cell];
    const std::uint32_t up_label = proof_event_[cell];
    proof_parent_[cell] = parent;
    proof_event_[cell] = label;
    parent = cell;
    label = up_label;
    cell = up;
  }
}

void Chase::merge_cells(std::uint32_t d, std::uint32_t first,
                        std::uint32_t second, AttributeId column) {
  const std::uint32_t x = cell_or_new(first, column);
  const std::uint32_t y = cell_or_new(second, column);
  std::uint32_t small = cells_.find(x);
  std::uint32_t large = cells_.find(y);
  if (small == large) return;
  bool x_small = true;
  if (cells_.size[small] > cells_.size[large]) {
    std::swap(small, large);
    x_small = false;
  }
  if (facts_) {
    const std::uint32_t event = narrow_index(events_.size());
    events_.push_back(Event{d, {first, second}, column});
    if (x_small) {
      link_proof(x, y, event);
    } else {
      link_proof(y, x, event);
    }
  }
  // The rows of the class without a get it; each cell does so once.
  if (cells_.has_a[small] != cells_.has_a[large]) {
    const std::uint32_t plain = cells_.has_a[small] ? large : small;
    std::uint32_t cell = plain;
    do {
      assert(cell >= columns_);
      const std::uint32_t row = cells_.row[cell];
      if (++a_count_[row] == columns_ && done_row_ == kNone) done_row_ = row;
      cell = cells_.next[cell];
    } while (cell != plain);
  }
  // The smaller class's cells change their class.
  std::uint32_t cell = small;
  do {
    push(cell);
    cell = cells_.next[cell];
  } while (cell != small);
  cells_.join(small, large);
}

std::uint32_t Chase::run() {
  for (std::uint32_t i = 0; i < rows_; ++i) {
    if (a_count_[i] == columns_) return i;
  }
  const bool done = start_chase(
      problem_, rows_of_column_,
      [this](std::uint32_t d, std::uint32_t first, std::uint32_t second,
             AttributeId column) {
        merge_cells(d, first, second, column);
        return done_row_ != kNone;
      },
      [this](std::uint32_t row, std::uint32_t d) {
        examine(row, d);
        return done_row_ != kNone;
      });
  if (done) return done_row_;
  // Later, only cells that change bring rows back.
  while (!work_.empty() && done_row_ == kNone) {
    const std::uint32_t cell = work_.back();
    work_.pop_back();
    queued_[cell] = 0;
    const AttributeId column = cells_.column[cell];
    auto look = [&](std::uint32_t row) {
      for (std::uint32_t entry : uses_[column]) {
        examine(row, entry);
        if (done_row_ != kNone) return;
      }
    };
    if (cell < columns_) {
      for (std::uint32_t row : rows_of_column_[column]) {
        look(row);
        if (done_row_ != kNone) break;
      }
    } else {
      look(cells_.row[cell]);
    }
  }
  return done_row_;
}

void Chase::add_path(std::uint32_t x, std::uint32_t y,
                     std::vector<char>& needed,
                     std::vector<std::uint32_t>& stack) {
  // The tree path between two cells of a class: up from y to the first
  // cell above x, and up from x to it.
  std::vector<std::uint32_t> above_x;
  for (std::uint32_t cell = x; cell != kNone; cell = proof_parent_[cell]) {
    above_x.push_back(cell);
  }
  std::sort(above_x.begin(), above_x.end());
  auto is_above_x = [&above_x](std::uint32_t cell) {
    return std::binary_search(above_x.begin(), above_x.end(), cell);
  };
  auto need = [&](std::uint32_t event) {
    if (!needed[event]) {
      needed[event] = 1;
      stack.push_back(event);
    }
  };
  std::uint32_t meet = y;
  for (; !is_above_x(meet); meet = proof_parent_[meet]) {
    assert(proof_parent_[meet] != kNone);
    need(proof_event_[meet]);
  }
  for (std::uint32_t cell = x; cell != meet; cell = proof_parent_[cell]) {
    need(proof_event_[cell]);
  }
}

std::vector<ChaseStep> Chase::steps_for(std::uint32_t row) {
  assert(facts_);
  std::vector<char> needed(events_.size(), 0);
  std::vector<std::uint32_t> stack;
  // Each column of the row reaches a through the merges on its path; each
  // merge needs the merges that made its two rows agree.
  for (AttributeId column = 0; column < columns_; ++column) {
    const std::uint32_t cell = cell_of(row, column);
    if (cell != column) add_path(cell, column, needed, stack);
  }
  while (!stack.empty()) {
    const Event event = events_[stack.back()];
    stack.pop_back();
    for (AttributeId column : problem_.dependencies.left(event.dependency)) {
      add_path(cell_of(event.rows[0], column), cell_of(event.rows[1], column),
               needed, stack);
    }
  }
  // The symbols the steps replace and keep, replayed on the steps alone:
  // per column, classes of the symbols met, named by a or their lowest row.
  std::unordered_map<std::uint64_t, std::uint32_t> node_of;
  std::vector<std::uint32_t> parent;
  std::vector<std::uint32_t> name;
  auto node = [&](std::uint32_t r, AttributeId column) {
    const std::uint32_t symbol = in_schema(r, column) ? kDistinguished : r;
    const std::uint64_t key = (std::uint64_t{column} << 32) | symbol;
    auto [it, added] = node_of.try_emplace(key, narrow_index(parent.size()));
    if (added) {
      parent.push_back(it->second);
      name.push_back(symbol);
    }
    std::uint32_t n = it->second;
    while (parent[n] != n) n = parent[n] = parent[parent[n]];
    return n;
  };
  std::vector<ChaseStep> steps;
  for (std::uint32_t e = 0; e < events_.size(); ++e) {
    if (!needed[e]) continue;
    const Event& event = events_[e];
    const std::uint32_t first = node(event.rows[0], event.column);
    const std::uint32_t second = node(event.rows[1], event.column);
    assert(first != second);
    // kDistinguished is above every row, so the lower name is kept unless
    // one of the two is a.
    std::uint32_t kept = first;
    std::uint32_t replaced = second;
    const bool first_a = name[first] == kDistinguished;
    const bool second_a = name[second] == kDistinguished;
    if (second_a || (!first_a && name[second] < name[first])) {
      std::swap(kept, replaced);
    }
    parent[replaced] = kept;
    steps.push_back(ChaseStep{event.dependency,
                              {std::min(event.rows[0], event.rows[1]),
                               std::max(event.rows[0], event.rows[1])},
                              event.column,
                              name[replaced],
                              name[kept]});
  }
  return steps;
}

void Chase::final_tableau(LosslessFacts& facts) {
  // Each row's stored cells: the columns of its sub-schema, and its own
  // cells from n on, gathered by row.
  std::vector<std::uint32_t> rows(
      cells_.row.begin() + static_cast<std::ptrdiff_t>(columns_),
      cells_.row.end());
  std::vector<std::uint32_t> cells(rows.size());
  std::iota(cells.begin(), cells.end(), narrow_index(columns_));
  const Buckets own(rows_, [&](auto add) {
    for (std::size_t k = 0; k < rows.size(); ++k) add(rows[k], cells[k]);
  });
  std::vector<std::pair<AttributeId, std::uint32_t>> row_cells;
  facts.row_begin.push_back(0);
  for (std::uint32_t i = 0; i < rows_; ++i) {
    row_cells.clear();
    for (AttributeId column : problem_.schemas[i]) {
      row_cells.emplace_back(column, 0);
    }
    for (std::uint32_t cell : own[i]) {
      const std::uint32_t root = cells_.find(cell);
      row_cells.emplace_back(cells_.column[cell],
                             cells_.has_a[root] ? 0 : root + 1);
    }
    std::sort(row_cells.begin(), row_cells.end());
    for (const auto& [column, cls] : row_cells) {
      facts.cell_column.push_back(column);
      facts.cell_class.push_back(cls);
    }
    facts.row_begin.push_back(facts.cell_column.size());
  }
}

}  // namespace

bool cell_chase(const LosslessProblem& problem, bool dense,
                LosslessFacts* facts) {
  Chase chase(problem, facts != nullptr, dense);
  const std::uint32_t row = chase.run();
  if (facts == nullptr) return row != kNone;
  facts->lossless = row != kNone;
  if (facts->lossless) {
    facts->row = row;
    facts->steps = chase.steps_for(row);
  } else {
    facts->proof = LossyProof::kCells;
    chase.final_tableau(*facts);
  }
  return facts->lossless;
}

}  // namespace chase
}  // namespace tiskorumo
