/*
 * Computes closures by counting down, for each dependency, the left ids not yet taken up, and
 * firing it at zero. The constructor lays out the per-id lists; add queues ids in members_, and
 * propagate takes them from processed_ onward, so both can alternate until clear begins a new set.
 * The two free functions build on this, one for a single closure, the other for repeated closures
 * within sub-schemas.
 */
#include "analysis/closures/plain_closure.h"

#include <algorithm>
#include <cassert>

namespace tiskorumo {

PlainClosure::PlainClosure(const Problem& problem)
    : problem_(problem),
      in_set_(problem.universe(), false),
      in_target_(problem.universe(), false) {
  const RuleSides& deps = problem.dependencies;
  const std::size_t universe = problem.universe();
  uses_begin_.assign(universe + 1, 0);
  for (std::uint32_t d = 0; d < deps.size(); ++d) {
    // Counts go one place up so that the sums below turn them into offsets: left sides {0, 2} and
    // {2} over three ids give 0, 1, 0, 2, then 0, 1, 1, 3, and id 2 owns places 1 and 2 of uses_.
    for (AttributeId id : deps.left(d)) ++uses_begin_[id + 1];
  }
  for (std::size_t id = 0; id < universe; ++id) {
    uses_begin_[id + 1] += uses_begin_[id];
  }
  uses_.resize(uses_begin_[universe]);
  std::vector<std::uint32_t> fill(uses_begin_.begin(), uses_begin_.end() - 1);
  for (std::uint32_t d = 0; d < deps.size(); ++d) {
    for (AttributeId id : deps.left(d)) uses_[fill[id]++] = d;
    if (deps.left(d).empty()) unconditional_.push_back(d);
  }
  lacking_.resize(deps.size());
  counted_in_.assign(deps.size(), 0);
}

void PlainClosure::clear() {
  for (AttributeId id : members_) in_set_[id] = false;
  members_.clear();
  processed_ = 0;
  started_ = false;
  // A new generation stands for every count being its left side's size,
  // so that a closure costs what it touches, not a pass over them all.
  if (++generation_ == 0) {
    // After the counter wraps, old stamps could match a new generation; 0 is never a current one.
    std::fill(counted_in_.begin(), counted_in_.end(), 0);
    generation_ = 1;
  }
}

void PlainClosure::add(AttributeId id) {
  assert(id < in_set_.size());
  if (in_set_[id]) return;
  in_set_[id] = true;
  members_.push_back(id);
}

bool PlainClosure::propagate(IdSpan target) {
  const RuleSides& deps = problem_.dependencies;
  if (!started_) {
    started_ = true;
    // Fired before the target is counted, so ids gained here are not counted as missing.
    for (std::uint32_t d : unconditional_) {
      for (AttributeId id : deps.right(d)) add(id);
    }
  }
  // The target's ids not yet in, counted down as the set grows past them.
  std::size_t missing = 0;
  for (AttributeId id : target) {
    // The in_target_ test counts an id listed twice in target once.
    if (!in_set_[id] && !in_target_[id]) {
      in_target_[id] = true;
      ++missing;
    }
  }
  auto take = [&](AttributeId id) {
    if (in_set_[id]) return;
    add(id);
    if (in_target_[id]) --missing;
  };
  while (processed_ < members_.size() && (target.empty() || missing > 0)) {
    const AttributeId id = members_[processed_++];
    // The list is finished even if the target is reached midway: processed_ is already past id, so
    // a later call would not return to the rest.
    for (std::uint32_t k = uses_begin_[id]; k < uses_begin_[id + 1]; ++k) {
      const std::uint32_t d = uses_[k];
      if (counted_in_[d] != generation_) {
        counted_in_[d] = generation_;
        lacking_[d] = static_cast<std::uint32_t>(deps.left(d).size());
      }
      // A left side {0, 2} starts at 2, drops to 1 when id 0 is taken up and fires when id 2 is.
      if (--lacking_[d] == 0) {
        for (AttributeId gained : deps.right(d)) take(gained);
      }
    }
  }
  for (AttributeId id : target) in_target_[id] = false;
  return missing == 0;
}

IdList plain_closure(const Problem& problem, IdSpan start) {
  PlainClosure closure(problem);
  for (AttributeId id : start) closure.add(id);
  closure.propagate();
  IdList members = closure.members();
  std::sort(members.begin(), members.end());
  return members;
}

IdList plain_grown_set(const Problem& problem, IdSpan start) {
  PlainClosure closure(problem);
  std::vector<bool> in_z(problem.universe(), false);
  IdList z(start.begin(), start.end());
  for (AttributeId id : z) in_z[id] = true;
  // A sub-schema of one name, marked alone, adds it when closure(∅) holds
  // it; otherwise it adds nothing.
  closure.propagate();
  for (AttributeId id = 0; id < problem.alone.size(); ++id) {
    if (problem.alone[id] && closure.holds(id) && !in_z[id]) {
      in_z[id] = true;
      z.push_back(id);
    }
  }
  // Passes repeat because an id gained from one sub-schema can matter to an earlier one; z only
  // grows within the universe, so they end.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t r = 0; r < problem.schemas.size(); ++r) {
      const IdSpan schema = problem.schemas[r];
      closure.clear();
      for (AttributeId id : schema) {
        if (in_z[id]) closure.add(id);
      }
      closure.propagate();
      for (AttributeId id : schema) {
        // Just the sub-schema's own ids are taken: with 0 → 1, 1 → 2 and sub-schemas {0, 1}, {1,
        // 2}, start {0} gains 1 from the first, though its closure holds 2 as well, and 2 from the
        // second.
        if (closure.holds(id) && !in_z[id]) {
          in_z[id] = true;
          z.push_back(id);
          grew = true;
        }
      }
    }
  }
  std::sort(z.begin(), z.end());
  return z;
}

}  // namespace tiskorumo
