// The tableau as a chase's steps between two rows leave it, replayed one
// step at a time: per column, the symbols met so far in classes, each
// class named by its kept symbol, kDistinguished or the row it began in.
#ifndef TISKORUMO_ANALYSIS_LOSSLESS_CHASE_REPLAY_H_
#define TISKORUMO_ANALYSIS_LOSSLESS_CHASE_REPLAY_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "analysis/lossless/lossless_join.h"

namespace tiskorumo {

class PairReplay {
 public:
  // problem must outlive this.
  explicit PairReplay(const LosslessProblem& problem) : problem_(problem) {}

  // The name of the symbol that row holds in column.
  std::uint32_t value(std::uint32_t row, AttributeId column);
  // Merges the classes of step's two rows in its column under the name
  // step.kept; one of the two classes must be named step.kept.
  void apply(const ChaseStep& step);

 private:
  std::uint32_t node(std::uint32_t row, AttributeId column);
  std::uint32_t find(std::uint32_t n);

  const LosslessProblem& problem_;                          // fixed
  std::unordered_map<std::uint64_t, std::uint32_t> nodes_;  // growing
  std::vector<std::uint32_t> parent_;                       // growing
  std::vector<std::uint32_t> name_;                         // growing
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_LOSSLESS_CHASE_REPLAY_H_
