// The bound: a set closed under the given dependencies that holds X, so
// every closure(z ∩ r) lies within it. A look's target is what the bound
// holds of r beyond z, and a look stops once it has it all. The bound is
// closure(X), computed only once an unbounded look proves costly
// (compute_bound), or a stored closure that holds X, found among the few
// last used for X's first id (reuse_bound). A stored bound also gives the
// saturation: z, holding all the bound's ids that some sub-schema holds,
// is the fixpoint, and the run of the known rules stops there instead of
// walking on to find that nothing more joins.
#include <algorithm>
#include <cassert>
#include <utility>

#include "analysis/preservation/preservation_search.h"

namespace tiskorumo {

// Any closed set that holds z bounds every look as closure(X) does: each
// closure(z ∩ r) lies within it, and a look that reaches the set's rule
// finds its closure equal to the set. So a stored closure holding z spares
// computing closure(X).
std::uint32_t* PreservationSearch::bounds_of(AttributeId id) {
  if (bounds_of_.empty()) return nullptr;  // none remembered yet
  auto key = std::lower_bound(bound_keys_.begin(), bound_keys_.end(), id);
  if (key == bound_keys_.end() || *key != id) return nullptr;
  return &bounds_of_[static_cast<std::size_t>(key - bound_keys_.begin()) *
                     options_.bounds_per_id];
}

bool PreservationSearch::reuse_bound(IdSpan ids) {
  if (ids.empty()) return false;
  std::uint32_t* slots = bounds_of(ids.front());
  if (slots == nullptr) return false;
  for (std::size_t k = 0; k < options_.bounds_per_id && slots[k] != kNoSet;
       ++k) {
    const std::uint32_t set = slots[k];
    IdSpan members = dependencies_and_closures_.set_members(set);
    if (members.size() < ids.size()) continue;
    bool holds =
        set == loaded_bound_
            ? std::all_of(ids.begin(), ids.end(),
                          [this](AttributeId id) { return in_run(bound_, id); })
            : std::all_of(ids.begin(), ids.end(), [&](AttributeId id) {
                return std::binary_search(members.begin(), members.end(), id);
              });
    if (!holds) continue;
    if (set != loaded_bound_) load_bound(set);
    decision_.bound_set = set;
    decision_.bounded = true;
    decision_.bound_exact = false;
    std::rotate(slots, slots + k, slots + k + 1);
    return true;
  }
  return false;
}

void PreservationSearch::remember_bound(std::uint32_t set) {
  if (bounds_of_.empty()) {
    bounds_of_.assign(bound_keys_.size() * options_.bounds_per_id, kNoSet);
  }
  for (AttributeId id : dependencies_and_closures_.set_members(set)) {
    std::uint32_t* slots = bounds_of(id);
    if (slots == nullptr) continue;
    std::uint32_t* end =
        std::find(slots, slots + options_.bounds_per_id - 1, set);
    std::copy_backward(slots, end, end + 1);
    slots[0] = set;
  }
}

void PreservationSearch::load_bound(std::uint32_t set) {
  IdSpan members = dependencies_and_closures_.set_members(set);
  dependencies_and_closures_.start(bound_, {});
  for (AttributeId id : members) add_to_run(bound_, id);
  loaded_bound_ = set;
  // The ids of the bound that a grown set can take: those in some
  // sub-schema. A grown set holding them and its left side is whole.
  saturation_.assign(words_for(problem_.universe()), 0);
  saturation_size_ = 0;
  for (AttributeId id : members) {
    if (in_some_schema(id)) {
      set_bit(saturation_, id);
      ++saturation_size_;
    }
  }
}

void PreservationSearch::compute_bound() {
  // closure(z) = closure(X), as z lies within it; starting from z is less
  // work, and starting from X alone tells by the cores which ids of X the
  // rest needs, for the rule from X to the bound.
  // A kept look's target came from the bound that this one replaces.
  drop_kept_looks();
  RunLimits limits;
  limits.keep_cores = keep_cores(decision_.left.size(), true);
  // The bound's cores serve only the lines below, and a look's only that
  // look: the two runs take turns with one array, 8 bytes an attribute
  // (0.27 MB on the scan look of 8,500). No look runs meanwhile.
  std::swap(bound_.core_of, look_.core_of);
  bound_.keep_reasons = options_.modes.certify;
  dependencies_and_closures_.start(bound_, {}, limits);
  // A certificate's fact of the bound starts from X.
  if (limits.keep_cores || options_.modes.certify) {
    add_start(bound_, decision_.left);
  } else {
    for (AttributeId id : grown_.members) add_to_run(bound_, id);
  }
  dependencies_and_closures_.propagate(bound_);
  const std::uint64_t groups = groups_outside(bound_, decision_.left);
  std::swap(bound_.core_of, look_.core_of);
  decision_.bounded = true;
  decision_.bound_exact = true;
  decision_.bound_set = kNoSet;
  loaded_bound_ = kNoSet;
  saturation_.clear();
  if (options_.store_closures) {
    decision_.bound_set = store_closure(bound_);
    if (decision_.bound_set == kNoSet) bound_unstored_ = true;
  }
  if (decision_.bound_set != kNoSet) {
    IdSpan core = core_part(decision_.left, groups);
    if (limits.keep_cores) count_pair_core(decision_.left.size(), core.size());
    if (budget_.closures_afford(decision_.left.size())) {
      assert(audit_.follows(
          core, dependencies_and_closures_.set_members(decision_.bound_set),
          decision_.left));
      // The core set is what a look that reaches the bound through this
      // rule may claim for the start ids behind its core alone.
      add_cored_closure_rule(bound_, decision_.left, decision_.bound_set, core,
                             groups, 1);
    }
    load_bound(decision_.bound_set);
    remember_bound(decision_.bound_set);
  }
  // The sub-schemas tracked so far counted their part of the bound as all
  // of them.
  for (std::uint32_t r : decision_.queue) state_[r].in_bound = kUncounted;
}

void PreservationSearch::count_bound(std::uint32_t schema) {
  IdSpan ids = this->schema(schema);
  // Without a bound, z can still take only ids that some dependency
  // determines: z holds the others it ever holds, those of X, already.
  const auto count = static_cast<std::uint32_t>(
      decision_.bounded
          ? std::count_if(ids.begin(), ids.end(),
                          [this](AttributeId id) { return in_run(bound_, id); })
          : std::count_if(ids.begin(), ids.end(), [this](AttributeId id) {
              return has_bit(determined_, id) || in_run(grown_, id);
            }));
  // A count of ids is below kIdLimit, so it fits the field's 31 bits.
  assert(count < kIdLimit);
  state_[schema].in_bound = count & (kIdLimit - 1);
}

// A stored closure that holds X bounds the grown set: z can only take ids
// of that closure that lie in some sub-schema, besides X. Once it holds all
// of them it is the fixpoint, which a dependency that is not preserved
// would otherwise spend a whole closure under the known rules to find.
void PreservationSearch::limit_by_bound(RunLimits& limits) {
  if (!decision_.bounded || saturation_.empty()) return;
  limits.saturation_size = saturation_size_;
  for (AttributeId id : decision_.left) {
    if (!has_bit(saturation_, id)) {
      set_bit(saturation_, id);
      ++limits.saturation_size;
    }
  }
  limits.saturation = &saturation_;
}

void PreservationSearch::remove_left_from_saturation() {
  if (grown_.limits.saturation == nullptr) return;
  for (AttributeId id : decision_.left) {
    if (!in_some_schema(id)) clear_bit(saturation_, id);
  }
}

}  // namespace tiskorumo
