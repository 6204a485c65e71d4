#include "analysis/input.h"

#include <algorithm>
#include <cassert>

namespace tiskorumo {

CommaSeparated::iterator::iterator(std::string_view rest, bool done)
    : rest_(rest), done_(done) {
  if (!done_) ++*this;
}

CommaSeparated::iterator& CommaSeparated::iterator::operator++() {
  if (last_) {
    done_ = true;
    rest_ = {};
    return *this;
  }
  std::size_t comma = rest_.find(',');
  if (comma == std::string_view::npos) {
    name_ = rest_;
    rest_ = rest_.substr(rest_.size());
    last_ = true;
  } else {
    name_ = rest_.substr(0, comma);
    rest_ = rest_.substr(comma + 1);
  }
  return *this;
}

DependencyText split_dependency(std::string_view line) {
  std::size_t arrow = line.find("->");
  assert(arrow != std::string_view::npos);
  return {line.substr(0, arrow), line.substr(arrow + 2)};
}

void Input::add_line(std::size_t end) {
  assert(end <= bytes_.size());
  ends_.push_back(end);
}

void Input::end_schema_block() {
  assert(!has_dependency_block_ && !ends_.empty());
  schema_count_ = ends_.size() - 1;
  has_dependency_block_ = true;
}

std::string_view Input::line(std::size_t k) const {
  std::size_t stop = ends_[k];
  std::size_t start = 0;
  if (k > 0) {
    // Line k - 1 was ended by a line feed, with a carriage return before
    // it that is not part of the line.
    std::size_t previous = ends_[k - 1];
    start = previous + (bytes_[previous] == '\r' ? 2 : 1);
  }
  return std::string_view(bytes_).substr(start, stop - start);
}

}  // namespace tiskorumo
