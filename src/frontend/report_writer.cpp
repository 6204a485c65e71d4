#include "frontend/report_writer.h"

#include <string>

namespace tiskorumo {

namespace {

void append_joined(std::string& text, const AttributeList& names) {
  for (const std::string& name : names) {
    text += name;
    text += ',';
  }
  if (!names.empty()) text.pop_back();
}

}  // namespace

std::ostream& write_line(std::ostream& out, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.write("\r\n", 2);
  return out.flush();
}

std::ostream& operator<<(std::ostream& out, const Decomposition& decomposition) {
  std::string text;  // reused, so a long echo allocates once per size step
  for (const AttributeList& schema : decomposition) {
    if (!out) break;  // a failed stream takes nothing more
    text.clear();
    append_joined(text, schema);
    write_line(out, text);
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const DependencyList& dependencies) {
  std::string text;
  for (const Dependency& dependency : dependencies) {
    if (!out) break;
    text.clear();
    append_joined(text, dependency.left);
    text += "->";
    append_joined(text, dependency.right);
    write_line(out, text);
  }
  return out;
}

void write_verdict(std::ostream& out, bool preserved, bool to_output_file) {
  if (preserved && to_output_file) write_line(out, "");
  write_line(out, preserved ? kPreservingVerdict : kNotPreservingVerdict);
}

}  // namespace tiskorumo
