// The derivations of many dependencies, their steps and ids stored one
// after the other, so that an explanation of a large input stays small.
#ifndef TISKORUMO_ANALYSIS_DERIVATIONS_H_
#define TISKORUMO_ANALYSIS_DERIVATIONS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/problem.h"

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
  // The steps of derivation k, in order; their spans are valid until the
  // next add.
  std::vector<Step> steps(std::size_t k) const;

 private:
  static constexpr std::uint32_t kDependencyBit = std::uint32_t{1} << 31;
  struct Stored {
    std::uint32_t index;  // and kDependencyBit for a dependency
    std::uint32_t from_size;
    std::uint32_t adds_size;
  };
  const RuleSides* dependencies_;          // fixed
  std::vector<std::uint32_t> dependency_;  // growing
  // Per derivation, where its steps and their ids begin.
  std::vector<std::size_t> first_step_;  // growing
  std::vector<std::size_t> first_id_;    // growing
  std::vector<Stored> steps_;            // growing
  IdList ids_;                           // growing
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_DERIVATIONS_H_
