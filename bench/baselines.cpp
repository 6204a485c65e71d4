// The yardsticks that the benchmark measures the tool against, each run as
// its own process on the same input:
//   naive IN OUT            the straightforward program: reads one
//                           character per call into growing strings, and
//                           writes the same bytes with formatted stream
//                           output flushed after every line; decides
//                           nothing
//   read-echo-sort IN OUT   the tool's own reader and writer, and the sort,
//                           without the analysis
//   hold IN                 only reads the lists and keeps them: the memory
//                           that holding them costs
//   reference IN OUT        the whole run with the literal pass-by-pass
//                           closure and preservation test
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "analysis/attribute_sets.h"
#include "frontend/input_reader.h"
#include "frontend/report_writer.h"
#include "reference_model.h"

namespace tiskorumo {
namespace {

struct Lists {
  Decomposition decomposition;
  DependencyList dependencies;
};

Lists read_lists(std::istream& in) {
  Lists lists;
  lists.decomposition = read_decomposition(in).list;
  lists.dependencies =
      read_dependencies(in, lists.decomposition.size() + 2).list;
  return lists;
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

int main_with(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    std::cerr << "usage: tiskorumo_baseline naive|read-echo-sort|hold|"
                 "reference IN [OUT]\n";
    return 1;
  }
  const std::string& mode = args[0];
  std::ifstream in(args[1], std::ios::binary);
  if (!in) return 2;
  if (mode == "hold") {
    Lists lists = read_lists(in);  // held until the process ends
    return 0;
  }
  if (args.size() < 3) return 1;
  std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
  if (mode == "naive") {
    naive_echo(out, naive_read(in));
  } else if (mode == "read-echo-sort") {
    Lists lists = read_lists(in);
    echo(out, lists);
    Sort(lists.dependencies);
    Sort(lists.decomposition);
  } else if (mode == "reference") {
    Lists lists = read_lists(in);
    echo(out, lists);
    Sort(lists.dependencies);
    Sort(lists.decomposition);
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
