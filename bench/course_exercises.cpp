// Answers many course exercises in one process, as --normal-forms does for
// one: each exercise read, echoed, decided and its sub-schemas' normal
// forms written, the report going nowhere. What it measures is the tool's
// own work without a process start per exercise.
//
//   tiskorumo_exercises FILE [BUDGET]
//
// FILE holds the exercises one after another, each ending with the empty
// line after its dependencies (tiskorumo_workload exercises N). Prints the
// count of exercises, of sub-schemas, and of those not decided.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>

#include "analysis/design/design.h"
#include "analysis/model/problem.h"
#include "analysis/preservation/preservation.h"
#include "frontend/design_writer.h"
#include "frontend/input_reader.h"
#include "frontend/report_writer.h"

namespace {

// A stream buffer that takes everything and keeps nothing.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace tiskorumo;
  if (argc < 2) {
    std::fputs("usage: tiskorumo_exercises FILE [BUDGET]\n", stderr);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream whole;
  whole << file.rdbuf();
  const std::string text = whole.str();
  DesignRequest request;
  request.normal_forms = true;
  if (argc >= 3) request.budget = std::strtoull(argv[2], nullptr, 10);
  NullBuffer null;
  std::ostream nowhere(&null);
  std::size_t exercises = 0;
  std::size_t schemas = 0;
  std::size_t undecided = 0;
  // An exercise ends at the second empty line from its start.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t middle = text.find("\n\n", start);
    if (middle == std::string::npos) break;
    std::size_t end = text.find("\n\n", middle + 2);
    end = end == std::string::npos ? text.size() : end + 2;
    std::istringstream one(text.substr(start, end - start));
    start = end;
    ReadInput read = read_input(one);
    if (read.problem != ReadProblem::kNone) return 1;
    write_echo(nowhere, read.input);
    write_verdict(nowhere,
                  preserves(make_problem(read.input, ProblemDetail::kIdsOnly)),
                  false);
    const DesignAnswers answers = answer_design(read.input, request);
    write_design_lines(nowhere, read.input, answers);
    ++exercises;
    for (const SchemaForm& form : answers.forms) {
      ++schemas;
      undecided += form.form == NormalForm::kNotDecided;
    }
  }
  std::printf("%zu exercises, %zu sub-schemas, %zu not decided\n", exercises,
              schemas, undecided);
  return 0;
}
