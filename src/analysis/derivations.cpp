#include "analysis/derivations.h"

#include <cassert>
#include <new>

namespace tiskorumo {

void Derivations::begin(std::uint32_t dependency) {
  dependency_.push_back(dependency);
  first_step_.push_back(steps_.size());
}

void Derivations::add(StepKind kind, std::uint32_t index, IdSpan from,
                      IdSpan adds) {
  assert(!dependency_.empty());
  if (from.size() >= UINT32_MAX || adds.size() >= UINT32_MAX) {
    throw std::bad_alloc();
  }
  steps_.push_back({index, kind, static_cast<std::uint32_t>(from.size()),
                    static_cast<std::uint32_t>(adds.size()), ids_.size()});
  ids_.insert(ids_.end(), from.begin(), from.end());
  ids_.insert(ids_.end(), adds.begin(), adds.end());
}

Derivations::Step Derivations::step(std::size_t k, std::size_t s) const {
  const Stored& stored = steps_[first_step_[k] + s];
  IdSpan ids(ids_);
  return {stored.kind, stored.index,
          ids.subspan(stored.ids_begin, stored.from_size),
          ids.subspan(stored.ids_begin + stored.from_size, stored.adds_size)};
}

}  // namespace tiskorumo
