#include "analysis/model/rule_sides.h"

#include <new>

namespace tiskorumo {

void RuleSides::reserve(std::size_t rules, std::size_t ids) {
  begin_.reserve(rules + 1);
  left_size_.reserve(rules);
  ids_.reserve(ids);
}

std::uint32_t RuleSides::add(IdSpan left, IdSpan right) {
  // Rule numbers are 32 bits; a list of 2^32 rules cannot be held anyway.
  if (left_size_.size() >= UINT32_MAX || left.size() >= UINT32_MAX) {
    throw std::bad_alloc();
  }
  auto rule = static_cast<std::uint32_t>(left_size_.size());
  ids_.insert(ids_.end(), left.begin(), left.end());
  ids_.insert(ids_.end(), right.begin(), right.end());
  left_size_.push_back(static_cast<std::uint32_t>(left.size()));
  begin_.push_back(ids_.size());
  return rule;
}

}  // namespace tiskorumo
