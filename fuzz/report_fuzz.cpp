// The reader, the report and the verdict stage on arbitrary bytes. Besides
// what the sanitizers catch, every sub-schema line and every dependency line
// read must come back in the echo exactly as it stood in the input, from
// the lists and from the lines as read alike, and the run's verdict on the
// lines must be the verdict on the lists. The --json document must be one
// valid UTF-8 JSON object with the same verdict, whose sub-schema names
// read back as the lines' names.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/model/line_names.h"
#include "frontend/input_notes.h"
#include "frontend/input_reader.h"
#include "frontend/json_names.h"
#include "frontend/json_writer.h"
#include "frontend/report_writer.h"
#include "frontend/verdict_stage.h"

namespace {

// The lines of the input by the byte rules, written out plainly: cut at LF,
// a CR right before an LF dropped, the first 0x1A ending everything, a
// UTF-8 byte-order mark at the start dropped.
std::vector<std::string> plain_lines(const std::string& input) {
  std::string text = input.substr(0, input.find('\x1a'));
  if (text.starts_with("\xef\xbb\xbf")) text.erase(0, 3);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    if (feed == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::string line = text.substr(start, feed - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = feed + 1;
  }
  return lines;
}

void fail(const char* what, const std::string& input) {
  std::fprintf(stderr, "%s; input of %zu bytes\n", what, input.size());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tiskorumo;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream list_stream(input);
  ReadLists lists = read_lists(list_stream);
  std::istringstream input_stream(input);
  ReadInput read = read_input(input_stream);
  if (lists.problem == ReadProblem::kReadFailure ||
      read.problem == ReadProblem::kReadFailure) {
    fail("read failure", input);
  }

  // The lines the two blocks should have taken.
  std::vector<std::string> lines = plain_lines(input);
  std::size_t k = 0;
  std::string expected;
  for (; k < lines.size() && !lines[k].empty(); ++k) {
    expected += lines[k] + "\r\n";
  }
  std::size_t schema_lines = k;
  std::string expected_dependencies;
  std::size_t first_dependency = k + 1;
  for (k = first_dependency; k < lines.size() && !lines[k].empty(); ++k) {
    if (lines[k].find("->") == std::string::npos) break;
    expected_dependencies += lines[k] + "\r\n";
  }
  bool arrow_missing = k < lines.size() && !lines[k].empty();

  if (lists.decomposition.size() != schema_lines) {
    fail("sub-schema count", input);
  }
  for (const ReadProblem problem : {lists.problem, read.problem}) {
    if ((problem == ReadProblem::kMissingArrow) != arrow_missing) {
      fail("missing arrow not reported as such", input);
    }
  }
  if (arrow_missing && (lists.line != k + 1 || read.line != k + 1)) {
    fail("line number", input);
  }

  std::ostringstream echo;
  echo << lists.decomposition;
  if (echo.str() != expected) fail("sub-schema echo differs", input);
  std::ostringstream dependency_echo;
  dependency_echo << lists.dependencies;
  if (dependency_echo.str() != expected_dependencies) {
    fail("dependency echo differs", input);
  }
  if (arrow_missing) return 0;
  // The echo from the lines as read is the lists' echo.
  std::ostringstream line_echo;
  write_echo(line_echo, read.input);
  if (line_echo.str() != expected + "\r\n" + expected_dependencies + "\r\n") {
    fail("echo of the lines differs", input);
  }
  std::ostringstream verdict;
  run_verdict_stage(lists.decomposition, lists.dependencies, verdict, false);
  const std::string line = verdict.str();
  if (line != std::string(kPreservingVerdict) + "\r\n" &&
      line != std::string(kNotPreservingVerdict) + "\r\n") {
    fail("verdict line", input);
  }
  std::ostringstream input_verdict;
  run_verdict_stage(read.input, input_verdict, false,
                    VerdictEncoding::kIso8859_2);
  if (input_verdict.str() != line) fail("verdicts differ", input);

  const Problem problem = make_problem(read.input);
  ClosureCache closures(problem);
  const Explanation explanation =
      explain(problem, closures, json_limits(false));
  const InputNotes notes = gather_notes(read.input, problem, {});
  std::ostringstream json;
  write_json(json,
             {read.input, problem, explanation, closures, notes,
              ExplainLevel::kBounded},
             nullptr);
  const std::string text = json.str();
  rapidjson::Document document;
  document.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(),
                                                        text.size());
  if (document.HasParseError() || !document.IsObject() || text.back() != '\n' ||
      text.find('\n') != text.size() - 1) {
    fail("not one JSON object on one line", input);
  }
  if (document["preserving"].GetBool() !=
      (line == std::string(kPreservingVerdict) + "\r\n")) {
    fail("the document's verdict differs", input);
  }
  const rapidjson::Value& schemas = document["schemas"];
  if (schemas.Size() != read.input.schema_count()) {
    fail("the document's sub-schema count", input);
  }
  const NameEncoding encoding = name_encoding(read.input);
  std::string scratch;
  for (rapidjson::SizeType i = 0; i < schemas.Size(); ++i) {
    const rapidjson::Value& names = schemas[i]["names"];
    rapidjson::SizeType n = 0;
    for (std::string_view name : CommaSeparated(read.input.schema_line(i))) {
      const std::string_view expected_name = as_utf8(name, encoding, scratch);
      if (n >= names.Size() ||
          std::string_view(names[n].GetString(), names[n].GetStringLength()) !=
              expected_name) {
        fail("a sub-schema name does not read back", input);
      }
      ++n;
    }
    if (n != names.Size()) fail("the document's name count", input);
  }
  return 0;
}
