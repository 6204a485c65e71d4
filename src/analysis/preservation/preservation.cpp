#include "analysis/preservation/preservation.h"

#include <tuple>
#include <utility>

#include "analysis/preservation/certificate_checker.h"
#include "analysis/preservation/left_side_groups.h"

namespace tiskorumo {

bool procedure(const Decomposition& decomposition,
               const DependencyList& dependencies) {
  return preserves(make_problem(decomposition, dependencies));
}

bool preserves(const Problem& problem, const SearchOptions& options) {
  PreservationSearch search(problem, options);
  const auto count = static_cast<std::uint32_t>(problem.dependencies.size());
  LeftSideGroups groups(search, problem.dependencies, options.decide_together);
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    if (!groups.decide(dep)) return false;
  }
  return true;
}

namespace {

// The verdict of a search in certify mode, each decision checked; the
// dependency whose check failed, if one did.
std::pair<bool, std::optional<std::uint32_t>> decide_checked(
    const Problem& problem, SearchOptions options) {
  options.modes.certify = true;
  PreservationSearch search(problem, options);
  CertificateChecker checker(problem);
  // The facts that the search made as it was built, single ids' closures.
  bool holds = checker.take(search.certificate());
  search.certificate_taken();
  const auto count = static_cast<std::uint32_t>(problem.dependencies.size());
  LeftSideGroups groups(search, problem.dependencies, options.decide_together);
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    const bool preserved = groups.decide(dep);
    holds = holds && checker.take(search.certificate());
    search.certificate_taken();
    holds =
        holds && (preserved ? checker.preserved(dep, search.holding_schema(dep))
                            : checker.lost(dep, search.grown_set()));
    if (!holds) return {preserved, dep};
    if (!preserved) return {false, std::nullopt};
  }
  return {true, std::nullopt};
}

}  // namespace

CheckedVerdict preserves_checked(const Problem& problem,
                                 const SearchOptions& options) {
  CheckedVerdict verdict;
  std::tie(verdict.preserved, verdict.failed) =
      decide_checked(problem, options);
  if (!verdict.failed) return verdict;
  // A certificate that fails is a fault of the search, never an answer.
  const auto again = decide_checked(problem, shortcuts_off());
  verdict.preserved = again.first;
  verdict.checked = !again.second;
  return verdict;
}

}  // namespace tiskorumo
