// The two blocks of an Input as ranges of parsed lines, and the sides of a
// dependency from either kind of list, so that code written once reads both
// the lists and the input's spans.
#ifndef TISKORUMO_ANALYSIS_MODEL_INPUT_LINES_H_
#define TISKORUMO_ANALYSIS_MODEL_INPUT_LINES_H_

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "analysis/dependency_types.h"
#include "analysis/model/input.h"
#include "analysis/model/line_names.h"

namespace tiskorumo {

// Indexes into the lists are 32 bits; longer lists cannot be held anyway:
// throws std::bad_alloc past them.
inline std::uint32_t narrow_index(std::size_t index) {
  if (index >= UINT32_MAX) throw std::bad_alloc();
  return static_cast<std::uint32_t>(index);
}

inline std::string_view view(const std::string& name) { return name; }
inline std::string_view view(std::string_view name) { return name; }

// The two sides of a dependency, from either kind of list.
inline const AttributeList& left_of(const Dependency& d) { return d.left; }
inline const AttributeList& right_of(const Dependency& d) { return d.right; }
inline CommaSeparated left_of(const DependencyText& d) {
  return CommaSeparated(d.left);
}
inline CommaSeparated right_of(const DependencyText& d) {
  return CommaSeparated(d.right);
}

// The lines of one block of input as a range of parsed lines:
// kParse(input, i) parses line i of the block, kCount(input) counts them.
template <auto kParse, auto kCount>
class InputLines {
 public:
  explicit InputLines(const Input& input) : input_(input) {}
  class iterator {
   public:
    iterator(const Input& input, std::size_t i) : input_(&input), i_(i) {}
    auto operator*() const { return kParse(*input_, i_); }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const iterator& other) const { return i_ != other.i_; }

   private:
    const Input* input_;
    std::size_t i_;
  };
  iterator begin() const { return iterator(input_, 0); }
  iterator end() const { return iterator(input_, kCount(input_)); }

 private:
  const Input& input_;
};

namespace input_lines {

inline CommaSeparated schema_names(const Input& input, std::size_t i) {
  return CommaSeparated(input.schema_line(i));
}
inline std::size_t schema_lines(const Input& input) {
  return input.schema_count();
}
inline DependencyText dependency_sides(const Input& input, std::size_t j) {
  return split_dependency(input.dependency_line(j));
}
inline std::size_t dependency_lines(const Input& input) {
  return input.dependency_count();
}

}  // namespace input_lines

// Each sub-schema line as its names; each dependency line as its sides.
using SchemaLines =
    InputLines<input_lines::schema_names, input_lines::schema_lines>;
using DependencyLines =
    InputLines<input_lines::dependency_sides, input_lines::dependency_lines>;

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_INPUT_LINES_H_
