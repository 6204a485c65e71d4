#include "analysis/closures/bounded_closure.h"

#include <numeric>

#include "analysis/closures/unit_closures.h"
#include "analysis/model/bit_sets.h"

namespace tiskorumo {

BoundedClosures::BoundedClosures(const Problem& problem)
    : problem_(problem), index_(problem.universe(), &problem.dependencies) {
  const auto count = static_cast<std::uint32_t>(problem.dependencies.size());
  for (std::uint32_t dep = 0; dep < count; ++dep) index_.add_shared(dep);
}

void BoundedClosures::start_question(std::size_t budget) {
  budget_ = budget;
  spent_ = 0;
  exhausted_ = false;
}

bool BoundedClosures::charge(std::size_t units) {
  if (exhausted_) return false;
  if (units > budget_ - spent_) {
    spent_ = budget_;
    exhausted_ = true;
    return false;
  }
  spent_ += units;
  return true;
}

bool BoundedClosures::close(IdSpan start, IdSpan target) {
  if (!charge(1)) return false;
  if (!target.empty() && !units_made_) {
    units_made_ = true;
    const std::size_t universe = problem_.universe();
    if (universe <= kUnitUniverse) {
      std::vector<std::uint32_t> all(problem_.dependencies.size());
      std::iota(all.begin(), all.end(), 0u);
      const UnitClosures units =
          unit_closures(problem_.dependencies, all, universe);
      words_ = words_for(universe);
      units_.assign(universe * words_, 0);
      for (std::size_t a = 0; a < universe; ++a) {
        for (AttributeId b : units.closures[a]) {
          set_bit(std::span(units_).subspan(a * words_, words_), b);
        }
      }
    }
  }
  if (!target.empty() && !units_.empty()) {
    if (!charge(words_ * (start.size() + 1))) return false;
    union_.assign(words_, 0);
    for (AttributeId a : start) {
      for (std::size_t w = 0; w < words_; ++w) {
        union_[w] |= units_[a * words_ + w];
      }
    }
    bool all = true;
    for (AttributeId id : target) all = all && has_bit(union_, id);
    if (all) {
      // A run that reached its target at once: nothing else is read.
      run_.missing = 0;
      return true;
    }
  }
  RunLimits limits;
  limits.visit_limit = budget_ - spent_;
  index_.start(run_, target, limits);
  for (AttributeId id : start) add_to_run(run_, id);
  index_.propagate(run_);
  spent_ += run_.visits;
  if (run_.aborted || spent_ > budget_) {
    spent_ = budget_;
    exhausted_ = true;
    return false;
  }
  return true;
}

}  // namespace tiskorumo
