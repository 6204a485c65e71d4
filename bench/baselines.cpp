// The yardsticks that the benchmark measures the tool against, each run as
// its own process on the same input:
//   naive IN OUT            the straightforward program: reads one
//                           character per call into growing strings, and
//                           writes the same bytes with formatted stream
//                           output flushed after every line; decides
//                           nothing
//   lines IN OUT            reads the whole file and writes each line and
//                           CR LF with one write call per line: what
//                           reading and echoing cost at the least
//   read-echo-sort IN OUT   the tool's own reader and echo, and the ids
//                           the analysis starts from (its sorting), without
//                           the analysis: the floor of a run
//   hold IN                 only reads the lists as lists of strings and
//                           keeps them: the memory that holding them costs
//   reference IN OUT        the whole run with the literal pass-by-pass
//                           closure and preservation test
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/attribute_sets.h"
#include "analysis/model/problem.h"
#include "frontend/descriptor_sink.h"
#include "frontend/input_reader.h"
#include "frontend/report_writer.h"
#include "reference_model.h"

namespace tiskorumo {
namespace {

using Lists = ReadLists;

// Reads the whole file with read(2) and writes every line of it, and CR LF,
// with one write(2) each.
int lines(const std::string& in_path, const std::string& out_path) {
  int in = ::open(in_path.c_str(), O_RDONLY);
  int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 2;
  std::string bytes;
  char piece[1 << 16];
  for (ssize_t got; (got = ::read(in, piece, sizeof piece)) > 0;) {
    bytes.append(piece, static_cast<std::size_t>(got));
  }
  std::string line;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t feed = bytes.find('\n', start);
    if (feed == std::string::npos) feed = bytes.size();
    line.assign(bytes, start, feed - start);
    line += "\r\n";
    if (::write(out, line.data(), line.size()) < 0) return 3;
    start = feed + 1;
  }
  ::close(in);
  return ::close(out) == 0 ? 0 : 3;
}

// One character per call, each appended to a fresh growing string.
std::string naive_line(std::istream& in, bool& ended) {
  std::string line;
  if (ended) return line;
  char c;
  while (in.get(c)) {
    if (c == '\x1a') {
      ended = true;
      return line;
    }
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    line.push_back(c);
  }
  ended = true;
  return line;
}

AttributeList naive_split(const std::string& text) {
  AttributeList names;
  std::string current;
  for (char c : text) {
    if (c == ',') {
      names.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  names.push_back(current);
  return names;
}

Lists naive_read(std::istream& in) {
  Lists lists;
  bool ended = false;
  for (std::string line = naive_line(in, ended); !line.empty();
       line = naive_line(in, ended)) {
    lists.decomposition.push_back(naive_split(line));
  }
  for (std::string line = naive_line(in, ended); !line.empty();
       line = naive_line(in, ended)) {
    std::size_t arrow = line.find("->");
    if (arrow == std::string::npos) arrow = line.size();
    std::string left = line.substr(0, arrow);
    std::string right = arrow + 2 <= line.size() ? line.substr(arrow + 2) : "";
    lists.dependencies.push_back(
        Dependency{naive_split(left), naive_split(right)});
  }
  return lists;
}

// Each name and a comma, then the text without its last character.
void naive_write(std::ostream& out, const AttributeList& names) {
  std::string text;
  for (const std::string& name : names) text += name + ",";
  if (!text.empty()) out << text.substr(0, text.size() - 1);
}

void naive_echo(std::ostream& out, const Lists& lists) {
  for (const AttributeList& schema : lists.decomposition) {
    naive_write(out, schema);
    out << "\r\n" << std::flush;
  }
  out << "\r\n" << std::flush;
  for (const Dependency& d : lists.dependencies) {
    naive_write(out, d.left);
    out << "->";
    naive_write(out, d.right);
    out << "\r\n" << std::flush;
  }
  out << "\r\n" << std::flush;
  out << "\r\n" << std::flush;
  out << kPreservingVerdict << "\r\n" << std::flush;
}

void echo(std::ostream& out, const Lists& lists) {
  out << lists.decomposition;
  write_line(out, "");
  out << lists.dependencies;
  write_line(out, "");
}

// The tool's reader and echo, the echo written as the tool writes its
// report, and the ids the analysis starts from.
int read_echo_sort(std::istream& in, const std::string& out_path) {
  const int fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 2;
  ReadInput read = read_input(in);
  bool written = false;
  {
    DescriptorSink sink(fd);
    std::ostream out(&sink);
    write_echo(out, read.input);
    written = out.good();
  }
  const bool closed = ::close(fd) == 0;
  Problem problem = make_problem(read.input);
  if (problem.universe() == SIZE_MAX) return 4;  // keeps the work
  return written && closed ? 0 : 3;
}

int main_with(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    std::cerr << "usage: tiskorumo_baseline naive|lines|read-echo-sort|hold|"
                 "reference IN [OUT]\n";
    return 1;
  }
  const std::string& mode = args[0];
  if (mode == "lines") return args.size() < 3 ? 1 : lines(args[1], args[2]);
  std::ifstream in(args[1], std::ios::binary);
  if (!in) return 2;
  if (mode == "hold") {
    Lists lists = read_lists(in);  // held until the process ends
    return 0;
  }
  if (args.size() < 3) return 1;
  if (mode == "read-echo-sort") return read_echo_sort(in, args[2]);
  std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
  if (mode == "naive") {
    naive_echo(out, naive_read(in));
  } else if (mode == "reference") {
    Lists lists = read_lists(in);
    echo(out, lists);
    sort_lists(lists.decomposition, lists.dependencies);
    write_verdict(out,
                  reference_procedure(lists.decomposition, lists.dependencies),
                  true);
  } else {
    return 1;
  }
  return out ? 0 : 3;
}

}  // namespace
}  // namespace tiskorumo

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return tiskorumo::main_with(std::vector<std::string>(argv + 1, argv + argc));
}
