// The names of an input line, as views of it. A sub-schema line is its
// names separated by commas; a dependency line is its left names, the first
// "->", and its right names.
#ifndef TISKORUMO_ANALYSIS_LINE_NAMES_H_
#define TISKORUMO_ANALYSIS_LINE_NAMES_H_

#include <cstddef>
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
    iterator(std::string_view rest, bool done);
    std::string_view operator*() const { return name_; }
    iterator& operator++();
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

// A dependency line cut at its first "->".
struct DependencyText {
  std::string_view left;
  std::string_view right;
};

// Splits a dependency line; assumes it holds "->".
DependencyText split_dependency(std::string_view line);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_LINE_NAMES_H_
