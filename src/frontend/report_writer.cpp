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

// Writes bytes and then ending, and flushes them. Straight to the stream
// buffer: the report writes millions of lines, and the sentries of the
// formatted layer cost more than the copy. The echo passes its lines with
// their CR LF, so that a line is one call; write_line passes the CR LF
// apart, so that a message still gets out, uncopied, when memory has run
// out.
void put_line(std::ostream& out, std::string_view bytes,
              std::string_view ending = {}) {
  std::streambuf* buffer = out.rdbuf();
  auto put = [buffer](std::string_view part) {
    const auto size = static_cast<std::streamsize>(part.size());
    return part.empty() || buffer->sputn(part.data(), size) == size;
  };
  if (!out || !put(bytes) || !put(ending) || buffer->pubsync() != 0) {
    out.setstate(std::ios::badbit);
  }
}

}  // namespace

std::ostream& write_line(std::ostream& out, std::string_view text) {
  put_line(out, text, "\r\n");
  return out;
}

std::ostream& operator<<(std::ostream& out,
                         const Decomposition& decomposition) {
  std::string text;  // reused, so a long echo allocates once per size step
  for (const AttributeList& schema : decomposition) {
    if (!out) break;  // a failed stream takes nothing more
    text.clear();
    append_joined(text, schema);
    text += "\r\n";
    put_line(out, text);
  }
  return out;
}

std::ostream& operator<<(std::ostream& out,
                         const DependencyList& dependencies) {
  std::string text;
  for (const Dependency& dependency : dependencies) {
    if (!out) break;
    text.clear();
    append_joined(text, dependency.left);
    text += "->";
    append_joined(text, dependency.right);
    text += "\r\n";
    put_line(out, text);
  }
  return out;
}

std::ostream& write_echo(std::ostream& out, const Input& input) {
  std::string text;
  auto put = [&](std::string_view line) {
    text.assign(line);
    text += "\r\n";
    put_line(out, text);
  };
  for (std::size_t i = 0; i < input.schema_count() && out; ++i) {
    put(input.schema_line(i));
  }
  put("");
  for (std::size_t j = 0; j < input.dependency_count() && out; ++j) {
    put(input.dependency_line(j));
  }
  put("");
  return out;
}

void write_verdict(std::ostream& out, bool preserved, bool to_output_file,
                   VerdictEncoding encoding) {
  if (preserved && to_output_file) write_line(out, "");
  if (encoding == VerdictEncoding::kUtf8) {
    write_line(out,
               preserved ? kPreservingVerdictUtf8 : kNotPreservingVerdictUtf8);
  } else {
    write_line(out, preserved ? kPreservingVerdict : kNotPreservingVerdict);
  }
}

void write_lossless_verdict(std::ostream& out, bool lossless,
                            VerdictEncoding encoding) {
  if (encoding == VerdictEncoding::kUtf8) {
    write_line(out, lossless ? kLosslessVerdictUtf8 : kNotLosslessVerdictUtf8);
  } else {
    write_line(out, lossless ? kLosslessVerdict : kNotLosslessVerdict);
  }
}

}  // namespace tiskorumo
