// What a lossy chase's facts state, read out for the writers: the rows of
// the tableau it ends with, from stored cells or as closures when a is
// the only shared symbol, and the closures of the sub-schemas.
#ifndef TISKORUMO_ANALYSIS_LOSSLESS_CHASE_TABLEAU_H_
#define TISKORUMO_ANALYSIS_LOSSLESS_CHASE_TABLEAU_H_

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/lossless/lossless_join.h"

namespace tiskorumo {

namespace chase {
class RowClosures;
}

// A row's cells that do not hold its own symbol, columns ascending: the
// column, and 0 for a or else a class shared by exactly the cells that
// hold it.
using TableauCells = std::vector<std::pair<AttributeId, std::uint32_t>>;

class TableauRows {
 public:
  // facts, decided with LosslessDetail::kFacts on problem with proof kCells
  // or kClosureRows, must outlive this, as must problem.
  TableauRows(const LosslessProblem& problem, const LosslessFacts& facts);
  ~TableauRows();
  TableauRows(const TableauRows&) = delete;
  TableauRows& operator=(const TableauRows&) = delete;

  std::size_t size() const { return problem_.schemas.size(); }
  // Row r's cells into cells.
  void of_row(std::uint32_t r, TableauCells& cells);

 private:
  const LosslessProblem& problem_;  // fixed
  const LosslessFacts& facts_;      // fixed
  // With kClosureRows: the closures, made when first needed.
  std::unique_ptr<chase::RowClosures> closures_;  // scratch
};

// The closures of sub-schemas under every dependency, one at a time, as
// the lossy answer of kClosures states them.
class SchemaClosures {
 public:
  // problem must outlive this.
  explicit SchemaClosures(const LosslessProblem& problem);
  ~SchemaClosures();
  SchemaClosures(const SchemaClosures&) = delete;
  SchemaClosures& operator=(const SchemaClosures&) = delete;

  // The closure of sub-schema i, ascending.
  IdList of(std::uint32_t i);

 private:
  const LosslessProblem& problem_;                // fixed
  std::unique_ptr<chase::RowClosures> closures_;  // scratch
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_LOSSLESS_CHASE_TABLEAU_H_
