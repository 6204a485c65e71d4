// The names of an input line, as views of it. A sub-schema line is its
// names separated by commas; a dependency line is its left names, the first
// "->", and its right names.
#ifndef TISKORUMO_ANALYSIS_MODEL_LINE_NAMES_H_
#define TISKORUMO_ANALYSIS_MODEL_LINE_NAMES_H_

#include <cassert>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>

namespace tiskorumo {

// The names of a text cut at every comma, as views of it: k commas give
// k + 1 names, "" gives one empty name.
class CommaSeparated {
 public:
  explicit CommaSeparated(std::string_view text) : text_(text) {}

  class iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(std::string_view rest, bool done) : rest_(rest), done_(done) {
      if (!done_) ++*this;
    }
    std::string_view operator*() const { return name_; }
    // Inline: a dependency of one name a side is decided by its two names,
    // and the calls cost more than the scan.
    iterator& operator++() {
      if (last_) {
        done_ = true;
        rest_ = {};
        return *this;
      }
      const std::size_t comma = rest_.find(',');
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
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const {
      return done_ == other.done_ &&
             (done_ || rest_.data() == other.rest_.data());
    }

   private:
    std::string_view name_;
    std::string_view rest_;  // after name_ and its comma
    bool last_ = false;      // name_ ended the text
    bool done_ = true;
  };

  iterator begin() const { return iterator(text_, false); }
  iterator end() const { return iterator(); }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// Where the first "->" of line begins, or npos. Each '-' is found by
// memchr: the generic search costs a short line as much again.
inline std::size_t find_arrow(std::string_view line) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  for (const char* at = begin; end - at >= 2; ++at) {
    at = static_cast<const char*>(
        std::memchr(at, '-', static_cast<std::size_t>(end - at - 1)));
    if (at == nullptr) break;
    if (at[1] == '>') return static_cast<std::size_t>(at - begin);
  }
  return std::string_view::npos;
}

// A dependency line cut at its first "->".
struct DependencyText {
  std::string_view left;
  std::string_view right;
};

// Splits a dependency line; assumes it holds "->".
inline DependencyText split_dependency(std::string_view line) {
  const std::size_t arrow = find_arrow(line);
  assert(arrow != std::string_view::npos);
  return {line.substr(0, arrow), line.substr(arrow + 2)};
}

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_LINE_NAMES_H_
