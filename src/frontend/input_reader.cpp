#include "frontend/input_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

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

namespace {

// The bytes a seekable stream has left, or 0.
std::size_t remaining_size(std::istream& in) {
  std::streambuf* buffer = in.rdbuf();
  const auto here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
  if (here < 0) return 0;
  const auto end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
  buffer->pubseekpos(here, std::ios::in);
  return end > here ? static_cast<std::size_t>(end - here) : 0;
}

// Appends to bytes what the stream's buffer holds next, cut at the first
// 0x1A. Returns false once nothing more can come: at the end of the file,
// at that byte, or at a read error, which leaves in.bad() set. Taking only
// what the buffer holds means that the bytes before a read error are all
// kept, so the error is placed on its line.
bool read_piece(std::istream& in, std::string& bytes) {
  if (std::char_traits<char>::eq_int_type(in.peek(),
                                          std::char_traits<char>::eof())) {
    return false;
  }
  std::streambuf* buffer = in.rdbuf();
  const std::size_t old_size = bytes.size();
  const auto available = static_cast<std::size_t>(buffer->in_avail());
  bytes.resize(old_size + available);
  buffer->sgetn(bytes.data() + old_size,
                static_cast<std::streamsize>(available));
  const void* stop =
      std::memchr(bytes.data() + old_size, kEndOfInput, available);
  if (stop != nullptr) {
    bytes.resize(static_cast<std::size_t>(static_cast<const char*>(stop) -
                                          bytes.data()));
    return false;
  }
  return true;
}

}  // namespace

ReadInput read_input(std::istream& in) {
  ReadInput result;
  Input& input = result.input;
  std::string& bytes = input.bytes();
  if (std::size_t size = remaining_size(in); size > 0) {
    try {
      bytes.reserve(size);
    } catch (const std::bad_alloc&) {
      // Read in pieces, then, in case the blocks end early.
    }
  }
  bool more = true;  // whether the stream may hold more bytes
  bool in_dependencies = false;
  std::size_t line_start = 0;  // where the current line begins
  std::size_t scanned = 0;     // no line feed from line_start to here
  std::size_t number = 1;      // of the current line
  for (;;) {
    const std::string_view text(bytes);
    const std::size_t feed = text.find('\n', scanned);
    if (feed == std::string_view::npos) {
      if (more) {
        scanned = bytes.size();
        more = read_piece(in, bytes);
        continue;
      }
      // The bytes that came before a read error are read as usual; the
      // error counts once the blocks need what it kept from them.
      if (in.bad()) {
        result.problem = ReadProblem::kReadFailure;
        result.line = number;
        return result;
      }
      // The input ended with a line feed, or was empty.
      if (line_start == bytes.size()) return result;
    }
    std::size_t end = feed == std::string_view::npos ? bytes.size() : feed;
    if (feed != std::string_view::npos && end > line_start &&
        bytes[end - 1] == '\r') {
      --end;
    }
    const std::string_view line = text.substr(line_start, end - line_start);
    if (line.empty()) {
      if (in_dependencies) {
        result.rest = feed + 1;
        result.more = more;
        return result;
      }
      input.add_line(end);
      input.end_schema_block();
      in_dependencies = true;
    } else {
      if (in_dependencies && line.find("->") == std::string_view::npos) {
        result.problem = ReadProblem::kMissingArrow;
        result.line = number;
        return result;
      }
      input.add_line(end);
    }
    if (feed == std::string_view::npos) return result;
    line_start = scanned = feed + 1;
    ++number;
  }
}

LinesAfter count_lines_after(std::istream& in, const ReadInput& read,
                             std::size_t bound) {
  LinesAfter lines;
  if (read.rest == ReadInput::kNoRest) return lines;
  std::size_t looked_at = 0;
  bool open_line = false;  // bytes after the last line feed
  auto count = [&](std::string_view bytes) {
    lines.count +=
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (!bytes.empty()) open_line = bytes.back() != '\n';
    looked_at += bytes.size();
  };
  count(std::string_view(read.input.bytes()).substr(read.rest));
  std::string piece;
  bool more = read.more;
  while (more && looked_at <= bound) {
    piece.clear();
    more = read_piece(in, piece);
    count(piece);
  }
  // Stopped at the bound, and not only just before the end.
  lines.at_least = more && !std::char_traits<char>::eq_int_type(
                               in.peek(), std::char_traits<char>::eof());
  lines.count += open_line ? 1 : 0;
  return lines;
}

ReadLists read_lists(std::istream& in) {
  ReadLists lists;
  ReadBlock<Decomposition> schemas = read_decomposition(in);
  lists.decomposition = std::move(schemas.list);
  lists.problem = schemas.problem;
  lists.line = schemas.line;
  if (schemas.problem != ReadProblem::kNone) return lists;
  // The dependency block starts after the sub-schema lines and the empty
  // line that ends them.
  ReadBlock<DependencyList> dependencies =
      read_dependencies(in, lists.decomposition.size() + 2);
  lists.dependencies = std::move(dependencies.list);
  lists.problem = dependencies.problem;
  lists.line = dependencies.line;
  return lists;
}

}  // namespace tiskorumo
