// The chase of the symbol a alone, which keeps one set per dependency and
// nothing per row.
//
// Call the group of a dependency X -> Y the rows that hold a in every
// column of X. Any two of them agree on X, so the dependency equates their
// symbols on Y, and a column of Y where one of them holds a becomes a in
// all of them. So the a's that follow from a's are told by one set per
// dependency, its gain: the columns of Y in which some row of its group
// holds a. A row's a's are then the closure of its sub-schema under the
// rules X -> gain, and each gain grows with what the rows' closures hold:
// a least fixpoint, reached by closing rows one at a time, each gain
// growing by what a row's closure holds as soon as the row is closed.
//
// Order. The gains that hold within single sub-schemas come first, and the
// first row whose sub-schema's closure holds every name is closed first:
// where the dependencies lie within sub-schemas, as in a chain of them,
// that row is all a at once. Where it is not, the rows that can give what
// its dependencies add but their gains lack are closed next, and the first
// row again while gains grow. A row's closure is kept nowhere; a row is
// closed again when a gain may have grown for it. A gain's growth in
// column c brings back at once the rows that can hold a column of Y' for a
// dependency X' -> Y' with c in X', as those can make its gain grow next:
// the rows whose sub-schema holds the column, or holds the rarest column
// of the left side of a dependency whose gain holds it. So a chain of
// dependencies is followed in one round whatever the order of the rows,
// even where each row takes the chain's next column from a gain of its
// own. Rounds over every row follow, in turns of direction, until one adds
// nothing.
//
// End. The chase stops at the first row whose closure holds every name:
// the decomposition is lossless, and the gains that row needs, each with
// the row whose closure showed it, are the proof. At the fixpoint without
// such a row, take the tableau in which each row holds a in its closure:
// two rows agree on X only in a group, and they agree on Y where Y lies in
// the gain or the group has one row. Where a group of two rows or more
// lacks a column of Y in its gain, its rows share a symbol other than a
// there; when no dependency holds such a column on its left, no rows come
// to agree through it, and the tableau with those symbols is the chase's
// end: lossy, shown by the gains and the shared symbols. Else the chase
// must share other symbols further, and the chase on cells decides.
//
// Cost. A closure costs the dependencies that hold its members on their
// left and their right sides, O(N) for an input of N ids. The closures are
// bounded to a few per row and the rows looked at to be brought back to a
// few per id (ChaseOptions); past either budget the chase on cells
// decides. So time is O(k * N) for k sub-schemas, quadratic in the input
// at most, and memory is linear in it: a bit per right-side id, and with
// the facts the row and the order of each bit's gain.
#include <algorithm>
#include <optional>

#include "analysis/lossless/chase_engines.h"

namespace tiskorumo {
namespace chase {

namespace {

class DistinguishedChase {
 public:
  DistinguishedChase(const LosslessProblem& problem, RowClosures& closures,
                     const ChaseOptions& options, bool facts);

  // first, when not kNone, is closed first.
  Settled run(std::uint32_t first);

  // With facts, after kLossless: the row all a and the steps it needs.
  void lossless_facts(LosslessFacts& facts);
  // Gives back what only the search needs, before the facts are made.
  void give_back_search();
  // The slots of the gains those steps take, in the order they came.
  std::vector<std::uint32_t> needed_gains();
  // After kLossy: the gains and the shared symbols that make the final
  // tableau.
  void lossy_facts(LosslessFacts& facts);

 private:
  // Rows whose numbers fit in 16 bits.
  static constexpr std::size_t kLowRows = std::size_t{1} << 16;

