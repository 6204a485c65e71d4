#include "analysis/line_names.h"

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

}  // namespace tiskorumo
