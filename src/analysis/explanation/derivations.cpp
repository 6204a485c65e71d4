#include "analysis/explanation/derivations.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "analysis/model/hash_mix.h"

namespace tiskorumo {

namespace {

// Ids a chunk holds unless one step needs more.
constexpr std::size_t kChunkIds = std::size_t{1} << 18;
std::uint64_t hash_step(std::uint32_t index, IdSpan from, IdSpan adds) {
  std::uint64_t h = hash_mix(index, from.size());
  for (AttributeId id : from) h = hash_mix(h, id);
  for (AttributeId id : adds) h = hash_mix(h, id);
  return hash_finish(h);
}

}  // namespace

void Derivations::begin(std::uint32_t dependency) {
  dependency_.push_back(dependency);
  first_step_.push_back(order_.size());
}

void Derivations::add(StepKind kind, std::uint32_t index, IdSpan from,
                      IdSpan adds) {
  assert(!dependency_.empty() && index < kDependencyBit);
  if (kind == StepKind::kDependency) from = {};
  if (from.size() >= UINT32_MAX || adds.size() >= UINT32_MAX) {
    throw std::bad_alloc();
  }
  order_.push_back(
      find_or_add(index | (kind == StepKind::kDependency ? kDependencyBit : 0),
                  from, adds));
}

IdSpan Derivations::ids_of(const Stored& stored) const {
  return IdSpan(chunks_[stored.chunk])
      .subspan(stored.offset, std::size_t{stored.from_size} + stored.adds_size);
}

std::uint32_t Derivations::find_or_add(std::uint32_t index, IdSpan from,
                                       IdSpan adds) {
  slots_.make_room(distinct_.size(), [this](std::uint32_t d) {
    const Stored& s = distinct_[d];
    IdSpan ids = ids_of(s);
    return hash_step(s.index, ids.first(s.from_size), ids.subspan(s.from_size));
  });
  const std::size_t at =
      slots_.find(hash_step(index, from, adds), [&](std::uint32_t d) {
        const Stored& s = distinct_[d];
        if (s.index != index || s.from_size != from.size() ||
            s.adds_size != adds.size()) {
          return false;
        }
        IdSpan ids = ids_of(s);
        return std::equal(from.begin(), from.end(), ids.begin(),
                          ids.begin() + s.from_size) &&
               std::equal(adds.begin(), adds.end(), ids.begin() + s.from_size,
                          ids.end());
      });
  if (slots_[at] != NumberSlots::kFree) return slots_[at];
  if (distinct_.size() >= NumberSlots::kFree) throw std::bad_alloc();
  const std::size_t need = from.size() + adds.size();
  if (chunks_.empty() ||
      chunks_.back().size() + need > chunks_.back().capacity()) {
    chunks_.emplace_back().reserve(std::max(kChunkIds, need));
  }
  IdList& chunk = chunks_.back();
  distinct_.push_back({index, static_cast<std::uint32_t>(from.size()),
                       static_cast<std::uint32_t>(adds.size()),
                       static_cast<std::uint32_t>(chunks_.size() - 1),
                       static_cast<std::uint32_t>(chunk.size())});
  chunk.insert(chunk.end(), from.begin(), from.end());
  chunk.insert(chunk.end(), adds.begin(), adds.end());
  const auto number = static_cast<std::uint32_t>(distinct_.size() - 1);
  slots_.set(at, number);
  return number;
}

std::vector<Derivations::Step> Derivations::steps(std::size_t k) const {
  const std::size_t end =
      k + 1 < first_step_.size() ? first_step_[k + 1] : order_.size();
  std::vector<Step> result;
  result.reserve(end - first_step_[k]);
  for (std::size_t s = first_step_[k]; s < end; ++s) {
    const Stored& stored = distinct_[order_[s]];
    const bool by_dependency = (stored.index & kDependencyBit) != 0;
    const std::uint32_t index = stored.index & ~kDependencyBit;
    IdSpan ids = ids_of(stored);
    IdSpan from = by_dependency ? dependencies_->left(index)
                                : ids.first(stored.from_size);
    result.push_back(
        {by_dependency ? StepKind::kDependency : StepKind::kSubSchema, index,
         from, ids.subspan(stored.from_size), order_[s]});
  }
  return result;
}

}  // namespace tiskorumo
