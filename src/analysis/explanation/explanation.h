// Why a decomposition preserves its dependencies or loses some: the facts
// an explanation states, on the problem's ids, for the report to put into
// words.
#ifndef TISKORUMO_ANALYSIS_EXPLANATION_EXPLANATION_H_
#define TISKORUMO_ANALYSIS_EXPLANATION_EXPLANATION_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/closures/closure_cache.h"
#include "analysis/explanation/derivations.h"
#include "analysis/explanation/repair.h"
#include "analysis/model/problem.h"
#include "analysis/preservation/preservation_search.h"

namespace tiskorumo {

// How much of the explanation is gathered in full: the grown sets of the
// first lost dependencies, up to the first that would make them take more
// than kept_ids ids, and the
// derivations of the first dependencies preserved across sub-schemas.
// The rest is counted and listed. all() gathers everything.
//
// text_bytes is the most bytes the text of the explanation may take: a
// text shows each grown set kept, in the closure of X and as the last Z,
// each id it adds to X twice more, and each derivation's steps whole, so
// past the first that could not fit beside those before it, in the bytes
// of their names and a separator each, none is gathered in full.
struct ExplainLimits {
  std::size_t full_lost = 50;
  std::size_t full_derivations = 50;
  std::size_t kept_ids = std::size_t{1} << 20;
  std::size_t text_bytes = SIZE_MAX;
  static ExplainLimits all() { return {SIZE_MAX, SIZE_MAX, SIZE_MAX}; }
};

inline constexpr std::uint32_t kNotKept = UINT32_MAX;

// A dependency that is not preserved. Two rows that agree exactly on its
// grown set satisfy, projected onto every sub-schema, every dependency that
// follows from the given ones and lies within it, yet break this one.
struct LostDependency {
  std::uint32_t dependency;        // in the problem
  std::uint32_t grown = kNotKept;  // its grown set's number, if kept
  IdList missing;                  // its right side's ids outside the set
};

struct Explanation {
  // Per dependency of the problem, the sub-schema that holds it whole, or
  // kNoSchema.
  std::vector<std::uint32_t> holding_schema;
  // How the first preserved dependencies that lie in no single sub-schema
  // are preserved: steps that grow the left side until it holds the right
  // side; in input order. derived counts them all.
  Derivations derivations;
  std::size_t derived = 0;
  std::vector<LostDependency> lost;  // in input order
  // The distinct grown sets kept, ascending each.
  IdLists grown_sets;
  Repair repair;
  // With check: the dependency whose certificate, or whose derivation,
  // failed its check, when one did; every decision was then made again
  // with every shortcut off. checked is false when those failed too, and
  // the explanation then says nothing.
  std::optional<std::uint32_t> check_failed;
  bool checked = true;

  bool preserved() const { return lost.empty(); }
};

// Decides every dependency of problem with the same search as the verdict,
// and gathers the explanation within limits; closures serves the repair's
// check and afterwards the writer's traces. With check, every decision is
// checked against its certificate and the first lost dependency confirmed
// by its grown set (certificate_checker.h); where asserts are on, every
// lost dependency's grown set and every derivation shown too.
Explanation explain(const Problem& problem, ClosureCache& closures,
                    const ExplainLimits& limits, SearchOptions options = {},
                    bool check = false);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_EXPLANATION_EXPLANATION_H_
