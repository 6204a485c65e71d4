#include "analysis/repair.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <numeric>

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
  // Largest first, so that a candidate is tested only against those that
  // can hold it; each test starts from the id of the candidate that the
  // fewest kept sub-schemas hold.
  std::vector<std::uint32_t> order(lost.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&candidates](std::uint32_t a, std::uint32_t b) {
                     return candidates[a].size() > candidates[b].size();
                   });
  std::vector<std::uint32_t> holder_of(lost.size());
  std::vector<std::uint32_t> kept;  // candidates kept, largest first
  std::vector<std::vector<std::uint32_t>> kept_holding(problem.universe());
  for (std::uint32_t c : order) {
    IdSpan schema = candidates[c];
    AttributeId rarest = schema.front();
    for (AttributeId id : schema) {
      if (kept_holding[id].size() < kept_holding[rarest].size()) rarest = id;
    }
    std::uint32_t holder = UINT32_MAX;
    for (std::uint32_t k : kept_holding[rarest]) {
      IdSpan larger = candidates[kept[k]];
      if (std::includes(larger.begin(), larger.end(), schema.begin(),
                        schema.end())) {
        holder = k;
        break;
      }
    }
    if (holder == UINT32_MAX) {
      holder = static_cast<std::uint32_t>(kept.size());
      kept.push_back(c);
      for (AttributeId id : schema) kept_holding[id].push_back(holder);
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
