#include "analysis/lossless_join.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <iterator>
#include <new>
#include <numeric>
#include <unordered_map>

#include "analysis/generations.h"
#include "analysis/input_lines.h"
#include "analysis/name_table.h"
#include "analysis/rule_index.h"

namespace tiskorumo {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

// Sorts ids and drops repeats.
void make_set(IdList& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// The lists of problem with every id renumbered by id_of.
void renumber(LosslessProblem& problem, const std::vector<AttributeId>& id_of) {
  IdList left;
  IdList right;
  auto map = [&id_of](IdSpan ids, IdList& out) {
    out.clear();
    for (AttributeId id : ids) out.push_back(id_of[id]);
    std::sort(out.begin(), out.end());
  };
  IdLists schemas;
  for (std::size_t i = 0; i < problem.schemas.size(); ++i) {
    map(problem.schemas[i], left);
    schemas.add(left);
  }
  problem.schemas = std::move(schemas);
  RuleSides dependencies;
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    map(problem.dependencies.left(d), left);
    map(problem.dependencies.right(d), right);
    dependencies.add(left, right);
  }
  problem.dependencies = std::move(dependencies);
}

template <typename Schemas, typename Dependencies>
LosslessProblem build(const Schemas& schemas, const Dependencies& dependencies,
                      ProblemDetail detail) {
  // Names are numbered as they are first met; only explanations need them
  // in byte order, and get them renumbered after.
  LosslessProblem problem;
  NameTable table;
  auto to_ids = [&table](const auto& names, IdList& ids) {
    ids.clear();
    for (const auto& name : names) ids.push_back(table.add(view(name)).first);
    make_set(ids);
  };
  IdList left;
  IdList right;
  IdList rest;
  for (const auto& schema : schemas) {
    to_ids(schema, left);
    problem.schemas.add(left);
  }
  std::size_t index = 0;
  for (const auto& d : dependencies) {
    to_ids(left_of(d), left);
    to_ids(right_of(d), right);
    rest.clear();
    std::set_difference(right.begin(), right.end(), left.begin(), left.end(),
                        std::back_inserter(rest));
    if (!rest.empty()) {
      problem.dependencies.add(left, rest);
      if (detail == ProblemDetail::kFull) {
        problem.dependency_origin.push_back(narrow_index(index));
      }
    }
    ++index;
  }
  problem.name_count = table.size();
  if (detail == ProblemDetail::kIdsOnly) return problem;
  std::vector<std::uint32_t> order(table.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&table](auto a, auto b) { return table.name(a) < table.name(b); });
  std::vector<AttributeId> id_of(table.size());
  problem.name_of_id.reserve(order.size());
  for (std::uint32_t id = 0; id < order.size(); ++id) {
    id_of[order[id]] = id;
    problem.name_of_id.push_back(table.name(order[id]));
  }
  renumber(problem, id_of);
  return problem;
}

// Lists of numbers by a key below a bound, gathered at once.
class Buckets {
 public:
  // each(add) calls add(key, value) for every item, the same each time.
  template <typename Each>
  Buckets(std::size_t bound, Each each) : begin_(bound + 1, 0) {
    std::size_t count = 0;
    each([&](std::uint32_t key, std::uint32_t) {
      ++begin_[key + 1];
      ++count;
    });
    narrow_index(count);
    std::partial_sum(begin_.begin(), begin_.end(), begin_.begin());
    items_.resize(count);
    std::vector<std::uint32_t> next(begin_.begin(), begin_.end() - 1);
    each([&](std::uint32_t key, std::uint32_t value) {
      items_[next[key]++] = value;
    });
  }
  std::span<const std::uint32_t> operator[](std::size_t key) const {
    return std::span<const std::uint32_t>(items_).subspan(
        begin_[key], begin_[key + 1] - begin_[key]);
  }

 private:
  std::vector<std::uint32_t> begin_;  // fixed: per key, then the end
  std::vector<std::uint32_t> items_;  // fixed
};

// Per column, the rows whose sub-schema holds it.
Buckets rows_by_column(const LosslessProblem& problem) {
  return Buckets(problem.name_count, [&problem](auto add) {
    for (std::size_t i = 0; i < problem.schemas.size(); ++i) {
      for (AttributeId id : problem.schemas[i]) {
        add(id, static_cast<std::uint32_t>(i));
      }
    }
  });
}

// Per column, the dependencies whose left side holds it.
Buckets uses_by_column(const LosslessProblem& problem) {
  return Buckets(problem.name_count, [&problem](auto add) {
    for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
      for (AttributeId id : problem.dependencies.left(d)) add(id, d);
    }
  });
}

