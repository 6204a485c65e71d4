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

// The start of a chase: a dependency with no left side makes every two
// rows agree, so each column it adds is merged across the rows once, by the
// first such dependency; then each dependency is looked at once for each
// row whose sub-schema holds its left side, found through the left name
// that fewest sub-schemas hold. merge(d, first, second, column) and
// examine(row, d) return whether a row is all a; so does start_chase.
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

// The hash of a dependency and the classes of a row's cells on its left.
std::uint32_t hash_of(std::uint32_t d, const IdList& sig) {
  std::uint64_t hash = d * 0x9E3779B97F4A7C15ull + 1;
  for (std::uint32_t s : sig) {
    hash = (hash ^ s) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 29;
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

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
  std::uint32_t add(std::uint32_t cell_row, AttributeId cell_column) {
    const std::uint32_t cell = narrow_index(parent.size());
    parent.push_back(cell);
    size.push_back(1);
    has_a.push_back(0);
    next.push_back(cell);
    row.push_back(cell_row);
    column.push_back(cell_column);
    return cell;
  }
  std::uint32_t find(std::uint32_t cell) {
    while (parent[cell] != cell) {
      parent[cell] = parent[parent[cell]];
      cell = parent[cell];
    }
    return cell;
  }
  // Makes the classes of roots small and large one, rooted at large.
  void join(std::uint32_t small, std::uint32_t large) {
    parent[small] = large;
    size[large] += size[small];
    has_a[large] = static_cast<char>(has_a[large] || has_a[small]);
    std::swap(next[small], next[large]);
  }

  std::vector<std::uint32_t> parent;  // growing
  std::vector<std::uint32_t> size;    // growing
  std::vector<char> has_a;            // growing
  std::vector<std::uint32_t> next;    // growing
  std::vector<std::uint32_t> row;     // growing
  std::vector<AttributeId> column;    // growing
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

// A set of 64-bit keys, open addressed in shards that each grow by a
// quarter on their own, so that growing never holds two copies of the
// whole set: from 10 to 12.5 bytes a key.
class KeySet {
 public:
  bool contains(std::uint64_t key) const {
    const std::uint64_t hash = hash_key(key);
    const Shard& shard = shards_[hash >> (64 - kShardBits)];
    for (std::size_t slot = shard.home(hash);; slot = shard.next(slot)) {
      if (shard.slots[slot] == key + 1) return true;
      if (shard.slots[slot] == 0) return false;
    }
  }

  // Adds key, which must not be in the set yet.
  void insert(std::uint64_t key) {
    assert(key != UINT64_MAX && !contains(key));
    const std::uint64_t hash = hash_key(key);
    Shard& shard = shards_[hash >> (64 - kShardBits)];
    if (5 * ++shard.count > 4 * shard.slots.size()) {
      std::vector<std::uint64_t> old = std::move(shard.slots);
      shard.slots.assign(old.size() + old.size() / 4, 0);
      for (std::uint64_t entry : old) {
        if (entry != 0) shard.place(hash_key(entry - 1), entry);
      }
    }
    shard.place(hash, key + 1);
  }

 private:
  static constexpr int kShardBits = 4;

  static std::uint64_t hash_key(std::uint64_t key) {
    return key * 0x9E3779B97F4A7C15ull;
  }

  struct Shard {
    // The hash's bits below the shard's, scaled to the slots.
    std::size_t home(std::uint64_t hash) const {
      return static_cast<std::size_t>(
          ((hash >> 26) & 0xFFFFFFFFull) * slots.size() >> 32);
    }
    std::size_t next(std::size_t slot) const {
      return slot + 1 == slots.size() ? 0 : slot + 1;
    }
    void place(std::uint64_t hash, std::uint64_t entry) {
      std::size_t slot = home(hash);
      while (slots[slot] != 0) slot = next(slot);
      slots[slot] = entry;
    }

    // Per slot, a key plus one, or 0 when empty; at most four fifths used.
    std::vector<std::uint64_t> slots = std::vector<std::uint64_t>(8, 0);
    std::size_t count = 0;  // growing
  };

  Shard shards_[std::size_t{1} << kShardBits];  // growing
};

// The chase for the verdict alone, on any number of rows. A class that
// meets the class of a in its column becomes part of it and is never
// renamed again, so a cell changes its class at most log2(k) times among
// the other symbols and once on taking a, and the class of a is never
// walked. A cell that takes a straight from its row's own symbol, the
// common case, is kept as a key alone; only the cells merged while they
// hold other symbols are stored, as in Chase. Per dependency, the rows all
// a on its left side are one group, kept as one row.
class VerdictChase {
 public:
  explicit VerdictChase(const LosslessProblem& problem);

  // Whether the chase makes a row all a.
  bool lossless();

 private:
  static constexpr std::uint32_t kA = UINT32_MAX - 1;

  struct Work {
    std::uint32_t row;
    AttributeId column;
  };
  // A cell of the tableau: its class (kA, a stored root, or kNone for the
  // row's own symbol) and its stored cell, or kNone.
  struct Found {
    std::uint32_t cls;
    std::uint32_t cell;
  };

  std::uint64_t key(std::uint32_t row, AttributeId column) const {
    return std::uint64_t{row} * columns_ + column;
  }
  Found look_up(std::uint32_t row, AttributeId column);
  bool signature(std::uint32_t row, std::uint32_t d, IdList& sig);
  void examine(std::uint32_t row, std::uint32_t d);
  void merge_rows(std::uint32_t d, std::uint32_t first, std::uint32_t second);
  void merge_cells(std::uint32_t first, std::uint32_t second,
                   AttributeId column);
  std::uint32_t new_cell(std::uint32_t row, AttributeId column);
  void gain_a(std::uint32_t row) {
    if (++a_count_[row] == columns_ && done_row_ == kNone) done_row_ = row;
  }

  const LosslessProblem& problem_;  // fixed
  const std::size_t rows_;          // fixed
  const std::size_t columns_;       // fixed

  KeySet a_keys_;  // growing: the cells that took a straight from their own
  // has_a marks the classes that have become part of a.
  CellClasses cells_;  // growing: the cells merged while not a
  CellIndex index_;    // growing: the stored cells

  std::vector<std::uint32_t> a_count_;  // growing: per row, columns of a
  std::uint32_t done_row_ = kNone;      // the first row all a
  std::vector<Work> work_;  // scratch: cells whose class changed, repeats
                            // allowed
  // Per dependency, a row all a on its left side, or kNone.
  std::vector<std::uint32_t> all_a_row_;  // growing
  Groups groups_;                         // growing: the other groups
  IdList sig_;                            // scratch
};

VerdictChase::VerdictChase(const LosslessProblem& problem)
    : problem_(problem),
      rows_(problem.schemas.size()),
      columns_(problem.name_count),
      index_(rows_, columns_, false, cells_.row, cells_.column),
      a_count_(rows_, 0),
      all_a_row_(problem.dependencies.size(), kNone) {
  for (std::size_t i = 0; i < rows_; ++i) {
    a_count_[i] = narrow_index(problem.schemas[i].size());
  }
}

VerdictChase::Found VerdictChase::look_up(std::uint32_t row,
                                          AttributeId column) {
  IdSpan schema = problem_.schemas[row];
  if (std::binary_search(schema.begin(), schema.end(), column) ||
      a_keys_.contains(key(row, column))) {
    return Found{kA, kNone};
  }
  const std::uint32_t cell = index_.find(row, column);
  if (cell == kNone) return Found{kNone, kNone};
  const std::uint32_t root = cells_.find(cell);
  return Found{cells_.has_a[root] ? kA : root, cell};
}

bool VerdictChase::signature(std::uint32_t row, std::uint32_t d, IdList& sig) {
  sig.clear();
  for (AttributeId column : problem_.dependencies.left(d)) {
    const std::uint32_t cls = look_up(row, column).cls;
    if (cls == kNone) return false;
    sig.push_back(cls);
  }
  return true;
}

void VerdictChase::examine(std::uint32_t row, std::uint32_t d) {
  if (!signature(row, d, sig_)) return;
  std::uint32_t other = kNone;
  if (std::all_of(sig_.begin(), sig_.end(),
                  [](std::uint32_t cls) { return cls == kA; })) {
    // The class of a is never renamed, so this group has no stale row.
    if (all_a_row_[d] == kNone) {
      all_a_row_[d] = row;
    } else if (all_a_row_[d] != row) {
      other = all_a_row_[d];
    }
  } else {
    other = groups_.meet(row, d, sig_, [this](auto r, auto dep, IdList& out) {
      return signature(r, dep, out);
    });
  }
  if (other != kNone) merge_rows(d, other, row);
}

void VerdictChase::merge_rows(std::uint32_t d, std::uint32_t first,
                              std::uint32_t second) {
  for (AttributeId column : problem_.dependencies.right(d)) {
    merge_cells(first, second, column);
    if (done_row_ != kNone) return;
  }
}

std::uint32_t VerdictChase::new_cell(std::uint32_t row, AttributeId column) {
  const std::uint32_t cell = cells_.add(row, column);
  index_.add(row, column, cell);
  // A new cell may complete a left side that the row had not stored.
  work_.push_back(Work{row, column});
  return cell;
}

void VerdictChase::merge_cells(std::uint32_t first, std::uint32_t second,
                               AttributeId column) {
  Found x = look_up(first, column);
  Found y = look_up(second, column);
  if (x.cls == kA && y.cls == kA) return;
  if (y.cls == kA) {
    std::swap(x, y);
    std::swap(first, second);
  }
  if (x.cls == kA) {
    // second's class joins a: each of its cells gains a, once.
    if (y.cell == kNone) {
      a_keys_.insert(key(second, column));
      gain_a(second);
      work_.push_back(Work{second, column});
      return;
    }
    cells_.has_a[y.cls] = 1;
    std::uint32_t cell = y.cls;
    do {
      gain_a(cells_.row[cell]);
      work_.push_back(Work{cells_.row[cell], column});
      cell = cells_.next[cell];
    } while (cell != y.cls);
    return;
  }
  const std::uint32_t xc = x.cell != kNone ? x.cell : new_cell(first, column);
  const std::uint32_t yc = y.cell != kNone ? y.cell : new_cell(second, column);
  std::uint32_t small = cells_.find(xc);
  std::uint32_t large = cells_.find(yc);
  if (small == large) return;
  if (cells_.size[small] > cells_.size[large]) std::swap(small, large);
  // The smaller class's cells change their class.
  std::uint32_t cell = small;
  do {
    work_.push_back(Work{cells_.row[cell], column});
    cell = cells_.next[cell];
  } while (cell != small);
  cells_.join(small, large);
}

bool VerdictChase::lossless() {
  for (std::uint32_t i = 0; i < rows_; ++i) {
    if (a_count_[i] == columns_) return true;
  }
  const bool done = start_chase(
      problem_, rows_by_column(problem_),
      [this](std::uint32_t, std::uint32_t first, std::uint32_t second,
             AttributeId column) {
        merge_cells(first, second, column);
        return done_row_ != kNone;
      },
      [this](std::uint32_t row, std::uint32_t d) {
        examine(row, d);
        return done_row_ != kNone;
      });
  if (done) return true;
  // Made only now, so as not to add to what the start holds at once.
  const Buckets uses = uses_by_column(problem_);
  while (!work_.empty()) {
    const Work w = work_.back();
    work_.pop_back();
    for (std::uint32_t d : uses[w.column]) {
      examine(w.row, d);
      if (done_row_ != kNone) return true;
    }
  }
  return false;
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
  if (!with_facts && options.verdict_chase) {
    facts.lossless = VerdictChase(problem).lossless();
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
