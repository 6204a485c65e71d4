#include "analysis/closure_cache.h"

#include <algorithm>
#include <iterator>

namespace tiskorumo {

namespace {

// Ids of results kept beyond the problem's own count of ids.
constexpr std::size_t kKeptIds = std::size_t{1} << 16;

std::uint64_t hash_start(IdSpan ids) {
  std::uint64_t h = 0x9e3779b97f4a7c15 ^ ids.size();
  for (AttributeId id : ids) {
    h ^= id + 0x9e3779b97f4a7c15 + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccd;
  }
  return h ^ (h >> 29);
}

}  // namespace

void ClosureCache::build() {
  index_.emplace(problem_.universe(), &problem_.dependencies);
  const auto count = static_cast<std::uint32_t>(problem_.dependencies.size());
  for (std::uint32_t dep = 0; dep < count; ++dep) index_->add_shared(dep);
  kept_limit_ =
      kKeptIds + problem_.dependencies.id_count() + problem_.schemas.id_count();
}

IdSpan ClosureCache::closure(IdSpan start) {
  const std::uint64_t hash = hash_start(start);
  auto [first, last] = by_start_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    IdSpan kept_start = starts_[it->second];
    if (std::equal(kept_start.begin(), kept_start.end(), start.begin(),
                   start.end())) {
      return kept_[it->second];
    }
  }
  if (!index_) build();
  index_->start(run_, {});
  for (AttributeId id : start) add_to_run(run_, id);
  index_->propagate(run_);
  last_ = run_.members;
  std::sort(last_.begin(), last_.end());
  if (kept_.id_count() + starts_.id_count() + last_.size() + start.size() >
      kept_limit_) {
    return last_;
  }
  by_start_.emplace(hash, static_cast<std::uint32_t>(kept_.size()));
  starts_.add(start);
  kept_.add(last_);
  return kept_[kept_.size() - 1];
}

bool ClosureCache::reaches(IdSpan start, IdSpan target) {
  if (!index_) build();
  if (target.empty()) return true;
  index_->start(run_, target);
  for (AttributeId id : start) add_to_run(run_, id);
  return index_->propagate(run_);
}

IdList ClosureCache::closure_within(IdSpan start, IdSpan within) {
  IdSpan all = closure(start);
  IdList part;
  std::set_intersection(all.begin(), all.end(), within.begin(), within.end(),
                        std::back_inserter(part));
  return part;
}

}  // namespace tiskorumo
