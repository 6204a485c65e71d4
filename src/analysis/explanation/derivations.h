// The derivations of many dependencies, their steps and ids stored one
// after the other, so that an explanation of a large input stays small.
#ifndef TISKORUMO_ANALYSIS_EXPLANATION_DERIVATIONS_H_
#define TISKORUMO_ANALYSIS_EXPLANATION_DERIVATIONS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/model/ids.h"
#include "analysis/model/number_slots.h"
#include "analysis/model/rule_sides.h"

namespace tiskorumo {

// What a step of a derivation uses: a sub-schema whose part of the closure
// of the step's start holds what it adds, or a dependency, preserved, whose
// left side is the start and whose right side holds what it adds.
enum class StepKind { kSubSchema, kDependency };

class Derivations {
 public:
  struct Step {
    StepKind kind;
    std::uint32_t index;  // of the sub-schema or dependency in the problem
    IdSpan from;
    IdSpan adds;
    std::uint32_t distinct;  // its number among the distinct steps
  };

  // Steps by a dependency start from its left side, which is taken from
  // dependencies rather than stored; it must outlive the derivations.
  explicit Derivations(const RuleSides* dependencies = nullptr)
      : dependencies_(dependencies) {}

  // Starts the derivation of dependency; steps added go to it.
  void begin(std::uint32_t dependency);
  void add(StepKind kind, std::uint32_t index, IdSpan from, IdSpan adds);

  std::size_t size() const { return dependency_.size(); }
  std::uint32_t dependency(std::size_t k) const { return dependency_[k]; }
  // The steps of derivation k, in order; their spans stay valid.
  std::vector<Step> steps(std::size_t k) const;
  // Steps that differ, over all derivations.
  std::size_t distinct_steps() const { return distinct_.size(); }

 private:
  static constexpr std::uint32_t kDependencyBit = std::uint32_t{1} << 31;
  struct Stored {
    std::uint32_t index;  // and kDependencyBit for a dependency
    std::uint32_t from_size;
    std::uint32_t adds_size;
    std::uint32_t chunk;  // where its ids are: from, then adds
    std::uint32_t offset;
  };
  std::uint32_t find_or_add(std::uint32_t index, IdSpan from, IdSpan adds);
  IdSpan ids_of(const Stored& stored) const;

  const RuleSides* dependencies_;          // fixed
  std::vector<std::uint32_t> dependency_;  // growing
  // Per derivation, where its steps begin in order_; a step is a number in
  // distinct_, since derivations of one input repeat the same steps many
  // times over (a thousand distinct among 650,000 on a mined input).
  std::vector<std::size_t> first_step_;  // growing
  std::vector<std::uint32_t> order_;     // growing
  std::vector<Stored> distinct_;         // growing
  // The distinct steps' ids, in chunks that are never moved, so that the
  // peak holds no second copy of them: a step's ids go whole into the last
  // chunk, or into a new one when they do not fit there.
  std::vector<IdList> chunks_;  // growing
  NumberSlots slots_;           // growing: the numbers in distinct_ by hash
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_EXPLANATION_DERIVATIONS_H_
