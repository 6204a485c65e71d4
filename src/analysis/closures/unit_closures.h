// The closures of all single ids at once, for a universe of a few hundred
// ids at most.
#ifndef TISKORUMO_ANALYSIS_CLOSURES_UNIT_CLOSURES_H_
#define TISKORUMO_ANALYSIS_CLOSURES_UNIT_CLOSURES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/model/problem.h"

namespace tiskorumo {

// The closure of every single id, and how each of its ids was reached.
struct UnitClosures {
  std::vector<IdList> closures;  // per id, ascending
  // When asked for: rule[a * universe + b] is the rule that first added b to
  // the closure of a (kNoRule for a itself and ids outside), and
  // order[a * universe + b] says when, so that rules sorted by it each find
  // their left side already reached.
  static constexpr std::uint32_t kNoRule = UINT32_MAX;
  std::vector<std::uint32_t> rule;
  std::vector<std::uint32_t> order;
};

// Per id below universe, its closure under the rules of sides numbered in
// which, with how it was reached if with_reasons. Costs a pass over those
// rules, a word of ids at a time, for every step of the longest derivation;
// meant for universes whose masks take a few words.
UnitClosures unit_closures(const RuleSides& sides,
                           std::span<const std::uint32_t> which,
                           std::size_t universe, bool with_reasons = false);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_CLOSURES_UNIT_CLOSURES_H_
