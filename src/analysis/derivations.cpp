#include "analysis/derivations.h"

#include <cassert>
#include <new>

namespace tiskorumo {

void Derivations::begin(std::uint32_t dependency) {
  dependency_.push_back(dependency);
  first_step_.push_back(steps_.size());
  first_id_.push_back(ids_.size());
}

void Derivations::add(StepKind kind, std::uint32_t index, IdSpan from,
                      IdSpan adds) {
  assert(!dependency_.empty() && index < kDependencyBit);
  if (kind == StepKind::kDependency) from = {};
  if (from.size() >= UINT32_MAX || adds.size() >= UINT32_MAX) {
    throw std::bad_alloc();
  }
  steps_.push_back(
      {index | (kind == StepKind::kDependency ? kDependencyBit : 0),
       static_cast<std::uint32_t>(from.size()),
       static_cast<std::uint32_t>(adds.size())});
  ids_.insert(ids_.end(), from.begin(), from.end());
  ids_.insert(ids_.end(), adds.begin(), adds.end());
}

std::vector<Derivations::Step> Derivations::steps(std::size_t k) const {
  const std::size_t end =
      k + 1 < first_step_.size() ? first_step_[k + 1] : steps_.size();
  std::vector<Step> result;
  result.reserve(end - first_step_[k]);
  IdSpan ids(ids_);
  std::size_t at = first_id_[k];
  for (std::size_t s = first_step_[k]; s < end; ++s) {
    const Stored& stored = steps_[s];
    const bool by_dependency = (stored.index & kDependencyBit) != 0;
    const std::uint32_t index = stored.index & ~kDependencyBit;
    IdSpan from = by_dependency ? dependencies_->left(index)
                                : ids.subspan(at, stored.from_size);
    at += stored.from_size;
    result.push_back(
        {by_dependency ? StepKind::kDependency : StepKind::kSubSchema, index,
         from, ids.subspan(at, stored.adds_size)});
    at += stored.adds_size;
  }
  return result;
}

}  // namespace tiskorumo