// Whether a table of every cell of the tableau takes no more than the
// problem's ids and a little: lookups are then one load.
bool small_tableau(const LosslessProblem& problem) {
  const std::size_t cells = problem.schemas.size() * problem.name_count;
  const std::size_t ids =
      problem.schemas.id_count() + problem.dependencies.id_count();
  return problem.name_count == 0 ||
         (cells / problem.name_count == problem.schemas.size() &&
          cells <= ids + 16384);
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
            const std::vector<AttributeId>& column_of)
      : columns_(columns),
        dense_(dense),
        row_of_(row_of),
        column_of_(column_of) {
    cells_.assign(dense_ ? rows * columns : 16, dense_ ? kNone : 0);
  }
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
  void add(std::uint32_t row, AttributeId column, std::uint32_t cell) {
    if (dense_) {
      cells_[std::size_t{row} * columns_ + column] = cell;
      return;
    }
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

 private:
  std::size_t slot_of(std::uint32_t row, AttributeId column,
                      std::size_t mask) const {
    const std::uint64_t key = std::uint64_t{row} * columns_ + column;
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
  }
  void insert(std::uint32_t cell) {
    const std::size_t mask = cells_.size() - 1;
    std::size_t slot = slot_of(row_of_[cell], column_of_[cell], mask);
    while (cells_[slot] != 0) slot = (slot + 1) & mask;
    cells_[slot] = cell + 1;
  }

  std::size_t columns_;                        // fixed
  bool dense_;                                 // fixed
  const std::vector<std::uint32_t>& row_of_;   // growing, the chase's
  const std::vector<AttributeId>& column_of_;  // growing, the chase's
  // Dense: per row and column, the cell or kNone. Hashed: per slot, a cell
  // plus one, or 0 for an empty slot; at most half are used.
  std::vector<std::uint32_t> cells_;  // growing
  std::size_t count_ = 0;
};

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
  struct Entry {
    std::uint32_t hash;
    std::uint32_t dependency;  // kNone: empty
    std::uint32_t row;
  };

  bool in_schema(std::uint32_t row, AttributeId column) const {
    IdSpan schema = problem_.schemas[row];
    return std::binary_search(schema.begin(), schema.end(), column);
  }
  std::uint32_t cell_of(std::uint32_t row, AttributeId column) const;
  std::uint32_t cell_or_new(std::uint32_t row, AttributeId column);
  std::uint32_t find(std::uint32_t cell) {
    while (parent_[cell] != cell) {
      parent_[cell] = parent_[parent_[cell]];
      cell = parent_[cell];
    }
    return cell;
  }
  void push(std::uint32_t cell) {
    if (queued_[cell]) return;
    queued_[cell] = true;
    work_.push_back(cell);
  }
  // The classes of row's cells on d's left side into sig; false when one
  // of them is not stored, so that the row agrees with no other there.
  bool signature(std::uint32_t row, std::uint32_t d, IdList& sig);
  static std::uint32_t hash_of(std::uint32_t d, const IdList& sig);
  void examine(std::uint32_t row, std::uint32_t d);
  void grow_table();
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

  // Per cell: the union-find parent, the rows of its class (at roots),
  // whether the class holds a (at roots), the next cell of its class, in a
  // ring, and for cells from n on, row and column.
  std::vector<std::uint32_t> parent_;  // growing
  std::vector<std::uint32_t> size_;    // growing
  std::vector<char> has_a_;            // growing
  std::vector<std::uint32_t> next_;    // growing
  std::vector<std::uint32_t> row_;     // growing, from cell n on
  std::vector<AttributeId> column_;    // growing, from cell n on
  std::vector<char> queued_;           // growing: in work_
  CellIndex index_;  // growing: the cells from n on, or all when dense

  std::vector<std::uint32_t> a_count_;  // growing: per row, columns of a
  std::uint32_t done_row_ = kNone;      // the first row all a
  std::vector<std::uint32_t> work_;     // scratch: cells whose class changed

  // Rows grouped per dependency by their signature; entries whose row has
  // since changed its signature are stale, and go when the table grows.
  std::vector<Entry> table_;  // growing, a power of two long
  std::size_t table_used_ = 0;
  IdList sig_;        // scratch
  IdList other_sig_;  // scratch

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
      index_(rows_, columns_, dense, row_, column_) {
  a_count_.assign(rows_, 0);
  for (std::size_t i = 0; i < rows_; ++i) {
    a_count_[i] = narrow_index(problem.schemas[i].size());
  }
  parent_.resize(columns_);
  std::iota(parent_.begin(), parent_.end(), 0u);
  size_.resize(columns_);
  has_a_.resize(columns_);
  next_.resize(columns_);
  std::iota(next_.begin(), next_.end(), 0u);
  row_.assign(columns_, kNone);
  column_.resize(columns_);
  std::iota(column_.begin(), column_.end(), 0u);
  queued_.assign(columns_, 0);
  for (AttributeId a = 0; a < columns_; ++a) {
    size_[a] = narrow_index(rows_of_column_[a].size());
    has_a_[a] = static_cast<char>(size_[a] > 0);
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
  table_.assign(16, Entry{0, kNone, 0});
}

std::uint32_t Chase::cell_of(std::uint32_t row, AttributeId column) const {
  if (!index_.dense() && in_schema(row, column)) return column;
  return index_.find(row, column);
}

std::uint32_t Chase::cell_or_new(std::uint32_t row, AttributeId column) {
  const std::uint32_t found = cell_of(row, column);
  if (found != kNone) return found;
  const std::uint32_t cell = narrow_index(parent_.size());
  parent_.push_back(cell);
  size_.push_back(1);
  has_a_.push_back(0);
  next_.push_back(cell);
  row_.push_back(row);
  column_.push_back(column);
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
    sig.push_back(find(cell));
  }
  return true;
}

