// The lists of one run as read, held compactly: the file's bytes once, in
// one buffer, and each line of the two blocks as a span of it;
// line_names.h cuts the lines into names.
#ifndef TISKORUMO_ANALYSIS_MODEL_INPUT_H_
#define TISKORUMO_ANALYSIS_MODEL_INPUT_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/model/offsets.h"

namespace tiskorumo {

class Input {
 public:
  // The reader's side. bytes() grows as the file is read; each line is
  // recorded by the offsets where it begins and ends, once the bytes up to
  // its end and its line break (if any) are in. The line break is the
  // reader's to define; it must be one or two bytes long.
  std::string& bytes() { return bytes_; }
  void add_line(std::size_t begin, std::size_t end) {
    assert(begin <= end && end <= bytes_.size());
    const std::size_t k = ends_.size();
    if (k == 0) {
      assert(begin == 0);
    } else {
      const std::size_t gap = begin - last_end_;
      assert(gap == 1 || gap == 2);
      if ((k - 1) % 64 == 0) long_break_.push_back(0);
      long_break_.back() |= std::uint64_t{gap - 1} << ((k - 1) % 64);
    }
    ends_.push_back(end);
    last_end_ = end;
  }
  // The line just added was the empty line that ends the sub-schema block.
  void end_schema_block();

  const std::string& bytes() const { return bytes_; }
  std::size_t schema_count() const {
    return has_dependency_block_ ? schema_count_ : line_count();
  }
  std::size_t dependency_count() const {
    return has_dependency_block_ ? line_count() - schema_count_ - 1 : 0;
  }
  std::string_view schema_line(std::size_t i) const { return line(i); }
  std::string_view dependency_line(std::size_t j) const {
    return line(schema_count_ + 1 + j);
  }
  // File line numbers, from 1; the empty line between the blocks counts.
  static std::size_t schema_line_number(std::size_t i) { return i + 1; }
  std::size_t dependency_line_number(std::size_t j) const {
    return schema_count_ + 2 + j;
  }
  std::size_t first_dependency_line_number() const {
    return dependency_line_number(0);
  }
  bool has_dependency_block() const { return has_dependency_block_; }

  // The text of line k, counting the sub-schema lines, then the empty line
  // between the blocks, then the dependency lines.
  std::string_view line(std::size_t k) const {
    const std::size_t stop = ends_[k];
    const std::size_t start =
        k == 0 ? 0
               : ends_[k - 1] + 1 +
                     ((long_break_[(k - 1) / 64] >> ((k - 1) % 64)) & 1);
    return std::string_view(bytes_).substr(start, stop - start);
  }
  std::size_t line_count() const { return ends_.size(); }

 private:
  std::string bytes_;  // growing: the file up to the end of what was read
  Offsets ends_;       // growing: where each line ends, four bytes a line
  // growing: per line after the first, whether it begins two bytes after
  // the end of the one before rather than one. A bit a line in words
  // rather than a vector<bool>, whose proxies cost 10^6 one-name lines 4%
  // more instructions.
  std::vector<std::uint64_t> long_break_;
  std::size_t last_end_ = 0;  // growing: the end of the last line added
  // Set once, when the empty line after the sub-schemas is read.
  std::size_t schema_count_ = 0;
  bool has_dependency_block_ = false;
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_INPUT_H_
