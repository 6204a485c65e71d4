/*
 * Packs facts, steps and claims into flat arrays that point into each other by offset. A fact is
 * opened by begin_fact, and add_step then extends the latest one. Its steps end where the next
 * fact's begin, so two facts cannot be built in turns. Id lists go through store into one shared
 * array, and the readers cut spans back out of it.
 */
#include "analysis/preservation/certificate.h"

#include <cassert>
#include <new>

namespace tiskorumo {

Certificate::Stored Certificate::store(IdSpan first, IdSpan second) {
  // Tested before any insert, so a refusal leaves ids_ as it was and the casts below cannot lose
  // bits.
  if (ids_.size() + first.size() + second.size() >= UINT32_MAX) {
    throw std::bad_alloc();
  }
  Stored stored;
  // Left {2, 5} and right {7} stored into an empty ids_ give begin 0, middle 2, end 3.
  stored.begin = static_cast<std::uint32_t>(ids_.size());
  ids_.insert(ids_.end(), first.begin(), first.end());
  stored.middle = static_cast<std::uint32_t>(ids_.size());
  ids_.insert(ids_.end(), second.begin(), second.end());
  stored.end = static_cast<std::uint32_t>(ids_.size());
  return stored;
}

std::uint32_t Certificate::begin_fact(FactLevel level, IdSpan left,
                                      IdSpan right, std::uint32_t base) {
  const std::uint32_t number = next_fact();
  facts_.push_back({level, base, store(left, right),
                    static_cast<std::uint32_t>(steps_.size())});
  return number;
}

void Certificate::add_step(ProofStepKind kind, std::uint32_t index,
                           std::uint32_t detail, IdSpan from, IdSpan adds) {
  assert(!facts_.empty());
  steps_.push_back({kind, index, detail, store(from, adds)});
}

// from must be another certificate, as its spans would otherwise point into the ids_ being grown.
// Base and step numbers are copied unchanged, so they must mean the same facts here.
std::uint32_t Certificate::copy_fact(const Certificate& from, std::size_t k) {
  const std::uint32_t number =
      begin_fact(from.fact_level(k), from.fact_left(k), from.fact_right(k),
                 from.fact_base(k));
  for (std::size_t i = 0; i < from.step_count(k); ++i) {
    const ProofStep step = from.fact_step(k, i);
    add_step(step.kind, step.index, step.detail, step.from, step.adds);
  }
  return number;
}

void Certificate::claim(std::uint32_t fact,
                        std::span<const std::uint32_t> dependencies) {
  claims_.push_back({fact, claimed_.size(), 0});
  claimed_.insert(claimed_.end(), dependencies.begin(), dependencies.end());
  claims_.back().end = claimed_.size();
}

IdSpan Certificate::fact_left(std::size_t k) const {
  const Stored& sides = facts_[k].sides;
  return ids(sides.begin, sides.middle);
}

IdSpan Certificate::fact_right(std::size_t k) const {
  const Stored& sides = facts_[k].sides;
  return ids(sides.middle, sides.end);
}

std::size_t Certificate::step_count(std::size_t k) const {
  // With steps_begin 0 and 3 and five steps in all, fact 0 has three steps and fact 1, the last,
  // has two.
  const std::size_t end =
      k + 1 < facts_.size() ? facts_[k + 1].steps_begin : steps_.size();
  return end - facts_[k].steps_begin;
}

ProofStep Certificate::fact_step(std::size_t k, std::size_t i) const {
  const StoredStep& step = steps_[facts_[k].steps_begin + i];
  return {step.kind, step.index, step.detail,
          ids(step.sides.begin, step.sides.middle),
          ids(step.sides.middle, step.sides.end)};
}

void Certificate::clear() {
  // Must come before facts_.clear(), since next_fact() counts facts_: from first_fact_ 4 with
  // three facts held, numbering goes on at 7.
  first_fact_ = next_fact();
  facts_.clear();
  steps_.clear();
  ids_.clear();
  claims_.clear();
  claimed_.clear();
}

}  // namespace tiskorumo
