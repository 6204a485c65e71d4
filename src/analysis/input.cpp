#include "analysis/input.h"

#include <algorithm>
#include <cassert>

namespace tiskorumo {

void Input::add_line(std::size_t begin, std::size_t end) {
  assert(begin <= end && end <= bytes_.size());
  if (ends_.empty()) {
    assert(begin == 0);
  } else {
    const std::size_t gap = begin - ends_[ends_.size() - 1];
    assert(gap == 1 || gap == 2);
    const std::size_t k = ends_.size() - 1;
    if (k % 64 == 0) long_break_.push_back(0);
    if (gap == 2) long_break_.back() |= std::uint64_t{1} << (k % 64);
  }
  ends_.push_back(end);
}

void Input::end_schema_block() {
  assert(!has_dependency_block_ && !ends_.empty());
  schema_count_ = ends_.size() - 1;
  has_dependency_block_ = true;
}

std::string_view Input::line(std::size_t k) const {
  const std::size_t stop = ends_[k];
  const std::size_t start =
      k == 0 ? 0
             : ends_[k - 1] + 1 +
                   ((long_break_[(k - 1) / 64] >> ((k - 1) % 64)) & 1);
  return std::string_view(bytes_).substr(start, stop - start);
}

}  // namespace tiskorumo
