#include "frontend/command_line.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <utility>

#include "analysis/dependency_types.h"
#include "frontend/exit_status.h"
#include "frontend/input_reader.h"
#include "frontend/report_writer.h"
#include "frontend/verdict_stage.h"

namespace tiskorumo {

namespace {

// Larger than the default so that a big input costs fewer read calls.
constexpr std::size_t kInputBufferSize = 1 << 20;

std::optional<struct stat> stat_path(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

// Whether opening b for writing would empty the file that a is. Devices
// and pipes are not truncated, so reading and writing one is harmless.
bool same_regular_file(const std::optional<struct stat>& a,
                       const std::optional<struct stat>& b) {
  return a && b && S_ISREG(a->st_mode) && a->st_dev == b->st_dev &&
         a->st_ino == b->st_ino;
}

// Writes a message line to console; when console cannot take it, the
// message goes to error_console and the run ends as an output failure.
int report(std::ostream& console, std::ostream& error_console,
           std::string_view message, int status) {
  if (!write_line(console, message)) {
    write_line(error_console, kCannotWriteStdoutMessage);
    return kExitOutputUnwritable;
  }
  return status;
}

std::string missing_arrow_message(std::size_t line) {
  return "Missing -> in dependency on line " + std::to_string(line);
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& console,
        std::ostream& error_console, RunLists& lists) {
  if (args.empty()) {
    return report(console, error_console, kUsageMessage, kExitUsage);
  }
  const std::string& input_path = args[0];
  const bool to_output_file = args.size() >= 2;

  // A folder opens for reading on Linux, so the type is checked here.
  std::optional<struct stat> input_info = stat_path(input_path);
  std::vector<char> input_buffer(kInputBufferSize);
  std::ifstream input;
  input.rdbuf()->pubsetbuf(input_buffer.data(),
                           static_cast<std::streamsize>(input_buffer.size()));
  if (input_info && !S_ISDIR(input_info->st_mode)) {
    input.open(input_path, std::ios::in | std::ios::binary);
  }

  std::ofstream output_file;
  if (to_output_file) {
    // Opening the input for writing would empty it before it is read.
    if (same_regular_file(input_info, stat_path(args[1]))) {
      return report(console, error_console, kSameFileMessage,
                    kExitOutputUnwritable);
    }
    output_file.open(args[1],
                     std::ios::out | std::ios::trunc | std::ios::binary);
  }
  if (!input.is_open()) {
    return report(console, error_console, kNoSuchFileMessage,
                  kExitInputUnreadable);
  }
  if (to_output_file && !output_file.is_open()) {
    return report(console, error_console, kCannotWriteOutputMessage,
                  kExitOutputUnwritable);
  }

  ReadBlock<Decomposition> schemas = read_decomposition(input);
  ReadBlock<DependencyList> dependencies{};
  if (schemas.problem == ReadProblem::kNone) {
    // The dependency block starts after the sub-schema lines and the
    // empty line that ends them.
    dependencies = read_dependencies(input, schemas.list.size() + 2);
  }
  input.close();
  ReadProblem problem = schemas.problem != ReadProblem::kNone
                            ? schemas.problem
                            : dependencies.problem;
  if (problem == ReadProblem::kReadFailure) {
    return report(console, error_console, kCannotReadInputMessage,
                  kExitInputUnreadable);
  }
  if (problem == ReadProblem::kMissingArrow) {
    return report(console, error_console,
                  missing_arrow_message(dependencies.line),
                  kExitMalformedInput);
  }

  lists.decomposition = std::move(schemas.list);
  lists.dependencies = std::move(dependencies.list);
  std::ostream& target = to_output_file ? output_file : console;
  target << lists.decomposition;
  write_line(target, "");
  target << lists.dependencies;
  write_line(target, "");
  // A target that failed takes no verdict, so a large run is not analysed
  // only to be reported as lost.
  if (target) {
    run_verdict_stage(lists.decomposition, lists.dependencies, target,
                      to_output_file);
  }

  if (to_output_file) {
    output_file.close();
    if (!output_file) {
      return report(console, error_console, kCannotWriteOutputMessage,
                    kExitOutputUnwritable);
    }
  } else if (!console) {
    write_line(error_console, kCannotWriteStdoutMessage);
    return kExitOutputUnwritable;
  }
  return kExitDone;
}

}  // namespace tiskorumo
