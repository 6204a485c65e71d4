#include "analysis/explanation/repair.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <numeric>

#include "analysis/model/buckets.h"

namespace tiskorumo {

Repair plan_repair(const Problem& problem, std::span<const LostSides> lost,
                   ClosureCache& closures) {
  const RuleSides& deps = problem.dependencies;
  assert(problem.name_of_id.size() == problem.universe());
  // A sub-schema holding a further copy of a name holds the ones before
  // it: the first copy of each id, counted in one pass.
  std::vector<AttributeId> first_copy(problem.universe());
  for (AttributeId id = 0; id < problem.universe(); ++id) {
    first_copy[id] =
        id > 0 && problem.name_of_id[id] == problem.name_of_id[id - 1]
            ? first_copy[id - 1]
            : id;
  }
  IdLists candidates;
  IdList both;
  IdList candidate;
  for (const LostSides& l : lost) {
    IdSpan left = deps.left(l.dependency);
    both.clear();
    std::set_union(left.begin(), left.end(), l.missing.begin(), l.missing.end(),
                   std::back_inserter(both));
    candidate.clear();
    for (AttributeId id : both) {
      AttributeId from = first_copy[id];
      if (!candidate.empty() && candidate.back() >= from) {
        from = candidate.back() + 1;
      }
      for (AttributeId copy = from; copy <= id; ++copy) {
        candidate.push_back(copy);
      }
    }
    candidates.add(candidate);
  }
  const Buckets holding = holders_by_id(candidates, problem.universe());
  // Largest first, so that a candidate is tested only against those kept
  // before it, which are no smaller; each test starts from the id of the
  // candidate that the fewest candidates hold.
  std::vector<std::uint32_t> order(lost.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&candidates](std::uint32_t a, std::uint32_t b) {
                     return candidates[a].size() > candidates[b].size();
                   });
  constexpr std::uint32_t kUnset = UINT32_MAX;
  std::vector<std::uint32_t> holder_of(lost.size(), kUnset);
  std::vector<std::uint32_t> kept;  // candidates kept, largest first
  for (std::uint32_t c : order) {
    IdSpan schema = candidates[c];
    AttributeId rarest = schema.front();
    for (AttributeId id : schema) {
      if (holding.size_of(id) < holding.size_of(rarest)) {
        rarest = id;
      }
    }
    std::uint32_t holder = kUnset;
    for (std::uint32_t other : holding[rarest]) {
      if (holder != kUnset) break;
      // Only a candidate kept for itself can hold another.
      if (other == c || holder_of[other] == kUnset ||
          kept[holder_of[other]] != other) {
        continue;
      }
      IdSpan larger = candidates[other];
      if (std::includes(larger.begin(), larger.end(), schema.begin(),
                        schema.end())) {
        holder = holder_of[other];
      }
    }
    if (holder == kUnset) {
      holder = static_cast<std::uint32_t>(kept.size());
      kept.push_back(c);
    }
    holder_of[c] = holder;
  }

  // In input order of the first dependency each repairs.
  Repair repair;
  std::vector<std::uint32_t> listed(kept.size(), UINT32_MAX);
  for (std::uint32_t c = 0; c < lost.size(); ++c) {
    std::uint32_t& at = listed[holder_of[c]];
    if (at == UINT32_MAX) {
      at = static_cast<std::uint32_t>(repair.schemas.size());
      repair.schemas.add(candidates[kept[holder_of[c]]]);
      repair.repairs.emplace_back();
    }
    repair.repairs[at].push_back(c);
  }

  repair.checked = true;
  for (std::uint32_t k = 0; k < repair.schemas.size(); ++k) {
    IdSpan schema = repair.schemas[k];
    for (std::uint32_t c : repair.repairs[k]) {
      IdSpan left = deps.left(lost[c].dependency);
      IdSpan missing = lost[c].missing;
      if (!std::includes(schema.begin(), schema.end(), left.begin(),
                         left.end()) ||
          !std::includes(schema.begin(), schema.end(), missing.begin(),
                         missing.end()) ||
          !closures.reaches(left, missing)) {
        repair.checked = false;
      }
    }
  }
  return repair;
}

}  // namespace tiskorumo