std::uint32_t Chase::hash_of(std::uint32_t d, const IdList& sig) {
  std::uint64_t hash = d * 0x9E3779B97F4A7C15ull + 1;
  for (std::uint32_t s : sig) {
    hash = (hash ^ s) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 29;
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

void Chase::grow_table() {
  std::vector<Entry> old = std::move(table_);
  table_.assign(2 * old.size(), Entry{0, kNone, 0});
  table_used_ = 0;
  const std::size_t mask = table_.size() - 1;
  for (const Entry& e : old) {
    if (e.dependency == kNone) continue;
    // A stale entry's row is queued to be looked at again, or has been.
    if (!signature(e.row, e.dependency, sig_) ||
        hash_of(e.dependency, sig_) != e.hash) {
      continue;
    }
    std::size_t slot = e.hash & mask;
    while (table_[slot].dependency != kNone) slot = (slot + 1) & mask;
    table_[slot] = e;
    ++table_used_;
  }
}

void Chase::examine(std::uint32_t row, std::uint32_t d) {
  if (!signature(row, d, sig_)) return;
  const std::uint32_t hash = hash_of(d, sig_);
  const std::size_t mask = table_.size() - 1;
  std::size_t free = kNone;
  std::size_t slot = hash & mask;
  for (;; slot = (slot + 1) & mask) {
    Entry& e = table_[slot];
    if (e.dependency == kNone) break;
    if (e.hash != hash || e.dependency != d) continue;
    if (e.row == row) return;
    const bool live = signature(e.row, d, other_sig_);
    if (live && other_sig_ == sig_) {
      merge_rows(d, e.row, row);
      return;
    }
    if (free == kNone && (!live || hash_of(d, other_sig_) != hash)) {
      free = slot;
    }
  }
  if (free != kNone) {
    table_[free].row = row;
    return;
  }
  table_[slot] = Entry{hash, d, row};
  if (2 * ++table_used_ > table_.size()) grow_table();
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
  std::uint32_t small = find(x);
  std::uint32_t large = find(y);
  if (small == large) return;
  bool x_small = true;
  if (size_[small] > size_[large]) {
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
  if (has_a_[small] != has_a_[large]) {
    const std::uint32_t plain = has_a_[small] ? large : small;
    std::uint32_t cell = plain;
    do {
      assert(cell >= columns_);
      const std::uint32_t row = row_[cell];
      if (++a_count_[row] == columns_ && done_row_ == kNone) done_row_ = row;
      cell = next_[cell];
    } while (cell != plain);
  }
  // The smaller class's cells change their class.
  std::uint32_t cell = small;
  do {
    push(cell);
    cell = next_[cell];
  } while (cell != small);
  parent_[small] = large;
  size_[large] += size_[small];
  has_a_[large] = static_cast<char>(has_a_[large] || has_a_[small]);
  std::swap(next_[small], next_[large]);
}

std::uint32_t Chase::run() {
  for (std::uint32_t i = 0; i < rows_; ++i) {
    if (a_count_[i] == columns_) return i;
  }
  // A dependency with no left side makes every two rows agree: each column
  // it adds is merged across the rows once, by the first such dependency.
  std::vector<char> merged(columns_, 0);
  for (std::uint32_t d = 0; d < problem_.dependencies.size(); ++d) {
    if (!problem_.dependencies.left(d).empty()) continue;
    for (AttributeId column : problem_.dependencies.right(d)) {
      if (merged[column]) continue;
      merged[column] = 1;
      for (std::uint32_t i = 1; i < rows_; ++i) {
        merge_cells(d, 0, i, column);
        if (done_row_ != kNone) return done_row_;
      }
    }
  }
  // Each dependency is looked at once for each row whose sub-schema holds
  // its left side, found through the left name that fewest sub-schemas
  // hold. Later, only cells that change bring rows back.
  for (std::uint32_t d = 0; d < problem_.dependencies.size(); ++d) {
    IdSpan left = problem_.dependencies.left(d);
    if (left.empty()) continue;
    const AttributeId rarest =
        *std::min_element(left.begin(), left.end(), [this](auto x, auto y) {
          return rows_of_column_[x].size() < rows_of_column_[y].size();
        });
    for (std::uint32_t row : rows_of_column_[rarest]) {
      examine(row, d);
      if (done_row_ != kNone) return done_row_;
    }
  }
  while (!work_.empty() && done_row_ == kNone) {
    const std::uint32_t cell = work_.back();
    work_.pop_back();
    queued_[cell] = 0;
    const AttributeId column = column_[cell];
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
      look(row_[cell]);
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
      row_.begin() + static_cast<std::ptrdiff_t>(columns_), row_.end());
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
      const std::uint32_t root = find(cell);
      row_cells.emplace_back(column_[cell], has_a_[root] ? 0 : root + 1);
    }
    std::sort(row_cells.begin(), row_cells.end());
    for (const auto& [column, cls] : row_cells) {
      facts.cell_column.push_back(column);
      facts.cell_class.push_back(cls);
    }
    facts.row_begin.push_back(facts.cell_column.size());
  }
}

// The chase of a tableau of at most 64 rows, for the verdict alone: each
// cell is the set of rows its class holds, as a mask, so that the rows
// that agree with a row on a left side are the AND of its cells there. A
// dependency is looked at again for the rows whose classes grew in a
// column of its left side since it was last looked at.
class MaskChase {
 public:
  static constexpr std::size_t kMostRows = 64;

  explicit MaskChase(const LosslessProblem& problem)
      : problem_(problem),
        rows_(problem.schemas.size()),
        columns_(problem.name_count),
        uses_(uses_by_column(problem)),
        cells_(rows_ * columns_),
        a_rows_(columns_, 0),
        a_count_(rows_, 0),
        dirty_(problem.dependencies.size(), all_rows()),
        work_(problem.dependencies.size()) {
    assert(rows_ <= kMostRows);
    for (std::size_t i = 0; i < rows_; ++i) {
      for (AttributeId a = 0; a < columns_; ++a) {
        cells_[a * rows_ + i] = std::uint64_t{1} << i;
      }
      for (AttributeId a : problem.schemas[i]) {
        a_rows_[a] |= std::uint64_t{1} << i;
      }
      a_count_[i] = narrow_index(problem.schemas[i].size());
    }
    for (AttributeId a = 0; a < columns_; ++a) {
      for (std::uint64_t rest = a_rows_[a]; rest != 0; rest &= rest - 1) {
        cells_[a * rows_ + static_cast<std::size_t>(std::countr_zero(rest))] =
            a_rows_[a];
      }
    }
    // Every dependency is looked at once for every row.
    std::iota(work_.begin(), work_.end(), 0u);
    std::reverse(work_.begin(), work_.end());
  }

  // Whether the chase makes a row all a.
  bool lossless() {
    for (std::uint32_t count : a_count_) {
      if (count == columns_) return true;
    }
    while (!work_.empty()) {
      const std::uint32_t d = work_.back();
      work_.pop_back();
      std::uint64_t rows = dirty_[d];
      dirty_[d] = 0;
      IdSpan left = problem_.dependencies.left(d);
      while (rows != 0) {
        const auto i = static_cast<std::size_t>(std::countr_zero(rows));
        std::uint64_t group = all_rows();
        for (AttributeId a : left) {
          group &= cells_[a * rows_ + i];
          if ((group & (group - 1)) == 0) break;
        }
        rows &= ~group & ~(std::uint64_t{1} << i);
        if ((group & (group - 1)) == 0) continue;
        for (AttributeId b : problem_.dependencies.right(d)) {
          if (merge(b, group)) return true;
        }
      }
    }
    return false;
  }

 private:
  std::uint64_t all_rows() const {
    return rows_ == kMostRows ? ~std::uint64_t{0}
                              : (std::uint64_t{1} << rows_) - 1;
  }

  // Makes the rows of group one class in column b; returns whether a row
  // became all a.
  bool merge(AttributeId b, std::uint64_t group) {
    std::uint64_t* column = &cells_[b * rows_];
    std::uint64_t joined = 0;
    for (std::uint64_t rest = group; rest != 0; rest &= rest - 1) {
      joined |= column[std::countr_zero(rest)];
    }
    if (joined == column[std::countr_zero(group)]) return false;
    for (std::uint64_t rest = joined; rest != 0; rest &= rest - 1) {
      column[std::countr_zero(rest)] = joined;
    }
    bool done = false;
    if ((joined & a_rows_[b]) != 0) {
      for (std::uint64_t fresh = joined & ~a_rows_[b]; fresh != 0;
           fresh &= fresh - 1) {
        done = ++a_count_[static_cast<std::size_t>(std::countr_zero(fresh))] ==
                   columns_ ||
               done;
      }
      a_rows_[b] |= joined;
    }
    for (std::uint32_t d : uses_[b]) {
      if (dirty_[d] == 0) work_.push_back(d);
      dirty_[d] |= joined;
    }
    return done;
  }

  const LosslessProblem& problem_;  // fixed
  const std::size_t rows_;          // fixed
  const std::size_t columns_;       // fixed
  Buckets uses_;  // fixed: per column, the dependencies with it on the left
  // Per column and row, the rows of the row's class in that column.
  std::vector<std::uint64_t> cells_;    // growing classes
  std::vector<std::uint64_t> a_rows_;   // per column: the rows holding a
  std::vector<std::uint32_t> a_count_;  // per row: its columns of a
  // Per dependency, the rows to look at again; those with any are queued.
  std::vector<std::uint64_t> dirty_;  // scratch
  std::vector<std::uint32_t> work_;   // scratch
};

BinaryTest binary_test(const LosslessProblem& problem) {
  BinaryTest test;
  IdSpan first = problem.schemas[0];
  IdSpan second = problem.schemas[1];
  std::set_intersection(first.begin(), first.end(), second.begin(),
                        second.end(), std::back_inserter(test.common));
  RuleIndex index(problem.name_count, &problem.dependencies);
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    index.add_shared(d);
  }
  ClosureRun run;
  index.start(run, {});
  for (AttributeId id : test.common) add_to_run(run, id);
  index.propagate(run);
  test.closure = run.members;
  std::sort(test.closure.begin(), test.closure.end());
  auto covered = [&test](IdSpan schema, IdSpan other) {
    IdList rest;
    std::set_difference(schema.begin(), schema.end(), other.begin(),
                        other.end(), std::back_inserter(rest));
    return std::includes(test.closure.begin(), test.closure.end(), rest.begin(),
                         rest.end());
  };
  test.covers = covered(first, second) ? 1 : covered(second, first) ? 2 : 0;
  return test;
}

}  // namespace

