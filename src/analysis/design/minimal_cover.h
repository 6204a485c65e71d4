// A minimal cover of a problem's dependencies: a single name on each right
// side, no extraneous left name, no redundant dependency; equivalent to
// the given ones.
//
// Each dependency X -> Y is split into X -> A for each A of Y (the names of
// Y within X are trivial and left out already). Three steps keep the
// input's order where they can, and work on the engine's index rather
// than a fresh closure per test:
// - in input order, a dependency that follows from the ones kept before
//   it is dropped: one run on an index that grows with the dependencies
//   kept (duplicates and dependencies composed of earlier ones go here);
// - in each kept X -> A, a name B of X is left out while closure(X ∖ B)
//   still holds A, under an index of all the dependencies;
// - a kept X -> A that the others imply is dropped: with A barred, the
//   closure of X is taken under an index of the kept dependencies whose
//   right side is not A, made once for each name A that two or more of
//   them have on the right, and X -> A follows from the others exactly
//   when the left side of another kept one to A lies in it.
#ifndef TISKORUMO_ANALYSIS_DESIGN_MINIMAL_COVER_H_
#define TISKORUMO_ANALYSIS_DESIGN_MINIMAL_COVER_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/closures/closure_run.h"
#include "analysis/closures/rule_index.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

// A dependency of the cover: left -> right, from dependency (of the
// problem), whose left side holds left and whose right side holds right.
struct CoverEntry {
  std::uint32_t dependency;
  IdList left;
  AttributeId right;
};

// A part left -> right of dependency that the cover implies, dropped.
struct CoverDrop {
  std::uint32_t dependency;
  AttributeId right;
};

struct MinimalCover {
  std::vector<CoverEntry> entries;  // by dependency, then right id
  std::vector<CoverDrop> dropped;   // the same order
};

MinimalCover minimal_cover(const Problem& problem);

// Closures under the cover's dependencies alone, for the proofs that the
// dropped ones follow from it.
class CoverClosures {
 public:
  // cover must outlive this.
  CoverClosures(std::size_t universe, const MinimalCover& cover);
  // The closure of start (ascending ids), ascending.
  IdList closure(IdSpan start);

 private:
  RuleIndex index_;  // fixed
  ClosureRun run_;   // scratch
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_DESIGN_MINIMAL_COVER_H_
