// Rules left -> right, their sides stored one after the other.
#ifndef TISKORUMO_ANALYSIS_MODEL_RULE_SIDES_H_
#define TISKORUMO_ANALYSIS_MODEL_RULE_SIDES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/model/ids.h"
#include "analysis/model/offsets.h"

namespace tiskorumo {

class RuleSides {
 public:
  RuleSides() { begin_.push_back(0); }
  // Makes room for as many rules, holding as many ids in all.
  void reserve(std::size_t rules, std::size_t ids);
  // Adds a rule; returns its number.
  std::uint32_t add(IdSpan left, IdSpan right);
  std::size_t size() const { return left_size_.size(); }
  IdSpan left(std::uint32_t rule) const {
    return IdSpan(ids_).subspan(begin_[rule], left_size_[rule]);
  }
  IdSpan right(std::uint32_t rule) const {
    const std::size_t start = begin_[rule] + left_size_[rule];
    return IdSpan(ids_).subspan(start, begin_[rule + 1] - start);
  }
  std::size_t id_count() const { return ids_.size(); }

 private:
  Offsets begin_;                         // growing
  std::vector<std::uint32_t> left_size_;  // growing
  std::vector<AttributeId> ids_;          // growing
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_RULE_SIDES_H_
