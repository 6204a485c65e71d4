// The values of the tableau the chase ends with, read as a relation: a
// kept, and the other symbols numbered per column in the order the rows
// first hold them.
#ifndef TISKORUMO_FRONTEND_TABLEAU_VALUES_H_
#define TISKORUMO_FRONTEND_TABLEAU_VALUES_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "analysis/lossless_join.h"

namespace tiskorumo {

// The value that stands for a.
inline constexpr std::uint32_t kValueA = 0;

// Numbers the rows of a lossy chase's tableau, row after row.
class TableauValues {
 public:
  // facts, decided with LosslessDetail::kFacts on problem, must outlive
  // this and be lossy.
  TableauValues(const LosslessProblem& problem, const LosslessFacts& facts);

  // Row r's value in every column, into values: kValueA, or from 1 the
  // number of its symbol in that column. Rows are to be asked for in
  // order, from 0, each once, so that the numbers come in order.
  void of_row(std::uint32_t r, std::vector<std::uint32_t>& values);

 private:
  const LosslessFacts& facts_;       // fixed
  std::vector<std::uint32_t> next_;  // growing: per column, numbers given
  // growing: per column and class, its number
  std::unordered_map<std::uint64_t, std::uint32_t> numbers_;
};

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_TABLEAU_VALUES_H_
