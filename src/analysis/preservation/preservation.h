// The dependency-preservation test.
#ifndef TISKORUMO_ANALYSIS_PRESERVATION_PRESERVATION_H_
#define TISKORUMO_ANALYSIS_PRESERVATION_PRESERVATION_H_

#include <cstdint>
#include <optional>

#include "analysis/dependency_types.h"
#include "analysis/model/problem.h"
#include "analysis/preservation/preservation_search.h"

namespace tiskorumo {

// Whether every dependency follows from what holds within the single
// sub-schemas: its left side, grown through each sub-schema r by the part of
// closure(z ∩ r) that lies in r until nothing more is added, holds its right
// side. Closures are taken under the whole list. The lists need not be
// sorted.
bool procedure(const Decomposition& decomposition,
               const DependencyList& dependencies);

// The same test on a problem's ids, with the search's shortcuts as given.
bool preserves(const Problem& problem, const SearchOptions& options = {});

// A verdict checked against its certificate (certificate_checker.h).
struct CheckedVerdict {
  bool preserved = true;
  // The dependency of the problem whose certificate failed, when one did;
  // the verdict was then decided again with every shortcut off.
  std::optional<std::uint32_t> failed;
  // Whether the verdict was confirmed: false only when the decision with
  // every shortcut off failed its check too, and then it says nothing.
  bool checked = true;
};

// preserves, every decision it rests on checked as it is made: the first
// dependency found lost by its grown set, the others by their derivations.
CheckedVerdict preserves_checked(const Problem& problem,
                                 const SearchOptions& options = {});

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_PRESERVATION_PRESERVATION_H_
