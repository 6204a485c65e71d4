// Reads the input file: a block of sub-schema lines, an empty line, and a
// block of dependency lines.
#ifndef TISKORUMO_FRONTEND_INPUT_READER_H_
#define TISKORUMO_FRONTEND_INPUT_READER_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string_view>

#include "analysis/dependency_types.h"
#include "analysis/model/input.h"

namespace tiskorumo {

// Why the reading stopped other than at an empty line or the end of the
// input.
enum class ReadProblem {
  kNone,
  kReadFailure,   // the stream reported an error other than end of file
  kMissingArrow,  // a dependency line holds no "->"
};

// What a run read: both blocks, or what stopped the reading. When problem is
// not kNone, line is the 1-based file line where it happened.
struct ReadInput {
  Input input;
  ReadProblem problem = ReadProblem::kNone;
  std::size_t line = 0;
  // When an empty line ended the dependency block: where the bytes after
  // it begin in input.bytes(), and whether the stream may hold more.
  static constexpr std::size_t kNoRest = SIZE_MAX;
  std::size_t rest = kNoRest;
  bool more = false;
  // Whether the input began with a UTF-8 byte-order mark, which input
  // does not hold.
  bool byte_order_mark = false;
};

// Reads both blocks from in, and nothing after the empty line that ends the
// dependency block. Lines end at each line feed, without it and without a
// carriage return right before it; the last line needs no line feed; the
// first 0x1A byte ends the input as the end of file does; a UTF-8
// byte-order mark (EF BB BF) at the very start is no part of the first
// line.
ReadInput read_input(std::istream& in);

// The lines after the empty line that ended a dependency block.
struct LinesAfter {
  std::size_t count = 0;
  bool at_least = false;  // counting stopped at the bound; more may follow
  // Not counted: the input was no regular file, whose lines after the
  // block may be yet to come, so none was waited for.
  bool uncounted = false;
};

// Counts the lines after the empty line that ended read's dependency block
// by the same byte rules, to the end of in or until more than bound bytes
// after that line have been looked at; none when no empty line ended it.
LinesAfter count_lines_after(std::istream& in, const ReadInput& read,
                             std::size_t bound);

// Both blocks as lists, for callers that want lists: read_input's lines cut
// into names. problem and line as in ReadInput.
struct ReadLists {
  Decomposition decomposition;
  DependencyList dependencies;
  ReadProblem problem = ReadProblem::kNone;
  std::size_t line = 0;
};

ReadLists read_lists(std::istream& in);

// Cuts text at every comma as CommaSeparated does, into a list.
AttributeList split_on_commas(std::string_view text);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_INPUT_READER_H_
