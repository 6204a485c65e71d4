// Decisions of dependencies in input order that try each set of
// dependencies sharing a left side as one first, wherever they stand.
#ifndef TISKORUMO_ANALYSIS_PRESERVATION_LEFT_SIDE_GROUPS_H_
#define TISKORUMO_ANALYSIS_PRESERVATION_LEFT_SIDE_GROUPS_H_

#include <cstdint>
#include <vector>

#include "analysis/model/rule_sides.h"
#include "analysis/preservation/preservation_search.h"

namespace tiskorumo {

// For each dependency, the next one after it with the same left side, or
// kNoNext; with search, the same ids of it that some sub-schema holds,
// among those that search does not settle as within one sub-schema.
inline constexpr std::uint32_t kNoNext = UINT32_MAX;
std::vector<std::uint32_t> next_with_same_left(
    const RuleSides& dependencies, const PreservationSearch* search = nullptr);

// Wraps a search: the first time a dependency of a left side shared by
// several (the names that no sub-schema holds left out) is decided, all of
// them are decided as one; those found so are
// preserved without a search of their own, the others decided alone. A
// group that fails has reached its left side's grown set, which decides
// the members whose right sides it holds; the others are decided alone.
class LeftSideGroups {
 public:
  // With together false, decide is the search's decide.
  LeftSideGroups(PreservationSearch& search, const RuleSides& dependencies,
                 bool together);

  // Whether dependency dep is preserved; call in input order.
  bool decide(std::uint32_t dep);

 private:
  PreservationSearch& search_;
  std::vector<std::uint32_t> next_;   // fixed: next_with_same_left, or empty
  std::vector<bool> tried_;           // growing: groups tried as one
  std::vector<bool> preserved_;       // growing: found preserved as one
  std::vector<std::uint32_t> group_;  // scratch
  std::vector<bool> each_;            // scratch: members found preserved
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_PRESERVATION_LEFT_SIDE_GROUPS_H_
