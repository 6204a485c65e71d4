#include "analysis/preservation/fact_audit.h"

#include <algorithm>

namespace tiskorumo {

namespace {

// Past these sizes the randomized tests would spend their time here. A
// grown set costs a closure per sub-schema per pass, and claims about it
// are checked by the certificates too, so they are audited on smaller
// problems than the closures are.
constexpr std::size_t kMostIds = 256;
constexpr std::size_t kMostDependencyIds = 4096;
constexpr std::size_t kMostGrownIds = 48;
constexpr std::size_t kMostGrownDependencyIds = 512;
constexpr std::size_t kMostSchemas = 16;

bool in(IdSpan sorted, AttributeId id) {
  return std::binary_search(sorted.begin(), sorted.end(), id);
}

}  // namespace

FactAudit::FactAudit(const Problem& problem)
    : problem_(problem),
      active_(problem.universe() <= kMostIds &&
              problem.dependencies.id_count() <= kMostDependencyIds),
      grown_active_(problem.universe() <= kMostGrownIds &&
                    problem.dependencies.id_count() <=
                        kMostGrownDependencyIds &&
                    problem.schemas.size() <= kMostSchemas) {}

bool FactAudit::follows(IdSpan left, IdSpan set, IdSpan except) const {
  if (!active_) return true;
  if (!closure_) closure_.emplace(problem_);
  closure_->clear();
  for (AttributeId id : left) closure_->add(id);
  closure_->propagate();
  return std::all_of(set.begin(), set.end(), [&](AttributeId id) {
    return closure_->holds(id) || in(except, id);
  });
}

bool FactAudit::closed(IdSpan set) const {
  if (!active_) return true;
  if (!closure_) closure_.emplace(problem_);
  closure_->clear();
  for (AttributeId id : set) closure_->add(id);
  closure_->propagate();
  return closure_->members().size() == set.size();
}

bool FactAudit::grows_to(IdSpan left, IdSpan set) const {
  if (!grown_active_) return true;
  const IdList grown = plain_grown_set(problem_, left);
  return std::all_of(set.begin(), set.end(),
                     [&](AttributeId id) { return in(grown, id); });
}

}  // namespace tiskorumo
