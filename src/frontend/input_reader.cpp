#include "frontend/input_reader.h"

namespace tiskorumo {

namespace {

constexpr char kEndOfInput = '\x1a';

// get_line into a buffer that the block readers reuse, which spares an
// allocation for every line longer than the short-string buffer.
void read_line(std::istream& in, std::string& line) {
  // std::getline scans the stream buffer in bulk; the byte rules are applied
  // to the line afterwards.
  if (!std::getline(in, line)) {
    line.clear();
    return;
  }
  bool ended_at_line_feed = !in.eof();
  if (std::size_t stop = line.find(kEndOfInput); stop != std::string::npos) {
    line.resize(stop);
    in.setstate(std::ios::eofbit | std::ios::failbit);
    return;
  }
  if (ended_at_line_feed && !line.empty() && line.back() == '\r') {
    line.pop_back();
  }
}

}  // namespace

std::string get_line(std::istream& in) {
  std::string line;
  read_line(in, line);
  return line;
}

AttributeList split_on_commas(std::string_view text) {
  AttributeList names;
  for (;;) {
    std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) break;
    names.emplace_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  names.emplace_back(text);
  return names;
}

namespace {

// Reads the next line of a block; false when the block ends, at an empty
// line or the end of the input, or at a read failure, which goes into block.
template <typename List>
bool next_block_line(std::istream& in, std::size_t line_number,
                     std::string& line, ReadBlock<List>& block) {
  read_line(in, line);
  if (in.bad()) {
    block.problem = ReadProblem::kReadFailure;
    block.line = line_number;
    return false;
  }
  return !line.empty();
}

}  // namespace

ReadBlock<Decomposition> read_decomposition(std::istream& in) {
  ReadBlock<Decomposition> block;
  std::string line;
  for (std::size_t number = 1; next_block_line(in, number, line, block);
       ++number) {
    block.list.push_back(split_on_commas(line));
  }
  return block;
}

ReadBlock<DependencyList> read_dependencies(std::istream& in,
                                            std::size_t first_line) {
  ReadBlock<DependencyList> block;
  std::string line;
  for (std::size_t number = first_line;
       next_block_line(in, number, line, block); ++number) {
    std::size_t arrow = line.find("->");
    if (arrow == std::string::npos) {
      block.problem = ReadProblem::kMissingArrow;
      block.line = number;
      return block;
    }
    std::string_view text(line);
    block.list.push_back(Dependency{split_on_commas(text.substr(0, arrow)),
                                    split_on_commas(text.substr(arrow + 2))});
  }
  return block;
}

}  // namespace tiskorumo