  std::size_t slot(std::uint32_t d, std::size_t k) const {
    return right_begin_[d] + k;
  }
  std::uint32_t dependency_of(std::size_t slot) const;
  // With facts, the row that showed the gain of slot.
  std::uint32_t shown_by(std::size_t slot) const {
    const std::uint32_t k = order_[slot];
    const std::uint32_t high = shown_high_.empty() ? 0 : shown_high_[k];
    return high << 16 | shown_low_[k];
  }
  // The closure of row's sub-schema under the gains got before the
  // before'th, into closures_; false when the budget is spent.
  bool close(std::uint32_t row, std::uint32_t before);
  // Grows the gains by what row's closure holds; counts the groups in a
  // round over every row.
  void grow_gains(std::uint32_t row, bool count_groups);
  void wake(AttributeId column);
  // Brings back the rows that hold a column that a dependency fired in the
  // last closure adds but whose gain lacks: those that can give it.
  void wake_givers();
  // Brings back the rows that can hold column: those whose sub-schema
  // holds it, and those whose sub-schema holds the rarest left column of a
  // dependency whose gain holds it.
  void bring_back_holders(AttributeId column);
  void bring_back(std::span<const std::uint32_t> rows);
  // Closes the rows brought back; false when the budget is spent.
  bool drain();
  void gain(std::size_t slot, std::uint32_t row);
  // The gains that rows show on their sub-schemas alone.
  void gain_within_rows();
  // Closes row and grows the gains; false when the budget is spent.
  bool visit(std::uint32_t row, bool count_groups);
  bool settled_lossy() const;

