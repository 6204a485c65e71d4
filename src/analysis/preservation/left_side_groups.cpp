#include "analysis/preservation/left_side_groups.h"

#include <algorithm>

#include "analysis/model/hash_mix.h"
#include "analysis/model/number_slots.h"

namespace tiskorumo {

namespace {

// The ids of left that search counts, or all of them: left itself unless
// some id is left out, else a copy in part.
IdSpan held_part(IdSpan left, const PreservationSearch* search, IdList& part) {
  if (search == nullptr ||
      std::all_of(left.begin(), left.end(), [search](AttributeId id) {
        return search->in_some_schema(id);
      })) {
    return left;
  }
  part.clear();
  for (AttributeId id : left) {
    if (search->in_some_schema(id)) part.push_back(id);
  }
  return part;
}

}  // namespace

std::vector<std::uint32_t> next_with_same_left(
    const RuleSides& dependencies, const PreservationSearch* search) {
  const auto count = static_cast<std::uint32_t>(dependencies.size());
  std::vector<std::uint32_t> next(count, kNoNext);
  std::vector<std::uint32_t> last;    // per distinct left side, its latest
  std::vector<std::uint64_t> hashes;  // per distinct left side
  NumberSlots sides;
  IdList part;
  IdList other;
  // The hashes kept per side make growth and probes cost no walk over a
  // left side: with 10^6 distinct ones, that walk was a third of a run.
  const auto hash_of = [&](std::uint32_t side) { return hashes[side]; };
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    // Those within one sub-schema need no search.
    if (search != nullptr && search->settled(dep)) continue;
    sides.make_room(last.size(), hash_of);
    const IdSpan held = held_part(dependencies.left(dep), search, part);
    const std::uint64_t hash = hash_id_list(held);
    const std::size_t slot = sides.find(hash, [&](std::uint32_t side) {
      if (hashes[side] != hash) return false;
      const IdSpan before =
          held_part(dependencies.left(last[side]), search, other);
      return std::equal(before.begin(), before.end(), held.begin(), held.end());
    });
    const std::uint32_t side = sides[slot];
    if (side == NumberSlots::kFree) {
      sides.set(slot, static_cast<std::uint32_t>(last.size()));
      last.push_back(dep);
      hashes.push_back(hash);
    } else {
      next[last[side]] = dep;
      last[side] = dep;
    }
  }
  return next;
}

LeftSideGroups::LeftSideGroups(PreservationSearch& search,
                               const RuleSides& dependencies, bool together)
    : search_(search) {
  if (!together) return;
  next_ = next_with_same_left(dependencies, &search);
  tried_.assign(next_.size(), false);
  preserved_.assign(next_.size(), false);
}

bool LeftSideGroups::decide(std::uint32_t dep) {
  if (next_.empty()) return search_.decide(dep);
  if (!tried_[dep]) {
    group_.clear();
    for (std::uint32_t d = dep; d != kNoNext; d = next_[d]) {
      group_.push_back(d);
      tried_[d] = true;
    }
    if (group_.size() >= 2) {
      if (search_.decide_together(group_, &each_)) {
        for (std::uint32_t d : group_) preserved_[d] = true;
      } else {
        for (std::size_t k = 0; k < each_.size(); ++k) {
          if (each_[k]) preserved_[group_[k]] = true;
        }
      }
      each_.clear();
    }
  }
  return preserved_[dep] || search_.decide(dep);
}

}  // namespace tiskorumo
