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

  // Starts the derivation of dependency; steps added go to it.
  void begin(std::uint32_t dependency);
  void add(StepKind kind, std::uint32_t index, IdSpan from, IdSpan adds);

  std::size_t size() const { return dependency_.size(); }
  std::uint32_t dependency(std::size_t k) const { return dependency_[k]; }
  std::size_t step_count(std::size_t k) const {
    return (k + 1 < first_step_.size() ? first_step_[k + 1] : steps_.size()) -
           first_step_[k];
  }
  // Step s of derivation k; valid until the next add.
  Step step(std::size_t k, std::size_t s) const;

 private:
  struct Stored {
    std::uint32_t index;
    StepKind kind;
    std::uint32_t from_size;
    std::uint32_t adds_size;
    std::size_t ids_begin;
  };
  std::vector<std::uint32_t> dependency_;  // growing
  std::vector<std::size_t> first_step_;    // growing: per derivation
  std::vector<Stored> steps_;              // growing
  IdList ids_;                             // growing
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_DERIVATIONS_H_
