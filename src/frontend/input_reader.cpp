#include "frontend/input_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "analysis/model/line_names.h"

namespace tiskorumo {

namespace {

constexpr char kEndOfInput = '\x1a';
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";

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
  bool mark_looked_for = false;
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
    // Once the first line is in, a UTF-8 byte-order mark before it is
    // taken off: an encoding's mark, not part of the first name. It is
    // looked for no sooner, so that no byte past that line is waited for.
    if (!mark_looked_for) {
      mark_looked_for = true;
      if (text.starts_with(kByteOrderMark)) {
        bytes.erase(0, kByteOrderMark.size());
        result.byte_order_mark = true;
        scanned = 0;
        continue;
      }
    }
    std::size_t end = feed == std::string_view::npos ? bytes.size() : feed;
    if (feed != std::string_view::npos && end > line_start &&
        bytes[end - 1] == '\r') {
      --end;
    }
    const std::string_view line = text.substr(line_start, end - line_start);
    if (in_dependencies && line.empty()) {
      result.rest = feed + 1;
      result.more = more;
      return result;
    }
    if (in_dependencies && find_arrow(line) == std::string_view::npos) {
      result.problem = ReadProblem::kMissingArrow;
      result.line = number;
      return result;
    }
    // Added in one place, so that the compiler takes it into the loop.
    input.add_line(line_start, end);
    if (line.empty()) {
      input.end_schema_block();
      in_dependencies = true;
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

AttributeList split_on_commas(std::string_view text) {
  AttributeList names;
  for (std::string_view name : CommaSeparated(text)) names.emplace_back(name);
  return names;
}

ReadLists read_lists(std::istream& in) {
  ReadInput read = read_input(in);
  const Input& input = read.input;
  ReadLists lists;
  lists.problem = read.problem;
  lists.line = read.line;
  for (std::size_t i = 0; i < input.schema_count(); ++i) {
    lists.decomposition.push_back(split_on_commas(input.schema_line(i)));
  }
  for (std::size_t j = 0; j < input.dependency_count(); ++j) {
    const DependencyText text = split_dependency(input.dependency_line(j));
    lists.dependencies.push_back(
        Dependency{split_on_commas(text.left), split_on_commas(text.right)});
  }
  return lists;
}

}  // namespace tiskorumo
