#include "analysis/closures/closure_cache.h"

#include <algorithm>
#include <iterator>

#include "analysis/model/hash_mix.h"

namespace tiskorumo {

namespace {

// Ids of results kept beyond the problem's own count of ids.
constexpr std::size_t kKeptIds = std::size_t{1} << 16;
// The most ids that right sides hold for which every closure is given them
// as its target.
constexpr std::size_t kWholeTargetLimit = 4096;

// The ids both ascending lists hold; a short list is looked up in a long
// one, so that a sub-schema of two ids costs no walk over a bound of all
// (a third of the closures a derivation over a ring of 10,000 showed).
IdList common(IdSpan a, IdSpan b) {
  if (a.size() < b.size()) std::swap(a, b);
  IdList both;
  if (a.size() > 16 * b.size()) {
    for (AttributeId id : b) {
      if (std::binary_search(a.begin(), a.end(), id)) both.push_back(id);
    }
  } else {
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                          std::back_inserter(both));
  }
  return both;
}

}  // namespace

void ClosureCache::build() {
  index_.emplace(problem_.universe(), &problem_.dependencies);
  const auto count = static_cast<std::uint32_t>(problem_.dependencies.size());
  for (std::uint32_t dep = 0; dep < count; ++dep) index_->add_shared(dep);
  kept_limit_ =
      kKeptIds + problem_.dependencies.id_count() + problem_.schemas.id_count();
  std::vector<bool> right(problem_.universe(), false);
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    for (AttributeId id : problem_.dependencies.right(dep)) right[id] = true;
  }
  for (AttributeId id = 0; id < problem_.universe(); ++id) {
    if (right[id]) determined_.push_back(id);
  }
  if (determined_.size() > kWholeTargetLimit) determined_.clear();
}

std::size_t ClosureCache::slot_of(IdSpan start, std::uint64_t hash) {
  by_start_.make_room(starts_.size(), [this](std::uint32_t kept) {
    return hash_id_list(starts_[kept]);
  });
  return by_start_.find(hash, [&](std::uint32_t kept) {
    const IdSpan kept_start = starts_[kept];
    return std::equal(kept_start.begin(), kept_start.end(), start.begin(),
                      start.end());
  });
}

const IdSpan* ClosureCache::find(IdSpan start, std::uint64_t hash) {
  const std::uint32_t kept = by_start_[slot_of(start, hash)];
  if (kept == NumberSlots::kFree) return nullptr;
  found_ = kept_[kept];
  return &found_;
}

IdSpan ClosureCache::closure(IdSpan start) {
  const std::uint64_t hash = hash_id_list(start);
  if (const IdSpan* kept = find(start, hash)) return *kept;
  if (!index_) build();
  // A closure holds its start and ids that some right side holds, and
  // over few attributes it often holds them all: the run then stops as
  // soon as it has them, before it has visited every rule. That made
  // --explain=all on a mined input with one lost dependency in a hundred
  // take 1.5 s instead of 21 s.
  if (!determined_.empty()) {
    target_.clear();
    std::set_union(determined_.begin(), determined_.end(), start.begin(),
                   start.end(), std::back_inserter(target_));
  }
  index_->start(run_, target_);
  for (AttributeId id : start) add_to_run(run_, id);
  index_->propagate(run_);
  visits_ += run_.visits;
  return keep(start, hash);
}

IdSpan ClosureCache::keep(IdSpan start, std::uint64_t hash) {
  sorted_members(run_, last_);
  if (2 * (kept_.id_count() + starts_.id_count() + last_.size()) +
          start.size() >
      kept_limit_) {
    return last_;
  }
  by_start_.set(slot_of(start, hash), static_cast<std::uint32_t>(kept_.size()));
  starts_.add(start);
  kept_.add(last_);
  // Kept as a rule too, which a later closure that comes to hold start
  // fires whole: on a mined input with one lost dependency in a hundred,
  // the traces of fifty took 1.0 s instead of 1.7 s.
  if (!start.empty()) {
    index_->add_set_rule(start, index_->add_set(kept_[kept_.size() - 1]));
  }
  return kept_[kept_.size() - 1];
}

bool ClosureCache::reaches(IdSpan start, IdSpan target) {
  if (!index_) build();
  if (target.empty()) return true;
  index_->start(run_, target);
  for (AttributeId id : start) add_to_run(run_, id);
  const bool reached = index_->propagate(run_);
  visits_ += run_.visits;
  return reached;
}

IdList ClosureCache::closure_within(IdSpan start, IdSpan within) {
  return common(closure(start), within);
}

IdList ClosureCache::closure_within(IdSpan start, IdSpan within, IdSpan bound) {
  if (!index_) build();
  IdList target = common(bound, within);
  // A start that is the whole target has nothing to reach.
  if (target.size() == start.size()) return target;
  const std::uint64_t hash = hash_id_list(start);
  if (const IdSpan* kept = find(start, hash)) return common(*kept, target);
  index_->start(run_, target);
  for (AttributeId id : start) add_to_run(run_, id);
  const bool reached = index_->propagate(run_);
  visits_ += run_.visits;
  if (reached) return target;
  // The run went to its end: it holds closure(start).
  return common(keep(start, hash), target);
}

}  // namespace tiskorumo