  const LosslessProblem& problem_;  // fixed
  RowClosures& closures_;           // scratch: the runs
  const bool facts_;                // fixed
  Offsets right_begin_;             // fixed: per dependency, its first slot
  Buckets holders_;                 // fixed: per column, the rows holding it
  // Per column, the slots that hold it: made when first needed, as only
  // gains that grow in rounds need them.
  std::optional<Buckets> givers_;  // fixed once made
  // Per dependency, the left column fewest sub-schemas hold, or kNone.
  IdList rarest_;  // fixed
  // Per slot (a dependency's right-side id), whether its gain holds it,
  // and with facts the order it came in; per gain in that order, the row
  // that showed it, which costs the gains rather than every slot: its low
  // 16 bits, and its high ones only where there are rows past them.
  std::vector<bool> gained_;               // growing
  std::vector<std::uint32_t> order_;       // growing
  std::vector<std::uint16_t> shown_low_;   // growing
  std::vector<std::uint16_t> shown_high_;  // growing, or empty
  std::uint32_t gains_ = 0;                // growing: slots gained
  std::vector<std::uint32_t> queue_;       // scratch: rows brought back
  std::vector<char> queued_;               // scratch: per row
  std::vector<std::uint8_t> members_;      // scratch: per dependency, up to 2
  IdList fresh_;                           // scratch: columns just gained
  std::size_t closures_left_;              // growing: the budget
  std::size_t wakes_left_;                 // growing: the budget
  std::uint32_t done_row_ = kNone;         // the row all a
};

DistinguishedChase::DistinguishedChase(const LosslessProblem& problem,
                                       RowClosures& closures,
                                       const ChaseOptions& options, bool facts)
    : problem_(problem),
      closures_(closures),
      facts_(facts),
      holders_(rows_by_column(problem)),
      queued_(problem.schemas.size(), 0),
      members_(problem.dependencies.size(), 0),
      closures_left_(options.closures_per_row * (problem.schemas.size() + 16)),
      wakes_left_(
          options.wakes_per_id *
          (problem.schemas.id_count() + problem.dependencies.id_count() + 16)) {
  std::size_t slots = 0;
  right_begin_.reserve(problem.dependencies.size() + 1);
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    right_begin_.push_back(slots);
    slots += problem.dependencies.right(d).size();
  }
  right_begin_.push_back(slots);
  narrow_index(slots);
  gained_.assign(slots, false);
  rarest_.assign(problem.dependencies.size(), kNone);
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    IdSpan x = problem.dependencies.left(d);
    if (x.empty()) continue;
    rarest_[d] = *std::min_element(x.begin(), x.end(), [this](auto p, auto q) {
      return holders_[p].size() < holders_[q].size();
    });
  }
  if (facts_) {
    order_.assign(slots, kNone);
    // At most a gain per slot; only the pages the gains reach are taken.
    shown_low_.reserve(slots);
    if (problem.schemas.size() > kLowRows) shown_high_.reserve(slots);
  }
}

std::uint32_t DistinguishedChase::dependency_of(std::size_t s) const {
  std::uint32_t low = 0;
  auto high = static_cast<std::uint32_t>(problem_.dependencies.size());
  // The last dependency whose first slot is at or before s, with a slot.
  while (high - low > 1) {
    const std::uint32_t mid = low + (high - low) / 2;
    if (right_begin_[mid] <= s) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return low;
}

bool DistinguishedChase::close(std::uint32_t row, std::uint32_t before) {
  if (closures_left_ == 0) return false;
  --closures_left_;
  closures_.run(
      problem_.schemas[row],
      [this, before](std::uint32_t d, auto add) {
        IdSpan right = problem_.dependencies.right(d);
        for (std::size_t k = 0; k < right.size(); ++k) {
          const std::size_t s = slot(d, k);
          if (gained_[s] && (before == kNone || order_[s] < before)) {
            add(right[k], static_cast<std::uint32_t>(s));
          }
        }
      },
      [this] { return closures_.members().size() == problem_.name_count; });
  return true;
}

void DistinguishedChase::grow_gains(std::uint32_t row, bool count_groups) {
  fresh_.clear();
  for (std::uint32_t d : closures_.fired()) {
    if (count_groups && members_[d] < 2) ++members_[d];
    IdSpan right = problem_.dependencies.right(d);
    for (std::size_t k = 0; k < right.size(); ++k) {
      const std::size_t s = slot(d, k);
      if (gained_[s] || !closures_.holds(right[k])) continue;
      gain(s, row);
      fresh_.push_back(right[k]);
    }
  }
  for (AttributeId column : fresh_) wake(column);
}

void DistinguishedChase::gain(std::size_t s, std::uint32_t row) {
  gained_[s] = true;
  if (facts_) {
    shown_low_.push_back(static_cast<std::uint16_t>(row));
    if (problem_.schemas.size() > kLowRows) {
      shown_high_.push_back(static_cast<std::uint16_t>(row >> 16));
    }
    order_[s] = gains_;
  }
  ++gains_;
}

void DistinguishedChase::gain_within_rows() {
  // Within a budget of visits: the rounds find what it leaves.
  std::size_t left = wakes_left_;
  for (std::uint32_t d = 0; d < problem_.dependencies.size(); ++d) {
    IdSpan x = problem_.dependencies.left(d);
    IdSpan y = problem_.dependencies.right(d);
    if (x.empty()) {
      // Every row is in its group.
      for (std::size_t k = 0; k < y.size(); ++k) {
        if (!holders_[y[k]].empty()) gain(slot(d, k), holders_[y[k]][0]);
      }
      continue;
    }
    for (std::uint32_t r : holders_[rarest_[d]]) {
      IdSpan schema = problem_.schemas[r];
      // What the row's sub-schema holds of the right side, walked from the
      // smaller of the two.
      const std::size_t cost = x.size() + std::min(y.size(), schema.size()) + 1;
      if (left < cost) return;
      left -= cost;
      auto held = [&schema](AttributeId c) {
        return std::binary_search(schema.begin(), schema.end(), c);
      };
      if (!std::all_of(x.begin(), x.end(), held)) continue;
      if (y.size() <= schema.size()) {
        for (std::size_t k = 0; k < y.size(); ++k) {
          if (!gained_[slot(d, k)] && held(y[k])) gain(slot(d, k), r);
        }
        continue;
      }
      for (AttributeId c : schema) {
        const auto at = std::lower_bound(y.begin(), y.end(), c);
        if (at == y.end() || *at != c) continue;
        const std::size_t k = static_cast<std::size_t>(at - y.begin());
        if (!gained_[slot(d, k)]) gain(slot(d, k), r);
      }
    }
  }
}

void DistinguishedChase::bring_back(std::span<const std::uint32_t> rows) {
  if (wakes_left_ < rows.size() + 1) {
    wakes_left_ = 0;
    return;
  }
  wakes_left_ -= rows.size() + 1;
  for (std::uint32_t r : rows) {
    if (queued_[r]) continue;
    queued_[r] = 1;
    queue_.push_back(r);
  }
}

void DistinguishedChase::bring_back_holders(AttributeId column) {
  bring_back(holders_[column]);
  if (!givers_) {
    givers_.emplace(problem_.name_count, [this](auto add) {
      std::uint32_t s = 0;
      for (std::uint32_t d = 0; d < problem_.dependencies.size(); ++d) {
        for (AttributeId c : problem_.dependencies.right(d)) add(c, s++);
      }
    });
  }
  for (std::uint32_t s : (*givers_)[column]) {
    if (wakes_left_ == 0) return;
    const std::uint32_t d = dependency_of(s);
    // A dependency with no left side gives its gain to every row.
    if (gained_[s] && rarest_[d] != kNone) bring_back(holders_[rarest_[d]]);
  }
}

void DistinguishedChase::wake(AttributeId column) {
  for (std::uint32_t d : closures_.uses(column)) {
    IdSpan right = problem_.dependencies.right(d);
    for (std::size_t k = 0; k < right.size() && wakes_left_ > 0; ++k) {
      if (!gained_[slot(d, k)]) bring_back_holders(right[k]);
    }
  }
}

void DistinguishedChase::wake_givers() {
  for (std::uint32_t d : closures_.fired()) {
    IdSpan right = problem_.dependencies.right(d);
    for (std::size_t k = 0; k < right.size() && wakes_left_ > 0; ++k) {
      if (!gained_[slot(d, k)] && !closures_.holds(right[k])) {
        bring_back_holders(right[k]);
      }
    }
  }
}

bool DistinguishedChase::drain() {
  while (!queue_.empty() && done_row_ == kNone) {
    const std::uint32_t r = queue_.back();
    queue_.pop_back();
    queued_[r] = 0;
    if (!visit(r, false)) return false;
  }
  return true;
}

bool DistinguishedChase::visit(std::uint32_t row, bool count_groups) {
  if (!close(row, kNone)) return false;
  if (closures_.members().size() == problem_.name_count) {
    done_row_ = row;
    return true;
  }
  grow_gains(row, count_groups);
  return true;
}

Settled DistinguishedChase::run(std::uint32_t first) {
  const auto rows = static_cast<std::uint32_t>(problem_.schemas.size());
  gain_within_rows();
  // The first row, closed again while the rows that can give what it lacks
  // make gains grow.
  for (std::uint32_t start = kNone; first != kNone && start != gains_;) {
    start = gains_;
    if (!visit(first, false)) return Settled::kUnsettled;
    if (done_row_ != kNone) return Settled::kLossless;
    wake_givers();
    if (!drain()) return Settled::kUnsettled;
    if (done_row_ != kNone) return Settled::kLossless;
  }
  for (bool forward = true;; forward = !forward) {
    const std::uint32_t start = gains_;
    std::fill(members_.begin(), members_.end(), 0);
    for (std::uint32_t k = 0; k < rows; ++k) {
      if (!visit(forward ? k : rows - 1 - k, true) || !drain()) {
        return Settled::kUnsettled;
      }
      if (done_row_ != kNone) return Settled::kLossless;
    }
    if (gains_ == start) break;
  }
  return settled_lossy() ? Settled::kLossy : Settled::kUnsettled;
}

bool DistinguishedChase::settled_lossy() const {
  // A group of two rows or more shares a symbol other than a in each
  // column its gain lacks; that symbol can make rows agree only in a
  // column that some dependency holds on its left.
  for (std::uint32_t d = 0; d < problem_.dependencies.size(); ++d) {
    if (members_[d] < 2) continue;
    IdSpan right = problem_.dependencies.right(d);
    for (std::size_t k = 0; k < right.size(); ++k) {
      if (!gained_[slot(d, k)] && !closures_.uses(right[k]).empty()) {
        return false;
      }
    }
  }
  return true;
}

std::vector<std::uint32_t> DistinguishedChase::needed_gains() {
  // The gains needed: those the row's closure takes, and for each gain
  // those the closure of the row that showed it took before it came, back
  // to the sub-schemas. Only the columns that led to the gain's column and
  // its left side count.
  // Which gains are needed does not hang on the order they are walked in,
  // so the list of them is its own work list; it holds each gain once at
  // most.
  std::vector<bool> needed(gained_.size(), false);
  std::vector<std::uint32_t> steps;
  steps.reserve(gains_);
  closures_left_ = SIZE_MAX;
  close(done_row_, kNone);
  for (std::uint32_t reason : closures_.reasons()) {
    if (reason != kNone && !needed[reason]) {
      needed[reason] = true;
      steps.push_back(reason);
    }
  }
  // Per column, whether the walk back wants it: the gain's columns, then
  // the left sides that brought them in.
  std::vector<char> walked(problem_.name_count, 0);
  IdList columns;
  for (std::size_t next = 0; next < steps.size(); ++next) {
    const std::uint32_t s = steps[next];
    const std::uint32_t d = dependency_of(s);
    columns.assign(problem_.dependencies.left(d).begin(),
                   problem_.dependencies.left(d).end());
    columns.push_back(problem_.dependencies.right(d)[s - right_begin_[d]]);
    // A gain shown on the row's sub-schema alone needs no walk, and a walk
    // would cost the whole sub-schema: a chain within one sub-schema would
    // take time quadratic in its length.
    const std::uint32_t shown = shown_by(s);
    IdSpan schema = problem_.schemas[shown];
    if (std::all_of(columns.begin(), columns.end(), [schema](AttributeId c) {
          return std::binary_search(schema.begin(), schema.end(), c);
        })) {
      continue;
    }
    // The closure of the row that showed the gain, as it was then, up to
    // the gain's columns.
    for (AttributeId column : columns) walked[column] = 1;
    std::size_t missing = columns.size();
    std::size_t seen = 0;
    const std::uint32_t before = order_[s];
    closures_.run(
        problem_.schemas[shown],
        [this, before](std::uint32_t dependency, auto add) {
          IdSpan right = problem_.dependencies.right(dependency);
          for (std::size_t k = 0; k < right.size(); ++k) {
            const std::size_t at = slot(dependency, k);
            if (gained_[at] && order_[at] < before) {
              add(right[k], static_cast<std::uint32_t>(at));
            }
          }
        },
        [&] {
          const IdList& joined = closures_.members();
          for (; seen < joined.size(); ++seen) {
            if (walked[joined[seen]]) --missing;
          }
          return missing == 0;
        });
    // Back through the members: a member joins after the left side of its
    // reason, so the ones it wants are met later in the walk, and no
    // member's place need be kept.
    const IdList& members = closures_.members();
    for (std::size_t k = members.size(); k-- > 0;) {
      if (!walked[members[k]]) continue;
      const std::uint32_t reason = closures_.reasons()[k];
      if (reason == kNone) continue;
      if (!needed[reason]) {
        needed[reason] = true;
        steps.push_back(reason);
      }
      for (AttributeId x : problem_.dependencies.left(dependency_of(reason))) {
        if (walked[x]) continue;
        walked[x] = 1;
        columns.push_back(x);
      }
    }
    for (AttributeId column : columns) walked[column] = 0;
  }
  std::sort(steps.begin(), steps.end(),
            [this](auto x, auto y) { return order_[x] < order_[y]; });
  return steps;
}

void DistinguishedChase::lossless_facts(LosslessFacts& facts) {
  assert(facts_ && done_row_ != kNone);
  facts.row = done_row_;
  // The walk back needs the gains and the closures alone: what found them
  // is given back first, and the walk's scratch and the closures' before
  // the steps are made, so that the facts cost little beyond the chase.
  give_back_search();
  closures_.keep_reasons();
  const std::vector<std::uint32_t> steps = needed_gains();
  closures_.release();
  facts.row_steps.clear();
  facts.row_steps.reserve(steps.size());
  for (std::uint32_t s : steps) {
    const std::uint32_t d = dependency_of(s);
    facts.row_steps.push_back(RowStep{
        d, shown_by(s), problem_.dependencies.right(d)[s - right_begin_[d]]});
  }
}

void DistinguishedChase::give_back_search() {
  holders_ = Buckets();
  givers_.reset();
  rarest_ = IdList();
  queue_ = std::vector<std::uint32_t>();
  queued_ = std::vector<char>();
}

void DistinguishedChase::lossy_facts(LosslessFacts& facts) {
  // The final tableau needs the gains and the groups' sizes alone.
  give_back_search();
  order_ = std::vector<std::uint32_t>();
  shown_low_ = std::vector<std::uint16_t>();
  shown_high_ = std::vector<std::uint16_t>();
  facts.proof = LossyProof::kClosureRows;
  facts.gains = IdLists();
  IdList gain;
  for (std::uint32_t d = 0; d < problem_.dependencies.size(); ++d) {
    gain.clear();
    IdSpan right = problem_.dependencies.right(d);
    for (std::size_t k = 0; k < right.size(); ++k) {
      if (gained_[slot(d, k)]) gain.push_back(right[k]);
    }
    facts.gains.add(gain);
  }
  // The symbols the groups share: one per slot of a group of two rows or
  // more outside its gain, made one wherever a row holds two of them in a
  // column, as a union-find over the slots.
  std::vector<std::uint32_t> parent(gained_.size(), kNone);
  auto find = [&parent](std::uint32_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  bool any = false;
  for (std::uint32_t d = 0; d < problem_.dependencies.size(); ++d) {
    if (members_[d] < 2) continue;
    for (std::size_t s = right_begin_[d]; s < right_begin_[d + 1]; ++s) {
      if (!gained_[s]) {
        parent[s] = static_cast<std::uint32_t>(s);
        any = true;
      }
    }
  }
  facts.shared = IdLists();
  if (!any) return;
  std::vector<std::uint32_t> first(problem_.name_count, kNone);
  closures_left_ = SIZE_MAX;
  for (std::uint32_t r = 0; r < problem_.schemas.size(); ++r) {
    close(r, kNone);
    IdList touched;
    for (std::uint32_t d : closures_.fired()) {
      IdSpan right = problem_.dependencies.right(d);
      for (std::size_t k = 0; k < right.size(); ++k) {
        const auto s = static_cast<std::uint32_t>(slot(d, k));
        if (parent[s] == kNone) continue;
        std::uint32_t& held = first[right[k]];
        if (held == kNone) {
          held = s;
          touched.push_back(right[k]);
        } else {
          parent[find(s)] = find(held);
        }
      }
    }
    for (AttributeId column : touched) first[column] = kNone;
  }
  IdList classes;
  for (std::uint32_t d = 0; d < problem_.dependencies.size(); ++d) {
    classes.clear();
    for (std::size_t s = right_begin_[d]; s < right_begin_[d + 1]; ++s) {
      classes.push_back(
          parent[s] == kNone ? kNone : find(static_cast<std::uint32_t>(s)));
    }
    facts.shared.add(classes);
  }
}

}  // namespace

Settled distinguished_chase(const LosslessProblem& problem,
                            RowClosures& closures, const ChaseOptions& options,
                            std::uint32_t first, LosslessFacts* facts) {
  DistinguishedChase chase(problem, closures, options, facts != nullptr);
  const Settled settled = chase.run(first);
  if (facts != nullptr && settled == Settled::kLossless) {
    facts->lossless = true;
    chase.lossless_facts(*facts);
  } else if (facts != nullptr && settled == Settled::kLossy) {
    facts->lossless = false;
    chase.lossy_facts(*facts);
  }
  return settled;
}

}  // namespace chase
}  // namespace tiskorumo
