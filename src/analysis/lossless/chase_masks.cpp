// The chase on masks of rows, for the verdict alone on a tableau of at
// most 64 rows that is small against the input.
//
// Each cell is the set of rows its class holds, as a 64-bit mask, so that
// the rows that agree with a row on a left side are the AND of its cells
// there, and a merge in a column ORs the masks of the rows it joins. A
// dependency is looked at again only for the rows whose classes grew in a
// column of its left side since it was last looked at.
//
// Cost: the tableau's k * n masks, which small_tableau bounds by the
// input's ids; each of the k * n cells grows at most k times, and each
// growth brings back the dependencies that hold its column on the left.
#include <bit>
#include <numeric>

#include "analysis/lossless/chase_engines.h"

namespace tiskorumo {
namespace chase {

namespace {

class MaskChase {
 public:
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
    assert(rows_ <= kMaskRows);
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
    return rows_ == kMaskRows ? ~std::uint64_t{0}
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

}  // namespace

bool mask_chase(const LosslessProblem& problem) {
  return MaskChase(problem).lossless();
}

}  // namespace chase
}  // namespace tiskorumo
