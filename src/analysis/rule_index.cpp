#include "analysis/rule_index.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <new>

namespace tiskorumo {

namespace {

void set_bit(std::vector<std::uint64_t>& bits, AttributeId id) {
  bits[id >> 6] |= std::uint64_t{1} << (id & 63);
}

void clear_bit(std::vector<std::uint64_t>& bits, AttributeId id) {
  bits[id >> 6] &= ~(std::uint64_t{1} << (id & 63));
}

bool has_bit(const std::vector<std::uint64_t>& bits, AttributeId id) {
  return (bits[id >> 6] >> (id & 63)) & 1;
}

void fill_mask(std::uint64_t* mask, std::size_t words, IdSpan ids) {
  std::fill(mask, mask + words, 0);
  for (AttributeId id : ids) mask[id >> 6] |= std::uint64_t{1} << (id & 63);
}

}  // namespace

void add_to_run(ClosureRun& run, AttributeId id) {
  if (in_run(run, id)) return;
  set_bit(run.in_set, id);
  run.members.push_back(id);
  if (has_bit(run.in_target, id)) --run.missing;
}

RuleIndex::RuleIndex(std::size_t universe, const RuleSides* shared, bool masks)
    : shared_(shared),
      words_(masks && (universe + 63) / 64 <= kWordLimit ? (universe + 63) / 64
                                                         : 0),
      universe_(universe) {
  if (words_ > 0) {
    watches_.resize(universe);
  } else {
    head_.assign(universe, kNone);
  }
}

void RuleIndex::add_entry(Kind kind, std::uint32_t ref, IdSpan left,
                          IdSpan right) {
  // An entry packs its kind beside a 30-bit number; more rules than that
  // cannot be held in memory anyway.
  if (entry_.size() >= kNone || ref >= (std::uint32_t{1} << kKindShift)) {
    throw std::bad_alloc();
  }
  auto entry = static_cast<std::uint32_t>(entry_.size());
  entry_.push_back((static_cast<std::uint32_t>(kind) << kKindShift) | ref);
  if (left.empty()) unconditional_.push_back(entry);
  if (words_ > 0) {
    const std::size_t at = masks_.size();
    masks_.resize(at + 2 * words_);
    fill_mask(&masks_[at], words_, left);
    fill_mask(&masks_[at + words_], words_, right);
    if (!left.empty()) watches_[left.front()].push_back(entry);
    return;
  }
  scan_position_.push_back(0);
  scans_.resize(entry_.size());
  if (left.empty()) {
    next_.push_back(kNone);
  } else {
    assert(left.front() < universe_);
    next_.push_back(head_[left.front()]);
    head_[left.front()] = entry;
  }
}

void RuleIndex::add_shared(std::uint32_t rule) {
  add_entry(kShared, rule, shared_->left(rule), shared_->right(rule));
}

void RuleIndex::add_rule(IdSpan left, IdSpan right) {
  std::uint32_t rule = own_.add(left, right);
  set_of_own_.push_back(kNoSet);
  add_entry(kOwn, rule, left, right);
}

std::uint32_t RuleIndex::add_set(IdSpan members) {
  assert(std::is_sorted(members.begin(), members.end()));
  auto set = static_cast<std::uint32_t>(sets_.size());
  sets_.add(members);
  sets_added_.resize(sets_.size());
  return set;
}

void RuleIndex::add_set_rule(IdSpan left, std::uint32_t set) {
  if (left.size() == 1) {
    if (unit_set_.empty()) {
      unit_set_.assign(universe_, kNoSet);
      unit_masks_.assign(universe_ * words_, 0);
    }
    unit_set_[left.front()] = set;
    if (words_ > 0) {
      fill_mask(&unit_masks_[left.front() * words_], words_, sets_[set]);
    }
    return;
  }
  std::uint32_t rule = own_.add(left, {});
  set_of_own_.push_back(set);
  add_entry(kToSet, rule, left, sets_[set]);
}

IdSpan RuleIndex::left_of(std::uint32_t entry) const {
  std::uint32_t ref = entry_[entry] & ((std::uint32_t{1} << kKindShift) - 1);
  return entry_[entry] >> kKindShift == kShared ? shared_->left(ref)
                                                : own_.left(ref);
}

void RuleIndex::add_mask(ClosureRun& run, const std::uint64_t* mask) const {
  for (std::size_t w = 0; w < words_; ++w) {
    std::uint64_t joining = mask[w] & ~run.in_set[w];
    if (joining == 0) continue;
    run.in_set[w] |= joining;
    run.missing -=
        static_cast<std::size_t>(std::popcount(joining & run.in_target[w]));
    for (; joining != 0; joining &= joining - 1) {
      run.members.push_back(static_cast<AttributeId>(
          w * 64 + static_cast<std::size_t>(std::countr_zero(joining))));
    }
  }
}

void RuleIndex::fire(std::uint32_t entry, ClosureRun& run) {
  std::uint32_t ref = entry_[entry] & ((std::uint32_t{1} << kKindShift) - 1);
  auto kind = static_cast<Kind>(entry_[entry] >> kKindShift);
  const std::uint64_t* right =
      words_ > 0 ? &masks_[std::size_t{entry} * 2 * words_ + words_] : nullptr;
  if (kind == kToSet) {
    fire_set(set_of_own_[ref], right, run);
  } else if (right != nullptr) {
    add_mask(run, right);
  } else {
    IdSpan ids = kind == kShared ? shared_->right(ref) : own_.right(ref);
    for (AttributeId id : ids) add_to_run(run, id);
  }
}

void RuleIndex::fire_set(std::uint32_t set, const std::uint64_t* set_mask,
                         ClosureRun& run) {
  if (set == run.bound) run.reached_bound = true;
  // Many rules may lead to one set; it is walked once a run.
  if (sets_added_.marked(set)) return;
  IdSpan members = sets_[set];
  if (run.missing > 0) {
    // When the set holds what the target still lacks, the run can stop
    // with only those ids added, however large the set is.
    bool holds_target = true;
    if (set_mask != nullptr) {
      for (std::size_t w = 0; w < words_ && holds_target; ++w) {
        holds_target = (run.in_target[w] & ~run.in_set[w] & ~set_mask[w]) == 0;
      }
    } else {
      for (AttributeId id : run.target) {
        if (!in_run(run, id) &&
            !std::binary_search(members.begin(), members.end(), id)) {
          holds_target = false;
          break;
        }
      }
    }
    if (holds_target) {
      for (AttributeId id : run.target) add_to_run(run, id);
      return;
    }
  }
  if (run.limit_set_walks &&
      run.set_walks + members.size() >
          run.set_walk_slack + run.members.size() + run.visits) {
    return;
  }
  run.set_walks += members.size();
  sets_added_.mark(set);
  if (set_mask != nullptr) {
    add_mask(run, set_mask);
  } else {
    for (AttributeId id : members) add_to_run(run, id);
  }
}

void RuleIndex::start(ClosureRun& run, IdSpan target) {
  const std::size_t words = (universe_ + 63) / 64;
  if (run.in_set.size() != words) {
    run.in_set.assign(words, 0);
    run.in_target.assign(words, 0);
    run.members.clear();
    run.target.clear();
  }
  // Clearing only what the last run set keeps small runs over a large
  // universe cheap.
  for (AttributeId id : run.members) clear_bit(run.in_set, id);
  for (AttributeId id : run.target) clear_bit(run.in_target, id);
  run.members.clear();
  run.processed = 0;
  run.target.assign(target.begin(), target.end());
  for (AttributeId id : target) set_bit(run.in_target, id);
  run.missing = target.size();
  run.bound = kNoSet;
  run.reached_bound = false;
  run.visits = 0;
  run.visit_limit = SIZE_MAX;
  run.aborted = false;
  run.limit_set_walks = false;
  run.set_walks = 0;
  scans_.clear_all();
  sets_added_.clear_all();
  run.generation = scans_.current();
  for (std::uint32_t entry : unconditional_) fire(entry, run);
}

bool RuleIndex::propagate_masks(ClosureRun& run) {
  const bool has_target = !run.target.empty();
  while (run.processed < run.members.size()) {
    if (has_target && run.missing == 0) return true;
    const AttributeId joined = run.members[run.processed++];
    if (!unit_set_.empty() && unit_set_[joined] != kNoSet) {
      fire_set(unit_set_[joined], &unit_masks_[joined * words_], run);
      if (has_target && run.missing == 0) return true;
    }
    std::vector<std::uint32_t>& watching = watches_[joined];
    // The list is walked from its end, so that the rules added last, such
    // as rules to stored sets, are looked at first. A rule that moves its
    // watch goes to the list of an id outside the set, never to this one,
    // and the rule moved into its slot has been looked at already.
    for (std::size_t i = watching.size(); i-- > 0;) {
      std::uint32_t entry = watching[i];
      const std::uint64_t* left = &masks_[std::size_t{entry} * 2 * words_];
      if (++run.visits > run.visit_limit) {
        run.aborted = true;
        return false;
      }
      std::size_t w = 0;
      while (w < words_ && (left[w] & ~run.in_set[w]) == 0) ++w;
      if (w == words_) {
        fire(entry, run);
        if (has_target && run.missing == 0) return true;
        continue;
      }
      const auto outside = static_cast<AttributeId>(
          w * 64 +
          static_cast<std::size_t>(std::countr_zero(left[w] & ~run.in_set[w])));
      watches_[outside].push_back(entry);
      watching[i] = watching.back();
      watching.pop_back();
    }
  }
  return run.missing == 0;
}

bool RuleIndex::propagate(ClosureRun& run) {
  assert(run.generation == scans_.current());
  if (words_ > 0) return propagate_masks(run);
  const bool has_target = !run.target.empty();
  while (run.processed < run.members.size()) {
    if (has_target && run.missing == 0) return true;
    AttributeId joined = run.members[run.processed++];
    if (!unit_set_.empty() && unit_set_[joined] != kNoSet) {
      fire_set(unit_set_[joined], nullptr, run);
      if (has_target && run.missing == 0) return true;
    }
    // link is the slot that points at the entry being looked at. An entry
    // that moves its watch goes to the list of an id outside the set, never
    // to joined's, so the rest of joined's list stays where link leads.
    std::uint32_t* link = &head_[joined];
    while (*link != kNone) {
      std::uint32_t entry = *link;
      IdSpan left = left_of(entry);
      std::uint32_t& position = scan_position_[entry];
      if (scans_.mark(entry)) position = 0;
      // Left ids before position are in the set already: the set only
      // grows during a run, so each entry's scan is linear per run.
      while (position < left.size() && in_run(run, left[position])) {
        ++position;
      }
      if (++run.visits > run.visit_limit) {
        run.aborted = true;
        return false;
      }
      if (position == left.size()) {
        fire(entry, run);
        link = &next_[entry];
        if (has_target && run.missing == 0) return true;
        continue;
      }
      AttributeId outside = left[position];
      *link = next_[entry];
      next_[entry] = head_[outside];
      head_[outside] = entry;
    }
  }
  return run.missing == 0;
}

}  // namespace tiskorumo
