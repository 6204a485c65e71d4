// The closures of all single ids at once, for a universe of a few hundred
// ids at most.
#ifndef TISKORUMO_ANALYSIS_UNIT_CLOSURES_H_
#define TISKORUMO_ANALYSIS_UNIT_CLOSURES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/problem.h"

namespace tiskorumo {

// Per id below universe, the ascending ids of its closure under the rules
// of sides numbered in which. Costs a pass over those rules, a word of ids
// at a time, for every step of the longest derivation; meant for universes
// whose masks take a few words.
std::vector<IdList> unit_closures(const RuleSides& sides,
                                  std::span<const std::uint32_t> which,
                                  std::size_t universe);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_UNIT_CLOSURES_H_