LosslessProblem make_lossless_problem(const Decomposition& decomposition,
                                      const DependencyList& dependencies,
                                      ProblemDetail detail) {
  return build(decomposition, dependencies, detail);
}

LosslessProblem make_lossless_problem(const Input& input,
                                      ProblemDetail detail) {
  return build(SchemaLines(input), DependencyLines(input), detail);
}

LosslessFacts decide_lossless(const LosslessProblem& problem,
                              LosslessDetail detail,
                              const ChaseOptions& options) {
  LosslessFacts facts;
  std::vector<char> held(problem.name_count, 0);
  for (std::size_t i = 0; i < problem.schemas.size(); ++i) {
    for (AttributeId id : problem.schemas[i]) held[id] = 1;
  }
  for (AttributeId id = 0; id < problem.name_count; ++id) {
    if (!held[id]) facts.unheld.push_back(id);
  }
  const bool with_facts = detail == LosslessDetail::kFacts;
  // No join gives back a column that no sub-schema holds.
  if (!facts.unheld.empty() && !with_facts) return facts;
  const bool small = small_tableau(problem);
  if (!with_facts && options.row_masks && small &&
      problem.schemas.size() <= MaskChase::kMostRows) {
    facts.lossless = MaskChase(problem).lossless();
    return facts;
  }
  Chase chase(problem, with_facts, small && options.dense_cells);
  const std::uint32_t row = chase.run();
  facts.lossless = row != kNone;
  if (!with_facts) return facts;
  if (facts.lossless) {
    facts.row = row;
    facts.steps = chase.steps_for(row);
  } else {
    chase.final_tableau(facts);
  }
  if (problem.schemas.size() == 2 && facts.unheld.empty()) {
    facts.has_binary_test = true;
    facts.binary = binary_test(problem);
  }
  return facts;
}

}  // namespace tiskorumo
