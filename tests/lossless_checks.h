// The claims of a lossless-join decision, checked against the literal
// chase and by the chase's own checker: for the randomized comparison and
// the differential fuzz target.
#ifndef TISKORUMO_TESTS_LOSSLESS_CHECKS_H_
#define TISKORUMO_TESTS_LOSSLESS_CHECKS_H_

#include <string>
#include <vector>

#include "analysis/lossless/chase_checks.h"
#include "analysis/lossless/chase_tableau.h"
#include "analysis/lossless/lossless_join.h"
#include "reference_model.h"

namespace tiskorumo {

// Checks facts, decided with LosslessDetail::kFacts on the problem of the
// lists: their verdict and names against the literal chase, their proof
// by check_chase, and a final tableau against the literal chase's, which
// is unique up to the names of the symbols; returns the first claim that
// fails, or "".
inline std::string check_lossless(const Decomposition& decomposition,
                                  const DependencyList& dependencies,
                                  const LosslessProblem& problem,
                                  const LosslessFacts& facts) {
  const ReferenceTableau reference =
      reference_chase(decomposition, dependencies);
  if (facts.lossless != reference.lossless) return "verdict";
  if (problem.name_of_id !=
      std::vector<std::string_view>(reference.names.begin(),
                                    reference.names.end())) {
    return "names";
  }
  std::string proof = check_chase(problem, facts);
  if (!proof.empty()) return proof;
  if (facts.lossless || (facts.proof != LossyProof::kCells &&
                         facts.proof != LossyProof::kClosureRows)) {
    return "";
  }
  TableauRows rows(problem, facts);
  TableauCells cells;
  std::vector<std::vector<std::string>> values;
  for (std::uint32_t r = 0; r < rows.size(); ++r) {
    rows.of_row(r, cells);
    std::vector<std::string> row(reference.names.size(),
                                 "own" + std::to_string(r));
    for (const auto& [column, cls] : cells) {
      row[column] = cls == 0 ? "a" : "c" + std::to_string(cls);
    }
    values.push_back(row);
  }
  for (std::size_t c = 0; c < reference.names.size(); ++c) {
    for (std::size_t r1 = 0; r1 < values.size(); ++r1) {
      for (std::size_t r2 = 0; r2 < values.size(); ++r2) {
        if ((values[r1][c] == values[r2][c]) !=
                (reference.rows[r1][c] == reference.rows[r2][c]) ||
            (values[r1][c] == "a") != (reference.rows[r1][c] == "a")) {
          return "tableau differs from the literal chase";
        }
      }
    }
  }
  return "";
}

}  // namespace tiskorumo

#endif  // TISKORUMO_TESTS_LOSSLESS_CHECKS_H_
