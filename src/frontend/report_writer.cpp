#include "frontend/report_writer.h"

#include <string>

#include "frontend/descriptor_sink.h"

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
// formatted layer cost more than the copy. The CR LF goes apart, so that a
// line needs no copy of its own, and a message still gets out when memory
// has run out; a buffered stream writes the two with one call at the flush.
void put_line(std::ostream& out, std::string_view bytes,
              std::string_view ending) {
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
    put_line(out, text, "\r\n");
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
    put_line(out, text, "\r\n");
  }
  return out;
}

std::ostream& write_echo(std::ostream& out, const Input& input) {
  // The lines as read are the echo: the sub-schemas, the empty line after
  // them and the dependencies; a file without that empty line gets it here.
  const std::size_t lines =
      input.has_dependency_block() ? input.line_count() : input.schema_count();
  // Into a descriptor's own buffer without the stream's virtual calls,
  // which cost a short line more than its copy does.
  auto* sink = dynamic_cast<DescriptorSink*>(out.rdbuf());
  auto put = [&out, sink](std::string_view line) {
    if (sink == nullptr) {
      put_line(out, line, "\r\n");
    } else if (out && !sink->put_line(line)) {
      out.setstate(std::ios::badbit);
    }
  };
  for (std::size_t k = 0; k < lines && out; ++k) put(input.line(k));
  if (!input.has_dependency_block()) put("");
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
