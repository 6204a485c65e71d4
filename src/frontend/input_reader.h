// Reads the input file: a block of sub-schema lines, an empty line, and a
// block of dependency lines.
#ifndef TISKORUMO_FRONTEND_INPUT_READER_H_
#define TISKORUMO_FRONTEND_INPUT_READER_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "analysis/dependency_types.h"
#include "analysis/input.h"

namespace tiskorumo {

// Why a block ended other than at an empty line or the end of the input.
enum class ReadProblem {
  kNone,
  kReadFailure,   // the stream reported an error other than end of file
  kMissingArrow,  // a dependency line holds no "->"
};

// A block as read. When problem is not kNone, list holds what came before
// the failure and line is the 1-based file line where it happened.
template <typename List>
struct ReadBlock {
  List list;
  ReadProblem problem = ReadProblem::kNone;
  std::size_t line = 0;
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
};

// Reads both blocks from in, by the byte rules of get_line, and nothing
// after the empty line that ends the dependency block.
ReadInput read_input(std::istream& in);

// The lines after the empty line that ended a dependency block.
struct LinesAfter {
  std::size_t count = 0;
  bool at_least = false;  // counting stopped at the bound; more may follow
};

// Counts the lines after the empty line that ended read's dependency block
// by the same byte rules, to the end of in or until more than bound bytes
// after that line have been looked at; none when no empty line ended it.
LinesAfter count_lines_after(std::istream& in, const ReadInput& read,
                             std::size_t bound);

// Both blocks as lists, for callers that want lists; problem and line as in
// ReadInput.
struct ReadLists {
  Decomposition decomposition;
  DependencyList dependencies;
  ReadProblem problem = ReadProblem::kNone;
  std::size_t line = 0;
};

// read_decomposition, then read_dependencies on the same stream.
ReadLists read_lists(std::istream& in);

// Returns the next line without its line feed, and without a carriage return
// right before that line feed. The first 0x1A byte ends the input as the end
// of file does. At the end of the input returns "", and so does every later
// call. A read error leaves in.bad() set.
std::string get_line(std::istream& in);

// Cuts text at every comma: k commas give k + 1 names, "" gives one empty
// name.
AttributeList split_on_commas(std::string_view text);

// Reads sub-schema lines up to the first empty line or the end of the input.
ReadBlock<Decomposition> read_decomposition(std::istream& in);

// Reads dependency lines up to the next empty line or the end of the input.
// first_line is the file line number of the block's first line, used in
// problem reports.
ReadBlock<DependencyList> read_dependencies(std::istream& in,
                                            std::size_t first_line);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_INPUT_READER_H_
