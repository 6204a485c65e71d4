// The chase on stored cells for the verdict alone, on any number of rows.
//
// It is the chase of chase_cells.cpp without the facts, and with the class
// of a held apart: a class that meets the class of a in its column becomes
// part of it and is never renamed again, so a cell changes its class at
// most log2(k) times among the other symbols and once on taking a, and the
// class of a is never walked. A cell that takes a straight from its row's
// own symbol, the common case, is kept as a key alone, 10 to 12.5 bytes;
// only the cells merged while they hold other symbols are stored with
// their classes. Per dependency, the rows all a on its left side are one
// group, kept as one row.
//
// Cost, for k sub-schemas, n names and L the most left-side ids over the
// dependencies that hold one column: at most k * n cells, each changing
// its class at most log2(k) + 1 times, each change costing at most L; so
// O(k * n * log k * L) time and memory for the cells stored.
#include <algorithm>

#include "analysis/lossless/chase_engines.h"

namespace tiskorumo {
namespace chase {

namespace {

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

}  // namespace

bool verdict_chase(const LosslessProblem& problem) {
  return VerdictChase(problem).lossless();
}

}  // namespace chase
}  // namespace tiskorumo
